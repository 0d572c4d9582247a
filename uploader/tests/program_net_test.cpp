// The siteuploader program itself, as another program starts it.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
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
#include "platform/testsupport/process.h"
#include "profile.h"

extern char** environ;

namespace fs = std::filesystem;

namespace zv::uploader::test {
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
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { writeCloseFlag(true); }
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

    const std::string port = std::to_string(ntohs(addr.sin_port));
    const std::string folder = "/D:" + (local_.path() / "site").string();
    // The password as its own switch, and written inside the server's address.
    const std::vector<std::vector<std::string>> cases = {
        {"/S:ftp://127.0.0.1:" + port, "/L:rw", "/W:inline secret", folder, "/R:no"},
        {"/S:ftp://rw:inline%20secret@127.0.0.1:" + port, "/L:rw", folder, "/R:no"},
        {"/S:rw:inline-secret@127.0.0.1:" + port, "/L:rw", folder, "/R:no"},
    };
    for (const std::vector<std::string>& switches : cases) {
        std::string oneLine;
        for (const std::string& s : switches) oneLine += (oneLine.empty() ? "" : " ") + s;
        // Each switch an argument of its own, and the whole line as one argument.
        for (const std::vector<std::string>& args : {switches, std::vector<std::string>{oneLine}}) {
            SCOPED_TRACE(args[0] + " in " + std::to_string(args.size()) + " arguments");
            Program program(args);
            pollfd p{listener, POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 60000), 1) << "the program never connected";
            int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);

            // Connected: the program is long past reading its switches.
            std::string cmdline = readFileBytes("/proc/" + std::to_string(program.pid()) + "/cmdline");
            EXPECT_NE(cmdline.find("/L:rw"), std::string::npos);
            EXPECT_NE(cmdline.find("127.0.0.1:" + port), std::string::npos);
            EXPECT_EQ(cmdline.find("inline"), std::string::npos) << cmdline;
            EXPECT_EQ(cmdline.find("secret"), std::string::npos) << cmdline;
            close(conn);
        }
    }
    close(listener);
}

