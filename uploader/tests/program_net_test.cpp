// The siteuploader program itself, as another program starts it.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ftpfixture.h"
#include "profile.h"

extern char** environ;

namespace fs = std::filesystem;
using uploader::test::FtpTestServer;
using uploader::test::readFileBytes;

namespace {

class Program {
public:
    explicit Program(const std::vector<std::string>& switches)
    {
        const char* root = std::getenv("ZV_ROOT");
        std::string exe = (fs::path(root ? root : "") / "siteuploader").string();
        std::vector<std::string> args = {exe};
        args.insert(args.end(), switches.begin(), switches.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        stdin_ = in[1];
        if (rc != 0) throw std::runtime_error("cannot start " + exe);
    }
    ~Program()
    {
        if (stdin_ >= 0) close(stdin_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void type(const std::string& text)
    {
        ASSERT_EQ(write(stdin_, text.data(), text.size()), ssize_t(text.size()));
        close(stdin_);
        stdin_ = -1;
    }
    pid_t pid() const { return pid_; }
    // The exit code, or -1 when it did not end in time.
    int wait(std::chrono::seconds limit = std::chrono::seconds(90))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { uploader::writeCloseFlag(true); }
    zv::test::PrivateHives hives_;
    zv::test::TempDir local_;
};

TEST_F(ProgramTest, PasswordFromStandardInput)
{
    FtpTestServer server;
    local_.write("site/index.htm", "hello");
    Program program({"/S:127.0.0.1", "/P:" + std::to_string(server.port()), "/L:rw", "/W:-", "/F:web",
                     "/D:" + (local_.path() / "site").string(), "/R:no"});
    program.type(std::string(FtpTestServer::kPassword) + "\n");
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(readFileBytes(server.root() / "web" / "index.htm"), "hello");
    EXPECT_TRUE(fs::exists(local_.path() / "site" / "index.htm"));
}

TEST_F(ProgramTest, PasswordOnTheCommandLineIsHiddenFromOtherUsers)
{
    // A server that takes the connection and never answers holds the program
    // still while we look at it from outside.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    local_.write("site/index.htm", "x");

    Program program({"/S:ftp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "/L:rw", "/W:inline secret",
                     "/D:" + (local_.path() / "site").string(), "/R:no"});
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 60000), 1) << "the program never connected";
    int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);

    // Connected: the program is long past reading its switches.
    std::string cmdline = readFileBytes("/proc/" + std::to_string(program.pid()) + "/cmdline");
    EXPECT_NE(cmdline.find("/L:rw"), std::string::npos);
    EXPECT_EQ(cmdline.find("inline"), std::string::npos);
    EXPECT_EQ(cmdline.find("secret"), std::string::npos);
    close(conn);
    close(listener);
}

}  // namespace
