// The generated statements are valid SQL: every SELECT and COUNT of the test
// components, with the placeholders filled with literal values, runs on a real
// SQLite file and a real PostgreSQL server, over tables and columns named like
// key words, with blanks and with letters outside ASCII; the rows equal those
// of a hand-written query.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "odbctestenv.h"
#include "pgtestserver.h"
#include "platform/oledb/odbcutil.h"
#include "sqlgentesthelpers.h"

namespace zv::database::test {

using zv::test::OdbcTestEnv;
using zv::test::PgTestServer;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every row of a query as text ("<null>" for NULL); throws with the driver's message.
Rows query(const std::string& connectionString, const std::string& sql)
{
    // Handles start null. The statement handle is allocated only after a successful connect, so it
    // and the disconnect sit inside the else branch. The connection and environment handles are
    // freed on every path, before any throw.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC needs the version attribute set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // Copies, because SQLDriverConnect and SQLExecDirect take a non-const SQLCHAR pointer.
    std::string cs = connectionString, text = sql, error;
    Rows rows;
    // SQL_DRIVER_NOPROMPT makes the driver connect from the string alone, without asking for
    // anything.
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The "connect:" prefix tells a connection failure apart from a failing statement in the
        // test output.
        error = "connect: " + zv::odbc::firstMessage(SQL_HANDLE_DBC, dbc);
    } else {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) {
            error = zv::odbc::firstMessage(SQL_HANDLE_STMT, stmt);
        } else {
            // Every column of every row is read. ODBC numbers columns from 1, which is why the
            // loop runs from 1 to the column count inclusive.
            SQLSMALLINT columns = 0;
            SQLNumResultCols(stmt, &columns);
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                std::vector<std::string> row;
                for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
                    char buf[512];
                    SQLLEN length = 0;
                    // Each value is fetched as character data, so rows of the generated and
                    // hand-written queries compare as text whatever the column types are. A length
                    // of SQL_NULL_DATA marks NULL, which becomes "<null>" so that NULL and an
                    // empty string differ.
                    rc = SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &length);
                    row.push_back(length == SQL_NULL_DATA ? "<null>" : std::string(buf));
                }
                rows.push_back(std::move(row));
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    // Throws only after every handle is freed. The SQL is appended to the driver's message, so a
    // failing expectation shows the statement; EXPECT_NO_THROW in the random join test depends on
    // this throw.
    if (!error.empty()) throw std::runtime_error(error + "\n" + sql);
    return rows;
}

// Replaces every "{name}" placeholder with its value, inserted verbatim, one key at a time in map
// order. The generator already writes the quotes around text placeholders, so "a = '{x}'" with x =
// "b1" becomes "a = 'b1'", while an Integer placeholder "{n}" with n = "1" becomes plain 1.
std::string fill(std::string sql, const std::map<std::string, std::string>& values)
{
    for (const auto& [name, value] : values) {
        std::string key = "{" + name + "}";
        // The search starts again from the beginning after each replacement, until no copy of the
        // key is left.
        for (size_t p; (p = sql.find(key)) != std::string::npos;) sql.replace(p, key.size(), value);
    }
    return sql;
}

