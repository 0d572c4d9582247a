/*
 * Keeps one PostgreSQL server for the test program. instance() starts pgserver.py through
 * startLoopbackServer on first call and keeps its child process and port. stop(), or destruction
 * at exit, ends it. connectionString builds a driver string for that server.
 */
#include "pgtestserver.h"

#include <chrono>
#include <csignal>

#include "loopbackserver.h"
#include "odbctestenv.h"

namespace zv::test {

PgTestServer& PgTestServer::instance()
{
    static PgTestServer server;
    return server;
}

PgTestServer::PgTestServer()
{
    LoopbackServer server = startLoopbackServer(
        "pgserver.py", {"--user", kUser, "--password", kPassword, "--database", kDatabase, "--max-seconds", "1200"});
    server_ = std::move(server.process);
    port_ = server.port;
}

PgTestServer::~PgTestServer() { stop(); }

void PgTestServer::stop()
{
    // The fixture stops the server and removes its folder when its input closes.
    if (server_) server_->stop(std::chrono::seconds(30), SIGTERM);
}

std::string PgTestServer::connectionString(const std::string& database) const
{
    return std::string("Driver={") + OdbcTestEnv::kPostgresDriver +
           "};Servername=127.0.0.1;Port=" + std::to_string(port_) + ";Database=" + database + ";UID=" + kUser +
           ";PWD=" + kPassword;
}

}  // namespace zv::test
