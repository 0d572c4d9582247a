// The sample project's database is real: its connection, as the engine hands it
// to ZVDB, reaches the SQLite file over ODBC, and its grid's tables are there.

#include "enginefixture.h"

#include "platform/com/dispcall.h"
#include "platform/oledb/odbcheaders.h"
#include "platform/testsupport/registration.h"

namespace zv::engine::test {
namespace {

class DemoDatabase : public EngineTest {};

// Runs a one-value query over an ODBC connection string; nullopt with *error on failure.
std::optional<long> queryNumber(const std::string& connectionString, const std::string& sql, std::string* error)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    std::optional<long> result;
    auto diag = [&](SQLSMALLINT type, SQLHANDLE h) {
        SQLCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
        *error = reinterpret_cast<char*>(text);
    };
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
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
        if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt)) &&
            SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, &ind)))
            result = value;
        else
            diag(SQL_HANDLE_STMT, stmt);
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
    ASSERT_EQ(project->get_Collection(Bstr("Connections"), conns.put()), S_OK);
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    Bstr name, source;
    grid->get_Attribute(Bstr("connection"), &name);
    grid->get_Attribute(Bstr("dataSource"), &source);
    Variant conn;
    ASSERT_EQ(conns->get_Item(Variant(name), &conn), S_OK) << str(name);
    Bstr cs;
    ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->get_Attribute(Bstr("connectionString"), &cs);

    // The OLE DB string of the ODBC provider carries the ODBC connection string in its Extended Properties.
    std::string text = str(cs);
    const std::string key = "Extended Properties=\"";
    size_t from = text.find(key);
    ASSERT_NE(from, std::string::npos) << text;
    from += key.size();
    std::string odbc = text.substr(from, text.find('"', from) - from);
    EXPECT_EQ(odbc, "Driver=SQLite3;Database=" + (projectFolder() / "demo.db").string());

    std::string error;
    auto products = queryNumber(odbc, "SELECT COUNT(*) FROM products", &error);
    ASSERT_TRUE(products) << error;
    EXPECT_EQ(*products, 6);
    // Every table the grid names, and the join it declares, work.
    auto joined = queryNumber(
        odbc, "SELECT COUNT(*) FROM " + str(source) + " WHERE products.category_id = categories.category_id", &error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(*joined, 6);
}

}  // namespace
}  // namespace zv::engine::test

namespace zv::engine::test {
namespace {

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
    EXPECT_TRUE(same(connections.get(), again.get()));
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    Variant connection = zv::disp::call(connections.get(), u"Open", {Variant(grid.as<IDispatch>().get())});
    ASSERT_EQ(connection.vt(), VT_DISPATCH);
    zv::disp::call(connection.pdispVal(), u"OpenSchema", {Variant(20)});  // the tables' catalog
    Variant tables = zv::disp::get(connection.pdispVal(), u"Tables");
    ASSERT_EQ(tables.vt(), VT_DISPATCH);
    EXPECT_GE(zv::disp::get(tables.pdispVal(), u"Count").toInt(), 4);
}

}  // namespace
}  // namespace zv::engine::test
