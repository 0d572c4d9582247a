#include "ftpfixture.h"
#include "platform/testsupport/testenv.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zv::uploader::test {

namespace {

std::filesystem::path scriptPath()
{
    std::filesystem::path base = ::zv::test::envPath("ZV_SOURCE_DIR");
    return base / "scripts" / "testing" / "ftpserver.py";
}

}  // namespace

FtpTestServer::FtpTestServer(int throttle)
{
    const std::string script = scriptPath().string();
    server_ = std::make_unique<zv::test::ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", script, "--root", root_.path().string(), "--throttle", std::to_string(throttle),
        "--max-seconds", "600", "--session-log", (logDir_.path() / "sessions.log").string()});
    if (!server_->started()) throw std::runtime_error("cannot start " + script);
    // "PORT <n>" once it listens.
    const std::string line = server_->readLine(std::chrono::seconds(20));
    server_->closeOutput();
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    if (port_ <= 0) {
        kill();
        throw std::runtime_error("the FTP server did not start: " + line);
    }
}

// The server stops when its input closes; one that does not is killed after a moment.
FtpTestServer::~FtpTestServer() { server_->stop(std::chrono::seconds(2), SIGKILL); }

int FtpTestServer::countLog(const std::string& prefix) const
{
    std::ifstream in(logDir_.path() / "sessions.log");
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

int FtpTestServer::connections() const { return countLog("connect"); }

int FtpTestServer::logins() const { return countLog("login "); }

void FtpTestServer::kill() { server_->kill(SIGKILL); }

std::string readFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace zv::uploader::test
