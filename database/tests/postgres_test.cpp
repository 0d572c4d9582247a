// A project connection against a real PostgreSQL server on loopback, over ODBC
// and over the OLE DB provider: schemas, views, functions and procedures with
// typed parameters, and the failures of a server: a wrong password, nobody
// listening, a connection dropped under a listing.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include <signal.h>

#include <gtest/gtest.h>

#include "connections.h"
#include "dbtesthelpers.h"
#include "fakeengine.h"
#include "odbctestenv.h"
#include "pgtestserver.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/serverwait.h"
#include "platform/testsupport/silentlistener.h"

namespace zv::database::test {

using zv::test::OdbcTestEnv;
using zv::test::PgTestServer;

namespace {

void prepareDatabase()
{
    static bool done = false;
    if (done) return;
    done = true;
    PgTestServer& pg = PgTestServer::instance();
    zv::test::runSql(
        pg.connectionString(),
        {
            "create schema sales",
            "alter role zvtest set search_path = sales, public",
            "create table sales.customers (id integer primary key, name varchar(40) not null, born date, "
            "balance numeric(10,2), vip boolean)",
            "insert into sales.customers values (1, 'Ann', '1980-05-01', 10.50, true), "
            "(2, 'Bob', '1995-01-02', null, false), (3, 'Cid', null, 0, true)",
            "create table sales.notes (id integer primary key, body text)",
            "create table sales.vals (id integer primary key, t varchar(20))",
            "insert into sales.vals values (1, 'a'), (2, 'b'), (3, 'hidden')",
            "create view sales.vip_customers as select id, name from sales.customers where vip",
            "create function sales.add_numbers(a integer, b integer) returns integer language sql as 'select a + b'",
            // A Date parameter is a date and time: the function takes a timestamp.
            "create function sales.born_after(since timestamp) returns table(id integer, name varchar) language sql as "
            "'select id, name from sales.customers where born > since order by id'",
            "create function sales.echo(t varchar) returns table(echoed varchar) language sql as 'select t'",
            // Names that keep their case, or their characters, only inside delimiters.
            "create table sales.\"MixedCase\" (\"Id\" integer primary key, \"Name\" varchar(20), \"größe\" integer)",
            "insert into sales.\"MixedCase\" values (1, 'one', 10), (2, 'two', 20)",
            "create view sales.\"Mixed View\" as select \"Id\", \"Name\" from sales.\"MixedCase\" where \"größe\" > 10",
            "create function sales.\"MixedFunc\"(\"Base\" integer, out \"Doubled\" integer, out tripled integer) "
            "language sql as 'select $1 * 2, $1 * 3'",
            // Outside the connection's schema: a function that changes how the session reads
            // literals as it runs, and tables a value must not reach.
            "create function public.zv_scs(s text) returns text language sql as "
            "$$select set_config('standard_conforming_strings', s, false)$$",
            "create table public.echo_t (tag text, v text)",
            "create table public.canary (x integer)",
        });
}

class PostgresTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        prepareDatabase();
        PgTestServer& pg = PgTestServer::instance();
        env_.addPostgresDsn("zvpg", pg.port(), PgTestServer::kDatabase);
        model_.addShippedDatabases();
        bool odbc = GetParam() == Path::Odbc;
        connection_ = &model_.app->project->addConnection({
            {"name", "Sales"},
            {"connectionString", odbc ? "zvpg" : "Provider=MSDASQL.1;Data Source=zvpg"},
            {"connectionType", odbc ? "ODBC" : "String"},
            {"login", PgTestServer::kUser},
            {"password", PgTestServer::kPassword},
            {"schema", "sales"},
            {"database", "PostgreSQL"},
            {"showViews", "TRUE"},
        });
        model_.app->options->values["general/FieldsAlphabeticalSort"] = "false";
        component_ = model_.component({{"connection", "Sales"}, {"sourceType", "Procedure"}});
        connections_ = CConnections::create();
    }

    ComPtr<IConnection> open(HRESULT expected = S_OK)
    {
        ComPtr<IConnection> c;
        HRESULT hr = connections_->Open(component_.get(), c.put());
        EXPECT_EQ(hr, expected) << takeError().description;
        return c;
    }

