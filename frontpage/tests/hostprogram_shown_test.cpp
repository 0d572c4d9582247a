// The web host program zvfphost as its user runs it, with the add-in installed in a
// home of its own: its own main on a display of its own, driven only by real keys and
// clicks through its menus, its page views and the add-in's panes.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "addinfixture.h"
#include "platform/paths/files.h"
#include "platform/testsupport/demoengine.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/smallfilesystem.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/testsupport/xwindows.h"

namespace zv::frontpage::test {
namespace {

using namespace std::chrono_literals;

const bool kShown = zv::test::shownWindows();

// The add-in's menu walked by keys from its end (disabled entries are passed over).
const std::vector<std::string> kToOptions{"Up", "Up", "Up", "Up", "Up", "Return"};
const std::vector<std::string> kToSynchronize{"Up", "Up", "Up", "Up", "Up", "Up",    "Up",
                                              "Up", "Up", "Up", "Up", "Up", "Return"};
// ... and from its start, with a project loaded (and so listed under Recent Projects).
const std::vector<std::string> kToSaveAll{"Down", "Down", "Down", "Down", "Down", "Return"};
const std::vector<std::string> kToPaste{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"};
// Where the page views begin below the window's top (menus and toolbars above).
constexpr int kPageTop = 160;

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return zv::test::pollUntil(done, timeout);
}

using zv::test::waitForWindow;

std::vector<std::string> windows(const std::string& pattern) { return zv::test::windowsTitled(pattern); }

QRect geometry(const std::string& window)
{
    const zv::test::WindowBox box = zv::test::windowBox(window);
    return QRect(box.x, box.y, box.width, box.height);
}

void activate(const std::string& window) { zv::test::activateWindow(window); }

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

void click(QPoint at, int button = 1)
{
    zv::test::xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    zv::test::xdotool({"click", std::to_string(button)});
    std::this_thread::sleep_for(200ms);
}

QImage grab()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

bool dark(QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; }

// The rows of text in an area of the screen: for each, its top, bottom and leftmost and rightmost dark pixel.
struct TextLine {
    int top, bottom, left, right;
};
std::vector<TextLine> textLines(const QImage& screen, const QRect& area)
{
    std::vector<TextLine> lines;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int left = -1, right = -1;
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(screen.pixel(x, y))) {
                if (left < 0) left = x;
                right = x;
            }
        if (right >= 0 && !inLine) lines.push_back({y, y, left, right});
        if (right >= 0) {
            lines.back().bottom = y;
            lines.back().left = std::min(lines.back().left, left);
            lines.back().right = std::max(lines.back().right, right);
        }
        inLine = right >= 0;
    }
    return lines;
}

