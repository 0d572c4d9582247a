// Waits for what another party holds. A table locked by another session: a
// component's statement, a table's field list and its rows, and the connection's
// table listing end after the query time-out with the database's own text, over
// ODBC and over the OLE DB provider, on PostgreSQL, MariaDB and SQLite. The other
// session lets go by itself after a while, so a call that waits for the lock ends
// all the same and the test reports it as too slow; an SQLite listing that could
// not read its database says so. A server that takes the connection and never
// answers, or stops in the middle of a statement: each wait ends within its
// bound, also where the kernel hides what a call waits on, and no connect waits
// for another one's try.

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "connections.h"
#include "dbtesthelpers.h"
#include "fakeengine.h"
#include "mariadbtestserver.h"
#include "odbctestenv.h"
#include "pgtestserver.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/serverwait.h"
#include "platform/testsupport/silentlistener.h"
#include "platform/testsupport/testenv.h"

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
             std::chrono::milliseconds longest)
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

    // The case's connection "Locked", opened for a component of the source type given; null when it fails.
    ComPtr<IConnection> openLocked(std::string* lockString, const char* sourceType)
    {
        const LockCase& p = GetParam();
        const std::string dsn = prepare(lockString);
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
        component_ = model_.component({{"connection", "Locked"}, {"sourceType", sourceType}});
        connections_ = CConnections::create();
        ComPtr<IConnection> c;
        if (connections_->Open(component_.get(), c.put()) != S_OK) ADD_FAILURE() << takeError().description;
        return c;
    }

    OdbcTestEnv env_;
    Model model_;
    ComPtr<Component> component_;
    ComPtr<CConnections> connections_;
    std::string user_, password_;
    std::string driverString_;  // an OLE DB connection string that names the driver
};

