// A project connection against a real SQLite database, over ODBC and over the
// OLE DB provider for ODBC: opening and reopening, tables and views, fields and
// keys, the component's field selection, joined sources, rows, statements with
// parameters, hostile names, and the errors a user meets.

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "connections.h"
#include "dbtesthelpers.h"
#include "fakeengine.h"
#include "odbctestenv.h"
#include "platform/com/connectionpoint.h"

namespace zv::database::test {

using zv::test::OdbcTestEnv;

namespace {

// SetUp runs before each test and builds a SQLite file, a DSN for it, a model whose project holds
// the connection "Shop", and a grid component that reads customers through it. The test parameter
// picks the path: Odbc gives the bare DSN as an ODBC connection, and OleDb reaches the same DSN
// through the MSDASQL provider. Tests change connection_ and grid_ attributes and then open again
// through connections_.
class SqliteTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        db_ = env_.dir() / "shop.db";
        // Some table names need quoting: an embedded double quote, a semicolon and non-ASCII
        // letters. t_1 sits next to tx1, which a "_" wildcard would also match. Customer 2 has an
        // apostrophe in its name, a NULL city and a 300-character note. Customer 3 has a NULL
        // note.
        zv::test::runSql(
            zv::test::sqliteConnectionString(db_),
            {
                "create table customers (id integer primary key, name varchar(40), city varchar(40), note text)",
                "create table orders (id integer primary key, cid integer, qty integer)",
                "create table \"order details\" (id integer, \"order\" integer)",
                "create table t_1 (a integer)",
                "create table tx1 (b integer)",
                "create table \"x\"\"y\" (v integer)",
                "create table \"semi;colon\" (v integer)",
                "create table \"größe\" (v integer)",
                "create view v_customers as select id, name from customers",
                "insert into customers values (1, 'Ann', 'Oslo', 'first')",
                "insert into customers values (2, 'O''Brien', null, '" + std::string(300, 'n') + "')",
                "insert into customers values (3, 'Zoe', 'Rome', null)",
                "insert into orders values (10, 1, 5)",
                "insert into \"x\"\"y\" values (7)",
                "insert into \"semi;colon\" values (8)",
                "insert into \"größe\" values (9)",
            });
        // Both connection strings below name the DSN "zvshop", so the two paths read the same
        // file.
        env_.addSqliteDsn("zvshop", db_);
        model_.addStandardDatabases();
        bool odbc = GetParam() == Path::Odbc;
        // connection_ points into the model's project and stays valid for the test, so later
        // changes to its attributes reach the next open().
        connection_ = &model_.app->project->addConnection({
            {"name", "Shop"},
            {"connectionString", odbc ? "zvshop" : "Provider=MSDASQL;Data Source=zvshop"},
            {"connectionType", odbc ? "ODBC" : "string"},
            {"database", "Quotes"},
            {"showViews", "true"},
        });
        // With alphabetical sorting off, field lists keep the order in which the table declares
        // them. FieldsTypesKeysAndOrder turns sorting on.
        model_.app->options->values["general/FieldsAlphabeticalSort"] = "FALSE";
        grid_ = model_.component({{"connection", "Shop"}, {"sourceType", "Table"}, {"dataSource", "customers"}});
        connections_ = CConnections::create();
    }

    // The error description is streamed only when the result differs from expected, so a matching
    // failure leaves its error for the test to take and check.
    ComPtr<IConnection> open(HRESULT expected = S_OK)
    {
        ComPtr<IConnection> c;
        HRESULT hr = connections_->Open(grid_.get(), c.put());
        EXPECT_EQ(hr, expected) << takeError().description;
        return c;
    }

    // The table schema is loaded before each lookup. An expected value other than S_OK lets tests
    // check keys the Tables collection refuses, and t stays empty then.
    ComPtr<IDBObject> table(IConnection* c, const char* key, HRESULT expected = S_OK)
    {
        c->OpenSchema(DBSchemaTables);
        ComPtr<IDefTables> tables;
        c->get_Tables(tables.put());
        ComPtr<IDBObject> t;
        EXPECT_EQ(tables->get_Item(Variant(key), t.put()), expected) << key;
        return t;
    }

    OdbcTestEnv env_;
    std::filesystem::path db_;
    Model model_;
    Component* connection_ = nullptr;
    ComPtr<Component> grid_;
    ComPtr<CConnections> connections_;
};

