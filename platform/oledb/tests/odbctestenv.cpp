/*
 * Points the unixODBC driver manager at private configuration files in one temporary folder per
 * process, then lets each test add data sources and run SQL directly through the driver manager.
 * configDir() writes odbcinst.ini and sets ODBCSYSINI and ODBCINI; it must run before the driver
 * manager first reads them. Each OdbcTestEnv empties both odbc.ini files at its start and end.
 * Every change to those files is followed by dropInstallerCache so the next lookup reads them
 * again. runSql and queryRows share withConnection, which owns the environment and connection
 * handles and turns a driver message into an exception.
 */
#include "odbctestenv.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/oledb/odbcutil.h"

#include <odbcinst.h>

namespace fs = std::filesystem;

namespace zv::test {

namespace {

// Each driver's library in odbcinst.ini is named by its full path in this folder.
constexpr const char* kDriverFolder = "/usr/lib/x86_64-linux-gnu/odbc/";

// Appends rather than overwrites, so repeated calls build one file section by section; for example
// {"Database", "/t/x.db"} under "zvdsn" adds "[zvdsn]", "Database = /t/x.db" and a blank line.
void appendSection(const fs::path& file, const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& values)
{
    std::ofstream out(file, std::ios::app);
    out << "[" << name << "]\n";
    for (const auto& [k, v] : values) out << k << " = " << v << "\n";
    out << "\n";
}

// The installer caches what it read from odbc.ini; any write through it drops
// the cache, so that files written here are read again.
void dropInstallerCache()
{
    // Both the user and the system file are touched, because each mode has its own cached copy.
    for (UWORD mode : {UWORD(ODBC_USER_DSN), UWORD(ODBC_SYSTEM_DSN)}) {
        SQLSetConfigMode(mode);
        // A null entry asks the installer to delete that section, so the write changes the file
        // only if such a section exists.
        SQLWritePrivateProfileString("zvtest-cache-reset", nullptr, nullptr, "odbc.ini");
    }
    // Puts the mode back to both, so later lookups search the user and the system file again.
    SQLSetConfigMode(ODBC_BOTH_DSN);
}

}  // namespace

std::filesystem::path OdbcTestEnv::configDir()
{
    // Made once, removed when the program ends.
    static TempDir* dir = [] {
        // The three driver sections are written before the variables are set, so the file is
        // complete when the driver manager first reads it.
        auto* d = new TempDir;
        appendSection(
            d->path() / "odbcinst.ini", kSqliteDriver,
            {{"Description", "SQLite3 ODBC Driver"}, {"Driver", std::string(kDriverFolder) + "libsqlite3odbc.so"}});
        appendSection(d->path() / "odbcinst.ini", kPostgresDriver,
                      {{"Description", "PostgreSQL ODBC driver (Unicode version)"},
                       {"Driver", std::string(kDriverFolder) + "psqlodbcw.so"}});
        appendSection(d->path() / "odbcinst.ini", kMariaDbDriver,
                      {{"Description", "MariaDB Connector/ODBC (Unicode)"},
                       {"Driver", std::string(kDriverFolder) + "libmaodbc.so"}});
        // ODBCSYSINI names the folder holding odbcinst.ini and the system odbc.ini, which is why
        // systemIni() is configDir()/odbc.ini; ODBCINI names the user file directly.
        setenv("ODBCSYSINI", d->path().c_str(), 1);
        setenv("ODBCINI", (d->path() / "user-odbc.ini").c_str(), 1);
        // The pointer is never deleted before exit, so tests that run while other statics are
        // being destroyed still find the folder.
        std::atexit([] { delete dir; });
        return d;
    }();
    return dir->path();
}

OdbcTestEnv::OdbcTestEnv()
{
    // Called first so that the variables are set before the files are truncated and before any
    // ODBC call in the test.
    configDir();
    // Truncating drops every data source an earlier test in the same process added.
    std::ofstream(systemIni(), std::ios::trunc).flush();
    std::ofstream(userIni(), std::ios::trunc).flush();
    dropInstallerCache();
}

// Emptying the files again keeps this test's data sources out of whatever runs next in the
// process.
OdbcTestEnv::~OdbcTestEnv()
{
    std::ofstream(systemIni(), std::ios::trunc).flush();
    std::ofstream(userIni(), std::ios::trunc).flush();
    dropInstallerCache();
}

// The driver value is a section name from odbcinst.ini such as kSqliteDriver; "Driver" is written
// first and the attributes follow in their given order.
void OdbcTestEnv::addDsn(const std::string& name, const std::string& driver,
                         const std::vector<std::pair<std::string, std::string>>& attributes, bool system)
{
    std::vector<std::pair<std::string, std::string>> values{{"Driver", driver}};
    values.insert(values.end(), attributes.begin(), attributes.end());
    appendSection(system ? systemIni() : userIni(), name, values);
    // Without this, a data source added after the driver manager has read odbc.ini would not be
    // found.
    dropInstallerCache();
}

void OdbcTestEnv::addSqliteDsn(const std::string& name, const fs::path& database)
{
    // addSqliteDsn("zvdsn", "/t/provider.db") appends "[zvdsn]", "Driver = SQLite3" and "Database
    // = /t/provider.db" to the user file.
    addDsn(name, kSqliteDriver, {{"Database", database.string()}});
}

void OdbcTestEnv::addPostgresDsn(const std::string& name, int port, const std::string& database)
{
    addDsn(name, kPostgresDriver,
           {{"Servername", "127.0.0.1"}, {"Port", std::to_string(port)}, {"Database", database}});
}

std::string sqliteConnectionString(const fs::path& database)
{
    // For "/t/provider.db" this gives "Driver={SQLite3};Database=/t/provider.db".
    return std::string("Driver={") + OdbcTestEnv::kSqliteDriver + "};Database=" + database.string();
}

namespace {

// Connects with the driver manager, runs work on the connection and disconnects; throws with the
// driver's message when connecting or work fails (work answers the message, empty for none).
void withConnection(const std::string& connectionString, const std::function<std::string(SQLHDBC)>& work)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC 3 requires the version to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // SQLDriverConnect takes a non-const buffer, so the string is copied rather than passing the
    // caller's.
    std::string text = connectionString;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    std::string error;
    // When connecting fails, work is never called and there is no SQLDisconnect, only the frees
    // below.
    if (!SQL_SUCCEEDED(rc)) {
        error = "connect: " + zv::odbc::firstMessage(SQL_HANDLE_DBC, dbc);
    } else {
        error = work(dbc);
        SQLDisconnect(dbc);
    }
    // Both handles are freed before the throw, so an error leaves none behind.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace

// Statements run in order on one connection; the first failure stops the loop and throws, and
// statements before it have already run.
void runSql(const std::string& connectionString, const std::vector<std::string>& statements)
{
    withConnection(connectionString, [&](SQLHDBC dbc) {
        for (const auto& s : statements) {
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            // Each statement gets its own handle, freed before the next one runs or before an
            // error is returned.
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            std::string sql = s;
            SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
            std::string error;
            // SQL_NO_DATA is accepted because ODBC 3 returns it for an update or delete that
            // touches no rows.
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
                error = s + ": " + zv::odbc::firstMessage(SQL_HANDLE_STMT, stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            if (!error.empty()) return error;
        }
        return std::string();
    });
}

// Returns the rows read until the cursor ends, at most 10000.
std::vector<std::vector<std::string>> queryRows(const std::string& connectionString, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    withConnection(connectionString, [&](SQLHDBC dbc) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::string statement = sql;
        std::string error;
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS))) {
            error = sql + ": " + zv::odbc::firstMessage(SQL_HANDLE_STMT, stmt);
        } else {
            SQLSMALLINT columns = 0;
            SQLNumResultCols(stmt, &columns);
            // A row is fetched only while fewer than 10000 are held, so the 10001st is never read.
            while (rows.size() < 10000 && SQL_SUCCEEDED(SQLFetch(stmt))) {
                std::vector<std::string> row;
                for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                    // A value longer than 1023 bytes comes back cut to 1023 plus the terminator
                    // the driver writes.
                    char buffer[1024] = {};
                    SQLLEN length = 0;
                    SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &length);
                    // A NULL becomes the text "NULL", so it cannot be told apart from a stored
                    // string "NULL".
                    row.push_back(length == SQL_NULL_DATA ? "NULL" : std::string(buffer));
                }
                rows.push_back(std::move(row));
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return error;
    });
    return rows;
}

}  // namespace zv::test