    ComPtr<IDefProcedure> procedure(IConnection* c, const char* name)
    {
        c->OpenSchema(DBSchemaProcedures);
        ComPtr<IDefProcedures> procedures;
        c->get_Procedures(procedures.put());
        ComPtr<IDefProcedure> p;
        EXPECT_EQ(procedures->get_Item(Variant(name), p.put()), S_OK);
        return p;
    }

    OdbcTestEnv env_;
    Model model_;
    Component* connection_ = nullptr;
    ComPtr<Component> component_;
    ComPtr<CConnections> connections_;
};

TEST_P(PostgresTest, TablesViewsAndSchemas)
{
    auto c = open();
    ASSERT_TRUE(c);
    Bstr provider;
    c->get_Provider(&provider);
    EXPECT_EQ(provider.toUtf8(), "PostgreSQL");
    c->OpenSchema(DBSchemaTables);
    auto names = tableNames(c.get());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"\"Mixed View\"", "\"MixedCase\"", "customers", "notes", "vals",
                                               "vip_customers"}));

    c->OpenSchema(DBSchemaSchematas);
    ComPtr<IDefSchemas> schemas;
    c->get_Schemas(schemas.put());
    LONG n = 0;
    schemas->get_Count(&n);
    if (GetParam() == Path::Odbc) {
        EXPECT_EQ(n, 0);  // ODBC lists no schemata
    } else {
        ComPtr<IDefSchema> sales;
        EXPECT_EQ(schemas->get_Item(Variant("SALES"), sales.put()), S_OK);
    }

    ComPtr<IDefTables> tables;
    c->get_Tables(tables.put());
    ComPtr<IDBObject> customers;
    ASSERT_EQ(tables->get_Item(Variant("customers"), customers.put()), S_OK);
    customers->OpenSchema();
    auto fields = fieldsOf(customers.get());
    EXPECT_EQ(fieldNames(fields.get()), (std::vector<std::string>{"id", "name", "born", "balance", "vip"}));
    ComPtr<IDefField> born, balance, vip;
    fields->get_Item(Variant("born"), born.put());
    fields->get_Item(Variant("balance"), balance.put());
    fields->get_Item(Variant("vip"), vip.put());
    ZVParameterTypes simple;
    born->get_SimpleType(&simple);
    EXPECT_EQ(simple, ZVDateTime);
    balance->get_SimpleType(&simple);
    EXPECT_EQ(simple, ZVFloat);
    auto all = rows(customers.get(), {"name", "born", "balance"});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (std::vector<std::string>{"Ann", "1980-05-01", "10.50"}));
    EXPECT_EQ(all[1][2], "");
}

