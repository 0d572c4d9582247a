// A project connection against a real MariaDB server on loopback, of the
// database type "MySQL", over ODBC and over the OLE DB provider: values stay in
// the literals the server reads ("..." is one, "\" escapes, "#" opens a
// comment), and the listings show the connection's own database, not every
// database the account can see.

#include <algorithm>

#include <gtest/gtest.h>

#include "connections.h"
#include "dbtesthelpers.h"
#include "fakeengine.h"
#include "mariadbtestserver.h"
#include "odbctestenv.h"

namespace zv::database::test {

using zv::test::MariaDbTestServer;
using zv::test::OdbcTestEnv;

namespace {

void prepareDatabases()
{
    static bool done = false;
    if (done) return;
    done = true;
    MariaDbTestServer& server = MariaDbTestServer::instance();
    zv::test::runSql(server.connectionString(),
                     {
                         "create table vals (id integer primary key, t varchar(20))",
                         "insert into vals values (1, 'a'), (2, 'b'), (3, 'hidden')",
                         "create procedure own_proc() select 1 as one",
                         // A second database the account sees, with a table of its own.
                         "create database zvother",
                         "create table zvother.elsewhere (x integer)",
                         "create procedure zvother.other_proc() select 2 as two",
                         // "_" in a name read as a pattern would find the other one.
                         "create database zv_own",
                         "create table zv_own.mine (x integer)",
                         "create database zvxown",
                         "create table zvxown.theirs (y integer)",
                         // What a batch's statements write, and what they must not reach.
                         "create database zvbatch",
                         "create table zvbatch.echo_t (tag varchar(20), v varchar(200) character set utf8mb4)",
                         "create table zvbatch.canary (x integer)",
                         "insert into zvbatch.canary values (7)",
                         // The bytes a generated value leaves, kept as they are.
                         "create table zvbatch.echo_b (tag varchar(20), v varbinary(600))",
                     });
}

// A value in a MariaDB literal under the server's default modes.
std::string escapedForMariaDb(const std::string& value)
{
    std::string out;
    for (char ch : value) {
        if (ch == '\\' || ch == '\'') out += '\\';
        out += ch;
    }
    return out;
}

class MariaDbTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        prepareDatabases();
        MariaDbTestServer& server = MariaDbTestServer::instance();
        env_.addDsn("zvmaria", OdbcTestEnv::kMariaDbDriver,
                    {{"Server", "127.0.0.1"},
                     {"Port", std::to_string(server.port())},
                     {"Database", MariaDbTestServer::kDatabase}});
        model_.addShippedDatabases();
        const bool odbc = GetParam() == Path::Odbc;
        model_.app->project->addConnection({
            {"name", "Shop"},
            {"connectionString", odbc ? "zvmaria" : "Provider=MSDASQL.1;Data Source=zvmaria"},
            {"connectionType", odbc ? "ODBC" : "String"},
            {"login", MariaDbTestServer::kUser},
            {"password", MariaDbTestServer::kPassword},
            {"database", "MySQL"},
        });
        component_ = model_.component({{"connection", "Shop"}, {"sourceType", "SQL"}});
        connections_ = CConnections::create();
    }

    ComPtr<IConnection> open()
    {
        ComPtr<IConnection> c;
        EXPECT_EQ(connections_->Open(component_.get(), c.put()), S_OK) << takeError().description;
        return c;
    }

    // A connection to a data source of the test server named dsn, with settings of its own, and a
    // component of it.
    std::pair<ComPtr<IConnection>, ComPtr<Component>> openDataSource(
        const std::string& dsn, const std::vector<std::pair<std::string, std::string>>& own)
    {
        MariaDbTestServer& server = MariaDbTestServer::instance();
        const bool odbc = GetParam() == Path::Odbc;
        std::vector<std::pair<std::string, std::string>> settings{{"Server", "127.0.0.1"},
                                                                  {"Port", std::to_string(server.port())},
                                                                  {"Database", MariaDbTestServer::kDatabase}};
        settings.insert(settings.end(), own.begin(), own.end());
        env_.addDsn(dsn, OdbcTestEnv::kMariaDbDriver, settings);
        model_.app->project->addConnection({
            {"name", dsn},
            {"connectionString", odbc ? dsn : "Provider=MSDASQL.1;Data Source=" + dsn},
            {"connectionType", odbc ? "ODBC" : "String"},
            {"login", MariaDbTestServer::kUser},
            {"password", MariaDbTestServer::kPassword},
            {"database", "MySQL"},
        });
        auto component = model_.component({{"connection", dsn}, {"sourceType", "SQL"}});
        ComPtr<IConnection> c;
        EXPECT_EQ(connections_->Open(component.get(), c.put()), S_OK) << takeError().description;
        return {c, component};
    }