// Where a text in the font of the program's buttons shows within an area of the screen (its
// middle): the first place where the strokes of the text drawn here are dark there and
// the space around them is not.
std::optional<QPoint> findText(const QImage& screen, const QRect& area, const QString& text)
{
    const QFont font = QApplication::font("QToolButton");
    const QFontMetrics metrics(font);
    QImage drawn(metrics.horizontalAdvance(text) + 2, metrics.height(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
    }
    std::vector<QPoint> strokes, space;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int grey = qGray(drawn.pixel(x, y));
            if (grey < 60) strokes.emplace_back(x, y);
            if (grey == 255) space.emplace_back(x, y);
        }
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y + drawn.height() <= inside.bottom(); ++y)
        for (int x = inside.left(); x + drawn.width() <= inside.right(); ++x) {
            bool match = true;
            for (const QPoint& p : strokes)
                if (!dark(screen.pixel(x + p.x(), y + p.y()))) {
                    match = false;
                    break;
                }
            for (size_t i = 0; match && i < space.size(); i += 7)
                if (dark(screen.pixel(x + space[i].x(), y + space[i].y()))) match = false;
            if (match) return QPoint(x + drawn.width() / 2, y + drawn.height() / 2);
        }
    return std::nullopt;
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

    // Clicks an entry of the web window's menu bar: where the program draws it is where a menu
    // bar of the same entries, in the same style and fonts, lays it out here.
    void menu(const QString& title)
    {
        QMenuBar bar;
        QAction* wanted = nullptr;
        for (const char* t : {"&File", "&Edit", "&View", "&Insert", "F&ormat", "&Tools", "Zorvane", "T&able", "&Frames",
                              "&Window", "&Help"}) {
            QAction* a = bar.addMenu(QString::fromUtf8(t))->menuAction();
            if (a->text() == title) wanted = a;
        }
        const QRect window = geometry(main);
        bar.resize(window.width(), bar.sizeHint().height());
        ASSERT_TRUE(wanted);
        activate(main);
        click(window.topLeft() + bar.actionGeometry(wanted).center());
    }
    // The add-in's menu, walked by keys.
    void zorvane(const std::vector<std::string>& walk)
    {
        menu("Zorvane");
        keys(walk);
    }

    // Installs the add-in as installing does, starts the host on the Demo and opens its project
    // with Zorvane > Open > Project... and Return on the project the dialog offers.
    void startWithProject()
    {
        auto installed = zv::test::runProgram(
            {(zv::test::buildRoot() / "zvregsvr").string(), "-i", (zv::test::buildRoot() / "libzv4fp3.so").string()});
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
        host = std::make_unique<zv::test::ChildProcess>(
            std::vector<std::string>{(zv::test::buildRoot() / "zvfphost").string(), demo.string()});
        ASSERT_TRUE(host->started());
        main = waitForWindow("^Web Host - .*Demo$", 120s);
        ASSERT_FALSE(main.empty()) << shot("start");
        ASSERT_TRUE(waitUntil([&] { return geometry(main).width() > 500; }, 30s));
        own = windows("^Web Host$");
        zorvane({"Down", "Down", "Right", "Return"});
        ASSERT_FALSE(activeDialog("Open|Project").empty()) << shot("open-project-dialog");
        key("Return");
        ASSERT_FALSE(waitForWindow("^Project Explorer", 60s).empty()) << shot("open-project");
        ASSERT_EQ(host->wait(0ms), -1) << "the host ended at Open Project";
        activate(main);
    }

    // A dialog of the host once it is there and the window manager has activated it, so that it takes the keys
    // typed next; empty when it did not come in time.
    std::string activeDialog(const std::string& titlePattern)
    {
        const std::string dialog = waitForWindow(titlePattern, 30s);
        if (dialog.empty() || !waitUntil([&] { return zv::test::activeWindow() == dialog; }, 30s)) return {};
        return dialog;
    }

    // Zorvane > Open > Page... of a page file.
    void openPage(const std::string& name)
    {
        zorvane({"Down", "Down", "Right", "Down", "Return"});
        ASSERT_FALSE(activeDialog("^Open Page$").empty()) << shot("open-page-dialog");
        type(name);
        key("Return");
        std::this_thread::sleep_for(1500ms);
    }

    // File > Open... of a file of the web.
    void openFile(const std::string& name)
    {
        menu("&File");
        key("o");
        ASSERT_FALSE(activeDialog("^Open$").empty()) << shot("open-dialog");
        type(name);
        key("Return");
        std::this_thread::sleep_for(1s);
    }

    // The lines of text the page view shows.
    std::vector<TextLine> pageLines()
    {
        // Right of the web's file list: the page tabs take three quarters of the window.
        const QRect window = geometry(main);
        const int left = window.left() + window.width() / 4 + 16;
        return textLines(
            grab(), QRect(left, window.top() + kPageTop, window.right() - 30 - left, window.height() - kPageTop - 60));
    }

    // A click right after a line of the page's text, and typing there.
    void typeAfter(const TextLine& line, const std::string& text)
    {
        click(QPoint(line.right + 20, (line.top + line.bottom) / 2));
        type(text);
    }

    // Zorvane > Open > Page... of the About page, once its document file is there.
    void openAbout()
    {
        ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
        ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "About.html"); }, 30s)) << shot("about-opened");
        std::this_thread::sleep_for(1s);
    }
    // Typing at the end of the page's last line and a Label inserted there: its document and its model both change.
    void typeWithALabel(const std::string& text)
    {
        const std::vector<TextLine> lines = pageLines();
        ASSERT_FALSE(lines.empty()) << shot("no-paragraph");
        typeAfter(lines.back(), text);
        const QRect window = geometry(main);
        const auto label = findText(grab(), QRect(window.left(), window.top(), window.width(), kPageTop), "Label");
        ASSERT_TRUE(label) << shot("no-label-button");
        click(*label);
        std::this_thread::sleep_for(1s);
    }

    // The middle of a page's name on its tab.
    std::optional<QPoint> pageTab(const QString& name)
    {
        const QRect window = geometry(main);
        // The page tabs begin right of the web's file list, which lists the same names.
        const int left = window.left() + window.width() / 4 + 4;
        return findText(grab(), QRect(left, window.top() + 80, window.right() - left, kPageTop - 60), name);
    }

    // The close box of a page's tab: right of its name on the tab.
    void closeTab(const QString& name)
    {
        const auto tab = pageTab(name);
        ASSERT_TRUE(tab) << shot("no-tab");
        const int halfWidth = (QFontMetrics(QApplication::font("QToolButton")).horizontalAdvance(name) + 2) / 2;
        click(QPoint(tab->x() + halfWidth + 14, tab->y()));
    }

    // Shows a page's tab (an empty name: the one shown) and, below it, its normal view or its HTML.
    void showPage(const QString& name, bool html)
    {
        std::optional<QPoint> tab, at;
        if (!name.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return (tab = pageTab(name)).has_value(); }, 10s))
                << shot("no-tab-" + name.toStdString());
            click(*tab);
        }
        const QRect window = geometry(main);
        const int left = window.left() + window.width() / 4 + 4;
        const QRect views(left, window.bottom() - 60, window.right() - left, 60);
        ASSERT_TRUE(waitUntil([&] { return (at = findText(grab(), views, "HTML")).has_value(); }, 10s))
            << shot("no-html-view");
        // The normal view's tab is the one left of the HTML's.
        const int halfWidth = (QFontMetrics(QApplication::font("QToolButton")).horizontalAdvance("HTML") + 2) / 2;
        click(html ? *at : QPoint(at->x() - halfWidth - 20, at->y()));
        std::this_thread::sleep_for(500ms);
    }

    // Unfolds a page in the Project Explorer and chooses, for each of its nodes, a command of the node's own menu.
    void explorerCommand(const QString& page, const std::vector<std::pair<QString, QString>>& choices)
    {
        const std::string explorer = waitForWindow("^Project Explorer$", 10s);
        ASSERT_FALSE(explorer.empty());
        const QRect area = geometry(explorer);
        const auto pageNode = findText(grab(), area, page);
        ASSERT_TRUE(pageNode) << shot("no-page-node");
        click(*pageNode);
        key("Right");
        for (const auto& [node, command] : choices) ASSERT_NO_FATAL_FAILURE(nodeCommand(area, node, command));
    }
    // Chooses a command of a node's own menu in the Project Explorer.
    void nodeCommand(const QRect& area, const QString& node, const QString& command)
    {
        std::optional<QPoint> at, item;
        ASSERT_TRUE(waitUntil([&] { return (at = findText(grab(), area, node)).has_value(); }, 10s))
            << shot("no-node-" + node.toStdString());
        click(*at, 3);
        // The menu opens at the pointer, below it (the nodes are near the top): not the toolbars' words above.
        const QRect menuArea(at->x() - 20, at->y() + 4, 400, 600);
        ASSERT_TRUE(waitUntil([&] { return (item = findText(grab(), menuArea, command)).has_value(); }, 10s))
            << shot("no-" + command.toStdString());
        click(*item);
        std::this_thread::sleep_for(1s);
    }
    // A command of a page's own menu in the Project Explorer.
    void pageCommand(const QString& page, const QString& command)
    {
        const std::string explorer = waitForWindow("^Project Explorer$", 10s);
        ASSERT_FALSE(explorer.empty());
        // The project's node selected: a selected node is drawn in white, which the search does not find.
        activate(explorer);
        key("Home");
        ASSERT_NO_FATAL_FAILURE(nodeCommand(geometry(explorer), page, command));
    }

    // The host's question, in a window of its own beside the host's main windows.
    std::string question(std::chrono::milliseconds timeout = 20s)
    {
        std::string found;
        waitUntil(
            [&] {
                for (const std::string& w : windows("^Web Host$"))
                    if (std::find(own.begin(), own.end(), w) == own.end()) found = w;
                return !found.empty();
            },
            timeout);
        return found;
    }

    // Answers the host's question with a key: alt+y, alt+n or Escape.
    bool answer(const std::string& with)
    {
        const std::string box = question();
        if (box.empty()) return false;
        activate(box);
        key(with);
        return waitUntil(
            [&] {
                const std::vector<std::string> now = windows("^Web Host$");
                return std::find(now.begin(), now.end(), box) == now.end();
            },
            20s);
    }

    // The bytes of every file of the web, by path (a missing file reads as absent).
    std::map<std::string, std::string> webBytes()
    {
        std::map<std::string, std::string> bytes;
        for (const auto& e : fs::recursive_directory_iterator(demo))
            if (e.is_regular_file()) bytes[fs::relative(e.path(), demo).string()] = fileText(e.path());
        return bytes;
    }
    // The files of the web whose bytes are not those of before (new, changed or gone).
    std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before)
    {
        std::map<std::string, std::string> after = webBytes();
        std::vector<std::string> changed;
        for (const auto& [file, bytes] : after)
            if (!before.count(file) || before.at(file) != bytes) changed.push_back(file);
        for (const auto& [file, bytes] : before)
            if (!after.count(file)) changed.push_back(file);
        return changed;
    }
    void renameAboutWithCodeTyped(bool savedFirst);
    // The host started on the Demo's project, the About page opened and a line typed into its code, saved.
    void openAboutWithItsCodeSaved(const std::string& line)
    {
        ASSERT_NO_FATAL_FAILURE(startWithProject());
        ASSERT_NO_FATAL_FAILURE(openAbout());
        ASSERT_NO_FATAL_FAILURE(typeIntoCode(line));
        key("ctrl+s");
        ASSERT_TRUE(waitUntil([&] { return fileText(demo / "About.php").find(line) != std::string::npos; }, 20s))
            << shot("code-not-saved");
    }
    // A step of the user's taken with the About page's document read-only: refused with the engine's reason in
    // a box, and no byte of any file changes, before the box is answered or after.
    void refusedWithAboutsDocumentReadOnly(const std::function<void()>& step)
    {
        fs::permissions(demo / "About.html", fs::perms(0444));
        const std::map<std::string, std::string> before = webBytes();
        ASSERT_NO_FATAL_FAILURE(step());
        const std::string error = waitForWindow("^Error$", 20s);
        ASSERT_FALSE(error.empty()) << shot("read-only-no-error");
        EXPECT_EQ(webBytes(), before);
        activate(error);
        key("Return");
        ASSERT_TRUE(waitUntil([] { return windows("^Error$").empty(); }, 20s)) << shot("error-kept");
        EXPECT_EQ(webBytes(), before);
        fs::permissions(demo / "About.html", fs::perms(0644));
    }
    // A step of the user's that renames or moves the About page to base (its path without the extension): with its
    // document read-only refused, every byte kept; writable, every file of the page there.
    void takesAboutAlongOrNone(const std::function<void()>& step, const std::string& base)
    {
        ASSERT_NO_FATAL_FAILURE(refusedWithAboutsDocumentReadOnly(step));
        const std::map<std::string, std::string> before = webBytes();
        ASSERT_NO_FATAL_FAILURE(step());
        ASSERT_TRUE(
            waitUntil([&] { return !fs::exists(demo / "About.zvp") && fs::exists(demo / (base + ".php")); }, 20s))
            << shot("not-moved");
        expectAboutMovedTo(base, before);
        EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked");
    }
    // The Project Explorer brought forward with its first node selected, and where it shows name (none in time).
    std::optional<QPoint> explorerNode(const QString& name)
    {
        const std::string explorer = waitForWindow("^Project Explorer$", 10s);
        if (explorer.empty()) return std::nullopt;
        activate(explorer);
        key("Home");
        std::optional<QPoint> at;
        waitUntil([&] { return (at = findText(grab(), geometry(explorer), name)).has_value(); }, 10s);
        return at;
    }
    // The About page's files, after a rename or move to base: its document and code file there with the bytes they
    // had, its page file written there, none left at the old name, the project listing it there, and every other
    // file of the web (the project file aside) as it was.
    void expectAboutMovedTo(const std::string& base, const std::map<std::string, std::string>& before)
    {
        std::map<std::string, std::string> after = webBytes();
        EXPECT_EQ(after[base + ".php"], before.at("About.php"));
        EXPECT_EQ(after[base + ".html"], before.at("About.html"));
        EXPECT_TRUE(after.count(base + ".zvp"));
        EXPECT_NE(after["Demo.zvs"].find("\"" + base + ".zvp\""), std::string::npos) << after["Demo.zvs"];
        for (const char* gone : {"About.zvp", "About.html", "About.php"}) EXPECT_FALSE(after.count(gone)) << gone;
        for (const auto& [file, bytes] : before)
            if (file.rfind("About", 0) != 0 && file != "Demo.zvs") {
                EXPECT_EQ(after[file], bytes) << file;
            }
    }
    // The engine's question ("Zorvane Studio"), when one shows within the time.
    std::string engineQuestion(std::chrono::milliseconds timeout = 20s)
    {
        return zv::test::waitForWindow("^Zorvane Studio$", timeout);
    }
    bool answerEngine(const std::string& with)
    {
        const std::string box = engineQuestion();
        if (box.empty()) return false;
        activate(box);
        key(with);
        // Gone, though the question its answer sets going may be up already.
        return waitUntil(
            [&] {
                const std::vector<std::string> now = windows("^Zorvane Studio$");
                return std::find(now.begin(), now.end(), box) == now.end();
            },
            20s);
    }
    // The Code tool window (Zorvane > Code), and typing at the end of the page's code file shown in it.
    void typeIntoCode(const std::string& text)
    {
        const std::vector<std::string> toCode{"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Return"};
        if (windows("^Code$").empty()) zorvane(toCode);
        const std::string code = waitForWindow("^Code$", 30s);
        ASSERT_FALSE(code.empty()) << shot("no-code-window");
        std::this_thread::sleep_for(1s);
        // In front of the web's window, which a menu of its own brought forward.
        activate(code);
        const QRect area = geometry(code);
        click(area.center());
        key("ctrl+End");
        type(text);
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir temp;
    fs::path demo, shots;
    std::string main;
    std::vector<std::string> own;
    std::unique_ptr<zv::test::ChildProcess> host;
};