TEST_P(LockWaitTest, ReadsOfALockedTableEndWithTheDatabasesText)
{
    const LockCase& p = GetParam();
    std::string lockString;
    ComPtr<IConnection> c = openLocked(&lockString, "SQL");
    ASSERT_TRUE(c);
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

// The table listing while another program holds the database's write lock past the time-out:
// it says so with the database's text instead of passing for an empty database, and the
// tables are read again once the lock is gone.
TEST_P(LockWaitTest, ATableListingThatGaveUpSaysSoAndIsReadAgain)
{
    const LockCase& p = GetParam();
    if (std::string(p.database) != "SQLite") GTEST_SKIP() << "only SQLite's lock holds its catalog";
    std::string lockString;
    ComPtr<IConnection> c = openLocked(&lockString, "Table");
    ASSERT_TRUE(c);

    HeldLock lock(lockString, false, "begin exclusive", "rollback", std::chrono::seconds(45));
    // The listing waits for the lock as long as the time-out, and no longer: a question that told a
    // lock from an empty database would wait for it again, twice (the driver's prepare and its step).
    const auto bound = std::chrono::seconds(zv::odbc::kDefaultQueryTimeoutSeconds + 3);
    auto started = Clock::now();
    EXPECT_EQ(c->OpenSchema(DBSchemaTables), E_FAIL);
    EXPECT_LT(Clock::now() - started, bound);
    const std::string why = takeError().description;
    EXPECT_NE(why.find(p.driverText), std::string::npos) << why;
    EXPECT_TRUE(tableNames(c.get()).empty());

    lock.release();
    EXPECT_EQ(c->OpenSchema(DBSchemaTables), S_OK) << takeError().description;
    EXPECT_EQ(tableNames(c.get()), std::vector<std::string>{"locked_items"});
}

// An empty database whose table list waited for another program's write lock that then went
// away: the database, asked again, answers that it holds no tables, and so does the listing.
TEST_P(LockWaitTest, AnEmptyDatabaseListedUnderAShortLockListsNoTables)
{
    const LockCase& p = GetParam();
    if (std::string(p.database) != "SQLite") GTEST_SKIP() << "only SQLite's lock holds its catalog";
    const auto file = env_.dir() / "empty.db";
    const std::string dsn = std::string("zvempty") + p.name, lockString = zv::test::sqliteConnectionString(file);
    env_.addSqliteDsn(dsn, file);
    // The file exists, empty: a connection never creates its database.
    zv::test::runSql(lockString, {"create table gone (x integer)", "drop table gone"});
    model_.addShippedDatabases();
    model_.app->project->addConnection({
        {"name", "Empty"},
        {"connectionString", p.odbc           ? dsn
                             : p.driverString ? "Provider=MSDASQL;Extended Properties=\"" + lockString + "\""
                                              : "Provider=MSDASQL;Data Source=" + dsn},
        {"connectionType", p.odbc ? "ODBC" : "String"},
        {"database", p.database},
    });
    component_ = model_.component({{"connection", "Empty"}, {"sourceType", "Table"}});
    connections_ = CConnections::create();
    ComPtr<IConnection> c;
    ASSERT_EQ(connections_->Open(component_.get(), c.put()), S_OK) << takeError().description;

    HeldLock lock(lockString, false, "begin exclusive", "rollback", std::chrono::milliseconds(1500));
    EXPECT_EQ(c->OpenSchema(DBSchemaTables), S_OK) << takeError().description;
    EXPECT_TRUE(tableNames(c.get()).empty());
    lock.release();
}

// An SQLite listing that answered nothing is believed only once the database said it holds
// nothing: a file that is no database, and a lock that outlasts the short lock wait a
// connection string sets, end with the database's text instead of an empty list; an empty
// database whose lock went away within the long wait a connection string sets lists nothing.
TEST_P(LockWaitTest, AnSqliteListingIsEmptyOnlyWhenTheDatabaseSaysSo)
{
    const LockCase& p = GetParam();
    if (std::string(p.database) != "SQLite") GTEST_SKIP() << "only the SQLite driver answers a failure with no rows";
    struct Listing {
        const char* name;
        const char* timeout;  // the connection's own lock wait, in milliseconds ("" the program's)
        bool database;        // a database with tables, locked for 3 s; else a text file
        const char* text;     // what the database says ("": nothing, the database is empty)
    };
    const Listing listings[] = {
        {"text file", "", false, "not a database"},
        {"lock wait 500", "500", true, "locked"},
        {"lock wait 900", "900", true, "locked"},
        {"empty, lock wait 10000", "10000", true, ""},
        // Spellings the driver reads as the same wait.
        {"empty, lock wait +10000", "+10000", true, ""},
        {"empty, lock wait 1e4", "1e4", true, ""},
    };
    model_.addShippedDatabases();
    int n = 0;
    for (const Listing& l : listings) {
        // A data source's own Timeout gives way to the program's lock wait: only a connection
        // string that names the driver keeps a shorter one.
        if (*l.timeout && !p.driverString) continue;
        SCOPED_TRACE(l.name);
        const auto file = env_.dir() / ("listed" + std::to_string(++n) + ".db");
        std::string lockString = zv::test::sqliteConnectionString(file);
        if (!*l.text) {
            zv::test::runSql(lockString, {"create table gone (x integer)", "drop table gone"});
        } else if (l.database) {
            zv::test::runSql(lockString, {"create table a (x integer)", "create table b (y integer)",
                                          "create view c as select x from a"});
        } else {
            std::ofstream(file) << "name,price\nchair,10\ntable,25\n" << std::string(4096, '#') << "\n";
        }
        const std::string dsn = std::string("zvlisted") + p.name + std::to_string(n);
        std::vector<std::pair<std::string, std::string>> attributes{{"Database", file.string()}};
        std::string driverString = lockString;
        if (*l.timeout) {
            attributes.push_back({"Timeout", l.timeout});
            driverString += std::string(";Timeout=") + l.timeout;
        }
        env_.addDsn(dsn, OdbcTestEnv::kSqliteDriver, attributes);
        const std::string name = "Listed" + std::to_string(n);
        model_.app->project->addConnection({
            {"name", name},
            {"connectionString", p.odbc           ? dsn
                                 : p.driverString ? "Provider=MSDASQL;Extended Properties=\"" + driverString + "\""
                                                  : "Provider=MSDASQL;Data Source=" + dsn},
            {"connectionType", p.odbc ? "ODBC" : "String"},
            {"database", p.database},
        });
        auto component = model_.component({{"connection", name}, {"sourceType", "Table"}});
        if (!connections_) connections_ = CConnections::create();
        ComPtr<IConnection> c;
        const HRESULT opened = connections_->Open(component.get(), c.put());
        std::string why = takeError().description;
        if (opened == S_OK) {
            std::optional<HeldLock> lock;
            // The empty database's lock goes away past the program's own lock wait, within the string's.
            if (l.database)
                lock.emplace(lockString, false, "begin exclusive", "rollback",
                             *l.text ? std::chrono::milliseconds(3000) : std::chrono::milliseconds(6500));
            EXPECT_EQ(c->OpenSchema(DBSchemaTables), *l.text ? E_FAIL : S_OK);
            why = takeError().description;
            EXPECT_TRUE(tableNames(c.get()).empty());
        }
        if (*l.text) {
            EXPECT_NE(why.find(l.text), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
        }
        // Not the words for a lock where the database says it is none.
        if (!l.database) {
            EXPECT_EQ(why.find("another program"), std::string::npos) << why;
        }
    }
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

// Opens the component's connection and says how long it took. A connect still waiting after
// rescueAfter is ended by the listener going away, so that the test fails instead of hanging.
HRESULT openWithRescue(CConnections* connections, IDispatch* component, zv::test::SilentListener& silent,
                       std::chrono::seconds rescueAfter, Clock::duration* took)
{
    std::promise<void> opened;
    std::thread rescue([&silent, rescueAfter, done = opened.get_future()] {
        if (done.wait_for(rescueAfter) == std::future_status::timeout) silent.close();
    });
    const auto started = Clock::now();
    ComPtr<IConnection> c;
    const HRESULT hr = connections->Open(component, c.put());
    *took = Clock::now() - started;
    opened.set_value();
    rescue.join();
    return hr;
}

// A component whose connection "Silent" reaches a data source dsn of driver on port, through ODBC
// or through the OLE DB provider.
ComPtr<Component> silentComponent(Model& model, OdbcTestEnv& env, const std::string& dsn, const char* driver, int port,
                                  bool odbc, const char* password = "secret")
{
    // The driver manager keeps what it read of a data source: each case names its own.
    if (std::string(driver) == OdbcTestEnv::kPostgresDriver)
        env.addPostgresDsn(dsn, port, "shop");
    else
        env.addDsn(dsn, driver, {{"Server", "127.0.0.1"}, {"Port", std::to_string(port)}, {"Database", "shop"}});
    model.app->project->addConnection({
        {"name", "Silent"},
        {"connectionString", odbc ? dsn : "Provider=MSDASQL;Data Source=" + dsn},
        {"connectionType", odbc ? "ODBC" : "String"},
        {"login", "someone"},
        {"password", password},
    });
    return model.component({{"connection", "Silent"}, {"sourceType", "Table"}});
}

// A server that takes the connection and never answers, on every path a connect takes.
struct SilentCase {
    const char* name;
    const char* driver;
    bool odbc;         // the data source through ODBC, else through the OLE DB provider
    int boundSeconds;  // what the driver honours, or the login time-out and the grace
};

class SilentServerTest : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentServerTest, TheConnectEndsWithinItsBound)
{
    const SilentCase& p = GetParam();
    OdbcTestEnv env;
    zv::test::SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    Model model;
    auto component = silentComponent(model, env, std::string("zvsilent") + p.name, p.driver, silent.port(), p.odbc);
    auto connections = CConnections::create();

    const auto bound = std::chrono::seconds(p.boundSeconds + 3);
    Clock::duration took{};
    const HRESULT hr = openWithRescue(connections.get(), component.get(), silent, 3 * bound, &took);
    const std::string why = takeError().description;
    EXPECT_EQ(hr, E_FAIL) << why;
    EXPECT_LT(took, bound) << why;
    // It failed because the server never answered, not before it was reached.
    EXPECT_GE(took, std::chrono::seconds(zv::odbc::kDefaultLoginTimeoutSeconds - 1)) << why;
    EXPECT_FALSE(why.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Drivers, SilentServerTest, ::testing::Values(
    SilentCase{"PostgreSqlOdbc",  OdbcTestEnv::kPostgresDriver, true,  zv::odbc::kDefaultLoginTimeoutSeconds},
    SilentCase{"PostgreSqlOleDb", OdbcTestEnv::kPostgresDriver, false, zv::odbc::kDefaultLoginTimeoutSeconds},
    // The MariaDB driver ignores the login time-out: a data source opened by name gets its own
    // connect time-out in a connection string.
    SilentCase{"MariaDbOdbc",     OdbcTestEnv::kMariaDbDriver,  true,  zv::odbc::kDefaultLoginTimeoutSeconds},
    SilentCase{"MariaDbOleDb",    OdbcTestEnv::kMariaDbDriver,  false, zv::odbc::kDefaultLoginTimeoutSeconds}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A sandbox whose kernel refuses process_vm_readv to every thread of this process, as container
// runtimes' profiles may: the watchdog cannot see the sockets a call waits on in poll().
bool refuseProcessReads()
{
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) != 0)
        return false;
    int from = 1, to = 0;
    iovec local{&to, sizeof to}, remote{&from, sizeof from};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) < 0 && errno == EPERM;
}

struct RefusedCase {
    const char* name;
    bool odbc;
    // A MariaDB data source by name with this password whose server takes the connection and
    // never greets; else a PostgreSQL data source whose server stops in the middle of a statement.
    const char* password;
    int boundSeconds;  // what ends the wait: the driver's own time-out, else the watchdog's bound
};

class RefusedProcessReadsTest : public ::testing::TestWithParam<RefusedCase> {
protected:
    static void SetUpTestSuite()
    {
        // The server starts before the sandbox does, as any server the program talks to.
        PgTestServer::instance();
        refused_ = refuseProcessReads();
    }
    static inline bool refused_ = false;
    // The watchdog's note goes to the log, whose settings the logger writes back to the machine hive.
    zv::test::PrivateHives hives_;
};

// Under the sandbox, a server that stays silent ends the wait within its bound on both paths:
// a MariaDB data source opened by name whose server never greets, by the driver's own connect
// time-out, or, where the string cannot carry the values (a password with a blank at an end),
// by the watchdog, which knows the connection's socket without reading what the thread waits on;
// a PostgreSQL server stopped in the middle of a statement, by the watchdog too.
TEST_P(RefusedProcessReadsTest, ASilentServerEndsWithinItsBound)
{
    const RefusedCase& p = GetParam();
    if (!refused_) GTEST_SKIP() << "this kernel does not take a seccomp filter here";
    OdbcTestEnv env;
    Model model;
    auto connections = CConnections::create();
    const auto bound = std::chrono::seconds(p.boundSeconds + 3);
    Clock::duration took{};
    HRESULT hr = S_OK;
    if (p.password) {
        zv::test::SilentListener silent;
        ASSERT_NE(silent.port(), 0);
        auto component = silentComponent(model, env, std::string("zvrefused") + p.name, OdbcTestEnv::kMariaDbDriver,
                                         silent.port(), p.odbc, p.password);
        // Past the bound, the listener going away ends the connect.
        hr = openWithRescue(connections.get(), component.get(), silent, bound + std::chrono::seconds(5), &took);
    } else {
        PgTestServer& pg = PgTestServer::instance();
        const std::string dsn = std::string("zvrefused") + p.name;
        env.addPostgresDsn(dsn, pg.port(), PgTestServer::kDatabase);
        model.addShippedDatabases();
        model.app->project->addConnection({
            {"name", "Stopping"},
            {"connectionString", p.odbc ? dsn : "Provider=MSDASQL;Data Source=" + dsn},
            {"connectionType", p.odbc ? "ODBC" : "String"},
            {"login", PgTestServer::kUser},
            {"password", PgTestServer::kPassword},
            {"database", "PostgreSQL"},
        });
        auto component = model.component({{"connection", "Stopping"}, {"sourceType", "SQL"}});
        ComPtr<IConnection> c;
        ASSERT_EQ(connections->Open(component.get(), c.put()), S_OK) << takeError().description;
        ComPtr<IDefSQL> sql;
        c->get_SQL(sql.put());
        sql->put_SQLStatment(Bstr("select pg_backend_pid() as pid"));
        ASSERT_EQ(sql->OpenSchema(), S_OK) << takeError().description;
        const auto pid = rows(sql.get(), {"pid"});
        ASSERT_EQ(pid.size(), 1u);
        // Past the bound, the server goes on and the statement ends by itself.
        StoppedBackend stopped(static_cast<pid_t>(std::stoi(pid[0][0])), bound + std::chrono::seconds(5));
        sql->put_SQLStatment(Bstr("select 2 as two"));
        const auto started = Clock::now();
        hr = sql->OpenSchema();
        took = Clock::now() - started;
    }
    const std::string why = takeError().description;
    EXPECT_TRUE(FAILED(hr)) << why;
    EXPECT_LT(took, bound) << why;
    EXPECT_EQ(why.find("not bounded"), std::string::npos) << why;
}

// Under the sandbox, connections whose connects overlapped each know their own socket (the server
// names the session's client port): eight opened at once on both paths, their servers stopped,
// every table listing ends within its bound.
TEST_P(RefusedProcessReadsTest, OverlappingConnectsEachEndWithinTheirBound)
{
    const RefusedCase& p = GetParam();
    if (!refused_) GTEST_SKIP() << "this kernel does not take a seccomp filter here";
    if (p.password) GTEST_SKIP() << "a stopped PostgreSQL server stands for every silent one here";
    OdbcTestEnv env;
    PgTestServer& pg = PgTestServer::instance();
    const std::string dsn = std::string("zvoverlap") + p.name;
    env.addPostgresDsn(dsn, pg.port(), PgTestServer::kDatabase);
    constexpr int kConnections = 8;
    const auto bound = std::chrono::seconds(p.boundSeconds + 3);
    struct Outcome {
        HRESULT hr = S_OK;
        Clock::duration took{};
        std::string why;
    };
    std::vector<Outcome> outcomes(kConnections);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<pid_t> backends;
    bool stopped = false;
    std::latch connectTogether(kConnections);
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i)
        threads.emplace_back([&, i] {
            Model model;
            model.addShippedDatabases();
            model.app->project->addConnection({
                {"name", "Overlapping"},
                {"connectionString", p.odbc ? dsn : "Provider=MSDASQL;Data Source=" + dsn},
                {"connectionType", p.odbc ? "ODBC" : "String"},
                {"login", PgTestServer::kUser},
                {"password", PgTestServer::kPassword},
                {"database", "PostgreSQL"},
            });
            auto component = model.component({{"connection", "Overlapping"}, {"sourceType", "SQL"}});
            auto connections = CConnections::create();
            ComPtr<IConnection> c;
            connectTogether.arrive_and_wait();
            HRESULT hr = connections->Open(component.get(), c.put());
            pid_t pid = 0;
            if (hr == S_OK) {
                ComPtr<IDefSQL> sql;
                c->get_SQL(sql.put());
                sql->put_SQLStatment(Bstr("select pg_backend_pid() as pid"));
                hr = sql->OpenSchema();
                const auto pids = rows(sql.get(), {"pid"});
                if (pids.size() == 1) pid = static_cast<pid_t>(std::stoi(pids[0][0]));
            }
            std::unique_lock lock(mutex);
            backends.push_back(pid);
            changed.notify_all();
            changed.wait(lock, [&] { return stopped; });
            lock.unlock();
            if (!pid) {
                outcomes[i] = {hr, {}, "no connection: " + takeError().description};
                return;
            }
            const auto started = Clock::now();
            outcomes[i].hr = c->OpenSchema(DBSchemaTables);
            outcomes[i].took = Clock::now() - started;
            outcomes[i].why = takeError().description;
        });
    std::vector<std::unique_ptr<StoppedBackend>> stops;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return backends.size() == kConnections; });
        // Past the bound, the servers go on and the listings end by themselves.
        for (pid_t pid : backends)
            if (pid) stops.push_back(std::make_unique<StoppedBackend>(pid, bound + std::chrono::seconds(5)));
        stopped = true;
        changed.notify_all();
    }
    for (std::thread& t : threads) t.join();
    for (const Outcome& o : outcomes) {
        EXPECT_TRUE(FAILED(o.hr)) << o.why;
        EXPECT_LT(o.took, bound) << o.why;
        EXPECT_EQ(o.why.find("not bounded"), std::string::npos) << o.why;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Paths, RefusedProcessReadsTest, ::testing::Values(
    RefusedCase{"ByNameOdbc",      true,  "secret",  zv::odbc::kDefaultLoginTimeoutSeconds},
    RefusedCase{"ByNameOleDb",     false, "secret",  zv::odbc::kDefaultLoginTimeoutSeconds},
    RefusedCase{"UncarriedOdbc",   true,  "secret ", zv::odbc::kDefaultLoginTimeoutSeconds + zv::odbc::kServerSilenceGraceSeconds},
    RefusedCase{"UncarriedOleDb",  false, " secret", zv::odbc::kDefaultLoginTimeoutSeconds + zv::odbc::kServerSilenceGraceSeconds},
    RefusedCase{"StoppedPgOdbc",   true,  nullptr,   zv::odbc::kDefaultQueryTimeoutSeconds + zv::odbc::kServerSilenceGraceSeconds},
    RefusedCase{"StoppedPgOleDb",  false, nullptr,   zv::odbc::kDefaultQueryTimeoutSeconds + zv::odbc::kServerSilenceGraceSeconds}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A New Connection try to a silent server that asked for no time-out goes on for good on its
// worker; meanwhile another connection opens at once.
TEST(ConnectWhileATryWaits, NoConnectWaitsForAnotherOnesTry)
{
    OdbcTestEnv env;
    zv::test::SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    const std::string silentString = std::string("Provider=MSDASQL;Connect Timeout=0;Extended Properties=\"Driver=") +
                                     OdbcTestEnv::kPostgresDriver +
                                     ";Server=127.0.0.1;Port=" + std::to_string(silent.port()) + ";Database=shop\"";
    env.addSqliteDsn("zvlocal", env.dir() / "local.db");
    Model model;
    model.app->project->addConnection({{"name", "Local"}, {"connectionString", "zvlocal"}, {"connectionType", "ODBC"}});
    auto component = model.component({{"connection", "Local"}, {"sourceType", "Table"}});
    auto connections = CConnections::create();
    ASSERT_EQ(connections->StartTest(nullptr, Bstr(silentString), Bstr("someone"), Bstr("secret"), ctConnectionString),
              S_OK);
    // The try has reached the server, which holds its connection unanswered.
    ASSERT_TRUE(silent.waitForClient(std::chrono::seconds(10)));
    LONG result = 0;
    ASSERT_EQ(connections->TestResult(&result), S_OK);
    ASSERT_EQ(result, 0);

    Clock::duration took{};
    const HRESULT hr = openWithRescue(connections.get(), component.get(), silent, std::chrono::seconds(20), &took);
    EXPECT_EQ(hr, S_OK) << takeError().description;
    EXPECT_LT(took, std::chrono::seconds(2));
    silent.close();  // the try ends, on its worker
}

}  // namespace

}  // namespace zv::database::test