    // ... one that runs batches (the driver's multi-statement option).
    std::pair<ComPtr<IConnection>, ComPtr<Component>> openBatches()
    {
        return openDataSource("zvbatches", {{"OPTION", "67108864"}});
    }

    OdbcTestEnv env_;
    Model model_;
    ComPtr<Component> component_;
    ComPtr<CConnections> connections_;
};

TEST_P(MariaDbTest, ValuesStayInTheLiteralsTheServerReads)
{
    auto c = open();
    ASSERT_TRUE(c);
    const std::vector<std::vector<std::string>> kept = {{"1"}, {"2"}};
    auto cases = commonStatementRows();
    // clang-format off
    cases.insert(cases.end(), {
        // A double-quoted string is a literal too, with backslash escapes.
        {"select id from vals where t = \"{v}\" order by id", {}, "nomatch\" or \"1\"=\"1"},
        {"select \"{v}\" as x", {{"\\\" or 1=1 #"}}, "\\\" or 1=1 #", "x"},
        {"select '{v}' as x", {{"it's \\\"so\\\" x"}}, "it's \\\"so\\\" x", "x"},
        {"select `{v}` from vals where id = 1", {{"1"}}, "id", "id"},
        // What opens a literal elsewhere is code or a comment here.
        {"select id from vals # the user's filter\nwhere id > 0-{e}- 0 and t <> 'hidden' order by id", kept},
        {"select id as $x$ from vals where id > 0-{e}- 0 and t <> 'hidden' order by id", kept, "", "$x$"},
        {"select id /* /* */, 'x*/' as c from vals where id > 0-{e}- 0 and t <> 'hidden' order by id", kept},
        {"select id from vals where id > 0 /*!and t <> '*/' */ and id > 0-{e}- 0 and t <> 'hidden' order by id",
         kept},
        // A value that would end the comment it stands in is refused.
        {"select id from vals # for {v}\nwhere id = 1", {}, "x\nor 1=1", "id", true},
    });
    // clang-format on
    expectStatementRows(c.get(), *component_, cases);
}

// Sessions whose data source sets SQL modes on connect: with NO_BACKSLASH_ESCAPES a backslash is
// itself in a literal, with ANSI_QUOTES "..." is a name; values stay where the server reads them
// and keep their backslashes.
TEST_P(MariaDbTest, ValuesStayWhereTheSessionsModesReadTheirPlace)
{
    int n = 0;
    for (const std::string modes : {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "ANSI_QUOTES,NO_BACKSLASH_ESCAPES"}) {
        SCOPED_TRACE(modes);
        auto [c, component] =
            openDataSource("zvmodes" + std::to_string(++n), {{"InitStmt", "SET SESSION sql_mode = '" + modes + "'"}});
        ASSERT_TRUE(c);
        auto cases = commonStatementRows();
        cases.push_back({"select '{v}' as x", {{"a\\b'c\\"}}, "a\\b'c\\", "x"});
        if (modes.find("NO_BACKSLASH") != std::string::npos)
            cases.push_back({"select id from vals where t <> 'a\\' and t = '{v}' order by id", {{"3"}}, "hidden"});
        if (modes.find("ANSI_QUOTES") != std::string::npos)
            cases.push_back({"select id as \"a\\\" from vals where t = '{v}' order by id", {}, "x' or '1'='1", "a\\"});
        expectStatementRows(c.get(), *component, cases);
    }
}