// Every case starts the host anew: the cases run as four suites, each a CTest test of its own whose
// time stays well inside its limit on a loaded 2-core machine: pages edited and saved (WebHostProgram), the
// questions the host asks as typed-into pages go (WebHostQuestions), code typed into the Code window and the
// common files, and files that cannot or must not be written over (WebHostCode), and an open page given another
// name by the host's Save As or a rename with its code (WebHostNewNames).
class WebHostQuestions : public WebHostProgram {};
class WebHostCode : public WebHostProgram {};
class WebHostNewNames : public WebHostProgram {};

TEST_F(WebHostProgram, AUserOpensAProjectEditsItsPagesWhereTheyClickedSavesAndExitsWithOneClick)
{
    // A page the user edited and saved in the host before any project was opened.
    const std::string defaultHtml = pageHtml(demo / "Default.zvp");
    std::string edited = defaultHtml;
    edited.insert(edited.find("</body>"), "<p>edited before</p>\n");
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Default.html").string(), edited, 0644), 0);

    ASSERT_NO_FATAL_FAILURE(startWithProject());

    // Zorvane > Options...: the options dialog shows; Escape closes it.
    zorvane(kToOptions);
    const std::string options = waitForWindow("^Options", 60s);
    ASSERT_FALSE(options.empty()) << shot("options");
    activate(options);
    key("alt+F4");
    ASSERT_TRUE(waitUntil([] { return windows("^Options").empty(); }, 30s)) << shot("options-closed");

    // File > Open... of the page edited before: it is bound to its page and keeps the edit.
    ASSERT_NO_FATAL_FAILURE(openFile("Default.html"));

    // Zorvane > Open > Page...: the About page, which has no document yet.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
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

    // The Label button of the add-in's Forms toolbar.
    const auto label = findText(grab(), QRect(window.left(), window.top(), window.width(), kPageTop), "Label");
    ASSERT_TRUE(label) << shot("no-label-button");
    click(*label);
    std::this_thread::sleep_for(1s);
    shot("03-label");

    // Zorvane > Save All: the page's document, typed into where the user clicked and with the
    // Label there, is in the page and in its document file.
    zorvane(kToSaveAll);
    const std::string about = pageHtml(demo / "About.zvp");
    const std::string expected = "bound to an SQLite database.Hi &amp; bye<span zvid=\"1\">Label1</span></p>";
    ASSERT_TRUE(waitUntil([&] { return pageHtml(demo / "About.zvp").find(expected) != std::string::npos; }, 20s))
        << pageHtml(demo / "About.zvp") << shot("saved");
    EXPECT_EQ(fileText(demo / "About.html"), pageHtml(demo / "About.zvp"));
    // The page edited before the project was opened kept its edit, in both files.
    EXPECT_NE(pageHtml(demo / "Default.zvp").find("<p>edited before</p>"), std::string::npos)
        << pageHtml(demo / "Default.zvp");
    EXPECT_EQ(fileText(demo / "Default.html"), pageHtml(demo / "Default.zvp"));

    // More typing at the caret, which the insert left after the Label, Zorvane > Synchronize, and Save All again.
    type(" end");
    zorvane(kToSynchronize);
    zorvane(kToSaveAll);
    const std::string synchronized = "database.Hi &amp; bye<span zvid=\"1\">Label1</span> end</p>";
    ASSERT_TRUE(waitUntil([&] { return pageHtml(demo / "About.zvp").find(synchronized) != std::string::npos; }, 20s))
        << pageHtml(demo / "About.zvp") << shot("synchronized");
    EXPECT_EQ(fileText(demo / "About.html"), pageHtml(demo / "About.zvp"));

    // The Project Explorer's Copy of the Label: its page unfolded, the Label's own menu.
    ASSERT_NO_FATAL_FAILURE(explorerCommand("About", {{"Label1", "Copy"}}));

    // The product form's page, a click on the "Name" of its record, and Zorvane > Paste Component.
    zorvane({"Down", "Down", "Right", "Down", "Return"});
    ASSERT_FALSE(activeDialog("^Open Page$").empty()) << shot("open-edit-dialog");
    type("Products/Edit.zvp");
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "Products" / "Edit.html"); }, 30s)) << shot("edit-opened");
    // The record's first row, "Name", is the first line of text below the page's heading.
    std::this_thread::sleep_for(1s);
    const QRect formArea(window.left() + 260, window.top() + kPageTop, window.width() - 280, 300);
    std::vector<TextLine> rows = textLines(grab(), formArea);
    std::erase_if(rows, [](const TextLine& l) { return l.bottom - l.top < 6; });
    ASSERT_GE(rows.size(), 2u) << shot("no-name-cell");
    click(QPoint(rows[1].left + 6, (rows[1].top + rows[1].bottom) / 2));
    zorvane(kToPaste);
    zorvane(kToSaveAll);
    auto labelInForm = [&] {
        const std::string html = pageHtml(demo / "Products" / "Edit.zvp");
        const size_t pasted = html.find("Label1</span>");
        return pasted != std::string::npos && html.find("<form") < pasted && pasted < html.find("</form>");
    };
    ASSERT_TRUE(waitUntil(labelInForm, 20s)) << pageHtml(demo / "Products" / "Edit.zvp") << shot("pasted");
    EXPECT_EQ(fileText(demo / "Products" / "Edit.html"), pageHtml(demo / "Products" / "Edit.zvp"));

    // File > Exit, once: the program ends and the panes are kept as shown.
    menu("&File");
    key("x");
    EXPECT_EQ(host->wait(60s), 0) << shot("exit");
    const std::string hive = fileText(hives.userHive());
    const size_t pex = hive.find("\"zv_pex_window\"=\"");
    ASSERT_NE(pex, std::string::npos) << hive;
    EXPECT_EQ(hive.substr(pex + 17, 2), "1,") << hive.substr(pex, 60);
}

TEST_F(WebHostQuestions, APageTheUserTypedIntoIsNotClosedByAnyWayOutWithoutAQuestion)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "About.html"); }, 30s)) << shot("about-opened");
    const std::string aboutHtml = fileText(demo / "About.html"), aboutPage = fileText(demo / "About.zvp");
    std::vector<TextLine> lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-paragraph");
    typeAfter(lines.back(), " typed");

    // The tab's close box: Cancel keeps the page with what was typed (it asks again), No lets it go.
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answer("Escape")) << shot("tab-cancel");
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answer("alt+n")) << shot("tab-no");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(question(2s).empty()) << shot("asked-twice");
    EXPECT_EQ(fileText(demo / "About.html"), aboutHtml);
    EXPECT_EQ(fileText(demo / "About.zvp"), aboutPage);

    // Opened again, it shows its file; Yes saves what was typed now into both files.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-paragraph-again");
    typeAfter(lines.back(), " kept");
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answer("alt+y")) << shot("tab-yes");
    const std::string kept = "bound to an SQLite database. kept</p>";
    ASSERT_TRUE(waitUntil([&] { return fileText(demo / "About.html").find(kept) != std::string::npos; }, 20s))
        << fileText(demo / "About.html") << shot("tab-saved");
    EXPECT_EQ(fileText(demo / "About.html").find("typed"), std::string::npos);
    EXPECT_EQ(pageHtml(demo / "About.zvp"), fileText(demo / "About.html"));

    // Two pages typed into: the window's close box asks, and Cancel keeps the web and the program.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    lines = pageLines();
    ASSERT_FALSE(lines.empty());
    typeAfter(lines.back(), " again");
    ASSERT_NO_FATAL_FAILURE(openPage("Default.zvp"));
    // The heading is the first line in black (the links above it are blue).
    lines = pageLines();
    ASSERT_GE(lines.size(), 2u) << shot("no-heading");
    typeAfter(lines.front(), " Sale");
    activate(main);
    key("alt+F4");
    ASSERT_TRUE(answer("Escape")) << shot("close-box-cancel");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(windows("^Web Host - .*Demo$").empty()) << shot("web-closed");
    EXPECT_EQ(host->wait(0ms), -1);

    // File > Exit asks once per page; Yes to both, and the program ends with both pages saved.
    menu("&File");
    key("x");
    ASSERT_TRUE(answer("alt+y")) << shot("exit-first");
    ASSERT_TRUE(answer("alt+y")) << shot("exit-second");
    EXPECT_EQ(host->wait(60s), 0) << shot("exit");
    EXPECT_NE(fileText(demo / "About.html").find("database. kept again</p>"), std::string::npos)
        << fileText(demo / "About.html");
    EXPECT_NE(fileText(demo / "Default.html").find("<h1>Demo Shop Sale</h1>"), std::string::npos)
        << fileText(demo / "Default.html");
    EXPECT_EQ(pageHtml(demo / "About.zvp"), fileText(demo / "About.html"));
    EXPECT_EQ(pageHtml(demo / "Default.zvp"), fileText(demo / "Default.html"));
}