// clang-format off
const std::vector<std::string> kSchema = {
    "create table \"select\" (id integer primary key, name varchar(20))",
    "insert into \"select\" values (1, 'north'), (2, 'south'), (3, 'east')",
    "create table \"order\" (id integer primary key, cid integer, \"select\" varchar(20), \"a b\" varchar(20), "
    "born date)",
    "insert into \"order\" values (1, 1, 's1', 'b1', '2020-01-05'), (2, 2, 's2', 'b2', '2021-03-01'), "
    "(3, 9, 's3', 'b1', '2022-07-09'), (4, 1, 's4', null, null)",
    "create table \"a b\" (k integer, cid integer, \"ü x\" varchar(20))",
    "insert into \"a b\" values (1, 1, 'eins'), (2, 3, 'zwei')",
    "create table \"straße\" (id integer, \"größe\" integer)",
    "insert into \"straße\" values (1, 1), (2, 5), (3, 7)",
    // Names a type that folds case keeps only inside delimiters.
    "create table \"MixedCase\" (\"Id\" integer, \"Name\" varchar(20), lower integer)",
    "insert into \"MixedCase\" values (1, 'one', 10), (2, 'two', 20), (3, 'three', 30)",
    "create view \"MixedView\" as select \"Id\", \"Name\" from \"MixedCase\" where lower > 10",
    // A word both servers reserve that no shipped type lists.
    "create table \"except\" (k integer)",
    "insert into \"except\" values (1), (3), (5)",
    "create table t0 (k integer)", "create table t1 (k integer)", "create table t2 (k integer)",
    "create table t3 (k integer)", "create table t4 (k integer)", "create table t5 (k integer)",
    "insert into t0 values (1)", "insert into t1 values (1)", "insert into t2 values (1)",
    "insert into t3 values (1)", "insert into t4 values (1)", "insert into t5 values (1)",
};
// clang-format on

enum class Backend { Sqlite, Postgres };

// Runs each test once per backend. SQLite gets its schema in every SetUp, while the PostgreSQL
// server is shared and gets the schema once. Each test builds components in its own model_, and
// expectSame generates a statement and compares its rows with a hand-written query on the same
// connection.
class SqlGenerationOnDatabases : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Sqlite) {
            // The SQLite database is a file named gen.db in env_'s directory, and the whole schema
            // is run into it at every SetUp.
            connection_ = zv::test::sqliteConnectionString(env_.dir() / "gen.db");
            zv::test::runSql(connection_, kSchema);
        } else {
            // The server outlives each test, and running the create statements of kSchema a second
            // time would fail. The static flag therefore runs them only for the first PostgreSQL
            // test in the process.
            static bool prepared = false;
            connection_ = PgTestServer::instance().connectionString();
            if (!prepared) zv::test::runSql(connection_, kSchema);
            prepared = true;
        }
    }

    // The generated statement and its COUNT give the rows of the hand-written query.
    void expectSame(IZVObject* c, const CDatabaseSettings& s, const std::map<std::string, std::string>& values,
                    const std::string& handWritten, const std::string& handCount)
    {
        // Build must succeed; otherwise the refusal text is printed and the assertion leaves this
        // helper.
        database::SqlGeneration g(c, s);
        database::GeneratedStatement st;
        ASSERT_EQ(g.Build(true, false, &st), S_OK) << g.refusal();
        // Only the SELECT has placeholders to fill. The COUNT runs as generated, and the
        // hand-written counts have no WHERE, so the generated count is expected to leave out the
        // table parameters while keeping the joins.
        EXPECT_EQ(query(connection_, fill(st.sql, values)), query(connection_, handWritten)) << st.sql;
        EXPECT_EQ(query(connection_, st.countSql), query(connection_, handCount)) << st.countSql;
    }

    // Declared before connection_, because SetUp builds the SQLite connection string from
    // env_.dir().
    OdbcTestEnv env_;
    std::string connection_;
    Model model_;
};