// Data sources opened by name, with a login and a password that a connection string reads
// otherwise than a value (";", braces, "=", quotes, a backslash, blanks at the ends,
// non-ASCII), a name of the same kind, and a time-out set by the data source itself: each
// opens as the account it names, with its data source's own settings.
TEST_P(MariaDbTest, DataSourcesByNameOpenAsTheirAccountWhateverTheirValuesHold)
{
    MariaDbTestServer& server = MariaDbTestServer::instance();
    const bool odbc = GetParam() == Path::Odbc;
    struct Account {
        std::string dsn, user, password;
        std::vector<std::pair<std::string, std::string>> settings;
    };
    const Account accounts[] = {
        {"zvbyname1", "zv;user", "pa;ss}word", {}},
        {"zvbyname2", "zv{u}", "{lead", {}},
        {"zvbyname3", "zvq'u\\\"", "{both}", {}},
        {"zvbyname4", "zv=u&", "a=b&c'd\"e\\", {}},
        {"zvbyname5", "zvblank", " pass word ", {}},
        {"zvbyname6", "zv\u00e4\u00f6", "p\u00e4ss\u20ac}", {}},
        {"zvbyname7", "zvtimeout", "t;o", {{"CONN_TIMEOUT", "7"}, {"READ_TIMEOUT", "30"}}},
        {"zv;by name{8}", "zvodddsn", "odd", {}},
    };
    int n = 0;
    for (const Account& a : accounts) {
        SCOPED_TRACE(a.dsn + " " + a.user);
        // The account sees no database but the server's own information.
        zv::test::runSql(server.connectionString(), {"create user if not exists '" + escapedForMariaDb(a.user) +
                                                     "'@'%' identified by '" + escapedForMariaDb(a.password) + "'"});
        std::vector<std::pair<std::string, std::string>> settings{{"Server", "127.0.0.1"},
                                                                  {"Port", std::to_string(server.port())},
                                                                  {"Database", "information_schema"},
                                                                  {"InitStmt", "SET @zv_init = 'from the dsn'"}};
        settings.insert(settings.end(), a.settings.begin(), a.settings.end());
        env_.addDsn(a.dsn, OdbcTestEnv::kMariaDbDriver, settings);
        const std::string name = "ByName" + std::to_string(++n);
        model_.app->project->addConnection({
            {"name", name},
            {"connectionString", odbc ? a.dsn : "Provider=MSDASQL.1;Data Source=\"" + a.dsn + "\""},
            {"connectionType", odbc ? "ODBC" : "String"},
            {"login", a.user},
            {"password", a.password},
            {"database", "MySQL"},
        });
        auto component = model_.component({{"connection", name}, {"sourceType", "SQL"}});
        ComPtr<IConnection> c;
        ASSERT_EQ(connections_->Open(component.get(), c.put()), S_OK) << takeError().description;
        ComPtr<IDefSQL> sql;
        c->get_SQL(sql.put());
        sql->put_SQLStatment(Bstr("select substring_index(current_user(), '@', 1) as u, @zv_init as i"));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"u", "i"}), (std::vector<std::vector<std::string>>{{a.user, "from the dsn"}}));
    }
}

// A session whose client character set has characters that end in a backslash's byte: the
// byte before a value's backslash may take it, and the value would leave its literal, so a
// value with a backslash is refused; others stay values.
TEST_P(MariaDbTest, ACharacterSetThatTakesBackslashesIsRefusedAValueWithOne)
{
    int n = 0;
    for (const auto& setting : std::vector<std::pair<std::string, std::string>>{
             {"CHARSET", "gbk"}, {"InitStmt", "SET NAMES sjis"}, {"InitStmt", "SET character_set_client = big5"}}) {
        SCOPED_TRACE(setting.second);
        auto [c, component] = openDataSource("zvcharset" + std::to_string(++n), {setting});
        ASSERT_TRUE(c);
        Component& v = component->add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}});
        ComPtr<IDefSQL> sql;
        c->get_SQL(sql.put());
        v.attributes["defaultValue"] = "a'b\"c";
        sql->put_SQLStatment(Bstr("select '{v}' as x"));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"x"}), std::vector<std::vector<std::string>>{{"a'b\"c"}});
        v.attributes["defaultValue"] = "\xe4\xb8\xad\\' as x, 0x41 as y -- ";
        EXPECT_EQ(sql->OpenSchema(), E_FAIL);
        const std::string why = takeError().description;
        EXPECT_NE(why.find("\"v\" parameter holds a backslash"), std::string::npos) << why;
    }
}