TEST_P(SqliteTest, ListsTablesAndViewsOncePerOpen)
{
    auto c = open();
    ASSERT_TRUE(c);
    LONG state = 0;
    c->get_State(&state);
    EXPECT_EQ(state, 1);
    Bstr provider;
    c->get_Provider(&provider);
    EXPECT_EQ(provider.toUtf8(), "SQLite");
    c->OpenSchema(DBSchemaTables);
    auto names = tableNames(c.get());
    for (const char* expected : {"customers", "orders", "\"order details\"", "t_1", "\"x\"\"y\"", "\"semi;colon\"",
                                 "\"größe\"", "v_customers"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    // Read once per open: a table made now shows only after the connection reopens.
    zv::test::runSql(zv::test::sqliteConnectionString(db_), {"create table later (id integer)"});
    // The table created through a separate connection is not listed until Refresh, so the count
    // only grows after it.
    c->OpenSchema(DBSchemaTables);
    EXPECT_EQ(tableNames(c.get()).size(), names.size());
    ASSERT_EQ(c->Refresh(), S_OK);
    c->OpenSchema(DBSchemaTables);
    EXPECT_EQ(tableNames(c.get()).size(), names.size() + 1);

    // Views only when asked for.
    connection_->attributes["showViews"] = "1";
    c = open();
    c->OpenSchema(DBSchemaTables);
    names = tableNames(c.get());
    EXPECT_EQ(std::find(names.begin(), names.end(), "v_customers"), names.end());
}

TEST_P(SqliteTest, ReopensOnlyWhenASettingChanged)
{
    auto c = open();
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    // A temporary table lives only as long as its database connection, so it shows whether a later
    // open() reused that connection.
    ASSERT_EQ(sql->Execute(Bstr("create temp table scratch (x integer)")), S_OK) << takeError().description;
    // The same connection: its temporary table is still there.
    c = open();
    ASSERT_EQ(sql->Execute(Bstr("insert into scratch values (1)")), S_OK) << takeError().description;
    // After IsAlias changes, Open starts a new database connection: scratch is gone, and the error
    // names it.
    c->put_IsAlias(1);
    ASSERT_EQ(c->Open(), S_OK);
    EXPECT_TRUE(FAILED(sql->Execute(Bstr("insert into scratch values (2)"))));
    EXPECT_NE(takeError().description.find("scratch"), std::string::npos);

    LONG count = 0;
    connections_->get_Count(&count);
    // The repeated open() calls and the reopen still leave one entry in connections_.
    EXPECT_EQ(count, 1);  // one connection for the component, reused
}

TEST_P(SqliteTest, FieldsTypesKeysAndOrder)
{
    auto c = open();
    // The uppercase key still finds customers, so table lookup ignores case.
    auto t = table(c.get(), "CUSTOMERS");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->OpenSchema(), S_OK);
    auto fields = fieldsOf(t.get());
    EXPECT_EQ(fieldNames(fields.get()), (std::vector<std::string>{"id", "name", "city", "note"}));
    ComPtr<IDefField> id, name, note;
    fields->get_Item(Variant("id"), id.put());
    fields->get_Item(Variant("name"), name.put());
    fields->get_Item(Variant("note"), note.put());
    LONG pk = 0, type = 0;
    SHORT size = 0;
    ZVParameterTypes simple;
    id->get_IsPrimaryKey(&pk);
    EXPECT_EQ(pk, 1);
    id->get_SimpleType(&simple);
    EXPECT_EQ(simple, ZVInteger);
    name->get_Type(&type);
    name->get_MaxLength(&size);
    EXPECT_EQ(type, 129);
    EXPECT_EQ(size, 40);
    note->get_SimpleType(&simple);
    EXPECT_EQ(simple, ZVMemo);

    // The option is read again only after Refresh, and only then are the fields listed
    // alphabetically.
    model_.app->options->values["general/FieldsAlphabeticalSort"] = "true";
    c->Refresh();
    t = table(c.get(), "customers");
    t->OpenSchema();
    EXPECT_EQ(fieldNames(t.get()), (std::vector<std::string>{"city", "id", "name", "note"}));
}

TEST_P(SqliteTest, TheComponentsFieldSelectionAppliesUnlessTurnedOff)
{
    // Only the entry whose tableName matches applies: customers shows just its aliased field, and
    // the orders entry leaves it alone.
    grid_->add("Fields", {{"fieldName", "name"}, {"alias", "Customer"}, {"tableName", "customers"}});
    grid_->add("Fields", {{"fieldName", "qty"}, {"alias", ""}, {"tableName", "orders"}});
    auto c = open();
    auto t = table(c.get(), "customers");
    t->OpenSchema();
    EXPECT_EQ(fieldNames(t.get()), std::vector<std::string>{"Customer"});
    // With UseCustom off, all four columns come back. Turning it on again restores the selection
    // without reopening.
    c->put_UseCustom(0);
    t->OpenSchema();
    EXPECT_EQ(fieldNames(t.get()).size(), 4u);
    c->put_UseCustom(1);
    t->OpenSchema();
    EXPECT_EQ(fieldNames(t.get()), std::vector<std::string>{"Customer"});
}

TEST_P(SqliteTest, JoinedSourcesPrefixOnlyWhatClashes)
{
    auto c = open();
    // Both tables have an id column, so only those two get their alias as a prefix. Every other
    // field keeps its bare name.
    auto joined = table(c.get(), "customers c, orders o");
    ASSERT_TRUE(joined);
    joined->OpenSchema();
    auto fields = fieldsOf(joined.get());
    EXPECT_EQ(fieldNames(fields.get()),
              (std::vector<std::string>{"c.id", "name", "city", "note", "o.id", "cid", "qty"}));
    ComPtr<IDefField> qty;
    fields->get_Item(Variant("qty"), qty.put());
    LONG ordinal = 0;
    qty->get_OrdinalPosition(&ordinal);
    // qty is the third column of orders: 4 customer columns + 3 = 7.
    EXPECT_EQ(ordinal, 7);  // after the four columns of customers
    auto rowsRead = rows(joined.get(), {"name", "qty"});
    // With no join condition, each of the 3 customers pairs with the single order, which gives 3
    // rows.
    EXPECT_EQ(rowsRead.size(), 3u);

    // A key finds a listed table by its name part; it never becomes the table's name.
    auto found = table(c.get(), "customers c; drop table orders");
    Bstr name;
    found->get_Name(&name);
    // The trailing "; drop table orders" is not part of the name the found table reports.
    EXPECT_EQ(name.toUtf8(), "customers");
    // A list must be listed tables with at most an alias each.
    table(c.get(), "customers c, orders o; drop table orders", E_INVALIDARG);
    table(c.get(), "customers c, nosuch n", E_INVALIDARG);
    // orders still has its one row, so none of the refused keys ran a statement.
    EXPECT_EQ(rows(table(c.get(), "orders").get(), {"qty"}).size(), 1u);
}

TEST_P(SqliteTest, RowsReadAsTextWithNullsEmpty)
{
    auto c = open();
    auto t = table(c.get(), "customers");
    t->OpenSchema();
    auto all = rows(t.get(), {"name", "city", "note"});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (std::vector<std::string>{"Ann", "Oslo", "first"}));
    EXPECT_EQ(all[1][1], "");  // NULL, not the previous row's "Oslo"
    // The 300-character note comes back cut to 128 characters over ODBC and to 255 over OLE DB.
    EXPECT_EQ(all[1][2].size(), GetParam() == Path::Odbc ? 128u : 255u);
    EXPECT_EQ(all[2][2], "");
    LONG eof = 0;
    // MoveNext past the last row still returns S_OK and sets Eof to 1.
    EXPECT_EQ(t->MoveNext(), S_OK);
    t->get_Eof(&eof);
    EXPECT_EQ(eof, 1);
}