// A display of the test's own (Xvfb on a free display number) with a window
// manager, on which the program shows its dialog and its boxes.
class Display {
public:
    Display()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        ::fcntl(fds[1], F_SETFD, 0);  // Xvfb writes the number of the display it chose here
        server_ = std::make_unique<zv::test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-ac",
                                     "-screen", "0", "1024x768x24"});
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number_ += c;
        ::close(fds[0]);
        if (number_.empty()) return;
        name_ = ":" + number_;
        ::setenv("DISPLAY", name_.c_str(), 1);
        wm_ = std::make_unique<zv::test::ChildProcess>(std::vector<std::string>{"/usr/bin/openbox"});
    }
    ~Display()
    {
        if (wm_) wm_->stop(std::chrono::milliseconds(500), SIGTERM);
        if (server_) server_->stop(std::chrono::milliseconds(500), SIGTERM);
    }
    bool ready() const { return !name_.empty(); }

    // Presses Escape (its Cancel) on every box the program shows over its
    // dialog until the program ends; the program's exit code, or -1 when it
    // does not end. A box is the window that belongs to another of the
    // program's windows: the dialog itself is never touched.
    int answerBoxesWithCancel(Program& program, int* boxes)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            const int code = program.wait(std::chrono::seconds(0));
            if (code != -1) return code;
            zv::test::RunResult found = zv::test::runProgram(
                {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Zorvane Studio|uploaded"});
            std::vector<unsigned long> windows;
            std::istringstream ids(found.output);
            for (unsigned long id; ids >> id;) windows.push_back(id);
            for (unsigned long id : windows) {
                const std::string owner =
                    zv::test::runProgram({"/usr/bin/xprop", "-id", std::to_string(id), "WM_TRANSIENT_FOR"}).output;
                const size_t hash = owner.find("# ");
                if (hash == std::string::npos) continue;
                const unsigned long ownerId = std::stoul(owner.substr(hash + 2), nullptr, 16);
                if (std::find(windows.begin(), windows.end(), ownerId) == windows.end()) continue;
                zv::test::runProgram(
                    {"/usr/bin/xdotool", "windowactivate", "--sync", std::to_string(id), "key", "Escape"});
                ++*boxes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return -1;
    }

private:
    std::string number_, name_;
    std::unique_ptr<zv::test::ChildProcess> server_, wm_;
};

// Runs body with the program's windows on a display of the test's own; the test's
// surroundings are as before afterwards.
void onADisplay(const std::function<void(Display&)>& body)
{
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string savedQpa = qpa ? qpa : "";
    {
        Display screen;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (screen.ready())
            body(screen);
        else
            ADD_FAILURE() << "Xvfb did not start";
    }
    auto restore = [](const char* name, const std::string& value) {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    };
    restore("DISPLAY", savedDisplay);
    restore("QT_QPA_PLATFORM", savedQpa);
}

// A transfer that fails (the server gone in the middle of a file, a folder the
// user may not write) ends the program with exit status 1 once the user gives
// up, never 0.
TEST_F(ProgramTest, AFailedUploadEndsWithExitStatusOne)
{
    onADisplay([&](Display& screen) {
        local_.write("site/big.bin", std::string(4 * 1024 * 1024, 'b'));
        const std::string site = "/D:" + (local_.path() / "site").string();

        {
            SCOPED_TRACE("the server gone in the middle of a file");
            auto server = std::make_unique<FtpTestServer>(64 * 1024);
            const fs::path arrived = server->root() / "web" / "big.bin";
            Program program(
                {"/S:127.0.0.1", "/P:" + std::to_string(server->port()), "/L:rw", "/W:-", "/F:web", site, "/R:no"});
            program.type(std::string(FtpTestServer::kPassword) + "\n");
            auto size = [&arrived] {
                std::error_code ec;
                const auto n = fs::file_size(arrived, ec);
                return ec ? 0 : n;
            };
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < until && size() < 64 * 1024)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_GE(size(), 64u * 1024) << "the transfer never started";
            server->kill();
            int boxes = 0;
            EXPECT_EQ(screen.answerBoxesWithCancel(program, &boxes), 1);
            EXPECT_GE(boxes, 1);
        }
        {
            SCOPED_TRACE("a user who may not write");
            FtpTestServer server;
            Program program({"/S:127.0.0.1", "/P:" + std::to_string(server.port()), "/L:ro", "/W:-", site, "/R:no"});
            program.type(std::string(FtpTestServer::kReadOnlyPassword) + "\n");
            int boxes = 0;
            EXPECT_EQ(screen.answerBoxesWithCancel(program, &boxes), 1);
            EXPECT_GE(boxes, 1);
            EXPECT_FALSE(fs::exists(server.root() / "big.bin"));
        }
    });
}

// Without /R: the program removes the local folder when it ends, but never a project folder (one
// holding a project or page file at any depth): that stays byte for byte, and a box says why.
TEST_F(ProgramTest, AProjectFolderIsKeptWhenTheUploadEnds)
{
    onADisplay([&](Display& screen) {
        struct Case {
            const char* folder;
            const char* projectFile;  // empty: an ordinary site, removed
        } cases[] = {
            {"Demo", "Demo.zvs"},
            {"Shop", "pages/Cart.ZVP"},
            {"site", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.folder);
            FtpTestServer server;
            const fs::path folder = local_.path() / c.folder;
            local_.write(std::string(c.folder) + "/index.htm", "home");
            if (*c.projectFile) local_.write(std::string(c.folder) + "/" + c.projectFile, "<Project/>");
            Program program({"/S:127.0.0.1", "/P:" + std::to_string(server.port()), "/L:rw", "/W:-", "/F:web",
                             "/D:" + folder.string()});
            program.type(std::string(FtpTestServer::kPassword) + "\n");
            int boxes = 0;
            EXPECT_EQ(screen.answerBoxesWithCancel(program, &boxes), 0);
            EXPECT_EQ(readFileBytes(server.root() / "web" / "index.htm"), "home");
            if (*c.projectFile) {
                EXPECT_GE(boxes, 1);
                EXPECT_EQ(readFileBytes(folder / "index.htm"), "home");
                EXPECT_EQ(readFileBytes(folder / c.projectFile), "<Project/>");
            } else {
                EXPECT_EQ(boxes, 0);
                EXPECT_FALSE(fs::exists(folder));
            }
        }
    });
}

}  // namespace
}  // namespace zv::uploader::test