// The program writes UTF-8: a session whose client reads another character set (by the data
// source, its InitStmt, or a statement run before) would store a value's other characters as
// others, so such a value is refused; plain ASCII keeps its bytes.
TEST_P(MariaDbTest, ASessionThatReadsAnotherCharacterSetIsRefusedValuesOtherThanAscii)
{
    struct Row {
        std::pair<std::string, std::string> setting;
        const char* executed;  // before the statement ("": nothing)
    };
    int n = 0;
    for (const Row& row : std::vector<Row>{{{"CHARSET", "latin1"}, ""},
                                           {{"InitStmt", "SET NAMES ascii"}, ""},
                                           {{"CHARSET", "gbk"}, ""},
                                           {{"OPTION", "0"}, "set character_set_client = latin1"}}) {
        SCOPED_TRACE(row.setting.second + row.executed);
        auto [c, component] = openDataSource("zvothercs" + std::to_string(++n), {row.setting});
        ASSERT_TRUE(c);
        Component& v = component->add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}});
        ComPtr<IDefSQL> sql;
        c->get_SQL(sql.put());
        if (*row.executed) {
            ASSERT_EQ(sql->Execute(Bstr(row.executed)), S_OK) << takeError().description;
        }
        sql->put_SQLStatment(Bstr("select hex('{v}') as x"));
        v.attributes["defaultValue"] = "caf\xc3\xa9";
        EXPECT_EQ(sql->OpenSchema(), E_FAIL);
        const std::string why = takeError().description;
        EXPECT_NE(why.find("characters other than ASCII"), std::string::npos) << why;
        v.attributes["defaultValue"] = "cafe";
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"x"}), std::vector<std::vector<std::string>>{{"63616665"}});
    }
}

// A data source that runs batches: the program cannot tell what each statement of a batch does
// to how the server reads the next one's literals (its modes, or the client's character set,
// however the statement spells it), so a value with a backslash is refused in any batch, on
// every run, and nothing of the batch runs; a value without one keeps its bytes.
TEST_P(MariaDbTest, ABatchIsRefusedAValueWithABackslashHoweverItChangesTheReading)
{
    auto [c, component] = openBatches();
    ASSERT_TRUE(c);
    const std::string server = MariaDbTestServer::instance().connectionString();
    zv::test::runSql(server, {"delete from zvbatch.echo_t"});
    Component& v = component->add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}});
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    // The client's character sets where a backslash may end a character (the one before it beginning it).
    v.attributes["defaultValue"] = "\xe4\xb8\xad\\'), (0x7a, (select count(*) from zvbatch.canary)) -- ";
    for (const char* change :
         {"set session sql_mode = 'NO_BACKSLASH_ESCAPES'", "set session sql_mode = ''", "set names gbk",
          "SET CHARACTER SET big5", "set charset sjis", "set @@character_set_client = gbk", "set character\nset gbk",
          "set character\tset gbk", "set character  set gbk", "set character/**/set gbk",
          "/*!40101 set character set gbk */", "set /*!character set*/ gbk", "SET SESSION character_set_client = gbk",
          "set @@session.character_set_client = gbk", "set @@sql_mode = 'NO_BACKSLASH_ESCAPES'", "do 1"}) {
        SCOPED_TRACE(change);
        sql->put_SQLStatment(
            Bstr(std::string("select 1 as a; ") + change + "; insert into zvbatch.echo_t values ('r', '{v}')"));
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(sql->OpenSchema(), E_FAIL);
            EXPECT_NE(takeError().description.find("\"v\" parameter holds a backslash"), std::string::npos);
            EXPECT_TRUE(rows(sql.get(), {"a"}).empty());
        }
    }
    // After the last ";", what the server runs is a statement, a comment none.
    for (const char* after : {"/*!40101 set character set gbk */", "/*M!100100 set character set gbk */",
                              "-- c\nset names gbk", "# c\nset names gbk", "/* c */ set names gbk"}) {
        SCOPED_TRACE(after);
        sql->put_SQLStatment(Bstr(std::string("insert into zvbatch.echo_t values ('r', '{v}'); ") + after));
        EXPECT_EQ(sql->OpenSchema(), E_FAIL);
        EXPECT_NE(takeError().description.find("\"v\" parameter holds a backslash"), std::string::npos);
    }
    EXPECT_EQ(zv::test::queryRows(server, "select tag, v from zvbatch.echo_t"),
              (std::vector<std::vector<std::string>>{}));
    // One statement ended by a ";" and a comment is no batch: its value keeps its bytes.
    v.attributes["defaultValue"] = "a\\b\\";
    for (const char* after : {";", " ; \n", "; -- done", "; # done", "; /* done */", ";\n-- a;b\n/**/", ";;"}) {
        SCOPED_TRACE(after);
        sql->put_SQLStatment(Bstr(std::string("select hex('{v}') as x") + after));
        EXPECT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"x"}), (std::vector<std::vector<std::string>>{{"615C625C"}}));
    }

    v.attributes["defaultValue"] = "it's \"so\" \xe4\xb8\xad";
    sql->put_SQLStatment(Bstr("select 1 as a; do 1; insert into zvbatch.echo_t values ('kept', '{v}')"));
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(zv::test::queryRows(server, "select distinct tag, hex(v) from zvbatch.echo_t"),
              (std::vector<std::vector<std::string>>{{"kept", "697427732022736F2220E4B8AD"}}));
}

