// The sample project's database is real: its connection, as the engine hands it
// to ZVDB, reaches the SQLite file over ODBC, and its grid's tables are there.

#include "enginefixture.h"

#include <algorithm>
#include <set>

#include "platform/com/dispcall.h"
#include "platform/oledb/odbcheaders.h"
#include "platform/testsupport/registration.h"

namespace zv::engine::test {
namespace {

// Adds nothing to EngineTest; it only groups the database tests.
class DemoDatabase : public EngineTest {};

// Runs a one-value query over an ODBC connection string; nullopt with *error on failure.
std::optional<long> queryNumber(const std::string& connectionString, const std::string& sql, std::string* error)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    std::optional<long> result;
    // Only the first diagnostic record is read; if none exists, the zero-filled buffer gives an
    // empty message.
    auto diag = [&](SQLSMALLINT type, SQLHANDLE h) {
        SQLCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
        *error = reinterpret_cast<char*>(text);
    };
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC 3 behaviour is declared on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // SQLDriverConnect takes a non-const SQLCHAR pointer, so the string is copied into a mutable
    // local; the same holds for the query below.
    std::string cs = connectionString;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        diag(SQL_HANDLE_DBC, dbc);
    } else {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::string q = sql;
        rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
        SQLINTEGER value = 0;
        SQLLEN ind = 0;
        // The first column of the first row is read as a 32-bit signed integer, which suits a
        // COUNT(*).
        if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt)) &&
            SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, &ind)))
            result = value;
        else
            diag(SQL_HANDLE_STMT, stmt);
        // Handles are freed child first: the statement, then the disconnect, then the connection
        // and the environment, as ODBC requires.
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return result;
}

