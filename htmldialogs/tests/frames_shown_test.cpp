// Dialog windows under a real window manager (openbox on a display of its own): the
// frame a page asks for with Resize is the frame the dialog gets, title and border included, and
// the page shows on the screen itself, not only in the window.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

#include "common/tamsindialog.h"
#include "platform/com/classregistry.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/scriptedui.h"
#include "platform/ui/uiservices.h"
#include "webtest.h"

namespace zv::htmldialogs::test {
namespace {

// Frames come from the window manager only with shown windows.
const bool kFramesShown = zv::test::shownWindows();

// How many colours a capture of the whole screen shows inside a rectangle, taken as xwd takes it: it
// reads the windows of each visual and colormap through one of them, so a window that reads as another
// shows blank. A page drawn has its text and fields; a blank or black area has a colour or two.
// The capture runs while the application's events flow: a test that waits for the page to show must
// not hold up the page's drawing with its captures (on a loaded machine each takes a while).
int coloursOnScreen(const QRect& r)
{
    zv::test::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "screen.xwd").string());
    QProcess xwd;
    xwd.setProcessChannelMode(QProcess::MergedChannels);
    xwd.start(QStringLiteral("/usr/bin/xwd"), {"-root", "-silent", "-out", file});
    const bool ended = QTest::qWaitFor([&] { return xwd.state() == QProcess::NotRunning; }, 120000);
    if (!ended) {
        xwd.kill();
        xwd.waitForFinished();
    }
    EXPECT_TRUE(ended && xwd.exitStatus() == QProcess::NormalExit && xwd.exitCode() == 0)
        << "xwd (x11-apps, which scripts/setup installs): " << xwd.readAll().toStdString();
    const std::string d = zv::test::readFile(file.toStdString());
    auto field = [&](size_t i) {
        const auto* b = reinterpret_cast<const unsigned char*>(d.data()) + 4 * i;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    if (d.size() < 100) return 0;
    // The header's fields: its size, the image's width and height, bits per pixel, bytes per line and
    // the number of colours written before the pixels.
    const size_t width = field(4), height = field(5), bytes = field(11) / 8, line = field(12);
    const size_t pixels = field(0) + 12 * size_t(field(19));
    QSet<uint32_t> colours;
    for (int y = std::max(r.top(), 0); y <= r.bottom() && size_t(y) < height; y += 2)
        for (int x = std::max(r.left(), 0); x <= r.right() && size_t(x) < width; x += 2) {
            const size_t at = pixels + size_t(y) * line + size_t(x) * bytes;
            if (bytes == 0 || at + bytes > d.size()) return 0;
            uint32_t value = 0;
            for (size_t k = 0; k < bytes; ++k) value = value << 8 | uint8_t(d[at + k]);
            colours.insert(value);
        }
    return int(colours.size());
}

// Holds the window manager still for a while and lets it go in short bursts, as a loaded machine does,
// so that it frames a window while the program places it; seeded, so that a failing run can be run again.
// From a thread of its own: a manager held while it holds the display makes the program wait for the
// display's answers until it goes on.
class LateWindowManager {
public:
    explicit LateWindowManager(unsigned seed)
    {
        zv::test::XDisplay* display = zv::test::requestedDisplay();
        if (!display) return;
        thread_ = std::thread([this, display, seed] {
            std::mt19937 random(seed);
            std::unique_lock lock(mutex_);
            while (!released_) {
                display->holdWindowManager(true);
                released_cv_.wait_for(lock, std::chrono::milliseconds(std::uniform_int_distribution(60, 300)(random)));
                display->holdWindowManager(false);
                released_cv_.wait_for(lock, std::chrono::milliseconds(std::uniform_int_distribution(5, 40)(random)));
            }
        });
    }
    ~LateWindowManager() { release(); }
    void release()
    {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    std::thread thread_;
};

TEST(DialogFrames, ResizeGivesTheWholeFrameThatSize)
{
    Site site;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<ITamsinDialogCtrl> host;
    ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK);
    struct Case {
        bool resizable;
        QSize size;
        unsigned lateManagerSeed;  // 0: the window manager keeps up
    };
    // The fixed kind loses the handle a window the user may size has at its bottom. A late window manager
    // frames the window while it is placed, and reads no frame for a moment when it frames it again.
    const Case cases[] = {{false, {300, 220}, 0}, {true, {300, 220}, 0},  {false, {451, 333}, 0},
                          {false, {300, 220}, 1}, {true, {300, 220}, 2},  {false, {451, 333}, 3},
                          {true, {451, 333}, 4},  {false, {300, 220}, 5}, {true, {300, 220}, 6}};
    for (const Case& c : cases) {
        const std::string what =
            (c.resizable ? "resizable " : "fixed ") + std::to_string(c.size.width()) + "x" +
            std::to_string(c.size.height()) +
            (c.lateManagerSeed ? ", window manager late, seed " + std::to_string(c.lateManagerSeed) : std::string());
        std::unique_ptr<LateWindowManager> late;
        if (c.lateManagerSeed) late = std::make_unique<LateWindowManager>(c.lateManagerSeed);
        QRect frame, inside;
        whenOpen([&](QDialog* d) {
            // The page has sized its dialog: from here the window manager keeps up again.
            if (late) {
                QTest::qWait(1000);
                late->release();
            }
            // Framed at the size asked for: the page's Resize comes when its script has run (late on a
            // loaded machine, after the dialog showed at its own size).
            waitForPage([&] { return d->frameGeometry() != d->geometry() && d->frameGeometry().size() == c.size; });
            // And settled: the window manager frames a window again when its size hints change.
            QTest::qWait(500);
            frame = d->frameGeometry();
            inside = d->geometry();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Variant a1, a2,
            a3("external.Resize(" + std::to_string(c.size.width()) + ", " + std::to_string(c.size.height()) + ");"),
            out;
        const Bstr page(site.page("script.html"));
        EXPECT_EQ(c.resizable ? host->ShowResizableHTMLDialog(page, &a1, &a2, &a3, &out)
                              : host->ShowHTMLDialog(page, &a1, &a2, &a3, &out),
                  S_FALSE)
            << what;
        late.reset();
        EXPECT_EQ(frame.size(), c.size) << what;
        EXPECT_LT(inside.height(), frame.height()) << what << ": a title bar";
    }
}

// The program's own dialog pages ask for a frame that holds the page they lay out: inside the title
// and border there is room for the whole body, however large its style makes it.
TEST(DialogFrames, ShippedPagesShowWhole)
{
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<ITamsinDialogCtrl> host;
    ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK);
    // A program's main window under its dialogs, as in the IDE: one that shows web pages too (so its
    // window has the dialogs' visual) and an empty one, so that a dialog read as it shows blank.
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    layout->addWidget(new QWebEngineView(&main));
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(waitFor([&] { return main.isActiveWindow(); }));
    struct Case {
        const char* page;
        QSize body;  // as the page's style sets it
    };
    const Case cases[] = {{"Project/project.html", {440, 360}}, {"Connections/AddConnection.html", {470, 330}}};
    for (const Case& c : cases) {
        QRect inside;
        int colours = 0;
        whenOpen([&](QDialog* d) {
            // The dialog may show at its own size before the page's script sizes it (late on a loaded
            // machine), and the page draws itself after that: both are waited for, on the dialog's
            // place of the moment.
            waitForPage([&] {
                inside = d->geometry();
                return d->frameGeometry() != inside && inside.width() >= c.body.width() &&
                       inside.height() >= c.body.height() && (colours = coloursOnScreen(inside)) > 8;
            });
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Variant a1, a2, a3, out;
        const Bstr page((zv::test::buildRoot() / "Components" / "Dialogs" / c.page).string());
        host->ShowHTMLDialog(page, &a1, &a2, &a3, &out);
        EXPECT_GE(inside.width(), c.body.width()) << c.page;
        EXPECT_GE(inside.height(), c.body.height()) << c.page;
        EXPECT_GT(colours, 8) << c.page << ": the screen shows the dialog's page blank";
    }
}

}  // namespace
}  // namespace zv::htmldialogs::test