TEST_F(WebHostProgram, ComponentsDeletedOrCutInTheExplorerLeaveTheOpenPageAndBothFiles)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    // The About page open beside it, untouched: saving leaves its page file as it is.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "About.html"); }, 30s)) << shot("about-opened");
    const std::string aboutPage = fileText(demo / "About.zvp");
    ASSERT_NO_FATAL_FAILURE(openPage("Default.zvp"));
    // The heading is the first line in black (the links above it are blue).
    std::vector<TextLine> lines = pageLines();
    ASSERT_GE(lines.size(), 2u) << shot("no-heading");
    typeAfter(lines.front(), " Sale");

    // The Intro label deleted and the products link cut, each from its own menu in the explorer.
    ASSERT_NO_FATAL_FAILURE(explorerCommand("Default", {{"Intro", "Delete"}, {"ProductsLink", "Cut"}}));

    // Zorvane > Save All: neither file holds their markup or their models; what was typed is in both.
    zorvane(kToSaveAll);
    ASSERT_TRUE(waitUntil([&] { return pageHtml(demo / "Default.zvp").find("Sale") != std::string::npos; }, 20s))
        << pageHtml(demo / "Default.zvp") << shot("saved");
    const std::string savedHtml = fileText(demo / "Default.html"), savedPage = fileText(demo / "Default.zvp");
    EXPECT_EQ(pageHtml(demo / "Default.zvp"), savedHtml);
    EXPECT_NE(savedHtml.find("<h1>Demo Shop Sale</h1>"), std::string::npos) << savedHtml;
    for (const char* gone : {"zvid=\"3\"", "zvid=\"1\"", "A small shop", "Products</a>"})
        EXPECT_EQ(savedHtml.find(gone), std::string::npos) << gone << "\n" << savedHtml;
    EXPECT_EQ(savedPage.find("name=\"Intro\""), std::string::npos) << savedPage;
    EXPECT_EQ(savedPage.find("name=\"ProductsLink\""), std::string::npos) << savedPage;
    EXPECT_EQ(fileText(demo / "About.zvp"), aboutPage);

    // More typing, then Zorvane > Close Project: Cancel keeps the project, No closes it with the files as saved.
    lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-heading-after");
    typeAfter(lines.front(), "!");
    const std::vector<std::string> toCloseProject{"Down", "Down", "Down", "Return"};
    zorvane(toCloseProject);
    ASSERT_TRUE(answer("Escape")) << shot("close-project-cancel");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(windows("^Project Explorer$").empty()) << shot("project-closed");
    zorvane(toCloseProject);
    ASSERT_TRUE(answer("alt+n")) << shot("close-project-no");
    ASSERT_TRUE(waitUntil([] { return windows("^Web Host - .*Demo$").empty(); }, 30s)) << shot("web-open");
    EXPECT_EQ(host->wait(0ms), -1);
    EXPECT_EQ(fileText(demo / "Default.html"), savedHtml);
    EXPECT_EQ(fileText(demo / "Default.zvp"), savedPage);
}

TEST_F(WebHostProgram, AComponentDeletedOrCutLeavesItsPageWhicheverViewItsWindowAndTheActiveWindowShow)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "About.html"); }, 30s)) << shot("about-opened");
    const std::string aboutPage = fileText(demo / "About.zvp");
    ASSERT_NO_FATAL_FAILURE(openPage("Default.zvp"));

    // The Default page shows its HTML while the About page, in its normal view, is the active one.
    ASSERT_NO_FATAL_FAILURE(showPage("Default", true));
    ASSERT_NO_FATAL_FAILURE(showPage("About", false));
    ASSERT_NO_FATAL_FAILURE(explorerCommand("Default", {{"Intro", "Delete"}}));
    // Then the other way round: the Default page in its normal view, the active About page in its HTML.
    ASSERT_NO_FATAL_FAILURE(showPage("Default", false));
    ASSERT_NO_FATAL_FAILURE(showPage("About", true));
    ASSERT_NO_FATAL_FAILURE(explorerCommand("Default", {{"CustomersLink", "Cut"}}));

    // Zorvane > Save All: neither file of the Default page holds their markup; the About page's file is as it was.
    zorvane(kToSaveAll);
    ASSERT_TRUE(
        waitUntil([&] { return fileText(demo / "Default.zvp").find("name=\"Intro\"") == std::string::npos; }, 20s))
        << fileText(demo / "Default.zvp") << shot("saved");
    std::this_thread::sleep_for(1s);
    const std::string savedHtml = fileText(demo / "Default.html"), savedPage = fileText(demo / "Default.zvp");
    EXPECT_EQ(pageHtml(demo / "Default.zvp"), savedHtml);
    for (const char* gone : {"zvid=\"3\"", "zvid=\"2\"", "A small shop", "Customers</a>"})
        EXPECT_EQ(savedHtml.find(gone), std::string::npos) << gone << "\n" << savedHtml;
    EXPECT_NE(savedHtml.find("<h1>Demo Shop</h1>"), std::string::npos) << savedHtml;
    EXPECT_EQ(savedPage.find("name=\"CustomersLink\""), std::string::npos) << savedPage;
    EXPECT_EQ(fileText(demo / "About.zvp"), aboutPage);

    // Nothing is left unsaved: File > Exit ends the program without a question.
    menu("&File");
    key("x");
    EXPECT_EQ(host->wait(60s), 0) << shot("exit");
    EXPECT_EQ(fileText(demo / "Default.html"), savedHtml);
}

TEST_F(WebHostProgram, WhatIsTypedIntoANewEmptyPageGoesIntoItsBody)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    // Zorvane > New > Page..., and OK on the blank page it offers.
    zorvane({"Down", "Right", "Down", "Return"});
    const std::string dialog = waitForWindow("^Add New Page$", 30s);
    ASSERT_FALSE(dialog.empty()) << shot("no-new-page-dialog");
    activate(dialog);
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "NewPage1.html"); }, 30s)) << shot("new-page");
    std::this_thread::sleep_for(1s);

    // A click into the empty page, and typing there.
    const QRect window = geometry(main);
    click(QPoint(window.left() + window.width() * 2 / 3, window.top() + kPageTop + 100));
    type("hello");
    std::this_thread::sleep_for(500ms);

    // File > Exit asks about the page; Yes saves it, with what was typed inside its body.
    menu("&File");
    key("x");
    ASSERT_TRUE(answer("alt+y")) << shot("exit-question");
    EXPECT_EQ(host->wait(60s), 0) << shot("exit");
    const std::string html = fileText(demo / "NewPage1.html");
    const size_t body = html.find("<body>"), typed = html.find("hello"), end = html.find("</body>");
    ASSERT_NE(typed, std::string::npos) << html;
    EXPECT_TRUE(body != std::string::npos && body < typed && typed < end) << html;
    EXPECT_EQ(pageHtml(demo / "NewPage1.zvp"), html);
}

TEST_F(WebHostProgram, APageWhoseHtmlWasOnlyShownClosesWithoutAQuestionWhateverItsLineBreaks)
{
    // A page written elsewhere, its lines broken three ways.
    const std::string mixed = "<html>\r\n<body>\n<p>one</p>\r<p>two</p>\r\n</body>\n</html>\n";
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Mixed.html").string(), mixed, 0644), 0);
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openFile("Mixed.html"));

    // Its HTML shown, then its normal view again (it is the page shown); File > Exit asks nothing and leaves the file
    // as it was.
    ASSERT_NO_FATAL_FAILURE(showPage("", true));
    ASSERT_NO_FATAL_FAILURE(showPage("", false));
    menu("&File");
    key("x");
    EXPECT_TRUE(question(3s).empty()) << shot("asked");
    EXPECT_EQ(host->wait(60s), 0) << shot("exit");
    EXPECT_EQ(fileText(demo / "Mixed.html"), mixed);
}

// One answer per page: after the host's No about a page's document, its page file is not asked about
// again and neither file changes; the project's question is left for what no window was asked about.
TEST_F(WebHostQuestions, TheHostsNoAboutAPageLeavesBothOfItsFilesWithoutASecondQuestion)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    std::map<std::string, std::string> before = webBytes();

    // About: typed into, a Label inserted, the tab's close box; the host's Escape keeps everything, its No
    // closes the page with no question from the engine.
    ASSERT_NO_FATAL_FAILURE(typeWithALabel(" declined"));
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answer("Escape")) << shot("about-cancel");
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked-after-cancel");
    EXPECT_EQ(webBytes(), before);
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answer("alt+n")) << shot("about-no");
    EXPECT_TRUE(engineQuestion(3s).empty()) << shot("engine-asked-after-no");
    EXPECT_EQ(webBytes(), before);

    // Default: typed at the end of its heading, its Intro deleted in the explorer, an explorer Copy;
    // Zorvane > Close Project: the host asks about Default.html once; after its No the project's question
    // is not asked (nothing else changed) and the web closes with every file as it was.
    ASSERT_NO_FATAL_FAILURE(openPage("Default.zvp"));
    std::this_thread::sleep_for(1s);
    before = webBytes();
    const std::vector<TextLine> lines = pageLines();
    ASSERT_GE(lines.size(), 2u) << shot("no-heading");
    typeAfter(lines.front(), " Declined");
    ASSERT_NO_FATAL_FAILURE(explorerCommand("Default", {{"Intro", "Delete"}, {"ProductsLink", "Copy"}}));
    const std::vector<std::string> toCloseProject{"Down", "Down", "Down", "Return"};
    zorvane(toCloseProject);
    ASSERT_TRUE(answer("alt+n")) << shot("close-project-no");
    EXPECT_TRUE(engineQuestion(3s).empty()) << shot("project-asked-after-no");
    ASSERT_TRUE(waitUntil([] { return windows("^Web Host - .*Demo$").empty(); }, 30s)) << shot("web-open");
    EXPECT_EQ(webBytes(), before);
    EXPECT_EQ(host->wait(0ms), -1);
}