TEST_P(SqliteTest, HostileTableNamesAreQuotedAndReadSafely)
{
    auto c = open();
    // Each key is the quoted name as the table list reports it. Each table holds one row, so
    // reading back its value shows the right table was queried.
    for (auto [key, value] : {std::pair{"\"x\"\"y\"", "7"}, {"\"semi;colon\"", "8"}, {"\"größe\"", "9"}}) {
        auto t = table(c.get(), key);
        ASSERT_TRUE(t) << key;
        t->OpenSchema();
        EXPECT_EQ(rows(t.get(), {"v"}), std::vector<std::vector<std::string>>{{value}}) << key;
    }
    // "_" in a name matches only itself in the catalog.
    auto t1 = table(c.get(), "t_1");
    t1->OpenSchema();
    // Only t_1's column "a" comes back, not tx1's "b".
    EXPECT_EQ(fieldNames(t1.get()), std::vector<std::string>{"a"});
}

TEST_P(SqliteTest, StatementsWithParameters)
{
    auto c = open();
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    grid_->add("SQLParameters", {{"variable", "who"}, {"defaultValue", "O'Brien"}, {"dataType", "Text"}});
    // minimum is kept as a reference so the test can change its default value later and set it
    // back.
    auto& minimum = grid_->add("SQLParameters", {{"variable", "min"}, {"defaultValue", "0"}, {"dataType", "Integer"}});
    sql->put_SQLStatment(Bstr("select id, name from customers where name = '{who}' and id > {min}"));
    // who is inserted between quotes and must match O'Brien. With min = 0, only customer 2 is
    // left.
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(fieldNames(sql.get()), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(rows(sql.get(), {"id"}), std::vector<std::vector<std::string>>{{"2"}});

    // A number that is not one never reaches the statement.
    minimum.attributes["defaultValue"] = "0 or 1=1";
    EXPECT_EQ(sql->OpenSchema(), E_FAIL);
    auto e = takeError();
    EXPECT_EQ(e.description, "Invalid value for \"min\" parameter.");
    EXPECT_EQ(e.source, "ZVDB.DefSQL.1");
    minimum.attributes["defaultValue"] = "0";

    // A negative value after a minus sign stays a number: the rest of the line is not lost.
    grid_->add("SQLParameters", {{"variable", "n"}, {"defaultValue", "-5"}, {"dataType", "Integer"}});
    // With n = -5 the condition reads id <> 1+0-(-5)-4, that is id <> 2. Ids 3 and 1 remain, in
    // descending order. Losing the rest of the line would lose both the filter and the order.
    sql->put_SQLStatment(Bstr("select id from customers where id <> 1+0-{n}-4 order by id desc"));
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(sql.get(), {"id"}), (std::vector<std::vector<std::string>>{{"3"}, {"1"}}));

    sql->put_SQLStatment(Bstr("delete from customers"));
    EXPECT_EQ(sql->OpenSchema(), E_FAIL);
    // Only SELECT statements pass the check in OpenSchema.
    EXPECT_EQ(takeError().description, "Please enter either a SELECT statement.");
    EXPECT_EQ(sql->MoveFirst(), E_FAIL);  // what failed the check is never run
    // customers still has 3 rows: the refused delete never ran.
    EXPECT_EQ(rows(table(c.get(), "customers").get(), {"id"}).size(), 3u);

    // Execute runs a statement that OpenSchema would refuse.
    EXPECT_EQ(sql->Execute(Bstr("update customers set city = 'Bergen' where id = 1")), S_OK);
    sql->put_SQLStatment(Bstr("select nosuchcolumn from customers"));
    EXPECT_TRUE(FAILED(sql->OpenSchema()));
    // The database's own message, which names the unknown column, reaches the error.
    EXPECT_NE(takeError().description.find("nosuchcolumn"), std::string::npos);
}