// Names with capitals, blanks and letters outside ASCII, as the catalog lists
// them: tables, views and functions are read and called under their own names.
TEST_P(PostgresTest, NamesThatKeepTheirCase)
{
    auto c = open();
    ASSERT_TRUE(c);
    c->OpenSchema(DBSchemaTables);
    ComPtr<IDefTables> tables;
    c->get_Tables(tables.put());
    ComPtr<IDBObject> mixed, view;
    ASSERT_EQ(tables->get_Item(Variant("\"MixedCase\""), mixed.put()), S_OK);
    ASSERT_EQ(mixed->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(fieldNames(fieldsOf(mixed.get()).get()), (std::vector<std::string>{"Id", "Name", "größe"}));
    EXPECT_EQ(rows(mixed.get(), {"Name", "größe"}),
              (std::vector<std::vector<std::string>>{{"one", "10"}, {"two", "20"}}));
    ASSERT_EQ(tables->get_Item(Variant("\"Mixed View\""), view.put()), S_OK);
    ASSERT_EQ(view->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(view.get(), {"Name"}), std::vector<std::vector<std::string>>{{"two"}});

    // The component's own statement names them as the developer wrote them.
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    sql->put_SQLStatment(Bstr("select \"Name\" from \"MixedCase\" where \"Id\" > 1"));
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(sql.get(), {"Name"}), std::vector<std::vector<std::string>>{{"two"}});

    // A function with in and out parameters, called by its listed name.
    component_->add("SPParameters",
                    {{"parameterName", "Base"}, {"dataType", "Int"}, {"direction", "Input"}, {"defaultValue", "7"}});
    auto p = procedure(c.get(), "MixedFunc");
    ASSERT_EQ(p->OpenSchema(), S_OK) << takeError().description;
    ComPtr<IDefFields> parameters;
    p->get_Parameters(parameters.put());
    auto names = fieldNames(parameters.get());
    for (const char* expected : {"Base", "Doubled", "tripled"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    ASSERT_EQ(p->Execute(), S_OK) << takeError().description;
    EXPECT_EQ(rows(p.get(), {"Doubled", "tripled"}), (std::vector<std::vector<std::string>>{{"14", "21"}}));
}

TEST_P(PostgresTest, FunctionsWithTypedParameters)
{
    auto c = open();
    component_->add("SPParameters", {{"parameterName", "since"},
                                     {"dataType", "Date"},
                                     {"direction", "Input"},
                                     {"defaultValue", "17.07.1990"},
                                     {"format", "dd.mm.yyyy"},
                                     {"DBFormat", "yyyy-mm-dd"}});
    auto p = procedure(c.get(), "born_after");
    // Listed by the catalog, not made up from the key.
    ComPtr<IDefProcedures> listed;
    c->get_Procedures(listed.put());
    std::vector<std::string> procedureNames;
    LONG count = 0;
    listed->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IDefProcedure> one;
        listed->get_Item(Variant(i), one.put());
        Bstr n;
        one->get_Name(&n);
        procedureNames.push_back(n.toUtf8());
    }
    for (const char* expected : {"add_numbers", "born_after", "echo"})
        EXPECT_NE(std::find(procedureNames.begin(), procedureNames.end(), expected), procedureNames.end()) << expected;
    ASSERT_EQ(p->OpenSchema(), S_OK);
    ComPtr<IDefFields> parameters;
    p->get_Parameters(parameters.put());
    auto names = fieldNames(parameters.get());
    EXPECT_NE(std::find(names.begin(), names.end(), "since"), names.end());

    ASSERT_EQ(p->Execute(), S_OK) << takeError().description;
    EXPECT_EQ(fieldNames(p.get()), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(rows(p.get(), {"name"}), std::vector<std::vector<std::string>>{{"Bob"}});

    // A text parameter keeps its whole value.
    component_->collections.clear();
    std::string long40(40, 'w');
    component_->add(
        "SPParameters",
        {{"parameterName", "t"}, {"dataType", "VarChar"}, {"direction", "Input"}, {"defaultValue", long40}});
    auto echo = procedure(c.get(), "echo");
    ASSERT_EQ(echo->Execute(), S_OK) << takeError().description;
    EXPECT_EQ(rows(echo.get(), {"echoed"}), std::vector<std::vector<std::string>>{{long40}});
}

TEST_P(PostgresTest, ReturnValuesAndValuesThatDoNotConvert)
{
    auto c = open();
    component_->add("SPParameters",
                    {{"parameterName", "RETURN_VALUE"}, {"dataType", "Int"}, {"direction", "ReturnValue"}});
    component_->add("SPParameters",
                    {{"parameterName", "a"}, {"dataType", "Int"}, {"direction", "Input"}, {"defaultValue", "2"}});
    auto& b = component_->add(
        "SPParameters", {{"parameterName", "b"}, {"dataType", "Int"}, {"direction", "Input"}, {"defaultValue", "40"}});
    auto p = procedure(c.get(), "add_numbers");
    EXPECT_EQ(p->Execute(), S_OK) << takeError().description;

    b.attributes["defaultValue"] = "abc";
    EXPECT_EQ(p->Execute(), E_FAIL);
    auto e = takeError();
    EXPECT_EQ(e.description.rfind("Set the default value of the parameter: b.\n", 0), 0u) << e.description;
    EXPECT_EQ(e.source, "ZVDB.DefProcedure.1");
    // Nothing changed: the stored failure is reported again without running the call.
    EXPECT_TRUE(FAILED(p->Execute()));
    EXPECT_EQ(takeError().description.rfind("Set the default value", 0), 0u);
}

TEST_P(PostgresTest, AWrongPasswordANobodyListeningAndADroppedConnection)
{
    connection_->attributes["password"] = "wrong";
    open(E_FAIL);
    EXPECT_NE(takeError().description.find("password authentication failed"), std::string::npos);

    // Nobody listens on this port: the attempt ends at once with the driver's message.
    env_.addPostgresDsn("zvnobody", 1, PgTestServer::kDatabase);
    connection_->attributes["connectionString"] =
        GetParam() == Path::Odbc ? "zvnobody" : "Provider=MSDASQL;Data Source=zvnobody";
    open(E_FAIL);
    EXPECT_FALSE(takeError().description.empty());

    connection_->attributes["connectionString"] =
        GetParam() == Path::Odbc ? "zvpg" : "Provider=MSDASQL.1;Data Source=zvpg";
    connection_->attributes["password"] = PgTestServer::kPassword;
    auto c = open();
    ASSERT_TRUE(c);
    zv::test::runSql(PgTestServer::instance().connectionString(),
                     {"select pg_terminate_backend(pid) from pg_stat_activity where usename = 'zvtest' and "
                      "pid <> pg_backend_pid() and backend_type = 'client backend'"});
    // Every read fails now; none may take the process down or claim success.
    c->OpenSchema(DBSchemaTables);
    EXPECT_TRUE(tableNames(c.get()).empty());
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    sql->put_SQLStatment(Bstr("select 1 as one"));
    EXPECT_TRUE(FAILED(sql->OpenSchema()));
    EXPECT_FALSE(takeError().description.empty());
    // Reconnecting brings it back.
    ASSERT_EQ(c->Refresh(), S_OK) << takeError().description;
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(sql.get(), {"one"}), std::vector<std::vector<std::string>>{{"1"}});
}

TEST_P(PostgresTest, ParametersBetweenMinusSignsKeepTheFilter)
{
    auto c = open();
    expectMinusSignsNeverOpenAComment(c.get(), *component_,
                                      {"'the customer''s'", "E'the customer\\'s'", "$$the customer's$$", "$q$it's$q$"});
}

// Text read as PostgreSQL reads it: a bare carriage return ends a "--" comment,
// E'...' takes backslash escapes, "..." is a name a value cannot leave.
TEST_P(PostgresTest, ValuesStayWherePostgresReadsTheirPlace)
{
    auto c = open();
    const std::vector<std::vector<std::string>> kept = {{"1"}, {"2"}};
    auto cases = commonStatementRows();
    // clang-format off
    cases.insert(cases.end(), {
        {"select id -- the filter\r, 'a\n' as c from vals where id > 0-{n}-5 and t <> 'hidden' order by id", kept},
        {"select id from vals where t = E'{v}' order by id", {}, "x\\' or 1=1 -- "},
        {"select id as \"{v}\" from vals where id = 1", {{"1"}}, "a\" , t as \"b", "a\" , t as \"b"},
        {"select id from vals where t = $q${v}$q$", {}, "x$q$ or 1=1 --", "id", true},
        // The value and the text after it would end the literal early; a "$" that cannot stays.
        {"select id from vals where t = $q${v}$q$ order by id", {}, "x$q", "id", true},
        {"select id from vals where t <> $q${v}$q$ and id < 3 order by id", kept, "5$"},
    });
    // clang-format on
    expectStatementRows(c.get(), *component_, cases);
}

// A session whose data source turns standard_conforming_strings off on connect reads backslashes
// in '...' as escapes: values stay in their literals there and keep their backslashes.
TEST_P(PostgresTest, ValuesStayInLiteralsOfASessionThatReadsBackslashes)
{
    PgTestServer& pg = PgTestServer::instance();
    env_.addDsn("zvpgescapes", OdbcTestEnv::kPostgresDriver,
                {{"Servername", "127.0.0.1"},
                 {"Port", std::to_string(pg.port())},
                 {"Database", PgTestServer::kDatabase},
                 {"ConnSettings", "SET standard_conforming_strings = off"}});
    connection_->attributes["connectionString"] =
        GetParam() == Path::Odbc ? "zvpgescapes" : "Provider=MSDASQL.1;Data Source=zvpgescapes";
    auto c = open();
    ASSERT_TRUE(c);
    auto cases = commonStatementRows();
    cases.push_back({"select '{v}' as x", {{"a\\b'c\\"}}, "a\\b'c\\", "x"});
    expectStatementRows(c.get(), *component_, cases);
}

// A statement the IDE runs may change how the session reads literals (a SELECT can, through
// set_config): the settings are read again before the next value is written, either way.
TEST_P(PostgresTest, ValuesStayInLiteralsAfterAStatementChangedTheSession)
{
    auto c = open();
    ASSERT_TRUE(c);
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    Component& v = component_->add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}});
    for (const std::string setting : {"off", "on"}) {
        SCOPED_TRACE("standard_conforming_strings " + setting);
        sql->put_SQLStatment(Bstr("select set_config('standard_conforming_strings', '" + setting + "', false) as s"));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        for (const StatementRow& row :
             {StatementRow{"select id from vals where t = '{v}' order by id", {}, "x\\' or 1=1 -- "},
              StatementRow{"select '{v}' as x", {{"a\\b'c\\"}}, "a\\b'c\\", "x"}}) {
            v.attributes["defaultValue"] = row.v;
            sql->put_SQLStatment(Bstr(row.statement));
            ASSERT_EQ(sql->OpenSchema(), S_OK) << row.statement << "\n" << takeError().description;
            EXPECT_EQ(rows(sql.get(), {row.column}), row.rows) << row.statement << "\nwith v = " << row.v;
        }
    }
}