// Code typed into the Code window is written when its page is saved, and asked about before it is dropped.
TEST_F(WebHostCode, CodeTypedIntoTheCodeWindowIsSavedWithItsPageOrAskedAbout)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "About.html"); }, 30s)) << shot("about-opened");
    ASSERT_NO_FATAL_FAILURE(typeIntoCode("// kept by Save All"));

    // Zorvane > Save All writes it into About.php, and the page file is left as it was.
    const std::string aboutPage = fileText(demo / "About.zvp");
    zorvane(kToSaveAll);
    ASSERT_TRUE(
        waitUntil([&] { return fileText(demo / "About.php").find("// kept by Save All") != std::string::npos; }, 20s))
        << fileText(demo / "About.php") << shot("code-save-all");
    EXPECT_EQ(fileText(demo / "About.zvp"), aboutPage);

    // Ctrl+S in the code view writes what was typed since.
    ASSERT_NO_FATAL_FAILURE(typeIntoCode(" and Ctrl+S"));
    key("ctrl+s");
    ASSERT_TRUE(waitUntil([&] { return fileText(demo / "About.php").find("and Ctrl+S") != std::string::npos; }, 20s))
        << fileText(demo / "About.php") << shot("code-ctrl-s");

    // More typing, then the tab's close box: the host has nothing to ask (its document is as saved), the engine asks
    // about the page: Escape keeps the page and its code, No closes it with every file as it was.
    ASSERT_NO_FATAL_FAILURE(typeIntoCode(" then dropped"));
    const std::map<std::string, std::string> before = webBytes();
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answerEngine("Escape")) << shot("code-close-cancel");
    EXPECT_EQ(webBytes(), before);
    ASSERT_TRUE(pageTab("About.html")) << shot("code-close-cancel-tab");
    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answerEngine("alt+n")) << shot("code-close-no");
    EXPECT_EQ(webBytes(), before);

    // Opened again and typed into; Close Project asks once (the project's question): Yes writes the code.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    ASSERT_NO_FATAL_FAILURE(typeIntoCode(" at the close"));
    const std::vector<std::string> toCloseProject{"Down", "Down", "Down", "Return"};
    zorvane(toCloseProject);
    ASSERT_TRUE(answerEngine("alt+y")) << shot("code-close-project-yes");
    ASSERT_TRUE(waitUntil([] { return windows("^Web Host - .*Demo$").empty(); }, 30s)) << shot("web-open");
    EXPECT_NE(fileText(demo / "About.php").find("at the close"), std::string::npos) << fileText(demo / "About.php");
    EXPECT_EQ(fileText(demo / "About.zvp"), aboutPage);
}

// Code typed into the Code window (saved first with Ctrl+S, or not), then the page renamed in the Project Explorer
// (F2): the page's new code file holds the code.
void WebHostProgram::renameAboutWithCodeTyped(bool savedFirst)
{
    if (savedFirst) {
        ASSERT_NO_FATAL_FAILURE(openAboutWithItsCodeSaved("// BEFORE_RENAME"));
    } else {
        ASSERT_NO_FATAL_FAILURE(startWithProject());
        ASSERT_NO_FATAL_FAILURE(openAbout());
        ASSERT_NO_FATAL_FAILURE(typeIntoCode("// BEFORE_RENAME"));
    }
    const std::optional<QPoint> at = explorerNode("About");
    ASSERT_TRUE(at) << shot("code-rename-no-node");
    click(*at);
    key("F2");
    key("ctrl+a");
    type("About5");
    key("Return");
    ASSERT_TRUE(waitUntil(
        [&] {
            return !fs::exists(demo / "About.php") &&
                   fileText(demo / "About5.php").find("// BEFORE_RENAME") != std::string::npos;
        },
        20s))
        << shot("code-rename-not-moved");
}

// Closing the project after the rename asks nothing: the code typed before it is in the new code file, not a change.
TEST_F(WebHostNewNames, CodeTypedBeforeARenameOfItsPageIsInTheNewCodeFileAndNotAskedAboutAgain)
{
    ASSERT_NO_FATAL_FAILURE(renameAboutWithCodeTyped(false));
    const std::map<std::string, std::string> before = webBytes();
    zorvane({"Down", "Down", "Down", "Return"});
    ASSERT_TRUE(waitUntil([] { return windows("^Web Host - .*Demo$").empty(); }, 30s))
        << shot("code-rename-close-asked");
    EXPECT_EQ(webBytes(), before);
}

// What is typed into the sheet after the rename is the page's change: Close Project asks once, and Yes writes it
// into the new code file. No file of the old name comes back.
TEST_F(WebHostNewNames, CodeTypedAfterARenameOfItsPageGoesIntoTheNewCodeFileOrIsAskedAbout)
{
    ASSERT_NO_FATAL_FAILURE(renameAboutWithCodeTyped(true));
    ASSERT_NO_FATAL_FAILURE(typeIntoCode(" AFTER_RENAME"));
    zorvane({"Down", "Down", "Down", "Return"});
    ASSERT_TRUE(answerEngine("alt+y")) << shot("code-rename-close-yes");
    ASSERT_TRUE(waitUntil([] { return windows("^Web Host - .*Demo$").empty(); }, 30s)) << shot("code-rename-web-open");
    EXPECT_NE(fileText(demo / "About5.php").find("// BEFORE_RENAME AFTER_RENAME"), std::string::npos)
        << fileText(demo / "About5.php");
    for (const char* gone : {"About.php", "About.zvp", "About.html"}) EXPECT_FALSE(fs::exists(demo / gone)) << gone;
}

// A Close or a Delete of an open page chosen in the Project Explorer asks once, the host's question about its
// window, and that answer governs both of the page's files; a Cancel keeps the tab bound to its page.
TEST_F(WebHostQuestions, AnExplorerCloseOrDeleteOfAnOpenPageAsksOnceAndACancelKeepsItsTabBound)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    ASSERT_NO_FATAL_FAILURE(typeWithALabel(" typed"));

    // Close, then Delete, each cancelled at the host's question (Escape): nothing asked again, no file touched,
    // the tab still there.
    std::map<std::string, std::string> before = webBytes();
    for (const char* command : {"Close", "Delete"}) {
        ASSERT_NO_FATAL_FAILURE(pageCommand("About", command));
        ASSERT_TRUE(answer("Escape")) << shot(std::string("cancel-") + command);
        EXPECT_TRUE(engineQuestion(2s).empty()) << shot(std::string("engine-asked-") + command);
        EXPECT_EQ(webBytes(), before) << command;
        EXPECT_TRUE(pageTab("About.html")) << shot(std::string("tab-gone-") + command);
    }
    // Still bound: Save All writes what the window shows into both files.
    zorvane(kToSaveAll);
    ASSERT_TRUE(waitUntil([&] { return pageHtml(demo / "About.zvp").find(" typed") != std::string::npos; }, 20s))
        << pageHtml(demo / "About.zvp") << shot("unbound");
    EXPECT_NE(pageHtml(demo / "About.zvp").find("Label1</span>"), std::string::npos) << pageHtml(demo / "About.zvp");
    EXPECT_EQ(fileText(demo / "About.html"), pageHtml(demo / "About.zvp"));

    // Typed into again; Close and No: the tab goes, both files as saved.
    std::vector<TextLine> lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-paragraph-after-save");
    typeAfter(lines.back(), " declined");
    before = webBytes();
    ASSERT_NO_FATAL_FAILURE(pageCommand("About", "Close"));
    ASSERT_TRUE(answer("alt+n")) << shot("close-no");
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked-after-no");
    EXPECT_EQ(webBytes(), before);
    EXPECT_FALSE(pageTab("About.html")) << shot("tab-kept-after-no");

    // Opened and typed into again; Close and Yes: both files hold what was typed.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-paragraph-reopened");
    typeAfter(lines.back(), " kept");
    ASSERT_NO_FATAL_FAILURE(pageCommand("About", "Close"));
    ASSERT_TRUE(answer("alt+y")) << shot("close-yes");
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked-after-yes");
    ASSERT_TRUE(waitUntil([&] { return fileText(demo / "About.html").find(" kept") != std::string::npos; }, 20s))
        << fileText(demo / "About.html") << shot("close-yes-saved");
    EXPECT_EQ(pageHtml(demo / "About.zvp"), fileText(demo / "About.html"));
    EXPECT_EQ(fileText(demo / "About.html").find("declined"), std::string::npos);

    // Opened and typed into once more; Delete and No: the page's files go, every other file as it was.
    ASSERT_NO_FATAL_FAILURE(openPage("About.zvp"));
    lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-paragraph-to-delete");
    typeAfter(lines.back(), " deleted");
    before = webBytes();
    ASSERT_NO_FATAL_FAILURE(pageCommand("About", "Delete"));
    ASSERT_TRUE(answer("alt+n")) << shot("delete-no");
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(demo / "About.zvp"); }, 20s)) << shot("delete-no-kept");
    // The project's list of pages loses the page; every other file is as it was.
    std::map<std::string, std::string> after = webBytes();
    EXPECT_EQ(after["Demo.zvs"].find("About.zvp"), std::string::npos) << after["Demo.zvs"];
    for (const char* changed : {"About.zvp", "About.html", "About.php", "Demo.zvs"}) before.erase(changed);
    after.erase("Demo.zvs");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked-on-delete");
    EXPECT_EQ(host->wait(0ms), -1);
}