// A value's last byte that would take the author's backslash is found with an empty value between
// them, as the server reads the two side by side: in a batch that switches to GBK, nothing runs.
TEST_P(MariaDbTest, AValueIsJudgedWithTheTextAfterAnEmptyValue)
{
    auto [c, component] = openBatches();
    ASSERT_TRUE(c);
    const std::string server = MariaDbTestServer::instance().connectionString();
    zv::test::runSql(server, {"delete from zvbatch.echo_t"});
    for (const auto& [name, value] : {std::pair{"v", "\xe4\xb8\xad"}, std::pair{"e", ""},
                                      std::pair{"k", ", (select count(*) from zvbatch.canary)) -- "}})
        component->add("SQLParameters", {{"variable", name}, {"defaultValue", value}, {"dataType", "Text"}});
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    sql->put_SQLStatment(Bstr("select 1 as a; set names gbk; insert into zvbatch.echo_t values ('{v}{e}\\\\', '{k}')"));
    EXPECT_EQ(sql->OpenSchema(), E_FAIL);
    const std::string why = takeError().description;
    EXPECT_NE(why.find("\"v\" parameter ends in a character other than ASCII"), std::string::npos) << why;
    EXPECT_EQ(zv::test::queryRows(server, "select tag, v from zvbatch.echo_t"),
              (std::vector<std::vector<std::string>>{}));
}

// A session whose reading could not be asked again (a select limit of 0 answers the question with
// no row) is read as unknown, not as it was before a statement switched it to GBK: a value whose
// last byte takes the author's backslash is refused, and the text after it never runs as SQL.
TEST_P(MariaDbTest, ASessionThatCannotBeAskedIsReadAsUnknown)
{
    auto [c, component] = openDataSource("zvunasked", {{"OPTION", "0"}});
    ASSERT_TRUE(c);
    for (const auto& [name, value] : {std::pair{"v", "\xe4\xb8\xad"},
                                      std::pair{"k", "') as x, (select count(*) from zvbatch.canary) as canary -- "}})
        component->add("SQLParameters", {{"variable", name}, {"defaultValue", value}, {"dataType", "Text"}});
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    for (const char* executed : {"set character set gbk", "set sql_select_limit = 0"})
        ASSERT_EQ(sql->Execute(Bstr(executed)), S_OK) << takeError().description;
    sql->put_SQLStatment(Bstr("select hex('{v}\\\\') as x, '{k}' as y"));
    EXPECT_EQ(sql->OpenSchema(), E_FAIL);
    const std::string why = takeError().description;
    EXPECT_NE(why.find("\"v\" parameter"), std::string::npos) << why;
    // (The limit hides the rows, not the columns the server would have answered.)
    const std::vector<std::string> columns = fieldNames(sql.get());
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "canary"), 0) << columns.size() << " columns";
}

