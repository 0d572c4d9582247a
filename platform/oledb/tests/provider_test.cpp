// The provider over ODBC against a real SQLite database: data sources by
// initialisation string, schema rowsets, commands with parameters and rows,
// and error records.

#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "mariadbtestserver.h"
#include "odbctestenv.h"
#include "pgtestserver.h"
#include "platform/com/errorinfo.h"
#include "platform/oledb/datalinks.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/oledb.h"
#include "platform/oledb/providers.h"
#include "platform/oledb/serverwait.h"

using namespace zv::oledb;
using zv::test::OdbcTestEnv;

namespace {

// Google Test builds a fresh fixture for each test, so each test gets its own OdbcTestEnv with
// emptied odbc.ini files and its own folder for the SQLite file.
class ProviderTest : public ::testing::Test {
protected:
    // The database is written through the driver manager, not through the provider under test. The
    // tables serve the tests below: "a_b" and "axb" differ only where "_" would match any
    // character in a pattern, and view v must be left out when only tables are asked for. The
    // 300-character note is longer than the 256-byte slots used by rows(). The default of 5 on qty
    // shows up as COLUMN_HASDEFAULT.
    void SetUp() override
    {
        db_ = env_.dir() / "provider.db";
        zv::test::runSql(zv::test::sqliteConnectionString(db_),
                         {"create table a_b (id integer primary key, name varchar(20) not null, note text, "
                          "qty integer default 5)",
                          "create table axb (id integer)", "create view v as select id from a_b",
                          "insert into a_b values (1, 'one', null, 1)",
                          "insert into a_b values (2, 'two', '" + std::string(300, 'x') + "', null)"});
        env_.addSqliteDsn("zvdsn", db_);
        // An ASSERT in SetUp ends the test before its body runs when the data-initialisation
        // object cannot be made.
        ASSERT_EQ(createInstance(CLSID_MSDAINITIALIZE, &init_), S_OK);
    }

    // Returns null only when GetDataSource rejects the string. When Initialize fails, the test is
    // marked failed with the recorded error text, but the object is still returned.
    ComPtr<IDBInitialize> open(const std::string& initString)
    {
        ComPtr<IUnknown> ds;
        // GetDataSource only parses the string and creates the data source; connecting happens in
        // Initialize.
        HRESULT hr =
            init_->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr(initString), uuidof<IDBInitialize>(), ds.put());
        EXPECT_EQ(hr, S_OK) << initString;
        if (FAILED(hr)) return nullptr;
        auto di = ds.as<IDBInitialize>();
        EXPECT_EQ(di->Initialize(), S_OK) << DataLinkModel::takeErrorText();
        return di;
    }

    // The session is asked for as IOpenRowset; callers query it for the interface they need.
    ComPtr<IUnknown> session(IDBInitialize* ds)
    {
        ComPtr<IUnknown> s;
        auto create = ComPtr<IUnknown>(ds).as<IDBCreateSession>();
        EXPECT_EQ(create->CreateSession(nullptr, uuidof<IOpenRowset>(), s.put()), S_OK);
        return s;
    }