// Another project of the same web opened while pages of this one are typed into: the host asks about each page
// window first, and its answer governs both of the page's files; a Cancel keeps the project, its page and the tab.
TEST_F(WebHostQuestions, AnotherProjectOpenedHereHasTheHostAskAboutItsPagesFirst)
{
    std::string other = fileText(demo / "Demo.zvs");
    other.replace(other.find("name=\"Demo\""), 11, "name=\"Other\"");
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Other.zvs").string(), other, 0644), 0);
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    const std::map<std::string, std::string> before = webBytes();
    ASSERT_NO_FATAL_FAILURE(typeWithALabel(" declined"));

    // Zorvane > Open > Project... of Other.zvs: Escape at the host's question, then No.
    auto openOther = [&] {
        zorvane({"Down", "Down", "Right", "Return"});
        ASSERT_FALSE(activeDialog("Open|Project").empty()) << shot("open-other-dialog");
        key("ctrl+a");
        type((demo / "Other.zvs").string());
        key("Return");
    };
    for (const char* with : {"Escape", "alt+n"}) {
        ASSERT_NO_FATAL_FAILURE(openOther());
        ASSERT_TRUE(answer(with)) << shot(std::string("open-other-") + with);
        EXPECT_TRUE(engineQuestion(3s).empty()) << shot(std::string("engine-asked-") + with);
        EXPECT_EQ(webBytes(), before) << with;
    }
    // The No let the page go and the other project is open; the About page's files are as they were.
    EXPECT_FALSE(pageTab("About.html")) << shot("tab-kept-after-no");
    EXPECT_FALSE(windows("^Project Explorer$").empty()) << shot("no-project");
    EXPECT_EQ(host->wait(0ms), -1);
}

// A folder deleted in the Project Explorer while a page of it is typed into: the host asks about the page's window
// first; its Cancel keeps the folder, every file and the tab, its No lets the folder go with nothing else changed.
TEST_F(WebHostQuestions, AFolderDeletedWhileAPageOfItIsTypedIntoHasTheHostAskFirst)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openPage("Products/List.zvp"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "Products" / "List.html"); }, 30s)) << shot("list-opened");
    std::this_thread::sleep_for(1s);
    std::map<std::string, std::string> before = webBytes();
    const std::vector<TextLine> lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("no-heading");
    typeAfter(lines.front(), " typed");

    ASSERT_NO_FATAL_FAILURE(pageCommand("Products", "Delete"));
    ASSERT_TRUE(answer("Escape")) << shot("folder-cancel");
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked-on-cancel");
    EXPECT_EQ(webBytes(), before);
    // The page's window still shows what was typed.
    EXPECT_FALSE(pageLines().empty()) << shot("window-gone-on-cancel");

    ASSERT_NO_FATAL_FAILURE(pageCommand("Products", "Delete"));
    ASSERT_TRUE(answer("alt+n")) << shot("folder-no");
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(demo / "Products"); }, 20s)) << shot("folder-kept");
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("engine-asked-on-no");
    std::map<std::string, std::string> after = webBytes();
    EXPECT_EQ(after["Demo.zvs"].find("Products/"), std::string::npos) << after["Demo.zvs"];
    std::erase_if(before, [](const auto& file) { return file.first.starts_with("Products/"); });
    before.erase("Demo.zvs");
    after.erase("Demo.zvs");
    EXPECT_EQ(after, before);
    EXPECT_EQ(host->wait(0ms), -1);
}

// Code typed into the common files, which belong to no page, is asked about before their tab goes: its Yes writes it,
// its No leaves every file as it was.
TEST_F(WebHostCode, CodeTypedIntoTheCommonFilesIsAskedAboutBeforeItsTabGoes)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(pageCommand("Common Files", "Open"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "Common.php"); }, 30s)) << shot("no-common-files");
    ASSERT_NO_FATAL_FAILURE(typeIntoCode("// kept at Close"));

    // The explorer's Close of the common files, and Yes.
    ASSERT_NO_FATAL_FAILURE(pageCommand("Common Files", "Close"));
    ASSERT_TRUE(answerEngine("alt+y")) << shot("common-close-yes");
    EXPECT_NE(fileText(demo / "Common.php").find("// kept at Close"), std::string::npos)
        << fileText(demo / "Common.php");

    // Opened and typed into again; Zorvane > Close Project, and No.
    ASSERT_NO_FATAL_FAILURE(pageCommand("Common Files", "Open"));
    ASSERT_NO_FATAL_FAILURE(typeIntoCode("// dropped at the project's close"));
    const std::map<std::string, std::string> before = webBytes();
    zorvane({"Down", "Down", "Down", "Return"});
    ASSERT_TRUE(answerEngine("alt+n")) << shot("common-close-project-no");
    ASSERT_TRUE(waitUntil([] { return windows("^Web Host - .*Demo$").empty(); }, 30s)) << shot("web-open");
    EXPECT_EQ(webBytes(), before);
    EXPECT_EQ(host->wait(0ms), -1);
}

// Code typed into the Code window over a file another program changed since: the page's close (its tab's close
// box, then Close Project) asks about the page, and Yes, then No to writing over the other program's file, keeps
// the page, its tab and the typed code, as Cancel does; every file of the web stays as it was. The code is
// still the page's: Ctrl+S in the Code window asks again and its Yes writes it.
TEST_F(WebHostCode, NoToWritingOverAnotherProgramsCodeFileKeepsThePageOpenWithItsCode)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    ASSERT_NO_FATAL_FAILURE(typeIntoCode("// MINE"));
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "About.php").string(), "<?php // THEIRS ?>\n", 0644), 0);
    const std::map<std::string, std::string> before = webBytes();

    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answerEngine("alt+y")) << shot("held-close-yes");
    ASSERT_TRUE(answerEngine("alt+n")) << shot("held-close-overwrite-no");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("held-close-asked-again");
    EXPECT_EQ(webBytes(), before);
    ASSERT_TRUE(pageTab("About.html")) << shot("held-close-tab-gone");

    const std::vector<std::string> toCloseProject{"Down", "Down", "Down", "Return"};
    zorvane(toCloseProject);
    ASSERT_TRUE(answerEngine("alt+y")) << shot("held-project-yes");
    ASSERT_TRUE(answerEngine("alt+n")) << shot("held-project-overwrite-no");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("held-project-asked-again");
    EXPECT_EQ(webBytes(), before);
    EXPECT_FALSE(windows("^Web Host - .*Demo$").empty()) << shot("held-project-closed");
    ASSERT_TRUE(pageTab("About.html")) << shot("held-project-tab-gone");

    const std::string code = waitForWindow("^Code$", 10s);
    ASSERT_FALSE(code.empty()) << shot("held-no-code-window");
    activate(code);
    click(geometry(code).center());
    key("ctrl+s");
    ASSERT_TRUE(answerEngine("alt+y")) << shot("held-ctrl-s");
    EXPECT_TRUE(waitUntil([&] { return fileText(demo / "About.php").find("// MINE") != std::string::npos; }, 20s))
        << fileText(demo / "About.php") << shot("held-ctrl-s-written");
    EXPECT_EQ(host->wait(0ms), -1);
}

