// The log window, the options dialog and the process lifetime, with real Qt
// widgets (offscreen). With ZV_LOGGER_SCREENSHOTS set to a folder, the window
// and the dialog are also saved there as PNG files for review.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "loggerctrl.h"
#include "logwindow.h"
#include "optionsdialog.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"
#include "qtpresenter.h"
#include "serverlifetime.h"

namespace zv::logger::test {

using namespace zv::logger;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using zv::test::waitFor;

// Does nothing unless ZV_LOGGER_SCREENSHOTS names a folder. It creates the folder if needed and
// saves the widget's grabbed pixels there under the given file name.
void screenshot(QWidget* w, const char* name)
{
    const char* dir = std::getenv("ZV_LOGGER_SCREENSHOTS");
    if (!dir || !*dir) return;
    fs::create_directories(dir);
    QTest::qWait(200);  // let the window manager place and paint it
    w->grab().save(QString::fromStdString((fs::path(dir) / name).string()));
}

// Matches the header under the entries: 67 dashes, an optional product line, a line holding a
// comma, a line of component versions, and two megabyte pairs. regex_match needs the whole rest of
// the text to match, so nothing may follow the header.
const std::regex kHeader(
    "-{67}\r\n(Zorvane Studio [^\r]+)?\r\n[^\r]*, [^\r]*\r\n"
    "WebEngine [^\r]*, XML [^\r]*, Qt [^\r]*\r\n"
    "RAM [0-9]+Mb/[0-9]+Mb, HDD [0-9]+Mb/[0-9]+Mb");

// Each test gets a new presenter rooted at the build folder and a scripted UI that records calls
// and returns prepared answers. scope_ is declared after ui_, so it is destroyed first and never
// leaves an installed UI that is already gone.
class Window : public ::testing::Test {
protected:
    CQtLogPresenter presenter_{zv::test::buildRoot()};
    zv::ui::ScriptedUi ui_;
    zv::ui::ScopedInstall scope_{&ui_};
};

TEST_F(Window, EntriesNewestFirstAboveTheHeader)
{
    QSignalSpy opened(&presenter_, &CQtLogPresenter::windowOpened);
    presenter_.addWindowEntry("first", "Framework");
    presenter_.addWindowEntry("second\r\nline", "Editor");
    presenter_.addWindowEntry("third", "LoggerCtrl");
    // Three entries open the window once; later entries go into the open window.
    EXPECT_EQ(opened.count(), 1);
    CLogWindow* w = presenter_.window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zorvane Studio"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    const std::string text = w->text().toStdString();
    // Entries come newest first: the text added last, "third", leads. The two-line entry keeps its
    // own CRLF, and each entry ends with its module line and a blank line.
    const std::string entries =
        "third\r\nModule LoggerCtrl\r\n\r\nsecond\r\nline\r\nModule Editor\r\n\r\n"
        "first\r\nModule Framework\r\n\r\n";
    // ASSERT here stops the test when the prefix is wrong, before the header is cut at a wrong
    // place.
    ASSERT_EQ(text.substr(0, entries.size()), entries);
    EXPECT_TRUE(std::regex_match(text.substr(entries.size()), kHeader)) << text;
    // The edit shows the same text with the platform's line ends.
    auto* edit = w->findChild<QPlainTextEdit*>(QStringLiteral("log"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText(), QString(w->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    screenshot(w, "logger-window.png");
}

TEST_F(Window, ClosingDropsTheTextAndTheNextEntryOpensANewWindow)
{
    QSignalSpy closed(&presenter_, &CQtLogPresenter::windowClosed);
    presenter_.addWindowEntry("old", "A");
    // A QPointer turns null when the window is destroyed, so the test can watch for that without a
    // dangling pointer.
    QPointer<CLogWindow> first = presenter_.window();
    ASSERT_TRUE(first);
    auto* close = first->findChild<QPushButton*>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(presenter_.window(), nullptr);
    // Polling until the pointer clears also covers a deletion deferred to the event loop.
    EXPECT_TRUE(waitFor([&] { return first.isNull(); }));

    presenter_.addWindowEntry("new", "B");
    ASSERT_TRUE(presenter_.window());
    const std::string text = presenter_.window()->text().toStdString();
    // The new window starts with only the new entry and then the header dashes; the closed
    // window's text is gone.
    EXPECT_TRUE(text.starts_with("new\r\nModule B\r\n\r\n-------")) << text;
    EXPECT_EQ(text.find("old"), std::string::npos);
}

TEST_F(Window, EnterClosesAndEscapeCopies)
{
    presenter_.addWindowEntry("copied text", "Editor");
    CLogWindow* w = presenter_.window();
    auto* edit = w->findChild<QPlainTextEdit*>(QStringLiteral("log"));
    // Clearing first keeps old clipboard contents from passing the check by chance.
    QApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::clipboard()->text(), edit->toPlainText());
    // The clipboard holds the edit's LF text, not the window's CRLF text.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("copied text\nModule Editor\n")));

    QSignalSpy closed(&presenter_, &CQtLogPresenter::windowClosed);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(presenter_.window(), nullptr);
}

TEST_F(Window, LayoutFollowsTheSize)
{
    presenter_.addWindowEntry("x", "M");
    CLogWindow* w = presenter_.window();
    auto* close = w->findChild<QPushButton*>(QStringLiteral("close"));
    auto* copy = w->findChild<QPushButton*>(QStringLiteral("copy"));
    auto* mail = w->findChild<QPushButton*>(QStringLiteral("mail"));
    auto* edit = w->findChild<QPlainTextEdit*>(QStringLiteral("log"));
    EXPECT_TRUE(close->isDefault());
    // The same arrangement must hold for a medium size, a large one and one smaller than the
    // buttons' usual row.
    for (QSize size : {QSize(700, 400), QSize(1200, 900), QSize(100, 50)}) {
        w->resize(size);
        const QRect client = w->rect();
        // The buttons in a row along the bottom, each wide enough for its text,
        // none overlapping another, the close button at the right; the edit above them.
        EXPECT_TRUE(client.contains(edit->geometry()));
        EXPECT_LT(mail->geometry().right(), copy->geometry().left());
        EXPECT_LT(copy->geometry().right(), close->geometry().left());
        EXPECT_LT(edit->geometry().bottom(), close->geometry().top());
        for (QPushButton* b : {mail, copy, close}) {
            EXPECT_TRUE(client.contains(b->geometry())) << b->text().toStdString();
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            EXPECT_EQ(b->geometry().top(), close->geometry().top());
        }
        // The right margin equals the edit's left margin. For example, with logWindowGeometry at
        // scale 1 and a 700-wide client, close spans 575 to 694, and 699 - 694 = 5, the edit's
        // left.
        EXPECT_EQ(client.right() - close->geometry().right(), edit->geometry().left());
    }
}

// Puts a fake xdg-email in a temporary bin folder for each test. It writes each argument followed
// by a NUL into a .tmp file and then moves it into place, so the test never reads a half-written
// record. The "empty" folder gives a PATH without the program.
class Mail : public Window {
protected:
    void SetUp() override
    {
        // An unset PATH is saved as an empty string and restored as one.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        record_ = dir_ / "args";
        dir_.write("bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" +
                                        record_.string() + ".tmp\"\n/bin/mv \"" + record_.string() + ".tmp\" \"" +
                                        record_.string() + "\"\n");
        // owner_all includes execute permission, so the shell can run the script.
        fs::permissions(dir_ / "bin/xdg-email", fs::perms::owner_all);
        fs::create_directories(dir_ / "empty");
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    std::string oldPath_;
    zv::test::TempDir dir_;
    fs::path record_;
};

TEST_F(Mail, SendsTheWindowTextThroughXdgEmail)
{
    // PATH holds only the fake bin, so the mail button can find nothing but the script.
    setenv("PATH", (dir_ / "bin").c_str(), 1);
    presenter_.addWindowEntry("Something failed", "Framework");
    auto* mail = presenter_.window()->findChild<QPushButton*>(QStringLiteral("mail"));
    QTest::mouseClick(mail, Qt::LeftButton);
    // The script runs in another process, so the test polls until the moved file appears.
    ASSERT_TRUE(waitFor([&] { return fs::exists(record_); }));
    std::string args = zv::test::readFile(record_);
    std::vector<std::string> got;
    // Every argument ends with a NUL, so splitting at each NUL gives exactly the arguments.
    for (size_t start = 0, end; (end = args.find('\0', start)) != std::string::npos; start = end + 1)
        got.push_back(args.substr(start, end - start));
    ASSERT_EQ(got.size(), 6u) << args;
    EXPECT_EQ(got[0], "--utf8");
    EXPECT_EQ(got[1], "--subject");
    EXPECT_EQ(got[2], "Zorvane Studio Bug report");
    EXPECT_EQ(got[3], "--body");
    EXPECT_TRUE(got[4].starts_with("Something failed\nModule Framework\n\n-----")) << got[4];
    // The body is the window text with LF line ends only.
    EXPECT_EQ(got[4].find('\r'), std::string::npos);
    EXPECT_EQ(got[5], "support@brenvale.example");
}

TEST_F(Mail, NothingHappensWithoutXdgEmail)
{
    setenv("PATH", (dir_ / "empty").c_str(), 1);
    presenter_.addWindowEntry("x", "M");
    auto* mail = presenter_.window()->findChild<QPushButton*>(QStringLiteral("mail"));
    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_TRUE(presenter_.window()->isVisible());
    // A missing program leaves the window open and shows nothing through the UI.
    EXPECT_TRUE(ui_.calls().empty());
}

class Options : public Window {
protected:
    // logPath is always "/stored/path", so tests can see it in the dialog and as the folder
    // browser's starting point.
    void store(int32_t level, bool toFile, bool toWindow)
    {
        LoggerSettings s;
        s.debugLevel = level;
        s.toFile = toFile;
        s.toWindow = toWindow;
        s.logPath = "/stored/path";
        ASSERT_TRUE(saveSettings(s));
    }
    // Runs fn on the dialog once it is shown; fn ends it.
    void whenShown(std::function<void(CLoggerOptionsDialog*)> fn)
    {
        // DoOptions blocks while the dialog is open, so fn is queued to run from the dialog's own
        // event loop.
        QTimer::singleShot(0, [this, fn] {
            CLoggerOptionsDialog* d = nullptr;
            if (!waitFor([&] {
                    // The options dialog is found as the active modal widget and must also be
                    // visible before fn runs.
                    d = qobject_cast<CLoggerOptionsDialog*>(QApplication::activeModalWidget());
                    return d && d->isVisible();
                })) {
                ADD_FAILURE() << "the options dialog did not show";
                return;
            }
            // seen_ lets the test tell that fn really ran, since a skipped fn would otherwise pass
            // silently.
            seen_ = true;
            fn(d);
        });
    }
    // hives_ is constructed before each test body and destroyed after it, around every settings
    // read and write.
    zv::test::PrivateHives hives_;
    bool seen_ = false;
};

TEST_F(Options, OkWithNoLevelSelectedKeepsTheLoadedLevel)
{
    store(7, false, true);
    auto logger = CLoggerCtrl::create(&presenter_, zv::test::buildRoot() / "Logger.ini");
    whenShown([](CLoggerOptionsDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Logger Options"));
        auto* level = d->findChild<QComboBox*>(QStringLiteral("debugLevel"));
        // The stored level 7 is outside the four items 0 to 3, so no item is selected.
        EXPECT_EQ(level->currentIndex(), -1);
        ASSERT_EQ(level->count(), 4);
        EXPECT_EQ(level->itemText(0), QStringLiteral("Critical error"));
        EXPECT_EQ(level->itemText(3), QStringLiteral("Debug Level 3"));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("path"))->text(), QStringLiteral("/stored/path"));
        d->findChild<QCheckBox*>(QStringLiteral("writeToFile"))->setChecked(true);
        screenshot(d, "logger-options.png");
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // DoOptions returns only after the dialog ends, so the checks below see what OK saved.
    ASSERT_EQ(logger->DoOptions(), S_OK);
    EXPECT_TRUE(seen_);
    // Level 7 survives OK, while the changed file option is stored as 1. The logger's own settings
    // agree with the stored ones.
    EXPECT_EQ(zv::reg::getDword(HKEY_LOCAL_MACHINE, kSettingsKey, "DebugLevel"), 7u);
    EXPECT_EQ(zv::reg::getDword(HKEY_LOCAL_MACHINE, kSettingsKey, "ToFile"), 1u);
    EXPECT_EQ(logger->settings().debugLevel, 7);
}

TEST_F(Options, OkTakesEveryChoice)
{
    store(0, false, true);
    auto logger = CLoggerCtrl::create(&presenter_, zv::test::buildRoot() / "Logger.ini");
    // This answer is what the scripted folder browser returns when Browse is clicked.
    ui_.pushPath("/chosen/folder");
    whenShown([](CLoggerOptionsDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("showInWindow"))->setChecked(false);
        d->findChild<QCheckBox*>(QStringLiteral("writeToFile"))->setChecked(true);
        d->findChild<QComboBox*>(QStringLiteral("debugLevel"))->setCurrentIndex(2);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("browse")), Qt::LeftButton);
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(logger->DoOptions(), S_OK);
    LoggerSettings expected;
    expected.toWindow = false;
    expected.toFile = true;
    expected.debugLevel = 2;
    expected.logPath = "/chosen/folder";
    EXPECT_EQ(loadSettings(), expected);
    ASSERT_EQ(ui_.calls().size(), 1u);
    EXPECT_EQ(ui_.calls()[0].kind, zv::ui::UiCallKind::BrowseForFolder);
    // The browser starts at the stored path, not at the chosen one.
    EXPECT_EQ(ui_.calls()[0].folder, "/stored/path");
}

TEST_F(Options, CancelLeavesTheSettings)
{
    store(1, false, true);
    auto logger = CLoggerCtrl::create(&presenter_, zv::test::buildRoot() / "Logger.ini");
    whenShown([](CLoggerOptionsDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("showInWindow"))->setChecked(false);
        d->findChild<QCheckBox*>(QStringLiteral("writeToFile"))->setChecked(true);
        // A cancelled folder browser leaves the path as it was.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("browse")), Qt::LeftButton);
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("path"))->text(), QStringLiteral("/stored/path"));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancel is not an error: DoOptions still returns S_OK.
    ASSERT_EQ(logger->DoOptions(), S_OK);
    LoggerSettings s = loadSettings();
    EXPECT_TRUE(s.toWindow);
    EXPECT_FALSE(s.toFile);
    // The stored window, file and level settings are as store() wrote them.
    EXPECT_EQ(s.debugLevel, 1);
}

TEST(Lifetime, WindowAndClientsHoldTheServer)
{
    // A 20 ms delay keeps the waits short; the 100 ms waits below span five delays.
    CServerLifetime lifetime(20ms);
    QSignalSpy idle(&lifetime, &CServerLifetime::idle);
    lifetime.start();
    ASSERT_TRUE(idle.wait(5000));  // nobody came

    lifetime.setClients(1);
    lifetime.setWindowOpen(true);
    lifetime.setClients(0);
    QTest::qWait(100);  // several delays pass: the open window holds the server
    EXPECT_EQ(idle.count(), 1);
    lifetime.setWindowOpen(false);
    // With no clients left, closing the window lets idle come after the delay.
    ASSERT_TRUE(idle.wait(5000));
    EXPECT_EQ(idle.count(), 2);

    // A client that comes back within the delay keeps it.
    lifetime.setClients(1);
    lifetime.setClients(0);
    lifetime.setClients(2);
    QTest::qWait(100);
    // 100 ms is far past the 20 ms delay, so an unchanged count shows the pending idle was dropped
    // rather than late.
    EXPECT_EQ(idle.count(), 2);
}

TEST(Lifetime, DelayFromTheEnvironment)
{
    struct Case {
        const char* value;
        long ms;
    } cases[] = {{nullptr, 5000}, {"", 5000},    {"250", 250},         {"0", 0},
                 {"-1", 5000},    {"12x", 5000}, {"99999999999", 5000}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("ZV_LOGGER_EXIT_DELAY_MS", c.value, 1);
        else
            unsetenv("ZV_LOGGER_EXIT_DELAY_MS");
        EXPECT_EQ(exitDelayFromEnvironment().count(), c.ms) << (c.value ? c.value : "unset");
    }
    // Unsetting afterwards leaves the default delay for later tests.
    unsetenv("ZV_LOGGER_EXIT_DELAY_MS");
}

}  // namespace

}  // namespace zv::logger::test
