/*
 * Runs a private X display for the tests: Xvfb is started, openbox is waited for until it manages
 * the display, and then a QGuiApplication is made there to take screen pictures, while each input
 * action runs xdotool as a separate program. The constructor's order matters: DISPLAY and
 * QT_QPA_PLATFORM are set before openbox and the picture taker start, so both attach to the new
 * display. The destructor undoes it in reverse: the Qt client first, then the window manager, then
 * the server, each given SIGTERM and up to 5 s.
 */
#include "desktop.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/testsupport/xwindows.h"

namespace zv::journey {

namespace {

// QGuiApplication keeps references to argc and argv, so they live at namespace scope rather than
// on the constructor's stack.
int gArgc = 1;
char gArg0[] = "journey_test";
char* gArgv[] = {gArg0, nullptr};

// The picture taker: a client of the test's display, made once the display runs
// and gone before it stops.
std::unique_ptr<QGuiApplication>& screenClient()
{
    // A function-local static, so the destructor can reset it before the display it is connected
    // to goes away.
    static std::unique_ptr<QGuiApplication> app;
    return app;
}

// Only trailing newlines, carriage returns and spaces are removed: "42\r\n" becomes "42"; leading
// characters stay.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return zv::test::pollUntil(done, timeout);
}

Desktop::Desktop()
{
    // The server picks a free display number and writes it to us.
    server_ = std::make_unique<zv::test::ChildProcess>(std::vector<std::string>{
        ZV_XVFB, "-displayfd", "1", "-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
        "-nolisten", "tcp", "-noreset"});
    // With -displayfd 1 the server writes its chosen display number as a line on its stdout; "99"
    // becomes the display ":99", and an empty or non-digit line means it failed.
    const std::string number = trimmed(server_->readLine(60s));
    server_->closeOutput();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb did not start: '" + number + "'");
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    // Everything started from now on (the IDE, the uploader, the picture taker) draws on this display.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    windowManager_ = std::make_unique<zv::test::ChildProcess>(std::vector<std::string>{ZV_OPENBOX, "--sm-disable"});
    // A managing window manager sets _NET_SUPPORTING_WM_CHECK on the root window, and xprop then
    // prints a "window id" for it.
    const bool managed = waitUntil(
        [] {
            auto r = zv::test::runProgram({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
            return r.exitCode == 0 && r.output.find("window id") != std::string::npos;
        },
        60s);
    if (!managed) throw std::runtime_error("openbox did not take the display " + display_);
    screenClient() = std::make_unique<QGuiApplication>(gArgc, gArgv);
}

Desktop::~Desktop()
{
    screenClient().reset();
    if (windowManager_) windowManager_->stop(5s, SIGTERM);
    if (server_) server_->stop(5s, SIGTERM);
}

std::string Desktop::xdotool(std::vector<std::string> args) const
{
    args.insert(args.begin(), ZV_XDOTOOL);
    return zv::test::runProgram(args).output;
}

std::vector<std::string> Desktop::windows(const std::string& titlePattern) const
{
    return zv::test::windowsTitled(titlePattern);
}

std::string Desktop::waitForWindow(const std::string& titlePattern, std::chrono::milliseconds timeout) const
{
    return zv::test::waitForWindow(titlePattern, timeout);
}

bool Desktop::waitUntilGone(const std::string& titlePattern, std::chrono::milliseconds timeout) const
{
    return zv::test::waitUntilNoWindow(titlePattern, timeout);
}

QRect Desktop::geometry(const std::string& window) const
{
    const zv::test::WindowBox box = zv::test::windowBox(window);
    return QRect(box.x, box.y, box.width, box.height);
}

void Desktop::activate(const std::string& window) const { zv::test::activateWindow(window); }

void Desktop::click(QPoint at, int button) const
{
    xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    xdotool({"click", std::to_string(button)});
}

void Desktop::doubleClick(QPoint at) const
{
    xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
}

void Desktop::drag(QPoint from, QPoint to) const
{
    xdotool({"mousemove", "--sync", std::to_string(from.x()), std::to_string(from.y())});
    xdotool({"mousedown", "1"});
    // A hand moves in steps: the drag starts after a few pixels and the target hears it pass.
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // The difference is scaled by i before dividing, so from (0,0) to (120,60) step 3 lands on
        // (30,15) and step 12 lands exactly on the target.
        const QPoint p = from + (to - from) * i / steps;
        xdotool({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
        std::this_thread::sleep_for(40ms);
    }
    // The pointer rests on the target before release, so a drop target can react to the hover
    // first.
    std::this_thread::sleep_for(200ms);
    xdotool({"mouseup", "1"});
}

void Desktop::key(const std::string& keys) const { xdotool({"key", "--clearmodifiers", "--delay", "60", keys}); }

void Desktop::type(const std::string& text) const { xdotool({"type", "--clearmodifiers", "--delay", "25", text}); }

QImage Desktop::grab() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs the whole screen; without a screen the result is a null image.
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage Desktop::settled(std::chrono::milliseconds timeout) const
{
    QImage last = grab();
    // Each check sleeps 300 ms and compares whole images; on timeout the latest picture is
    // returned anyway, since waitUntil's result is ignored.
    waitUntil(
        [&] {
            std::this_thread::sleep_for(300ms);
            QImage now = grab();
            const bool same = now == last;
            last = now;
            return same;
        },
        timeout);
    return last;
}

void Desktop::shoot(const std::filesystem::path& folder, const std::string& name, std::optional<QRect> r) const
{
    std::filesystem::create_directories(folder);
    QImage picture = settled();
    // The rectangle is in screen coordinates, as geometry() returns them.
    if (r) picture = picture.copy(*r);
    picture.save(QString::fromStdString((folder / (name + ".png")).string()));
}

}  // namespace zv::journey
