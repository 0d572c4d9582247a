#include "pgtestserver.h"
#include "platform/testsupport/testenv.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "odbctestenv.h"

namespace zv::test {

namespace {

std::filesystem::path scriptPath()
{
    std::filesystem::path base = ::zv::test::envPath("ZV_SOURCE_DIR");
    return base / "scripts" / "testing" / "pgserver.py";
}

}  // namespace

PgTestServer& PgTestServer::instance()
{
    static PgTestServer server;
    return server;
}

PgTestServer::PgTestServer()
{
    const std::string script = scriptPath().string();
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/python3", script, "--user", kUser,
                                                                      "--password", kPassword, "--database", kDatabase,
                                                                      "--max-seconds", "1200"});
    if (!server_->started()) throw std::runtime_error("cannot start " + script);
    // "PORT <n>" once the server accepts connections (initdb takes a few seconds).
    const std::string line = server_->readLine(std::chrono::seconds(120));
    server_->closeOutput();
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    if (port_ <= 0) {
        stop();
        throw std::runtime_error("the PostgreSQL test server did not start: " + line);
    }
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