    // Every row of a rowset, each column as text ("<null>" for NULL).
    static std::vector<std::vector<std::string>> rows(IUnknown* rowsetUnknown,
                                                      std::vector<std::string>* names = nullptr)
    {
        // One rowset object answers all three interfaces.
        auto rowset = ComPtr<IUnknown>(rowsetUnknown).as<IRowset>();
        auto info = ComPtr<IUnknown>(rowsetUnknown).as<IColumnsInfo>();
        auto accessor = ComPtr<IUnknown>(rowsetUnknown).as<IAccessor>();
        std::vector<DBCOLUMNINFO> cols;
        info->GetColumnInfo(&cols);
        // One slot per column. The status sits at offset 256 within each slot, because 256 is a
        // multiple of any alignment DBSTATUS can need. Column i's text starts at i * sizeof(Slot).
        struct Slot {
            char text[256];
            DBSTATUS status;
        };
        std::vector<DBBINDING> bindings;
        for (size_t i = 0; i < cols.size(); ++i) {
            // Names are appended, not replaced, so a caller that reuses the vector clears it
            // first, as SchemaRowsetsTakeRestrictionsAsExactNames does.
            if (names) names->push_back(cols[i].pwszName.toUtf8());
            DBBINDING b;
            b.iOrdinal = cols[i].iOrdinal;
            b.obValue = i * sizeof(Slot);
            b.obStatus = i * sizeof(Slot) + offsetof(Slot, status);
            b.dwPart = DBPART_VALUE | DBPART_STATUS;
            b.wType = DBTYPE_STR;
            // The terminator counts against the 256 bytes, so at most 255 characters of a value
            // arrive; CommandsReturnRowsWithNullsAndCutText checks this with the 300-character
            // note.
            b.cbMaxLen = 256;
            bindings.push_back(b);
        }
        HACCESSOR h = 0;
        EXPECT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), 0, &h, nullptr), S_OK);
        std::vector<std::vector<std::string>> out;
        // The same buffer is reused for every row, and each column's status is read fresh on each
        // GetData.
        std::vector<Slot> buffer(cols.size());
        for (;;) {
            HROW row = 0;
            DBCOUNTITEM got = 0;
            // Rows are fetched one at a time, and the loop ends when a call hands back none.
            rowset->GetNextRows(0, 0, 1, &got, &row);
            if (got == 0) break;
            EXPECT_TRUE(SUCCEEDED(rowset->GetData(row, h, buffer.data())));
            std::vector<std::string> r;
            for (const auto& s : buffer) r.push_back(s.status == DBSTATUS_S_ISNULL ? "<null>" : s.text);
            out.push_back(r);
            // Each row handle is released before the next fetch, so the provider never holds more
            // than one.
            rowset->ReleaseRows(1, &row);
        }
        accessor->ReleaseAccessor(h);
        return out;
    }

    OdbcTestEnv env_;
    std::filesystem::path db_;
    ComPtr<IDataInitialize> init_;
};

TEST_F(ProviderTest, ProvidersAreFoundByPlainAndVersionedNames)
{
    // The plain, the versioned and a lower-case name must all resolve to the same provider.
    for (const char* name : {"MSDASQL", "MSDASQL.1", "msdasql"}) {
        ComPtr<IUnknown> ds;
        EXPECT_EQ(init_->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr(std::string("Provider=") + name),
                                       uuidof<IDBInitialize>(), ds.put()),
                  S_OK)
            << name;
    }
    ComPtr<IUnknown> ds;
    EXPECT_EQ(init_->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr("Provider=NoSuch.Provider;Data Source=x"),
                                   uuidof<IDBInitialize>(), ds.put()),
              REGDB_E_CLASSNOTREG);
    // The provider is known, but a timeout that is not a number cannot be set, so the call reports
    // DB_E_ERRORSOCCURRED rather than a missing class.
    EXPECT_EQ(init_->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr("Provider=MSDASQL;Connect Timeout=soon"),
                                   uuidof<IDBInitialize>(), ds.put()),
              DB_E_ERRORSOCCURRED);
}

// Only GetDataSource is called, never Initialize, so the string is rebuilt without connecting. The
// password contains ";" and must come back in quotes.
TEST_F(ProviderTest, InitializationStringRoundTripsWithAndWithoutPassword)
{
    ComPtr<IUnknown> ds;
    ASSERT_EQ(init_->GetDataSource(nullptr, CLSCTX_INPROC_SERVER,
                                   Bstr("Provider=MSDASQL;Data Source=zvdsn;User ID=joe;Password=\"p;w\""),
                                   uuidof<IUnknown>(), ds.put()),
              S_OK);
    Bstr with, without;
    ASSERT_EQ(init_->GetInitializationString(ds.get(), true, &with), S_OK);
    ASSERT_EQ(init_->GetInitializationString(ds.get(), false, &without), S_OK);
    // The provider name comes back versioned, and the password is left out entirely when it is not
    // asked for.
    EXPECT_EQ(without.toUtf8(), "Provider=MSDASQL.1;User ID=joe;Data Source=zvdsn");
    EXPECT_EQ(with.toUtf8(), "Provider=MSDASQL.1;Password=\"p;w\";User ID=joe;Data Source=zvdsn");
}