TEST_P(SqliteTest, ParametersBetweenMinusSignsKeepTheFilter)
{
    model_.addShippedDatabases();
    // The shipped SQLite type replaces "Quotes" before opening, so the shared check runs with that
    // type's delimiters.
    connection_->attributes["database"] = "SQLite";
    auto c = open();
    expectMinusSignsNeverOpenAComment(c.get(), *grid_, {"'the customer''s'"});
}

// Text read as SQLite reads it, whatever delimiters the connection's type names:
// "[...]" and "`...`" are names, block comments do not nest.
TEST_P(SqliteTest, ValuesStayWhereSqliteReadsTheirPlace)
{
    // Row 3 holds 'hidden'. Each added case filters it out after the parameter, so a value that
    // swallowed the rest of the statement would let the row show.
    zv::test::runSql(
        zv::test::sqliteConnectionString(db_),
        {"create table vals (id integer, t varchar(20))", "insert into vals values (1, 'a'), (2, 'b'), (3, 'hidden')"});
    auto c = open();
    const std::vector<std::vector<std::string>> kept = {{"1"}, {"2"}};
    auto cases = commonStatementRows();
    // clang-format off
    cases.insert(cases.end(), {
        {"select id as [it's] from vals where id > 0-{n}-5 and t <> 'hidden' order by id", kept, "", "it's"},
        {"select id as `it's` from vals where id > 0-{n}-5 and t <> 'hidden' order by id", kept, "", "it's"},
        {"select id /* /* */, 'x*/' as c from vals where id > 0-{n}-5 and t <> 'hidden' order by id", kept},
        {"select id as \"{v}\" from vals where id = 1", {{"1"}}, "a\" , t as \"b", "a\" , t as \"b"},
        // "]" cannot be written inside [...]: the value is refused.
        {"select id as [{v}] from vals", {}, "a] from vals --", "id", true},
    });
    // clang-format on
    expectStatementRows(c.get(), *grid_, cases);
}

