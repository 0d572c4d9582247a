#pragma once
// ODBC set-up for tests: a private odbcinst.ini naming the installed SQLite,
// PostgreSQL and MariaDB drivers, private system and user odbc.ini files (ODBCSYSINI,
// ODBCINI) in a temporary folder, data sources added to them, and SQL run
// directly through the driver manager to prepare databases.
//
// The driver manager reads ODBCSYSINI once per process, so the configuration
// folder is the process's; each OdbcTestEnv empties both odbc.ini files and
// gives its test a fresh folder of its own for database files.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/oledb/odbcheaders.h"
#include "platform/testsupport/testenv.h"

namespace zv::test {

class OdbcTestEnv {
public:
    static constexpr const char* kSqliteDriver = "SQLite3";
    static constexpr const char* kPostgresDriver = "PostgreSQL Unicode";
    static constexpr const char* kMariaDbDriver = "MariaDB Unicode";

    OdbcTestEnv();
    ~OdbcTestEnv();
    OdbcTestEnv(const OdbcTestEnv&) = delete;
    OdbcTestEnv& operator=(const OdbcTestEnv&) = delete;

    // The test's own folder for database files.
    const std::filesystem::path& dir() const { return dir_.path(); }
    static std::filesystem::path configDir();
    static std::filesystem::path userIni() { return configDir() / "user-odbc.ini"; }
    static std::filesystem::path systemIni() { return configDir() / "odbc.ini"; }

    // A user data source for an SQLite file (created empty when missing).
    void addSqliteDsn(const std::string& name, const std::filesystem::path& database);
    // A user data source for a database of the PostgreSQL test server.
    void addPostgresDsn(const std::string& name, int port, const std::string& database);
    void addDsn(const std::string& name, const std::string& driver,
                const std::vector<std::pair<std::string, std::string>>& attributes, bool system = false);

private:
    TempDir dir_;
};

// Runs statements through the driver manager (SQLDriverConnect); throws with the driver's message.
void runSql(const std::string& connectionString, const std::vector<std::string>& statements);
// Every row of a query, each value as text ("NULL" for none); throws with the driver's message.
std::vector<std::vector<std::string>> queryRows(const std::string& connectionString, const std::string& sql);
std::string sqliteConnectionString(const std::filesystem::path& database);

}  // namespace zv::test