TEST_F(ProviderTest, ConnectsAndReportsTheDbms)
{
    // The provider is reached both by a data source name and by a full driver connection string.
    // The string is quoted inside Extended Properties because it contains ";".
    for (const std::string& text :
         {std::string("Provider=MSDASQL;Data Source=zvdsn"),
          "Provider=MSDASQL;Extended Properties=\"" + zv::test::sqliteConnectionString(db_) + "\""}) {
        auto ds = open(text);
        ASSERT_TRUE(ds);
        auto props = ComPtr<IUnknown>(ds.get()).as<IDBProperties>();
        std::vector<DBPROPSET> sets;
        ASSERT_TRUE(SUCCEEDED(props->GetProperties({DBPROPIDSET{{DBPROP_DBMSNAME}, DBPROPSET_DATASOURCEINFO}}, &sets)));
        // The data-source-info set is the last one returned, and its single property is
        // DBPROP_DBMSNAME.
        EXPECT_EQ(sets.back().rgProperties.at(0).vValue.toUtf8(), "SQLite");
    }
    ComPtr<IUnknown> bad;
    // An unknown data source name still parses, so the failure must appear at Initialize, with the
    // driver manager's own message.
    ASSERT_EQ(init_->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr("Provider=MSDASQL;Data Source=nosuchdsn"),
                                   uuidof<IUnknown>(), bad.put()),
              S_OK);
    EXPECT_TRUE(FAILED(bad.as<IDBInitialize>()->Initialize()));
    EXPECT_NE(DataLinkModel::takeErrorText().find("Data source name not found"), std::string::npos);
}

TEST_F(ProviderTest, ServersOnLoopbackReportTheirDbms)
{
    // instance() starts each server on its first call. A server that cannot start throws here and
    // fails this test.
    const std::pair<std::string, std::string> servers[] = {
        {zv::test::PgTestServer::instance().connectionString(), "PostgreSQL"},
        {zv::test::MariaDbTestServer::instance().connectionString(), "MariaDB"},
    };
    for (const auto& [connect, dbms] : servers) {
        auto ds = open("Provider=MSDASQL;Extended Properties=\"" + connect + "\"");
        ASSERT_TRUE(ds) << connect;
        auto props = ComPtr<IUnknown>(ds.get()).as<IDBProperties>();
        std::vector<DBPROPSET> sets;
        ASSERT_TRUE(SUCCEEDED(props->GetProperties({DBPROPIDSET{{DBPROP_DBMSNAME}, DBPROPSET_DATASOURCEINFO}}, &sets)));
        EXPECT_EQ(sets.back().rgProperties.at(0).vValue.toUtf8(), dbms);
    }
}