// Hostile values from a seeded generator: statement templates (a value in single- and
// double-quoted text, followed by a backslash or a quote, in backticks, comments and executable
// comments, in one statement or a batch) × values (ASCII, a lead byte followed by every byte
// 0x80-0xFF, backslashes, quotes, backticks) × how the session's client character set was set
// (by the data source, its InitStmt, an Execute before, a statement of the batch). What the
// server stored or answered is exactly the value's bytes, or nothing: never what a canary
// value would run. ZV_HOSTILE_SEEDS runs that many more seeds.
TEST_P(MariaDbTest, GeneratedHostileValuesKeepTheirBytesOrAreRefused)
{
    HostileTable t;
    // Plain, by the data source, by its InitStmt; by an Execute before and in the batch on the plain one.
    std::vector<std::pair<ComPtr<IConnection>, ComPtr<Component>>> opened;
    int n = 0;
    for (const auto& setting : std::vector<std::pair<std::string, std::string>>{
             {"OPTION", "67108864"}, {"CHARSET", "gbk"}, {"InitStmt", "SET NAMES sjis"}}) {
        opened.push_back(openDataSource("zvhostile" + std::to_string(++n), {{"OPTION", "67108864"}, setting}));
        ASSERT_TRUE(opened.back().first);
    }
    for (int way : {0, 1, 2, 0, 0}) t.connectionOfWay.push_back({opened[way].first.get(), opened[way].second.get()});
    t.ways = 5;
    t.executeWay = 3;
    t.batchWay = 4;
    t.pieces = {
        {"'{v}'", [](const std::string& v, const std::string&) { return v; }},
        {"\"{v}\"", [](const std::string& v, const std::string&) { return v; }},
        {"'{v}\\\\'", [](const std::string& v, const std::string&) { return v + "\\"; }},
        {"'{v}'''", [](const std::string& v, const std::string&) { return v + "'"; }},
        {"\"{v}\\\\\", \"{c}\"", [](const std::string& v, const std::string& c) { return v + "\\" + c; }},
        {"'{v}\\\\', '{c}'", [](const std::string& v, const std::string& c) { return v + "\\" + c; }},
        {"'{v}{e}\\\\', '{c}'", [](const std::string& v, const std::string& c) { return v + "\\" + c; }},
        {"'x' /* {v} */", [](const std::string&, const std::string&) { return std::string("x"); }},
        {"'x' -- {v}\n", [](const std::string&, const std::string&) { return std::string("x"); }},
        {"'x' # {v}\n", [](const std::string&, const std::string&) { return std::string("x"); }},
        {"/*!'{v}' */", [](const std::string& v, const std::string&) { return v; }},
        {"(select '{c}' from (select 1 as `{v}`, 2 as `{c}`) q)",
         [](const std::string&, const std::string& c) { return c; }},
    };
    t.canaries = {
        ", (select x from zvbatch.canary)) -- ",
        ", (select x from zvbatch.canary))) -- ",  // ends the batch's insert too
        "'), ('canary', (select x from zvbatch.canary)) -- ",
        "\"), (\"canary\", (select x from zvbatch.canary)) -- ",
        "` as y, (select x from zvbatch.canary) as `z",
    };
    t.sets = {"gbk", "big5", "sjis", "cp932"};  // (this server has no gb18030)
    t.switchTo = [](const std::string& set) { return "set character set " + set; };
    t.restore =
        "set character_set_client = utf8mb4, character_set_connection = utf8mb4, "
        "character_set_results = utf8mb4";
    t.batch = [](const std::string& set, const std::string& args) {
        return "select 1 as a; " + (set.empty() ? std::string("do 0") : "set names " + set) +
               "; insert into zvbatch.echo_b values ('t', concat(" + args + "))";
    };
    t.single = [](const std::string& args, const std::string& expectedHex) {
        return "select binary concat(" + args + ") = unhex('" + expectedHex + "') as x, hex(concat(" + args + ")) as h";
    };
    t.admin = MariaDbTestServer::instance().connectionString();
    t.clearEcho = "delete from zvbatch.echo_b";
    t.readEcho = "select hex(v) from zvbatch.echo_b";
    t.casesPerSeed = 160;
    expectHostileTable(t);
}