TEST_P(SqlGenerationOnDatabases, StatementsRunAndGiveTheHandWrittenRows)
{
    // The test's own double-quote types, and the shipped definition of the server's type.
    const std::string shipped = GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL";
    // Runs the test's own ANSI and Oracle types and the shipped type of the current server. The
    // assertion checks that all three delimit with double quotes, which both servers take for
    // names.
    for (const std::string& typeName : {std::string("ANSI"), std::string("Oracle"), shipped}) {
        CDatabaseSettings s = typeName == shipped ? shippedSettings(shipped) : settingsFor(typeName);
        ASSERT_EQ(s.fieldLeftDelim, "\"") << typeName;
        s.joinSyntax = "ANSI";  // the double-quote types; the WHERE form's "(+)" is not for these servers
        if (typeName == "Oracle") s.joinType = "Simple";
        SCOPED_TRACE(typeName);

        // Table and column names are key words or hold a blank, and the FROM text names the table
        // bare as "order". With x = "b1", the rows whose "a b" is "b1" have ids 1 and 3, so both
        // queries give ("s1","b1") and ("s3","b1"). The alias "x y" does not change the rows, and
        // the count is 4.
        auto keyWords = model_.component({{"dataSource", "order"}, {"orderBy", "1"}});
        keyWords->add("Fields", {{"tableName", "order"}, {"fieldName", "order.select"}});
        keyWords->add("Fields", {{"tableName", "order"}, {"fieldName", "order.a b"}, {"alias", "x y"}});
        keyWords->add("TableParameters", {{"field", "order.a b"}, {"parameterSource", "x"}});
        expectSame(keyWords.get(), s, {{"x", "b1"}},
                   "select \"select\", \"a b\" from \"order\" where \"a b\" = 'b1' order by 1",
                   "select count(*) from \"order\"");

        // Left join of order to select, with the brackets nested as "((A OR B) AND C)":
        // leftBrackets 2 on the first item and rightBrackets 1 on each of the others. Traced
        // through the data: order 2 fails "not like '%sou%'" (south), order 3 fails the date, and
        // order 4 has a NULL born date. That leaves the single row (1, "north"), out of a count of
        // 4.
        auto joined = model_.component({{"dataSource", "\"order\" o, \"select\" s"}, {"orderBy", "o.id"}});
        joined->add("Fields", {{"tableName", "o"}, {"fieldName", "o.id"}});
        joined->add("Fields", {{"tableName", "s"}, {"fieldName", "s.name"}, {"alias", "select"}});
        // The join type "left" becomes LEFT JOIN here, matching the hand-written query.
        link(*joined, "o", "s", "o.cid", "s.id", "left");
        joined->add("TableParameters", {{"field", "s.name"},
                                        {"searchConditionType", "NotContains"},
                                        {"parameterSource", "x"},
                                        {"leftBrackets", "2"},
                                        {"logicOperator", "Or"}});
        joined->add(
            "TableParameters",
            {{"field", "s.name"}, {"searchConditionType", "IsNull"}, {"rightBrackets", "1"}, {"logicOperator", "and"}});
        joined->add("TableParameters", {{"field", "o.born"},
                                        {"searchConditionType", "LessThan"},
                                        {"parameterSource", "d"},
                                        {"dataType", "Date"},
                                        {"rightBrackets", "1"}});
        expectSame(joined.get(), s, {{"x", "sou"}, {"d", "2021-12-31"}},
                   "select o.id, s.name from \"order\" o left join \"select\" s on o.cid = s.id "
                   "where ((s.name not like '%sou%' or s.name is null) and o.born < '2021-12-31') order by o.id",
                   "select count(*) from \"order\" o left join \"select\" s on o.cid = s.id");

        // Table, alias target and column names are outside ASCII. The Integer placeholder is
        // filled unquoted, so größe > 1 gives 5 and 7, and the count is 3.
        auto foreign = model_.component({{"dataSource", "straße st"}, {"orderBy", "1"}});
        foreign->add("Fields", {{"tableName", "st"}, {"fieldName", "st.größe"}, {"alias", "größe"}});
        foreign->add("TableParameters", {{"field", "st.größe"},
                                         {"searchConditionType", "GreaterThan"},
                                         {"parameterSource", "n"},
                                         {"dataType", "Integer"}});
        expectSame(foreign.get(), s, {{"n", "1"}}, "select \"größe\" from \"straße\" where \"größe\" > 1 order by 1",
                   "select count(*) from \"straße\"");

        // A Grid whose data source writes "order" and "select" bare, so the generator must delimit
        // them in the FROM part. Its links chain "a b" to select with an inner join, and select to
        // order with a left join.
        auto chain = model_.component({{"dataSource", "\"a b\", order, select"}, {"orderBy", "1, 2"}}, "Grid");
        chain->add("Fields", {{"tableName", "\"a b\""}, {"fieldName", "a b.ü x"}});
        chain->add("Fields", {{"tableName", "order"}, {"fieldName", "order.id"}});
        link(*chain, "\"a b\"", "select", "a b.cid", "select.id");
        link(*chain, "select", "order", "select.id", "order.cid", "left");
        // A DBExpression component of a Grid adds a computed column; here it is o.id * 2.
        chain->add("Components", {{"fieldSourceType", "DBExpression"}, {"fieldSource", "\"order\".id * 2"}}).name =
            "twice id";
        // A DataField parameter compares with another column instead of a placeholder, which is
        // why no values are passed below.
        chain->add("TableParameters", {{"field", "order.select"},
                                       {"searchConditionType", "NotEqual"},
                                       {"parameterType", "DataField"},
                                       {"parameterSource", "a b.ü x"}});
        // Trace: "a b" row eins reaches select 1 and then orders 1 and 4, while zwei reaches
        // select 3 and no order. The WHERE drops the NULL row, so the result is ("eins",1,2) and
        // ("eins",4,8), out of a count of 3.
        expectSame(chain.get(), s, {},
                   "select \"ü x\", o.id, o.id * 2 from \"a b\" join \"select\" s on \"a b\".cid = s.id "
                   "left join \"order\" o on s.id = o.cid where o.\"select\" <> \"ü x\" order by 1, 2",
                   "select count(*) from \"a b\" join \"select\" s on \"a b\".cid = s.id "
                   "left join \"order\" o on s.id = o.cid");
    }
}