TEST_P(SqliteTest, ErrorsAUserMeets)
{
    // A component naming a connection the project lacks.
    auto stray = model_.component({{"connection", "Nowhere"}});
    ComPtr<IConnection> c;
    // The component names a connection the project lacks. Open fails with the Connections source,
    // and count 0 shows no entry was left behind.
    EXPECT_EQ(connections_->Open(stray.get(), c.put()), E_FAIL);
    auto e = takeError();
    EXPECT_EQ(e.description, "The project has no connection of that name.");
    EXPECT_EQ(e.source, "ZVDB.Connections.1");
    LONG count = 0;
    connections_->get_Count(&count);
    EXPECT_EQ(count, 0);

    // The connection string is checked before any driver is called.
    connection_->attributes["connectionString"] = "";
    open(E_FAIL);
    e = takeError();
    EXPECT_EQ(e.description, "The connection string is empty.");
    EXPECT_EQ(e.source, "ZVDB.Connection.1");

    if (GetParam() == Path::OleDb) {
        connection_->attributes["connectionString"] = "Provider=No.Such.Provider;Data Source=zvshop";
        open(E_FAIL);
        EXPECT_EQ(takeError().description, "The provider is not registered.");
        // Test fails with the COM class-not-registered code and sets the same message as Open.
        EXPECT_EQ(connections_->Test(grid_.get(), Bstr("Provider=Nope"), Bstr(), Bstr(), ctConnectionString),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(takeError().description, "The provider is not registered.");
    } else {
        connection_->attributes["connectionString"] = "nosuchdsn";
        open(E_FAIL);
        EXPECT_NE(takeError().description.find("Data source name not found"), std::string::npos);
    }
    // With a null component, Test checks the string, type and credentials alone.
    EXPECT_EQ(connections_->Test(nullptr, Bstr("zvshop"), Bstr(), Bstr(), ctODBC), S_OK);
    // A password with "=" and "}" passes. The next case shows ";" is refused before the driver is
    // tried, with a message that names PWD.
    EXPECT_EQ(connections_->Test(nullptr, Bstr("Provider=MSDASQL;Data Source=zvshop"), Bstr("u"), Bstr("p=w}"),
                                 ctConnectionString),
              S_OK);
    // The SQLite driver ends every value of its connection string at ";".
    EXPECT_EQ(connections_->Test(nullptr, Bstr("Provider=MSDASQL;Data Source=zvshop"), Bstr("u"), Bstr("p;w"),
                                 ctConnectionString),
              E_FAIL);
    EXPECT_NE(takeError().description.find("The value of PWD holds characters that the ODBC driver cannot read"),
              std::string::npos);
}

// A try of a data source whose file is no database says so with the database's words, and a
// file that is one works: the driver opens the file only when asked something.
TEST_P(SqliteTest, ATryOfAFileThatIsNoDatabaseSaysSo)
{
    const auto text = env_.dir() / "prices.csv";
    std::ofstream(text) << "name,price\nchair,10\ntable,25\n" << std::string(4096, '#') << "\n";
    env_.addSqliteDsn("zvtext", text);
    const bool odbc = GetParam() == Path::Odbc;
    // zvtext points at a text file and is expected to fail. zvshop is the real database and is
    // expected to work.
    for (const auto& [dsn, works] : {std::pair{"zvtext", false}, std::pair{"zvshop", true}}) {
        SCOPED_TRACE(dsn);
        const std::string source = odbc ? std::string(dsn) : std::string("Provider=MSDASQL;Data Source=") + dsn;
        const DBConnectionType type = odbc ? ctODBC : ctConnectionString;
        EXPECT_EQ(SUCCEEDED(connections_->Test(nullptr, Bstr(source), Bstr(), Bstr(), type)), works);
        // The error is taken only on failure, so a success is not followed by taking an error that
        // was never set.
        const std::string why = works ? "" : takeError().description;
        if (!works) {
            EXPECT_NE(why.find("not a database"), std::string::npos) << why;
        }
        // The dialog's own try, on a thread of its own, answers the same.
        ASSERT_EQ(connections_->StartTest(nullptr, Bstr(source), Bstr(), Bstr(), type), S_OK);
        LONG done = 0;
        HRESULT hr = S_OK;
        while (!done && SUCCEEDED(hr = connections_->TestResult(&done))) std::this_thread::yield();
        EXPECT_EQ(SUCCEEDED(hr), works);
        if (!works) {
            EXPECT_NE(takeError().description.find("not a database"), std::string::npos);
        }
    }
}

TEST_P(SqliteTest, CloseAllTellsTheSinksAndDBObjectsFollowsTheComponent)
{
    auto c = open();
    auto sink = EventSink::create();
    DWORD cookie = 0;
    // The sink registers on the connection point of IConnections for _IConnectionsEvents. The
    // cookie is kept for the unadvise at the end.
    ASSERT_EQ(
        zv::advise(static_cast<IConnections*>(connections_.get()), uuidof<_IConnectionsEvents>(), sink.get(), &cookie),
        S_OK);
    ASSERT_EQ(connections_->CloseAll(), S_OK);
    // CloseAll fires OnCloseAll exactly once and leaves the earlier connection closed (state 0).
    EXPECT_EQ(sink->calls, std::vector<DISPID>{DISPID_OnCloseAll});
    LONG state = 1;
    c->get_State(&state);
    EXPECT_EQ(state, 0);

    ComPtr<IDispatch> objects;
    EXPECT_EQ(c->get_DBObjects(objects.put()), S_OK);
    EXPECT_TRUE(objects.as<IDefTables>());
    // DBObjects follows the grid's current sourceType on each call: tables for Table, procedures
    // for Procedure, and nothing for SQL.
    grid_->attributes["sourceType"] = "Procedure";
    EXPECT_EQ(c->get_DBObjects(objects.put()), S_OK);
    EXPECT_TRUE(objects.as<IDefProcedures>());
    grid_->attributes["sourceType"] = "SQL";
    EXPECT_EQ(c->get_DBObjects(objects.put()), S_OK);
    EXPECT_FALSE(objects);
    zv::unadvise(static_cast<IConnections*>(connections_.get()), uuidof<_IConnectionsEvents>(), cookie);
}

TEST_P(SqliteTest, ProceduresThatAreNoNames)
{
    auto c = open();
    c->OpenSchema(DBSchemaProcedures);
    ComPtr<IDefProcedures> procedures;
    c->get_Procedures(procedures.put());
    ComPtr<IDefProcedure> p;
    // The collection returns an item for any key, and its name is the key unchanged.
    ASSERT_EQ(procedures->get_Item(Variant("x; drop table orders"), p.put()), S_OK);
    Bstr name;
    p->get_Name(&name);
    EXPECT_EQ(name.toUtf8(), "x; drop table orders");
    // Execute checks the name first and refuses it. orders keeping its row shows nothing was run.
    EXPECT_EQ(p->Execute(), E_FAIL);
    EXPECT_EQ(takeError().description, "\"x; drop table orders\" is not a valid procedure name.");
    EXPECT_EQ(rows(table(c.get(), "orders").get(), {"qty"}).size(), 1u);
}

// Every test runs once per path. The name generator adds Odbc or OleDb to each test's name.
INSTANTIATE_TEST_SUITE_P(BothPaths, SqliteTest, ::testing::Values(Path::Odbc, Path::OleDb),
                         [](const auto& info) { return info.param == Path::Odbc ? "Odbc" : "OleDb"; });

}  // namespace

}  // namespace zv::database::test
