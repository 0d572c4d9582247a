/*
 * Keeps one MariaDB server for the whole test program. instance() starts mariadbserver.py through
 * startLoopbackServer on first call and keeps the child process and the port it reported. stop(),
 * or the destructor run when statics are destroyed at exit, ends it. connectionString pairs that
 * port with OdbcTestEnv's MariaDB driver name.
 */
#include "mariadbtestserver.h"

#include <chrono>
#include <csignal>

#include "loopbackserver.h"
#include "odbctestenv.h"

namespace zv::test {

MariaDbTestServer& MariaDbTestServer::instance()
{
    // If the constructor throws, this static counts as not yet initialised, so the next instance()
    // call tries to start the server again.
    static MariaDbTestServer server;
    return server;
}

MariaDbTestServer::MariaDbTestServer()
{
    LoopbackServer server = startLoopbackServer("mariadbserver.py", {"--user", kUser, "--password", kPassword,
                                                                     "--database", kDatabase, "--max-seconds", "1200"});
    server_ = std::move(server.process);
    port_ = server.port;
}

MariaDbTestServer::~MariaDbTestServer() { stop(); }

void MariaDbTestServer::stop()
{
    // The fixture stops the server and removes its folder when its input closes.
    if (server_) server_->stop(std::chrono::seconds(30), SIGTERM);
}

std::string MariaDbTestServer::connectionString(const std::string& database) const
{
    return std::string("Driver={") + OdbcTestEnv::kMariaDbDriver + "};Server=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=" + database + ";UID=" + kUser + ";PWD=" + kPassword;
}

}  // namespace zv::test
