#include "platform/testsupport/xdisplay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/testsupport/process.h"

using namespace std::chrono_literals;

namespace zv::test {

namespace {

bool requested = false;
XDisplay* current = nullptr;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kOpenbox = "/usr/bin/openbox";
constexpr const char* kXprop = "/usr/bin/xprop";
constexpr const char* kXdotool = "/usr/bin/xdotool";
// Comes with the server.
constexpr const char* kSetxkbmap = "/usr/bin/setxkbmap";
// The server and the window manager end with the test program, even when it crashes.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

std::vector<std::string> endingWithUs(std::vector<std::string> args)
{
    args.insert(args.begin(), {kSetpriv, "--pdeathsig", "KILL", "--"});
    return args;
}

bool windowManagerRuns()
{
    RunResult r = runProgram({kXprop, "-root", "_NET_SUPPORTING_WM_CHECK"});
    return r.exitCode == 0 && r.output.find("window id") != std::string::npos;
}

}  // namespace

XDisplay::XDisplay()
{
    for (const char* program : {kXvfb, kOpenbox, kXprop, kXdotool, kSetpriv, kSetxkbmap}) {
        if (!std::filesystem::exists(program)) {
            error_ = std::string(program) + " is not installed (scripts/setup installs it)";
            return;
        }
    }
    // The server writes the number of the free display it took to its standard output. Servers of other tests
    // starting at the same moment may take the number it tried (it then says "server already running" and, now
    // and then, gives up): it is started again.
    std::string number;
    for (int attempt = 0; attempt < 3 && number.empty(); ++attempt) {
        server_ = std::make_unique<ChildProcess>(
            endingWithUs({kXvfb, "-displayfd", "1", "-nolisten", "tcp", "-ac", "-screen", "0", "1280x1024x24"}));
        number = server_->started() ? server_->readLine(60s) : std::string();
    }
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number;
    ::setenv("DISPLAY", name_.c_str(), 1);
    // The display has no session bus. Without an address, the first look for one (the accessibility bridge's, when a
    // window first changes size) has libdbus fork the program to start dbus-launch; a child forked from a program of
    // many threads under a sanitizer can wait forever for a lock another thread held, and the program with it.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session-bus", 0);
    if (startWindowManager()) setKeyboard();
}

bool XDisplay::startWindowManager()
{
    // A loaded machine may keep the window manager from coming up at the first try.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int exitCode = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        manager_ = std::make_unique<ChildProcess>(endingWithUs({kOpenbox, "--sm-disable"}));
        while (std::chrono::steady_clock::now() < deadline) {
            if (windowManagerRuns()) {
                error_.clear();
                return true;
            }
            if ((exitCode = manager_->wait(0ms)) >= 0) break;
            std::this_thread::sleep_for(20ms);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    error_ = "openbox did not start on " + name_ + " (exit code " + std::to_string(exitCode) + ")";
    return false;
}

bool XDisplay::stopWindowManager()
{
    if (!manager_) return false;
    manager_->kill(SIGTERM);
    manager_.reset();
    // The root's property would name the ended manager's window still, which a new one may get again.
    return runProgram({kXprop, "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"}).exitCode == 0;
}

bool XDisplay::holdWindowManager(bool held)
{
    if (!manager_ || !manager_->started()) return false;
    return ::kill(manager_->pid(), held ? SIGSTOP : SIGCONT) == 0;
}

void XDisplay::setKeyboard()
{
    // Letters beyond ASCII ("Größe") need keys of their own: xdotool lends a letter that no key
    // has a spare key for a moment only, and a program that reads the keyboard's map after that
    // moment sees a key without a letter. A second layout gives them keys; the first stays US.
    // Set once the window manager holds the display open: the server resets what it was told
    // when its last client leaves.
    if (runProgram({kSetxkbmap, "-layout", "us,de"}).exitCode != 0)
        error_ = "setxkbmap could not set the keyboard of " + name_;
}

XDisplay::~XDisplay()
{
    if (current == this) current = nullptr;
    if (manager_) manager_->kill(SIGTERM);
    if (server_) server_->kill(SIGTERM);
}

bool shownWindows()
{
    requested = true;
    return true;
}

bool shownWindowsRequested() { return requested; }

XDisplay* requestedDisplay() { return current; }

std::unique_ptr<XDisplay> startRequestedDisplay()
{
    if (!requested) return nullptr;
    auto display = std::make_unique<XDisplay>();
    current = display.get();
    if (!display->ok()) {
        std::fprintf(stderr, "the tests need shown windows: %s\n", display->error().c_str());
        display.reset();  // no server outlives the program
        std::exit(1);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return display;
}

bool xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all{kXdotool};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all).exitCode == 0;
}

std::unique_ptr<ChildProcess> xdotoolAsync(const std::vector<std::string>& args)
{
    std::vector<std::string> all{kXdotool};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(all);
}

}  // namespace zv::test
