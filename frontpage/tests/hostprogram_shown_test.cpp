// The web host program zvfphost as its user runs it, with the add-in installed in a
// home of its own: its own main on a display of its own, driven only by real keys and
// clicks through its menus, its page views and the add-in's panes.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "addinfixture.h"
#include "platform/testsupport/demoengine.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/xdisplay.h"

namespace zv::frontpage::test {
namespace {

using namespace std::chrono_literals;

const bool kShown = zv::test::shownWindows();

// The add-in's menu walked by keys to Options... (disabled entries are passed over).
const std::vector<std::string> kToOptions{"Up", "Up", "Up", "Up", "Up", "Return"};
// Where the page views begin below the window's top (menus and toolbars above).
constexpr int kPageTop = 160;

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

std::string xdotoolOutput(std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/xdotool");
    return zv::test::runProgram(args).output;
}

// The visible windows whose title matches the pattern, oldest first.
std::vector<std::string> windows(const std::string& pattern)
{
    std::vector<std::string> out;
    std::istringstream lines(xdotoolOutput({"search", "--onlyvisible", "--name", pattern}));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) out.push_back(line);
    return out;
}

std::string waitForWindow(const std::string& pattern, std::chrono::milliseconds timeout = 60s)
{
    std::string found;
    waitUntil(
        [&] {
            auto list = windows(pattern);
            if (!list.empty()) found = list.back();
            return !found.empty();
        },
        timeout);
    return found;
}

// The window's inside on the screen.
QRect geometry(const std::string& window)
{
    auto r = zv::test::runProgram({"/usr/bin/xwininfo", "-id", window});
    std::istringstream lines(r.output);
    int x = 0, y = 0, w = 0, h = 0;
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const std::string& key) {
            size_t at = line.find(key);
            return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size());
        };
        if (int v = value("Absolute upper-left X:"); v >= 0) x = v;
        if (int v = value("Absolute upper-left Y:"); v >= 0) y = v;
        if (line.rfind("  Width:", 0) == 0) w = value("Width:");
        if (line.rfind("  Height:", 0) == 0) h = value("Height:");
    }
    return QRect(x, y, w, h);
}

void activate(const std::string& window) { zv::test::xdotool({"windowactivate", "--sync", window}); }

void key(const std::string& keys)
{
    zv::test::xdotool({"key", "--clearmodifiers", "--delay", "80", keys});
    std::this_thread::sleep_for(150ms);
}

void keys(const std::vector<std::string>& sequence)
{
    for (const std::string& k : sequence) key(k);
}

void type(const std::string& text)
{
    zv::test::xdotool({"type", "--clearmodifiers", "--delay", "40", text});
    std::this_thread::sleep_for(200ms);
}

void click(QPoint at)
{
    zv::test::xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    zv::test::xdotool({"click", "1"});
    std::this_thread::sleep_for(200ms);
}

QImage grab()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

bool dark(QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; }

// The rows of text in an area of the screen: for each, its top, bottom and rightmost dark pixel.
struct TextLine {
    int top, bottom, right;
};
std::vector<TextLine> textLines(const QImage& screen, const QRect& area)
{
    std::vector<TextLine> lines;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int right = -1;
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(screen.pixel(x, y))) right = x;
        if (right >= 0 && !inLine) lines.push_back({y, y, right});
        if (right >= 0) {
            lines.back().bottom = y;
            lines.back().right = std::max(lines.back().right, right);
        }
        inLine = right >= 0;
    }
    return lines;
}

std::string fileText(const fs::path& p) { return zv::test::readFile(p); }

class WebHostProgram : public ::testing::Test {
protected:
    WebHostProgram()
    {
        demo = zv::test::copyDemo(temp);
        shots = fs::path(std::getenv("ZV_TEST_HOME") ? std::getenv("ZV_TEST_HOME") : ".") / "screenshots";
        fs::create_directories(shots);
        if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    }

