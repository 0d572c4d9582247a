#include "pgtestserver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "odbctestenv.h"

extern char** environ;

namespace zv::test {

namespace {

std::filesystem::path scriptPath()
{
    const char* src = std::getenv("ZV_SOURCE_DIR");
    std::filesystem::path base = src ? src : ZV_SOURCE_DIR_DEFAULT;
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
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string script = scriptPath().string();
    std::vector<std::string> args = {"/usr/bin/python3", script,          "--user",        kUser,
                                     "--password",       kPassword,       "--database",    kDatabase,
                                     "--max-seconds",    "1200"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdinFd_ = in[1];
    pid_ = pid;
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + script);
    }
    // "PORT <n>" once the server accepts connections (initdb takes a few seconds).
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[128];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    if (port_ <= 0) {
        stop();
        throw std::runtime_error("the PostgreSQL test server did not start: " + line);
    }
}

PgTestServer::~PgTestServer() { stop(); }

void PgTestServer::stop()
{
    if (stdinFd_ >= 0) {
        close(stdinFd_);  // the fixture stops the server and removes its folder when its input closes
        stdinFd_ = -1;
    }
    if (pid_ > 0) {
        for (int i = 0; i < 600; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            usleep(50000);
        }
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string PgTestServer::connectionString(const std::string& database) const
{
    return std::string("Driver={") + OdbcTestEnv::kPostgresDriver + "};Servername=127.0.0.1;Port=" +
           std::to_string(port_) + ";Database=" + database + ";UID=" + kUser + ";PWD=" + kPassword;
}

}  // namespace zv::test