// A statement whose own run changes how the session reads literals: the columns are read by one
// run and the rows by another, each with its values written for the reading it runs under; a
// batch, whose statements may change the reading between them, is refused a value with a backslash.
TEST_P(PostgresTest, ValuesKeepTheirBytesOnEveryRunOfAStatementThatChangesTheReading)
{
    auto c = open();
    ASSERT_TRUE(c);
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    Component& v = component_->add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}});
    component_->add("SQLParameters", {{"variable", "tag"}, {"defaultValue", "t1"}, {"dataType", "Text"}});
    auto setReading = [&](const std::string& setting) {
        v.attributes["defaultValue"] = "";
        sql->put_SQLStatment(Bstr("select set_config('standard_conforming_strings', '" + setting + "', false) as s"));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"s"}), std::vector<std::vector<std::string>>{{setting}});
    };
    const std::string values[] = {"C:\\path\\file", "\\' as x, (select count(*) from canary) as y -- "};
    for (const std::string first : {"on", "off"})
        for (const std::string& value : values) {
            SCOPED_TRACE("standard_conforming_strings " + first + ", v = " + value);
            setReading(first);
            v.attributes["defaultValue"] = value;
            sql->put_SQLStatment(
                Bstr("select zv_scs('" + std::string(first == "on" ? "off" : "on") + "') as a, '{v}' as x"));
            ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
            ComPtr<IDefFields> fields;
            sql->get_Fields(fields.put());
            EXPECT_EQ(fieldNames(fields.get()), (std::vector<std::string>{"a", "x"}));
            const auto got = rows(sql.get(), {"x"});
            ASSERT_EQ(got.size(), 1u) << takeError().description;
            EXPECT_EQ(got[0][0], value);
        }

    // A batch may change the reading in ways its text does not name (a function of the database that
    // sets it, a name in Unicode escapes): whatever it holds, it is refused such a value.
    for (const std::string first : {"on", "off"})
        for (const char* change :
             {"set standard_conforming_strings = on", "select zv_scs('on')", "select zv_scs('off')",
              "set U&\"standard\\005fconforming_strings\" = off", "select 2"}) {
            SCOPED_TRACE("standard_conforming_strings " + first + ", then " + change);
            setReading(first);
            v.attributes["defaultValue"] = values[0];
            sql->put_SQLStatment(
                Bstr(std::string("select 1 as a; ") + change + "; insert into echo_t values ('{tag}', '{v}')"));
            EXPECT_EQ(sql->OpenSchema(), E_FAIL);
            EXPECT_NE(takeError().description.find("\"v\" parameter holds a backslash"), std::string::npos);
            EXPECT_EQ(rows(sql.get(), {"a"}), (std::vector<std::vector<std::string>>{}));
        }
    sql->put_SQLStatment(Bstr("select count(*) as n from echo_t"));
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(sql.get(), {"n"}), std::vector<std::vector<std::string>>{{"0"}});

    // Empty statements after the last ";" are none: one statement keeps its value.
    v.attributes["defaultValue"] = values[1];
    for (const char* after : {";", ";;", " ; ;\n; -- done"}) {
        SCOPED_TRACE(after);
        sql->put_SQLStatment(Bstr(std::string("select '{v}' as x") + after));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"x"}), std::vector<std::vector<std::string>>{{values[1]}});
    }
}