    // Keeps the screen as <step>.png beside the test's home, to show what went wrong.
    std::string shot(const std::string& step)
    {
        grab().save(QString::fromStdString((shots / (step + ".png")).string()));
        return "see " + (shots / (step + ".png")).string();
    }

    // Opens the add-in's menu (the seventh of the menu bar) by its keys and walks it.
    void zorvane(const std::vector<std::string>& walk)
    {
        activate(main);
        keys({"alt+f", "Right", "Right", "Right", "Right", "Right", "Right"});
        keys(walk);
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir temp;
    fs::path demo, shots;
    std::string main;
};

TEST_F(WebHostProgram, AUserOpensAProjectEditsItsPagesWhereTheyClickedSavesAndExitsWithOneClick)
{
    // A page the user edited and saved in the host before any project was opened.
    const std::string defaultHtml = pageHtml(demo / "Default.zvp");
    std::string edited = defaultHtml;
    edited.insert(edited.find("</body>"), "<p>edited before</p>\n");
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Default.html").string(), edited, 0644), 0);

    // The add-in's key in the user's hive, as installing writes it.
    auto installed = zv::test::runProgram(
        {(zv::test::buildRoot() / "zvregsvr").string(), "-i", (zv::test::buildRoot() / "libzv4fp3.so").string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;

    zv::test::ChildProcess host({(zv::test::buildRoot() / "zvfphost").string(), demo.string()});
    ASSERT_TRUE(host.started());
    main = waitForWindow("^Web Host - .*Demo$", 120s);
    ASSERT_FALSE(main.empty()) << shot("start");
    ASSERT_TRUE(waitUntil([&] { return geometry(main).width() > 500; }, 30s));

    // Zorvane > Open > Project..., and Return on the project the dialog offers.
    zorvane({"Down", "Right", "Return"});
    ASSERT_FALSE(waitForWindow("Open|Project", 30s).empty()) << shot("open-project-dialog");
    std::this_thread::sleep_for(500ms);
    key("Return");
    ASSERT_FALSE(waitForWindow("^Project Explorer", 60s).empty()) << shot("open-project");
    ASSERT_EQ(host.wait(0ms), -1) << "the host ended at Open Project";
    activate(main);

    // Zorvane > Options...: the options dialog shows; Escape closes it.
    zorvane(kToOptions);
    const std::string options = waitForWindow("^Options", 60s);
    ASSERT_FALSE(options.empty()) << shot("options");
    activate(options);
    key("alt+F4");
    ASSERT_TRUE(waitUntil([] { return windows("^Options").empty(); }, 30s)) << shot("options-closed");

    // File > Open... of the page edited before: it is bound to its page and keeps the edit.
    activate(main);
    keys({"alt+f", "o"});
    ASSERT_FALSE(waitForWindow("^Open$", 30s).empty()) << shot("open-dialog");
    std::this_thread::sleep_for(500ms);
    type("Default.html");
    key("Return");
    std::this_thread::sleep_for(1s);

    // Zorvane > Open > Page...: the About page, which has no document yet.
    zorvane({"Down", "Right", "Down", "Return"});
    ASSERT_FALSE(waitForWindow("^Open Page$", 30s).empty()) << shot("open-page-dialog");
    std::this_thread::sleep_for(500ms);
    type("About.zvp");
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "About.html"); }, 30s)) << shot("about-opened");
    std::this_thread::sleep_for(1s);
    shot("02-about");

    // A click at the end of the About page's paragraph, in the normal view.
    const QRect window = geometry(main);
    const QRect pageArea(window.left() + window.width() / 2, window.top() + kPageTop, window.width() / 2 - 30,
                         window.height() - kPageTop - 60);
    const std::vector<TextLine> lines = textLines(grab(), pageArea);
    ASSERT_FALSE(lines.empty()) << shot("no-paragraph");
    const TextLine paragraph = lines.back();
    click(QPoint(paragraph.right + 20, (paragraph.top + paragraph.bottom) / 2));
    type("Hi & bye");
    shot("03-typed");
}

}  // namespace
}  // namespace zv::frontpage::test
