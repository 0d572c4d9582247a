// A table locked by another session: a component's statement, a table's field
// list and its rows end after the query time-out with the database's own text,
// over ODBC and over the OLE DB provider, on PostgreSQL, MariaDB and SQLite.
// The other session lets go by itself after a while, so a call that waits for
// the lock ends all the same and the test reports it as too slow.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "connections.h"
#include "dbtesthelpers.h"
#include "fakeengine.h"
#include "mariadbtestserver.h"
#include "odbctestenv.h"
#include "pgtestserver.h"
#include "platform/oledb/odbcutil.h"

namespace zv::database::test {

using zv::test::MariaDbTestServer;
using zv::test::OdbcTestEnv;
using zv::test::PgTestServer;

namespace {

using Clock = std::chrono::steady_clock;

// A session of its own that holds a lock until release() or until the time is up.
class HeldLock {
public:
    HeldLock(const std::string& connectionString, bool transaction, const std::string& lock, const std::string& unlock,
             std::chrono::seconds longest)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string text = connectionString;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                            nullptr, SQL_DRIVER_NOPROMPT)))
            ADD_FAILURE() << "connect: " << zv::odbc::firstMessage(SQL_HANDLE_DBC, dbc_);
        if (transaction)
            SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        run(lock);
        releaser_ = std::thread([this, longest, transaction, unlock] {
            std::unique_lock hold(mutex_);
            changed_.wait_for(hold, longest, [this] { return released_; });
            if (!unlock.empty()) run(unlock);
            if (transaction) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
            SQLDisconnect(dbc_);
        });
    }
    ~HeldLock() { release(); }
    void release()
    {
        if (!releaser_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        releaser_.join();
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

private:
    void run(std::string sql)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
            ADD_FAILURE() << sql << ": " << zv::odbc::firstMessage(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    std::thread releaser_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

struct LockCase {
    const char* name;
    const char* database;  // the database type of Databases.xml: PostgreSQL, MySQL or SQLite
    bool odbc;
    const char* driverText;  // what the database says when it gives up
    // What it says when a table's column listing waits for the lock too, or nullptr when that
    // listing reads through the lock.
    const char* columnsText;
    bool driverString = false;  // through the OLE DB stand-in with the driver named, not a data source
};

class LockWaitTest : public ::testing::TestWithParam<LockCase> {
protected:
    // The DSN of the case's database with a table locked_items, and how the other session reaches it.
    std::string prepare(std::string* lockString)
    {
        const std::string db = GetParam().database;
        // The driver manager keeps what it read of a data source: each case names its own.
        const std::string dsn = std::string("zvlock") + GetParam().name;
        std::vector<std::string> setup{// A column with a default: PostgreSQL's column listing then waits for the lock.
                                       "create table if not exists locked_items (id integer primary key, name "
                                       "varchar(20) default 'none')",
                                       "delete from locked_items", "insert into locked_items values (1, 'one')"};
        if (db == "SQLite") {
            const auto file = env_.dir() / "locked.db";
            env_.addSqliteDsn(dsn, file);
            *lockString = zv::test::sqliteConnectionString(file);
            driverString_ = "Provider=MSDASQL;Extended Properties=\"" + *lockString + "\"";
        } else if (db == "PostgreSQL") {
            PgTestServer& pg = PgTestServer::instance();
            env_.addPostgresDsn(dsn, pg.port(), PgTestServer::kDatabase);
            *lockString = pg.connectionString();
            user_ = PgTestServer::kUser;
            password_ = PgTestServer::kPassword;
        } else {
            MariaDbTestServer& my = MariaDbTestServer::instance();
            env_.addDsn(dsn, OdbcTestEnv::kMariaDbDriver,
                        {{"Server", "127.0.0.1"},
                         {"Port", std::to_string(my.port())},
                         {"Database", MariaDbTestServer::kDatabase}});
            *lockString = my.connectionString();
            user_ = MariaDbTestServer::kUser;
            password_ = MariaDbTestServer::kPassword;
        }
        zv::test::runSql(*lockString, setup);
        return dsn;
    }

    OdbcTestEnv env_;
    Model model_;
    std::string user_, password_;
    std::string driverString_;  // an OLE DB connection string that names the driver
};

TEST_P(LockWaitTest, ReadsOfALockedTableEndWithTheDatabasesText)
{
    const LockCase& p = GetParam();
    std::string lockString;
    const std::string dsn = prepare(&lockString);
    model_.addShippedDatabases();
    model_.app->project->addConnection({
        {"name", "Locked"},
        {"connectionString", p.odbc           ? dsn
                             : p.driverString ? driverString_
                                              : "Provider=MSDASQL;Data Source=" + dsn},
        {"connectionType", p.odbc ? "ODBC" : "String"},
        {"login", user_},
        {"password", password_},
        {"database", p.database},
    });
    auto component = model_.component({{"connection", "Locked"}, {"sourceType", "SQL"}});
    auto connections = CConnections::create();
    ComPtr<IConnection> c;
    ASSERT_EQ(connections->Open(component.get(), c.put()), S_OK) << takeError().description;
    c->OpenSchema(DBSchemaTables);
    ComPtr<IDefTables> tables;
    c->get_Tables(tables.put());
    ComPtr<IDBObject> table;
    ASSERT_EQ(tables->get_Item(Variant("locked_items"), table.put()), S_OK);
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    sql->put_SQLStatment(Bstr("select id, name from locked_items"));

    const std::string db = p.database;
    const bool pg = db == "PostgreSQL", sqlite = db == "SQLite";
    // SQLite's lock holds its catalog too, and a table keeps the field list it read first: it is read
    // before, so that the rows can be read once the lock is gone.
    if (sqlite) table->OpenSchema();
    HeldLock lock(lockString, pg,
                  pg       ? "lock table locked_items in access exclusive mode"
                  : sqlite ? "begin exclusive"
                           : "lock tables locked_items write",
                  pg       ? ""
                  : sqlite ? "rollback"
                           : "unlock tables",
                  std::chrono::seconds(45));

    // Without a bound each call waits for the other session, here 45 seconds.
    const auto bound = std::chrono::seconds(zv::odbc::kDefaultQueryTimeoutSeconds + 15);
    auto started = Clock::now();
    EXPECT_TRUE(FAILED(sql->OpenSchema()));
    EXPECT_LT(Clock::now() - started, bound) << "the statement";
    EXPECT_NE(takeError().description.find(p.driverText), std::string::npos);

    // The field list is read through the lock, or not read at all: then the call says so with
    // the database's text and leaves the table to be read again, not known with no columns.
    started = Clock::now();
    const HRESULT fieldsRead = table->OpenSchema();
    EXPECT_LT(Clock::now() - started, bound) << "the table's fields";
    if (p.columnsText) {
        EXPECT_TRUE(FAILED(fieldsRead));
        const std::string why = takeError().description;
        EXPECT_NE(why.find(p.columnsText), std::string::npos) << why;
    } else {
        EXPECT_EQ(fieldsRead, S_OK) << takeError().description;
        EXPECT_EQ(fieldNames(table.get()), (std::vector<std::string>{"id", "name"}));
    }

    started = Clock::now();
    HRESULT first = S_OK;
    EXPECT_TRUE(rows(table.get(), {"name"}, &first).empty());
    EXPECT_TRUE(FAILED(first));
    EXPECT_LT(Clock::now() - started, bound) << "the table's rows";
    EXPECT_NE(takeError().description.find(p.driverText), std::string::npos);

    // Once the other session lets go, the same objects read the rows (a statement keeps the
    // outcome of its text until the text changes).
    lock.release();
    sql->put_SQLStatment(Bstr("select name from locked_items"));
    EXPECT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(rows(sql.get(), {"name"}), std::vector<std::vector<std::string>>{{"one"}});
    EXPECT_EQ(table->OpenSchema(), S_OK) << takeError().description;
    EXPECT_EQ(fieldNames(table.get()), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(rows(table.get(), {"name"}), std::vector<std::vector<std::string>>{{"one"}});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Databases, LockWaitTest, ::testing::Values(
    LockCase{"PostgreSqlOdbc",  "PostgreSQL", true,  "statement timeout", "Error while executing the query"},
    LockCase{"PostgreSqlOleDb", "PostgreSQL", false, "statement timeout", "Error while executing the query"},
    LockCase{"MariaDbOdbc",     "MySQL",      true,  "exceeded",          nullptr},
    LockCase{"MariaDbOleDb",    "MySQL",      false, "exceeded",          nullptr},
    LockCase{"SqliteOdbc",      "SQLite",     true,  "locked",            nullptr},
    LockCase{"SqliteOleDb",     "SQLite",     false, "locked",            nullptr},
    LockCase{"SqliteDriver",    "SQLite",     false, "locked",            nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace

}  // namespace zv::database::test