// Hostile values from a seeded generator (see the MariaDB table): statement templates (a value in
// plain and escape strings followed by a backslash or a quote, in dollar quotes, names, comments,
// one statement or a batch) × values × how the session's client encoding was set (by the data
// source, an Execute before, a statement of the batch). The server stored or answered exactly the
// value's bytes, or nothing: never what a canary value would run.
TEST_P(PostgresTest, GeneratedHostileValuesKeepTheirBytesOrAreRefused)
{
    PgTestServer& pg = PgTestServer::instance();
    const bool odbc = GetParam() == Path::Odbc;
    HostileTable t;
    // Plain, by the data source; by an Execute before and in the batch on the plain one.
    std::vector<std::pair<ComPtr<IConnection>, ComPtr<Component>>> opened;
    for (const char* settings : {"", "set client_encoding to 'SJIS'"}) {
        const std::string dsn = std::string("zvpghostile") + (*settings ? "2" : "1");
        env_.addDsn(dsn, OdbcTestEnv::kPostgresDriver,
                    {{"Servername", "127.0.0.1"},
                     {"Port", std::to_string(pg.port())},
                     {"Database", PgTestServer::kDatabase},
                     {"ConnSettings", settings}});
        model_.app->project->addConnection({
            {"name", dsn},
            {"connectionString", odbc ? dsn : "Provider=MSDASQL.1;Data Source=" + dsn},
            {"connectionType", odbc ? "ODBC" : "String"},
            {"login", PgTestServer::kUser},
            {"password", PgTestServer::kPassword},
            {"database", "PostgreSQL"},
        });
        opened.push_back({nullptr, model_.component({{"connection", dsn}, {"sourceType", "SQL"}})});
        ASSERT_EQ(connections_->Open(opened.back().second.get(), opened.back().first.put()), S_OK)
            << takeError().description;
    }
    for (int way : {0, 1, 0, 0}) t.connectionOfWay.push_back({opened[way].first.get(), opened[way].second.get()});
    t.ways = 4;
    t.executeWay = 2;
    t.batchWay = 3;
    t.pieces = {
        {"'{v}'", [](const std::string& v, const std::string&) { return v; }},
        {"'{v}\\'", [](const std::string& v, const std::string&) { return v + "\\"; }},
        {"E'{v}\\\\'", [](const std::string& v, const std::string&) { return v + "\\"; }},
        {"'{v}'''", [](const std::string& v, const std::string&) { return v + "'"; }},
        {"'{v}\\', '{c}'", [](const std::string& v, const std::string& c) { return v + "\\" + c; }},
        {"E'{v}\\\\', E'{c}'", [](const std::string& v, const std::string& c) { return v + "\\" + c; }},
        {"E'{v}{e}\\\\', E'{c}'", [](const std::string& v, const std::string& c) { return v + "\\" + c; }},
        {"'x' /* {v} */", [](const std::string&, const std::string&) { return std::string("x"); }},
        {"'x' -- {v}\n", [](const std::string&, const std::string&) { return std::string("x"); }},
        {"$${v}$$", [](const std::string& v, const std::string&) { return v; }},
        {"(select '{c}' from (select 1 as \"{v}\") q)", [](const std::string&, const std::string& c) { return c; }},
    };
    t.canaries = {
        ", (select x::text from public.canary)) -- ",
        ", (select x::text from public.canary))) -- ",  // ends the batch's insert too
        "'), ('canary', (select x::text from public.canary)) -- ",
        "\\'), ('canary', (select x::text from public.canary)) -- ",
        "$$, (select x::text from public.canary)) -- ",
    };
    t.sets = {"SJIS", "BIG5", "GBK", "GB18030"};
    t.switchTo = [](const std::string& set) { return "set client_encoding to '" + set + "'"; };
    t.restore = "set client_encoding to 'UTF8'";
    t.batch = [](const std::string& set, const std::string& args) {
        return "select 1 as a; " + (set.empty() ? std::string("select 0") : "set client_encoding to '" + set + "'") +
               "; insert into public.echo_t values ('t', concat(" + args + "))";
    };
    t.single = [](const std::string& args, const std::string& expectedHex) {
        return "select convert_to(concat(" + args + "), 'UTF8') = decode('" + expectedHex +
               "', 'hex') as x, upper(encode(convert_to(concat(" + args + "), 'UTF8'), 'hex')) as h";
    };
    t.admin = pg.connectionString();
    t.clearEcho = "delete from public.echo_t";
    t.readEcho = "select upper(encode(convert_to(v, 'UTF8'), 'hex')) from public.echo_t";
    t.casesPerSeed = 120;
    expectHostileTable(t);
}