// The port each server names as the session's client port is the local port of the socket the
// connection talks through, which is how connections whose connects overlapped find theirs.
TEST_F(ProviderTest, ServersNameTheLocalPortOfTheConnectionsSocket)
{
    // The string is taken by value because SQLDriverConnect is given a non-const pointer into it.
    for (std::string connect : {zv::test::PgTestServer::instance().connectionString(),
                                zv::test::MariaDbTestServer::instance().connectionString()}) {
        SCOPED_TRACE(connect);
        // The connection is built by hand instead of through the provider, so that connectNoted
        // can fill connection.socket for the check below.
        zv::odbc::Connection connection;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &connection.env)));
        SQLSetEnvAttr(connection.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, connection.env, &connection.dbc)));
        const SQLRETURN rc = zv::odbc::connectNoted(connection, [&] {
            return SQLDriverConnect(connection.dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                    static_cast<SQLSMALLINT>(connect.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        });
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << zv::odbc::firstMessage(SQL_HANDLE_DBC, connection.dbc);
        ASSERT_GE(connection.socket, 0);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ASSERT_EQ(getsockname(connection.socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
        // sin_port is in network byte order and is converted before it is compared.
        EXPECT_EQ(zv::odbc::sessionClientPort(connection), ntohs(address.sin_port));
    }
}

TEST_F(ProviderTest, SchemaRowsetsTakeRestrictionsAsExactNames)
{
    auto ds = open("Provider=MSDASQL;Data Source=zvdsn");
    ASSERT_TRUE(ds);
    auto schemas = session(ds.get()).as<IDBSchemaRowset>();
    ASSERT_TRUE(schemas);

    ComPtr<IUnknown> tables;
    // Restrictions go in the order catalog, schema, table name, table type. Restricting the type
    // to "TABLE" leaves view v out, so exactly the two tables remain.
    ASSERT_EQ(schemas->GetRowset(nullptr, DBSCHEMA_TABLES, {Variant(), Variant(), Variant(), Variant("TABLE")},
                                 uuidof<IRowset>(), tables.put()),
              S_OK);
    std::vector<std::string> names;
    auto all = rows(tables.get(), &names);
    ASSERT_EQ(names.at(2), "TABLE_NAME");
    std::vector<std::string> listed;
    for (const auto& r : all) listed.push_back(r[2]);
    EXPECT_EQ(listed, (std::vector<std::string>{"a_b", "axb"}));

    // "_" in a name matches only itself.
    ComPtr<IUnknown> one;
    // Read as a pattern, "a_b" would also match "axb" and give two rows.
    ASSERT_EQ(schemas->GetRowset(nullptr, DBSCHEMA_TABLES, {Variant(), Variant(), Variant("a_b")}, uuidof<IRowset>(),
                                 one.put()),
              S_OK);
    EXPECT_EQ(rows(one.get()).size(), 1u);

    ComPtr<IUnknown> columns;
    ASSERT_EQ(schemas->GetRowset(nullptr, DBSCHEMA_COLUMNS, {Variant(), Variant(), Variant("a_b")}, uuidof<IRowset>(),
                                 columns.put()),
              S_OK);
    names.clear();
    auto cols = rows(columns.get(), &names);
    ASSERT_EQ(cols.size(), 4u);
    // If a name is missing, i equals names.size() and at() throws, which fails the test.
    auto col = [&](const std::string& name) {
        size_t i = std::find(names.begin(), names.end(), name) - names.begin();
        std::vector<std::string> out;
        for (const auto& r : cols) out.push_back(r.at(i));
        return out;
    };
    // Column 1 is name, declared not null; column 3 is qty, which has the default of 5.
    EXPECT_EQ(col("COLUMN_NAME"), (std::vector<std::string>{"id", "name", "note", "qty"}));
    EXPECT_EQ(col("IS_NULLABLE")[1], "False");
    EXPECT_EQ(col("COLUMN_HASDEFAULT")[3], "True");
    EXPECT_EQ(col("DATA_TYPE")[1], "129");  // varchar: text
    // The long text column carries the long flag.
    EXPECT_NE(std::stoul(col("COLUMN_FLAGS")[2]) & DBCOLUMNFLAGS_ISLONG, 0u);

    ComPtr<IUnknown> keys;
    ASSERT_EQ(schemas->GetRowset(nullptr, DBSCHEMA_PRIMARY_KEYS, {Variant(), Variant(), Variant("a_b")},
                                 uuidof<IRowset>(), keys.put()),
              S_OK);
    names.clear();
    auto pk = rows(keys.get(), &names);
    ASSERT_EQ(pk.size(), 1u);
    // The fourth column of the primary-key rowset is COLUMN_NAME; a_b's only key column is id.
    EXPECT_EQ(pk[0][3], "id");
}

// A driver that reads the catalog argument as a pattern finds "zvxown" for "zv_own":
// the restriction is still an exact name.
TEST_F(ProviderTest, ACatalogRestrictionIsAnExactName)
{
    // The server lasts for the whole program and starts from an empty data folder, so these
    // databases appear here for the first time.
    const std::string server = zv::test::MariaDbTestServer::instance().connectionString();
    zv::test::runSql(server, {"create database zv_own", "create table zv_own.mine (x integer primary key)",
                              "create database zvxown", "create table zvxown.theirs (y integer primary key)"});
    auto ds = open("Provider=MSDASQL;Extended Properties=\"" + server + "\"");
    ASSERT_TRUE(ds);
    auto schemas = session(ds.get()).as<IDBSchemaRowset>();
    ASSERT_TRUE(schemas);
    ComPtr<IUnknown> tables;
    ASSERT_EQ(schemas->GetRowset(nullptr, DBSCHEMA_TABLES, {Variant("zv_own")}, uuidof<IRowset>(), tables.put()), S_OK);
    std::vector<std::string> listed;
    // r.at(0) is the catalog and r.at(2) the table name, so a match from the other database would
    // show as "zvxown.theirs".
    for (const auto& r : rows(tables.get())) listed.push_back(r.at(0) + "." + r.at(2));
    EXPECT_EQ(listed, std::vector<std::string>{"zv_own.mine"});
}

TEST_F(ProviderTest, CommandsReturnRowsWithNullsAndCutText)
{
    auto ds = open("Provider=MSDASQL;Data Source=zvdsn");
    ASSERT_TRUE(ds);
    auto create = session(ds.get()).as<IDBCreateCommand>();
    ComPtr<IUnknown> commandUnknown;
    ASSERT_EQ(create->CreateCommand(nullptr, uuidof<ICommandText>(), commandUnknown.put()), S_OK);
    auto command = commandUnknown.as<ICommandText>();
    ASSERT_EQ(command->SetCommandText(DBGUID_DEFAULT, Bstr("select id, name, note from a_b order by id")), S_OK);
    ComPtr<IUnknown> rowset;
    ASSERT_EQ(command->Execute(nullptr, uuidof<IRowset>(), nullptr, nullptr, rowset.put()), S_OK);
    auto all = rows(rowset.get());
    ASSERT_EQ(all.size(), 2u);
    // Row 1 has a NULL note, which reaches rows() as DBSTATUS_S_ISNULL.
    EXPECT_EQ(all[0], (std::vector<std::string>{"1", "one", "<null>"}));
    EXPECT_EQ(all[1][2].size(), 255u);  // a 256-byte place keeps 255 characters

    // Restarting runs the statement again from its first row.
    ASSERT_EQ(rowset.as<IRowset>()->RestartPosition(0), S_OK);
    EXPECT_EQ(rows(rowset.get()).size(), 2u);

    // A statement without rows gives no rowset; a wrong one gives its driver's message.
    ASSERT_EQ(command->SetCommandText(DBGUID_DEFAULT, Bstr("update a_b set qty = 3 where id = 1")), S_OK);
    DBROWCOUNT affected = 0;
    // The update produces no result set, so the rowset pointer must come back empty while affected
    // counts the one row changed.
    ASSERT_EQ(command->Execute(nullptr, uuidof<IRowset>(), nullptr, &affected, rowset.put()), S_OK);
    EXPECT_FALSE(rowset);
    EXPECT_EQ(affected, 1);
    ASSERT_EQ(command->SetCommandText(DBGUID_DEFAULT, Bstr("select * from nosuchtable")), S_OK);
    EXPECT_EQ(command->Execute(nullptr, uuidof<IRowset>(), nullptr, nullptr, rowset.put()), DB_E_ERRORSINCOMMAND);
    // The error record carries the driver's message, which names the missing table.
    EXPECT_NE(DataLinkModel::takeErrorText().find("nosuchtable"), std::string::npos);
}

TEST_F(ProviderTest, ParametersAreBoundWithTheirDeclaredTypes)
{
    auto ds = open("Provider=MSDASQL;Data Source=zvdsn");
    ASSERT_TRUE(ds);
    auto create = session(ds.get()).as<IDBCreateCommand>();
    ComPtr<IUnknown> commandUnknown;
    ASSERT_EQ(create->CreateCommand(nullptr, uuidof<ICommandText>(), commandUnknown.put()), S_OK);
    auto command = commandUnknown.as<ICommandText>();
    // With id 2 and name "one", the first condition picks row 2 and the second picks row 1, so two
    // rows are expected.
    ASSERT_EQ(command->SetCommandText(DBGUID_DEFAULT, Bstr("select name from a_b where id = ? or name = ?")), S_OK);
    struct Params {
        int32_t id;
        char name[32];
    } params{2, "one"};
    DB_UPARAMS ordinals[] = {1, 2};
    DBPARAMBINDINFO infos[2];
    // The declared types must agree with the bindings below: a 4-byte integer and a character
    // string of up to 32 bytes.
    infos[0].pwszDataSourceType = u"DBTYPE_I4";
    infos[0].ulParamSize = 4;
    infos[0].dwFlags = DBPARAMFLAGS_ISINPUT;
    infos[1].pwszDataSourceType = u"DBTYPE_CHAR";
    infos[1].ulParamSize = 32;
    infos[1].dwFlags = DBPARAMFLAGS_ISINPUT;
    ASSERT_EQ(commandUnknown.as<ICommandWithParameters>()->SetParameterInfo(2, ordinals, infos), S_OK);
    DBBINDING bindings[2];
    bindings[0].iOrdinal = 1;
    // Each binding points at its field inside Params, so one Params value feeds both markers.
    bindings[0].obValue = offsetof(Params, id);
    bindings[0].wType = DBTYPE_I4;
    bindings[0].eParamIO = DBPARAMIO_INPUT;
    bindings[1].iOrdinal = 2;
    bindings[1].obValue = offsetof(Params, name);
    bindings[1].wType = DBTYPE_STR;
    // The string is read up to its terminator within the 32 bytes of the name field.
    bindings[1].cbMaxLen = sizeof params.name;
    bindings[1].eParamIO = DBPARAMIO_INPUT;
    HACCESSOR h = 0;
    ASSERT_EQ(commandUnknown.as<IAccessor>()->CreateAccessor(DBACCESSOR_PARAMETERDATA, 2, bindings, 0, &h, nullptr),
              S_OK);
    // One parameter set: the data is read from params through accessor h.
    DBPARAMS p{&params, 1, h};
    ComPtr<IUnknown> rowset;
    ASSERT_EQ(command->Execute(nullptr, uuidof<IRowset>(), &p, nullptr, rowset.put()), S_OK);
    auto all = rows(rowset.get());
    ASSERT_EQ(all.size(), 2u);
}

}  // namespace