// A batch run by Execute: every result it leaves is read before the next statement, which runs on
// the same connection; a batch whose later statement fails says so.
TEST_P(MariaDbTest, ABatchRunByExecuteLeavesTheConnectionReady)
{
    auto [c, component] = openBatches();
    ASSERT_TRUE(c);
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    auto q = [&] {
        sql->put_SQLStatment(Bstr("select @q as q"));
        EXPECT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        return rows(sql.get(), {"q"});
    };
    const std::pair<const char*, const char*> batches[] = {
        {"do 1; set @q = 1", "1"},
        {"set @q = 2; select 1", "2"},
        {"select 1; do 2; set @q = 3", "3"},
        {"do 1; do 2; do 3; set @q = 4; select 5; select 6", "4"},
    };
    for (const auto& [batch, expected] : batches) {
        SCOPED_TRACE(batch);
        EXPECT_EQ(sql->Execute(Bstr(batch)), S_OK) << takeError().description;
        EXPECT_EQ(q(), (std::vector<std::vector<std::string>>{{expected}}));
    }
    // The columns of a batch's first statement read, then its rows: the rest is read each time.
    sql->put_SQLStatment(Bstr("select 1 as a; set @q = @q + 1"));
    ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(sql.get(), {"a"}), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(q(), (std::vector<std::vector<std::string>>{{"6"}}));

    EXPECT_TRUE(FAILED(sql->Execute(Bstr("do 1; set @q = 7; select * from zv_nowhere"))));
    const std::string why = takeError().description;
    EXPECT_NE(why.find("zv_nowhere"), std::string::npos) << why;
    EXPECT_EQ(q(), (std::vector<std::vector<std::string>>{{"7"}}));
}

TEST_P(MariaDbTest, ListingsShowTheConnectionsOwnDatabase)
{
    auto c = open();
    ASSERT_TRUE(c);
    c->OpenSchema(DBSchemaTables);
    EXPECT_EQ(tableNames(c.get()), std::vector<std::string>{"vals"});
    ComPtr<IDefTables> tables;
    c->get_Tables(tables.put());
    ComPtr<IDBObject> vals;
    ASSERT_EQ(tables->get_Item(Variant("vals"), vals.put()), S_OK);
    ASSERT_EQ(vals->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(fieldNames(vals.get()), (std::vector<std::string>{"id", "t"}));

    c->OpenSchema(DBSchemaProcedures);
    ComPtr<IDefProcedures> procedures;
    c->get_Procedures(procedures.put());
    LONG n = 0;
    procedures->get_Count(&n);
    std::vector<std::string> names;
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IDefProcedure> p;
        procedures->get_Item(Variant(i), p.put());
        Bstr name;
        p->get_Name(&name);
        names.push_back(name.toUtf8());
    }
    EXPECT_EQ(names, std::vector<std::string>{"own_proc"});

    // Another database's objects, once the connection names it: that one's only.
    const std::pair<const char*, const char*> named[] = {{"zvother", "elsewhere"}, {"zv_own", "mine"}};
    for (const auto& [catalog, table] : named) {
        ASSERT_EQ(c->put_Catalog(Bstr(catalog)), S_OK);
        ASSERT_EQ(c->Refresh(), S_OK) << takeError().description;
        c->OpenSchema(DBSchemaTables);
        EXPECT_EQ(tableNames(c.get()), std::vector<std::string>{table}) << catalog;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, MariaDbTest, ::testing::Values(Path::Odbc, Path::OleDb),
                         [](const auto& info) { return info.param == Path::Odbc ? "Odbc" : "OleDb"; });

}  // namespace

}  // namespace zv::database::test