// A page is saved whole or not at all: with its page file, then its document, read-only by its mode, the host's Yes
// at the tab's close writes neither file of the page, the engine's box says nothing was saved, nothing is asked
// again and the tab stays; Save All tells once about a read-only document, and the host's No to writing over
// another program's document writes no file of the page; once the files can be written, the close's Yes writes
// both with all that was typed.
TEST_F(WebHostCode, AReadOnlyFileOfAPageKeepsTheHostsYesFromWritingAnyOfIt)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    struct Case {
        const char* readOnly;
        const char* typed;
    };
    for (const Case& c : {Case{"About.zvp", " first"}, Case{"About.html", " second"}}) {
        SCOPED_TRACE(c.readOnly);
        const fs::path locked = demo / c.readOnly;
        fs::permissions(locked, fs::perms(0444));
        const std::vector<TextLine> lines = pageLines();
        ASSERT_FALSE(lines.empty()) << shot("no-paragraph");
        typeAfter(lines.back(), c.typed);
        const std::map<std::string, std::string> before = webBytes();
        ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
        ASSERT_TRUE(answer("alt+y")) << shot(std::string("yes-") + c.readOnly);
        const std::string error = waitForWindow("^Error$", 20s);
        ASSERT_FALSE(error.empty()) << shot(std::string("no-error-") + c.readOnly);
        EXPECT_EQ(webBytes(), before);
        activate(error);
        key("Return");
        ASSERT_TRUE(waitUntil([] { return windows("^Error$").empty(); }, 20s)) << shot("error-kept");
        EXPECT_TRUE(question(3s).empty()) << shot(std::string("asked-again-") + c.readOnly);
        EXPECT_TRUE(engineQuestion(2s).empty()) << shot(std::string("engine-asked-") + c.readOnly);
        EXPECT_EQ(webBytes(), before);
        EXPECT_TRUE(pageTab("About.html")) << shot(std::string("tab-gone-") + c.readOnly);
        fs::permissions(locked, fs::perms(0644));
    }

    // Zorvane > Save All with the document read-only: one box says why, and nothing of the page is written.
    fs::permissions(demo / "About.html", fs::perms(0444));
    const std::map<std::string, std::string> beforeSaveAll = webBytes();
    zorvane(kToSaveAll);
    const std::string error = waitForWindow("^Error$", 20s);
    ASSERT_FALSE(error.empty()) << shot("save-all-no-error");
    activate(error);
    key("Return");
    ASSERT_TRUE(waitUntil([] { return windows("^Error$").empty(); }, 20s)) << shot("save-all-error-kept");
    EXPECT_TRUE(waitForWindow("^Error$", 3s).empty()) << shot("save-all-told-again");
    EXPECT_TRUE(question(2s).empty()) << shot("save-all-host-told");
    EXPECT_EQ(webBytes(), beforeSaveAll);
    fs::permissions(demo / "About.html", fs::perms(0644));

    // Save All over a document another program wrote: the host's No keeps every file of the page as it is.
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "About.html").string(), "<p>theirs</p>\n", 0644), 0);
    const std::map<std::string, std::string> theirs = webBytes();
    zorvane(kToSaveAll);
    ASSERT_TRUE(answer("alt+n")) << shot("save-all-theirs-no");
    EXPECT_TRUE(question(3s).empty()) << shot("save-all-theirs-asked-again");
    EXPECT_TRUE(engineQuestion(2s).empty()) << shot("save-all-theirs-engine-asked");
    EXPECT_EQ(webBytes(), theirs);

    ASSERT_NO_FATAL_FAILURE(closeTab("About.html"));
    ASSERT_TRUE(answer("alt+y")) << shot("yes-writable");
    ASSERT_TRUE(answer("alt+y")) << shot("yes-over-theirs");
    ASSERT_TRUE(waitUntil([&] { return pageHtml(demo / "About.zvp").find(" second") != std::string::npos; }, 20s))
        << pageHtml(demo / "About.zvp") << shot("not-saved");
    EXPECT_NE(fileText(demo / "About.html").find(" first"), std::string::npos) << fileText(demo / "About.html");
    EXPECT_EQ(pageHtml(demo / "About.zvp"), fileText(demo / "About.html"));
    EXPECT_FALSE(pageTab("About.html")) << shot("tab-kept");
}

// A page typed into (its document, its model and its code held in the Code window) saved with the host's File >
// Save on a small file system filled so that the room runs out at each of its files in turn: each refused save
// leaves every file's bytes as they were, one box says why (the engine's for its files, the host's for the
// document), and the page stays typed into; with room enough the one save writes all three.
TEST_F(WebHostCode, AFullDiskAtAnyFileOfAPagesSaveWritesNoneOfIt)
{
    zv::test::SmallFileSystem small(temp.path() / "small", "2m");
    if (!small.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    const fs::path onSmall = temp.path() / "small" / "Demo";
    fs::copy(demo, onSmall, fs::copy_options::recursive);
    demo = onSmall;
    const fs::path filler = temp.path() / "small" / "filler";
    auto fillLeaving = [&](size_t blocks) {
        fs::remove(filler);
        struct statvfs sv {};
        ::statvfs(demo.c_str(), &sv);
        const size_t free = size_t(sv.f_bavail) * sv.f_bsize, leave = blocks * sv.f_bsize;
        zv::paths::writeFileAtomically(filler.string(), std::string(free > leave ? free - leave : 0, 'x'), 0644);
    };

    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    ASSERT_NO_FATAL_FAILURE(typeWithALabel(" FULLDISK"));
    ASSERT_NO_FATAL_FAILURE(typeIntoCode("// MINE_FULL"));
    auto saved = [&] {
        return fileText(demo / "About.html").find("FULLDISK") != std::string::npos &&
               pageHtml(demo / "About.zvp").find("FULLDISK") != std::string::npos &&
               fileText(demo / "About.php").find("// MINE_FULL") != std::string::npos;
    };
    int engineRefused = 0, hostRefused = 0;
    for (size_t room = 0; room < 12 && !saved(); ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " blocks");
        fillLeaving(room);
        const std::map<std::string, std::string> before = webBytes();
        menu("&File");
        key("s");
        std::string engineBox, hostBox;
        ASSERT_TRUE(waitUntil(
            [&] {
                engineBox = windows("^Error$").empty() ? "" : windows("^Error$").front();
                hostBox = question(0ms);
                return saved() || !engineBox.empty() || !hostBox.empty();
            },
            20s))
            << shot("full-nothing-" + std::to_string(room));
        if (saved()) break;
        // Refused: not a byte of any file changed, whichever file found no room.
        EXPECT_EQ(webBytes(), before) << shot("full-split-" + std::to_string(room));
        engineRefused += !engineBox.empty();
        hostRefused += !hostBox.empty();
        const std::string box = engineBox.empty() ? hostBox : engineBox;
        activate(box);
        key("Return");
        ASSERT_TRUE(waitUntil(
            [&] {
                return windows(engineBox.empty() ? "^Web Host$" : "^Error$").size() ==
                       (engineBox.empty() ? own.size() : 0u);
            },
            20s))
            << shot("full-box-kept-" + std::to_string(room));
        EXPECT_EQ(webBytes(), before);
    }
    fs::remove(filler);
    EXPECT_TRUE(saved()) << shot("full-never-saved");
    // The room ran out at the engine's files (the page file, the code file) and at the host's document.
    EXPECT_GE(engineRefused, 2);
    EXPECT_GE(hostRefused, 1);
    for (const auto& entry : fs::directory_iterator(demo))
        EXPECT_NE(entry.path().filename().string().rfind(".About", 0), 0u) << "left behind: " << entry.path();
    EXPECT_EQ(host->wait(0ms), -1);
}

// A page open in the host whose code is saved, renamed in the Project Explorer (F2): its document, page file and
// code file go to the new name together and the project lists it there. With its document read-only the rename
// is refused before anything moves: every file keeps its bytes.
TEST_F(WebHostProgram, ARenameOfAnOpenPageTakesEveryFileAlongOrNone)
{
    ASSERT_NO_FATAL_FAILURE(openAboutWithItsCodeSaved("// MINE_HOST"));
    auto renameAbout = [&](const QString& from, const std::string& to) {
        const std::optional<QPoint> at = explorerNode(from);
        ASSERT_TRUE(at) << shot("no-node-" + from.toStdString());
        click(*at);
        key("F2");
        key("ctrl+a");
        type(to);
        key("Return");
    };

    ASSERT_NO_FATAL_FAILURE(takesAboutAlongOrNone([&] { renameAbout("About", "About3"); }, "About3"));
    EXPECT_EQ(host->wait(0ms), -1);
}

// A page open in the host whose code is saved, dragged in the Project Explorer onto a folder (a real press, a motion
// in steps past the drag distance, a release): with its document read-only the move is refused before anything
// moves and every file keeps its bytes; writable, its document, page file and code file go into the folder together,
// the code as it was saved, and the project lists the page there.
TEST_F(WebHostProgram, ADragOfAnOpenPageIntoAFolderTakesEveryFileAlongOrNone)
{
    ASSERT_NO_FATAL_FAILURE(openAboutWithItsCodeSaved("// MINE_DRAG"));
    auto dragAboutOntoProducts = [&] {
        const std::optional<QPoint> folder = explorerNode("Products"), page = explorerNode("About");
        ASSERT_TRUE(page && folder) << shot("drag-no-nodes");
        // One input run, so that the steps keep their pace whatever the machine's load: the press, motions past the
        // drag distance with time between them for the drag to begin, a rest over the folder, the release.
        auto xy = [](QPoint p) { return std::vector<std::string>{std::to_string(p.x()), std::to_string(p.y())}; };
        std::vector<std::string> args{"mousemove", "--sync", xy(*page)[0], xy(*page)[1], "mousedown", "1"};
        for (int i = 1; i <= 8; ++i) {
            const QPoint p = *page + (*folder - *page) * i / 8;
            args.insert(args.end(), {"sleep", "0.15", "mousemove", xy(p)[0], xy(p)[1]});
        }
        args.insert(args.end(), {"sleep", "0.4", "mousemove", xy(*folder + QPoint(2, 0))[0], xy(*folder)[1], "sleep",
                                 "0.4", "mouseup", "1"});
        ASSERT_TRUE(zv::test::xdotool(args));
    };

    // The document read-only: refused, with the engine's reason, and no byte of any file changes.
    ASSERT_NO_FATAL_FAILURE(takesAboutAlongOrNone(dragAboutOntoProducts, "Products/About"));
    EXPECT_EQ(host->wait(0ms), -1);
}