TEST_F(DemoDatabase, TheGridsTablesAnswerOverOdbc)
{
    openDemo();
    ComPtr<IZVCollection> conns;
    // The grid's connection attribute supplies the name used as the key into this collection.
    ASSERT_EQ(project->get_Collection(Bstr("Connections"), conns.put()), S_OK);
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    Bstr name, source;
    grid->get_Attribute(Bstr("connection"), &name);
    grid->get_Attribute(Bstr("dataSource"), &source);
    Variant conn;
    ASSERT_EQ(conns->get_Item(Variant(name), &conn), S_OK) << str(name);
    Bstr cs;
    // The item is a dispatch object, queried for IZVObject to read its connectionString attribute.
    ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->get_Attribute(Bstr("connectionString"), &cs);

    // The OLE DB string of the ODBC provider carries the ODBC connection string in its Extended Properties.
    std::string text = str(cs);
    // For example, Extended Properties="Driver=SQLite3;Database=/t/demo.db" yields
    // Driver=SQLite3;Database=/t/demo.db, the text between the opening quote and the next quote.
    const std::string key = "Extended Properties=\"";
    size_t from = text.find(key);
    ASSERT_NE(from, std::string::npos) << text;
    from += key.size();
    std::string odbc = text.substr(from, text.find('"', from) - from);
    // The path must be absolute and inside the copied project folder.
    EXPECT_EQ(odbc, "Driver=SQLite3;Database=" + (projectFolder() / "demo.db").string());

    std::string error;
    auto products = queryNumber(odbc, "SELECT COUNT(*) FROM products", &error);
    ASSERT_TRUE(products) << error;
    // The sample database holds six products.
    EXPECT_EQ(*products, 6);
    // Every table the grid names, and the join it declares, work.
    auto joined = queryNumber(
        odbc, "SELECT COUNT(*) FROM " + str(source) + " WHERE products.category_id = categories.category_id", &error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(*joined, 6);
}

// The SELECT statements of a published PHP page: the texts of its "->set('sql', '...')" calls.
std::vector<std::string> publishedStatements(const std::string& code)
{
    std::vector<std::string> out;
    // Each occurrence of the key starts a single-quoted PHP literal that runs to the next
    // unescaped quote.
    const std::string key = "->set('sql', '";
    for (size_t at = code.find(key); at != std::string::npos; at = code.find(key, at)) {
        std::string sql;
        size_t i = at + key.size();
        for (; i < code.size() && code[i] != '\''; ++i) {
            // A backslash makes the next character literal and is itself dropped, so the PHP text
            // a\'b' yields a'b.
            if (code[i] == '\\' && i + 1 < code.size()) ++i;
            sql += code[i];
        }
        out.push_back(sql);
        // The next search starts at the closing quote, so statements come in file order; an
        // unterminated literal reaches the end and the loop stops.
        at = i;
    }
    return out;
}

// Prepares a statement, its "{name}" markers filled with 1, on an ODBC connection; the driver's text on failure.
std::string prepareError(const std::string& connectionString, std::string sql)
{
    // Each {name} marker becomes 1, so WHERE id = {id} turns into WHERE id = 1; a { without a
    // later } stops the replacing and leaves the rest unchanged.
    for (size_t open; (open = sql.find('{')) != std::string::npos;) {
        const size_t close = sql.find('}', open);
        if (close == std::string::npos) break;
        sql.replace(open, close - open + 1, "1");
    }
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    std::string error;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string cs = connectionString;
    auto diag = [&](SQLSMALLINT type, SQLHANDLE h) {
        SQLCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
        error = reinterpret_cast<char*>(text);
        // An empty diagnostic still counts as a failure, since callers treat only an empty string
        // as success.
        if (error.empty()) error = "failed";
    };
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT))) {
        diag(SQL_HANDLE_DBC, dbc);
    } else {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        // Preparing compiles the statement without executing it, so no row is read or changed.
        if (!SQL_SUCCEEDED(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
            diag(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return error;
}

}  // namespace
}  // namespace zv::engine::test

namespace zv::engine::test {
namespace {

// Every statement the published sample runs prepares on its own database; a
// condition of the free-expression kind with no text is left out of the
// statement, and the Messages window says so.
TEST_F(DemoDatabase, EveryPublishedStatementPrepares)
{
    // ZVDB is optional in the build; without it the test is skipped rather than failed.
    fs::path module = buildRoot() / "libZVDB.so";
    if (!fs::exists(module)) GTEST_SKIP() << "ZVDB is not built";
    ASSERT_TRUE(registerModule(module));
    openDemo();
    const std::string odbc = "Driver=SQLite3;Database=" + (projectFolder() / "demo.db").string();
    // The lambda publishes again and rescans every .php file under publish, so it can be rerun
    // after the change below.
    auto publishedSql = [&] {
        Bstr address;
        EXPECT_EQ(app->PublishProject(&address), S_OK) << lastError();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::recursive_directory_iterator(projectFolder() / "publish"))
            if (e.path().extension() == ".php")
                for (const std::string& sql : publishedStatements(read(e.path())))
                    out.emplace_back(e.path().filename().string(), sql);
        return out;
    };
    auto statements = publishedSql();
    std::set<std::string> pagesWithStatements;
    for (const auto& [file, sql] : statements) {
        pagesWithStatements.insert(file);
        EXPECT_EQ(prepareError(odbc, sql), "") << file << ":\n" << sql;
    }
    EXPECT_TRUE(pagesWithStatements.count("Edit.php")) << "the record's statement is published";
    EXPECT_TRUE(pagesWithStatements.count("List.php"));

    // The record as the sample once had it: "Equal" is no kind of condition, so it reads as a free expression.
    ComPtr<IZVCollection> parameters;
    ASSERT_EQ(component(page("Products/Edit.zvp").get(), "Product")
                  ->get_Collection(Bstr("TableParameters"), parameters.put()),
              S_OK);
    Variant item;
    // Item 1 is the condition that the expected warning calls condition 1.
    ASSERT_EQ(parameters->get_Item(Variant(1), &item), S_OK);
    ASSERT_EQ(ComPtr<IDispatch>(item.pdispVal()).as<IZVObject>()->put_Attribute(Bstr("conditionType"), Bstr("Equal")),
              S_OK);
    for (const auto& [file, sql] : publishedSql()) {
        // An emptied condition would show as a pair of parentheses holding two spaces, and no
        // published statement may contain one.
        EXPECT_EQ(sql.find("(  )"), std::string::npos) << file << ":\n" << sql;
        EXPECT_EQ(prepareError(odbc, sql), "") << file << ":\n" << sql;
    }
    ComPtr<IZVMessagesWindow> window;
    app->get_MessagesWindow(window.put());
    std::vector<std::string> warnings;
    LONG count = 0;
    window->get_Count(&count);
    // Message indexes run from 1 through Count inclusive.
    for (LONG i = 1; i <= count; ++i) {
        LONG kind = 0;
        Bstr text;
        window->get_MessageKind(i, &kind);
        window->get_Message(i, &text);
        if (kind == zvMessageWarning) warnings.push_back(str(text));
    }
    // The count must be exactly 1: a missing warning and a repeated one both fail.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "The statement of \"Product\" leaves out its condition 1: a free expression with no text."),
              1)
        << ::testing::PrintToString(warnings);
}

// The database objects (ZVDB), when built, open the Demo's grid connection through the engine's objects.
TEST_F(DemoDatabase, ConnectionsObjectOpensTheGridsConnection)
{
    fs::path module = buildRoot() / "libZVDB.so";
    if (!fs::exists(module)) GTEST_SKIP() << "ZVDB is not built";
    ASSERT_TRUE(registerModule(module));

    openDemo();
    ComPtr<IDispatch> connections;
    ASSERT_EQ(project->get_Connections(connections.put()), S_OK);
    ComPtr<IDispatch> again;
    project->get_Connections(again.put());
    // A second get_Connections must hand back the same object, not a fresh one.
    EXPECT_TRUE(same(connections.get(), again.get()));
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    // Open is called by name through IDispatch, with the grid component as its only argument.
    Variant connection = zv::disp::call(connections.get(), u"Open", {Variant(grid.as<IDispatch>().get())});
    ASSERT_EQ(connection.vt(), VT_DISPATCH);
    zv::disp::call(connection.pdispVal(), u"OpenSchema", {Variant(20)});  // the tables' catalog
    Variant tables = zv::disp::get(connection.pdispVal(), u"Tables");
    ASSERT_EQ(tables.vt(), VT_DISPATCH);
    // At least four tables must be listed; Count is read through dispatch and converted with
    // toInt.
    EXPECT_GE(zv::disp::get(tables.pdispVal(), u"Count").toInt(), 4);
}

}  // namespace
}  // namespace zv::engine::test
