#include "ftpfixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace uploader::test {

namespace {

std::filesystem::path scriptPath()
{
    const char* src = std::getenv("ZV_SOURCE_DIR");
    std::filesystem::path base = src ? src : ZV_SOURCE_DIR_DEFAULT;
    return base / "scripts" / "testing" / "ftpserver.py";
}

}  // namespace

FtpTestServer::FtpTestServer(int throttle)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);

    std::string script = scriptPath().string();
    std::string rootArg = root_.path().string();
    std::string throttleArg = std::to_string(throttle);
    std::vector<std::string> args = {"/usr/bin/python3", script, "--root", rootArg, "--throttle", throttleArg,
                                     "--max-seconds", "600"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdinFd_ = in[1];
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + script);
    }

    // "PORT <n>" once it listens.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[128];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    if (port_ <= 0) {
        kill();
        throw std::runtime_error("the FTP server did not start: " + line);
    }
}

FtpTestServer::~FtpTestServer()
{
    if (stdinFd_ >= 0) close(stdinFd_);  // the server stops when its input closes
    if (pid_ > 0) {
        // Give it a moment to stop by itself, then make sure.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(20000);
        }
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void FtpTestServer::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string readFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace uploader::test