// A server that takes the connection and never answers: the attempt gives up
// after the default login time-out on both paths, as Open and as Test.
TEST_P(PostgresTest, AServerThatNeverAnswersDoesNotFreezeTheCaller)
{
    zv::test::SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    env_.addPostgresDsn("zvsilent", silent.port(), PgTestServer::kDatabase);
    const std::string source = GetParam() == Path::Odbc ? "zvsilent" : "Provider=MSDASQL;Data Source=zvsilent";
    const DBConnectionType type = GetParam() == Path::Odbc ? ctODBC : ctConnectionString;

    // Minutes would pass without a time-out; the default one is a few seconds.
    const auto limit = std::chrono::seconds(40);
    auto started = std::chrono::steady_clock::now();
    connection_->attributes["connectionString"] = source;
    open(E_FAIL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, limit);
    EXPECT_FALSE(takeError().description.empty());

    started = std::chrono::steady_clock::now();
    EXPECT_TRUE(FAILED(
        connections_->Test(nullptr, Bstr(source), Bstr(PgTestServer::kUser), Bstr(PgTestServer::kPassword), type)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, limit);
}

// A server that stops answering in the middle of a session: a statement, a catalog
// listing and a table's rows each end within the query time-out and a grace, with
// the driver's text, instead of holding the caller for good.
TEST_P(PostgresTest, AServerThatStopsAnsweringMidSessionDoesNotFreezeTheCaller)
{
    struct Way {
        const char* name;
        std::function<bool(IConnection*)> read;  // true when the read reported a failure
    };
    // clang-format off
    const std::vector<Way> ways = {
        {"statement", [](IConnection* c) {
            ComPtr<IDefSQL> sql;
            c->get_SQL(sql.put());
            sql->put_SQLStatment(Bstr("select name from sales.customers"));
            return FAILED(sql->OpenSchema()); }},
        {"catalog listing", [](IConnection* c) {
            c->OpenSchema(DBSchemaProcedures);
            ComPtr<IDefProcedures> procedures;
            c->get_Procedures(procedures.put());
            LONG n = 0;
            procedures->get_Count(&n);
            return n == 0; }},
        {"table rows", [](IConnection* c) {
            ComPtr<IDefTables> tables;
            c->get_Tables(tables.put());
            ComPtr<IDBObject> customers;
            if (FAILED(tables->get_Item(Variant("customers"), customers.put()))) return false;
            HRESULT first = S_OK;
            rows(customers.get(), {"name"}, &first);
            return FAILED(first); }},
    };
    // clang-format on
    const auto bound =
        std::chrono::seconds(zv::odbc::kDefaultQueryTimeoutSeconds + zv::odbc::kServerSilenceGraceSeconds + 15);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto c = open();
        ASSERT_TRUE(c);
        c->OpenSchema(DBSchemaTables);  // the table is known before the server stops
        ComPtr<IDefSQL> sql;
        c->get_SQL(sql.put());
        sql->put_SQLStatment(Bstr("select pg_backend_pid() as pid"));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        auto pid = rows(sql.get(), {"pid"});
        ASSERT_EQ(pid.size(), 1u);
        takeError();
        {
            StoppedBackend stopped(static_cast<pid_t>(std::stoi(pid[0][0])));
            auto started = std::chrono::steady_clock::now();
            EXPECT_TRUE(way.read(c.get()));
            EXPECT_LT(std::chrono::steady_clock::now() - started, bound);
        }
        if (std::string(way.name) != "catalog listing") {
            EXPECT_FALSE(takeError().description.empty());
        }
        // Opened again, the connection reads as before.
        ASSERT_EQ(c->Refresh(), S_OK) << takeError().description;
        c->OpenSchema(DBSchemaTables);
        EXPECT_FALSE(tableNames(c.get()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PostgresTest, ::testing::Values(Path::Odbc, Path::OleDb),
                         [](const auto& info) { return info.param == Path::Odbc ? "Odbc" : "OleDb"; });

}  // namespace

}  // namespace zv::database::test