// A page open in the host whose code is saved, renamed by its Name in the Properties window (a click on the value,
// the new name typed, Return): with its document read-only the rename is refused before anything moves; writable,
// its document, page file and code file go to the new name together and the project lists it there.
TEST_F(WebHostProgram, ANameChangedInPropertiesTakesEveryFileOfTheOpenPageAlongOrNone)
{
    ASSERT_NO_FATAL_FAILURE(openAboutWithItsCodeSaved("// MINE_NAME"));
    if (waitForWindow("^Properties$", 3s).empty()) zorvane({"Up", "Up", "Right", "Down", "Return"});
    const std::string properties = waitForWindow("^Properties$", 20s);
    ASSERT_FALSE(properties.empty()) << shot("name-no-properties");
    auto nameAbout = [&](const QString& from, const std::string& to) {
        const std::optional<QPoint> page = explorerNode(from);
        ASSERT_TRUE(page) << shot("name-no-page");
        click(*page);
        std::optional<QPoint> name;
        const QRect grid = geometry(properties);
        // The page's own rows: its Name row, and its value right of the label, in the value column.
        ASSERT_TRUE(waitUntil([&] { return (name = findText(grab(), grid, "Name")).has_value(); }, 10s))
            << shot("name-no-row");
        click(QPoint(grid.left() + grid.width() * 3 / 4, name->y()));
        std::this_thread::sleep_for(500ms);
        key("ctrl+a");
        type(to);
        key("Return");
    };

    ASSERT_NO_FATAL_FAILURE(takesAboutAlongOrNone([&] { nameAbout("About", "About4"); }, "About4"));
    EXPECT_EQ(host->wait(0ms), -1);
}

// The host's own File > Save As of an open page the user typed into, onto a name the engine refuses: another page's
// document (the host's question about replacing it answered Yes), a name where a code file of the user's is and a
// document that would be the page's own code file (the code files' extension). One
// box says why and not a byte of any file changes, that document included; the page stays where it was, and a Save
// As onto a free name then takes the page there whole, with what was typed.
TEST_F(WebHostNewNames, TheHostsSaveAsOntoANameTheEngineRefusesWritesNothing)
{
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Default.html").string(), "<p>the Default page</p>\n", 0644), 0);
    ASSERT_EQ(
        zv::paths::writeFileAtomically((demo / "Helper.php").string(), "<?php function mine() { return 1; }\n", 0644),
        0);
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(openAbout());
    const std::vector<TextLine> lines = pageLines();
    ASSERT_FALSE(lines.empty()) << shot("save-as-no-text");
    typeAfter(lines.back(), " SAVEDAS");
    auto saveAs = [&](const std::string& name, bool replaces) {
        // The web's window takes the menu's keys once the last box has given it the activation back.
        activate(main);
        ASSERT_TRUE(waitUntil([&] { return zv::test::activeWindow() == main; }, 20s)) << shot("save-as-not-active");
        // Chosen once the menu shows below its title (a key typed before that would go into the page).
        const QRect window = geometry(main), below(window.left() + 4, window.top() + 50, 120, 100);
        const QImage unshown = grab().copy(below);
        menu("&File");
        ASSERT_TRUE(waitUntil([&] { return grab().copy(below) != unshown; }, 20s)) << shot("save-as-no-menu");
        key("a");
        const std::string dialog = activeDialog("^Save As$");
        ASSERT_FALSE(dialog.empty()) << shot("save-as-dialog");
        type((demo / name).string());
        key("Return");
        if (!replaces) return;
        // The dialog's own question about the file already there, in a window of the same title.
        std::string replace;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const std::string& w : windows("^Save As$"))
                    if (w != dialog) replace = w;
                return !replace.empty();
            },
            20s))
            << shot("save-as-no-replace");
        activate(replace);
        key("alt+y");
    };

    struct Row {
        const char* name;
        bool replaces;
    } rows[] = {{"Default.html", true}, {"Helper.html", false}, {"Extra.php", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::map<std::string, std::string> before = webBytes();
        ASSERT_NO_FATAL_FAILURE(saveAs(row.name, row.replaces));
        const std::string error = waitForWindow("^Error$", 20s);
        ASSERT_FALSE(error.empty()) << shot("save-as-no-error");
        EXPECT_EQ(changedFiles(before), std::vector<std::string>{});
        activate(error);
        key("Return");
        ASSERT_TRUE(waitUntil([] { return windows("^Error$").empty() && windows("^Save As$").empty(); }, 20s))
            << shot("save-as-box-kept");
        EXPECT_TRUE(question(1s).empty()) << shot("save-as-second-box");
        EXPECT_EQ(changedFiles(before), std::vector<std::string>{});
    }

    ASSERT_NO_FATAL_FAILURE(saveAs("Contact.html", false));
    ASSERT_TRUE(waitUntil(
        [&] {
            return fileText(demo / "Contact.html").find("SAVEDAS") != std::string::npos &&
                   pageHtml(demo / "Contact.zvp").find("SAVEDAS") != std::string::npos &&
                   fileText(demo / "Demo.zvs").find("\"Contact.zvp\"") != std::string::npos;
        },
        20s))
        << shot("save-as-not-saved");
    EXPECT_TRUE(windows("^Error$").empty());
    EXPECT_EQ(fileText(demo / "Default.html"), "<p>the Default page</p>\n");
    EXPECT_EQ(fileText(demo / "Helper.php"), "<?php function mine() { return 1; }\n");
    // The Code window names the page by its new file.
    zorvane({"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Return"});
    const std::string code = waitForWindow("^Code$", 30s);
    ASSERT_FALSE(code.empty()) << shot("save-as-no-code-window");
    activate(code);
    EXPECT_TRUE(waitUntil([&] { return findText(grab(), geometry(code), "Contact").has_value(); }, 10s))
        << shot("save-as-code-tab");
    EXPECT_EQ(host->wait(0ms), -1);
}

// Whether every "DemoDB" of a text is the new name "DemoDB2".
bool namesOnlyDemoDb2(const std::string& text)
{
    for (size_t at = text.find("DemoDB"); at != std::string::npos; at = text.find("DemoDB", at + 1))
        if (text.compare(at, 7, "DemoDB2") != 0) return false;
    return text.find("DemoDB2") != std::string::npos;
}

// Code typed into the open common files, then the connection renamed in the Project Explorer (F2), which has the
// program generate the common file again: the view's Yes at its Close writes the user's code with the generated
// blocks made again over it, naming the new connection, and Save All leaves no file naming the old one.
TEST_F(WebHostCode, TheCommonFilesViewWritesTheRenamedConnectionUnderTheUsersCode)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(pageCommand("Common Files", "Open"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "Common.php"); }, 30s)) << shot("no-common-files");
    ASSERT_NO_FATAL_FAILURE(typeIntoCode("// mine"));

    const std::string explorer = waitForWindow("^Project Explorer$", 10s);
    ASSERT_FALSE(explorer.empty());
    const QRect area = geometry(explorer);
    activate(explorer);
    key("Home");
    std::optional<QPoint> at;
    ASSERT_TRUE(waitUntil([&] { return (at = findText(grab(), area, "Connections")).has_value(); }, 10s))
        << shot("no-connections");
    click(*at);
    key("Right");
    ASSERT_TRUE(waitUntil([&] { return (at = findText(grab(), area, "DemoDB")).has_value(); }, 10s))
        << shot("no-demodb");
    click(*at);
    key("F2");
    std::this_thread::sleep_for(500ms);
    key("ctrl+a");
    type("DemoDB2");
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return namesOnlyDemoDb2(fileText(demo / "Common.php")); }, 20s))
        << fileText(demo / "Common.php") << shot("not-renamed");

    ASSERT_NO_FATAL_FAILURE(pageCommand("Common Files", "Close"));
    ASSERT_TRUE(answerEngine("alt+y")) << shot("common-close-yes");
    // The box goes before the write its Yes starts is over: wait for the file's bytes.
    std::string common;
    EXPECT_TRUE(waitUntil(
        [&] {
            common = fileText(demo / "Common.php");
            return common.find("// mine") != std::string::npos && namesOnlyDemoDb2(common);
        },
        20s))
        << common;

    zorvane(kToSaveAll);
    ASSERT_TRUE(waitUntil([&] { return namesOnlyDemoDb2(fileText(demo / "Demo.zvs")); }, 20s)) << shot("save-all");
    for (const auto& [file, bytes] : webBytes())
        if (bytes.find("DemoDB") != std::string::npos) {
            EXPECT_TRUE(namesOnlyDemoDb2(bytes)) << file;
        }
    EXPECT_EQ(fileText(demo / "Common.php"), common);
    EXPECT_EQ(host->wait(0ms), -1);
}

}  // namespace
}  // namespace zv::frontpage::test
