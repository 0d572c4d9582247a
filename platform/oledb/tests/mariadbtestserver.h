#pragma once
// A real MariaDB server on loopback for the tests: scripts/testing/mariadbserver.py
// (a data folder in a temporary folder, password authentication, an unprivileged
// account when the tests run as root). One server per test program: started on
// first use, stopped when the program ends. The test account may create and
// drop databases of its own.

#include <memory>
#include <string>

#include "platform/testsupport/process.h"

namespace zv::test {

class MariaDbTestServer {
public:
    static constexpr const char* kUser = "zvtest";
    static constexpr const char* kPassword = "zvtest-secret";
    static constexpr const char* kDatabase = "zvtest";

    // The program's server; throws when it cannot be started.
    static MariaDbTestServer& instance();
    int port() const { return port_; }
    // A connection string for the MariaDB driver of OdbcTestEnv, with the password.
    std::string connectionString(const std::string& database = kDatabase) const;
    void stop();

private:
    MariaDbTestServer();
    ~MariaDbTestServer();
    std::unique_ptr<ChildProcess> server_;
    int port_ = 0;
};

}  // namespace zv::test