// Names with capitals, as the catalog lists them, written without delimiters
// by the developer: the shipped PostgreSQL type keeps their case.
TEST_P(SqlGenerationOnDatabases, MixedCaseNamesOfTheShippedTypes)
{
    // Uses the shipped type of the current server. Both the bare and the delimited spelling of the
    // table must give the same rows: Id > 1 leaves "two" and "three", which sort as "three",
    // "two".
    CDatabaseSettings s = shippedSettings(GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL");
    for (const char* dataSource : {"MixedCase m", "\"MixedCase\" m"}) {
        SCOPED_TRACE(dataSource);
        auto c = model_.component({{"dataSource", dataSource}, {"orderBy", "1"}});
        c->add("Fields", {{"tableName", "m"}, {"fieldName", "m.Name"}, {"alias", "Shown"}});
        c->add("TableParameters", {{"field", "m.Id"},
                                   {"searchConditionType", "GreaterThan"},
                                   {"parameterSource", "n"},
                                   {"dataType", "Integer"}});
        expectSame(c.get(), s, {{"n", "1"}}, "select \"Name\" from \"MixedCase\" where \"Id\" > 1 order by 1",
                   "select count(*) from \"MixedCase\"");
    }
    // A view named with capitals and no fields gives a star query. Its rows are those with lower
    // above 10, ids 2 and 3.
    auto view = model_.component({{"dataSource", "MixedView"}, {"orderBy", "1"}});
    expectSame(view.get(), s, {}, "select * from \"MixedView\" order by 1", "select count(*) from \"MixedView\"");
}

// Names the developer wrote in delimiters stay in them in the FROM part as in
// the column list, whatever the type: capitals on the server that folds them,
// a reserved word that the type's list lacks.
TEST_P(SqlGenerationOnDatabases, NamesWrittenInDelimitersStayDelimited)
{
    const std::string shipped = GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL";
    // Uses the shipped ANSI type and the shipped type of the current server.
    for (const std::string& typeName : {std::string("ANSI"), shipped}) {
        CDatabaseSettings s = shippedSettings(typeName);
        SCOPED_TRACE(typeName);
        auto plain = model_.component({{"dataSource", "\"MixedCase\""}, {"orderBy", "1"}});
        plain->add("Fields", {{"tableName", "\"MixedCase\""}, {"fieldName", "\"MixedCase\".\"Name\""}});
        expectSame(plain.get(), s, {}, "select \"Name\" from \"MixedCase\" order by 1",
                   "select count(*) from \"MixedCase\"");

        // A reserved word the type does not list, with a delimited alias, joined to the mixed-case
        // table. The hand-written query uses its own aliases, which leaves the rows alone. Joining
        // except.k to Id gives (1,"one") and (3,"three"), with a count of 2.
        auto joined = model_.component({{"dataSource", "\"except\" AS \"E\", \"MixedCase\""}, {"orderBy", "1"}});
        joined->add("Fields", {{"tableName", "\"E\""}, {"fieldName", "\"E\".k"}});
        joined->add("Fields", {{"tableName", "\"MixedCase\""}, {"fieldName", "\"MixedCase\".\"Name\""}});
        link(*joined, "\"E\"", "\"MixedCase\"", "\"E\".k", "\"MixedCase\".\"Id\"");
        const char* from = " from \"except\" e join \"MixedCase\" m on e.k = m.\"Id\"";
        expectSame(joined.get(), s, {}, std::string("select e.k, m.\"Name\"") + from + " order by 1",
                   std::string("select count(*)") + from);

        // No fields, so the generated statement is compared with a query of k, the only column of
        // "except": rows 1, 3 and 5.
        auto starred = model_.component({{"dataSource", "\"except\""}, {"orderBy", "1"}});
        expectSame(starred.get(), s, {}, "select k from \"except\" order by 1", "select count(*) from \"except\"");
    }
}

// Random join graphs (cycles, repeated links, links to absent tables): the FROM part always runs.
TEST_P(SqlGenerationOnDatabases, AnyJoinGraphGivesARunnableStatement)
{
    // A fixed seed gives the same 60 rounds on every run.
    std::mt19937 rng(7);
    const char* joinTypes[] = {"inner", "left", "inner"};  // no RIGHT JOIN: older SQLite lacks it
    for (int round = 0; round < 60; ++round) {
        // Each round uses 1 to 6 tables t0 and up. Link ends are drawn from 0 to n, so "t"
        // followed by n names a table outside the data source.
        int n = 1 + static_cast<int>(rng() % 6);
        std::string dataSource;
        for (int i = 0; i < n; ++i) dataSource += (i ? ", t" : "t") + std::to_string(i);
        auto c = model_.component({{"dataSource", dataSource}});
        int links = static_cast<int>(rng() % 8);
        for (int k = 0; k < links; ++k) {
            int a = static_cast<int>(rng() % (n + 1)), b = static_cast<int>(rng() % (n + 1));
            // A link from a table to itself is skipped here.
            if (a == b) continue;
            std::string l = "t" + std::to_string(a), r = "t" + std::to_string(b);
            link(*c, l, r, l + ".k", r + ".k", joinTypes[rng() % 3]);
        }
        for (const char* type : {"ANSI", "MySQL"}) {
            CDatabaseSettings s = settingsFor(type);
            // Both types get double quotes as delimiters, so that the text suits both servers.
            s.fieldLeftDelim = s.fieldRightDelim = "\"";
            database::SqlGeneration g(c.get(), s);
            database::GeneratedStatement st;
            ASSERT_EQ(g.Build(true, false, &st), S_OK);
            // Only checks that the statements run; each table holds one row, and the rows are not
            // compared.
            EXPECT_NO_THROW(query(connection_, st.sql)) << st.sql;
            EXPECT_NO_THROW(query(connection_, st.countSql)) << st.countSql;
        }
    }
}

// The last argument names each instance "SQLite" or "PostgreSQL" in the test names.
INSTANTIATE_TEST_SUITE_P(Backends, SqlGenerationOnDatabases, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL"; });

}  // namespace

}  // namespace zv::database::test
