// The rules of the keys typed into a window that has just closed: they reach the window with the
// focus in the order they were typed, once the loop that ran the closed window has been left or two
// seconds have passed; the release of the key that closed it goes nowhere; with no window shown, none.
// Also when the closed window was destroyed before the program read the keys the display handed it,
// however late it reads them, and when the keys are typed after the window went, before any window
// manager moved the keys on (real keys on a display of the program's own).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/stalekeys.h"

using namespace std::chrono_literals;
using zv::test::waitFor;

namespace {

const bool kKeysShown = zv::test::shownWindows();

// The keys a window gets, as "+A" for a press of A and "-A" for its release.
class KeysSeen : public QWindow {
public:
    std::vector<std::string> keys;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(e);
            keys.push_back((e->type() == QEvent::KeyPress ? "+" : "-") + key->text().toStdString());
            return true;
        }
        return QWindow::event(e);
    }
};

struct Typed {
    const char* key;  // "+A" presses A, "-A" releases it
    bool toClosed;    // for the window that closed, else for the shown one
};

void send(QWindow* window, const Typed& t)
{
    const QString text = QString::fromLatin1(t.key + 1);
    QKeyEvent event(t.key[0] == '+' ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_A + (text[0].unicode() - 'A'),
                    Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &event);
}

}  // namespace

TEST(StaleKeysForwarder, KeysForAClosedWindowFollowItsRules)
{
    struct Case {
        const char* name;
        std::vector<Typed> typed;  // inside the loop that ran the closed window
        bool loopLeft;             // else it runs on, and the keys go after two seconds
        bool shown;                // a window of the program is shown to take them
        std::vector<std::string> seen;
        // How the closed window went: hidden inside its loop, the keys above sent to it; or, with the keys
        // of the display, destroyed after R was pressed in it and R released and D typed at once, before the
        // program read them (at once or long after); or destroyed before D was typed, with no window manager.
        enum { InItsLoop, AfterTheKeys, AfterTheKeysReadLate, BeforeTheKeys } destroyed = InItsLoop;
    } cases[] = {
        // clang-format off
        {"in the order typed, the shown window's keys behind them",
         {{"+A", true}, {"-A", true}, {"+B", true}, {"+C", false}, {"-B", true}, {"-C", false}},
         true, true, {"+A", "-A", "+B", "+C", "-B", "-C"}},
        {"the closing key's release goes nowhere",
         {{"-R", true}, {"+D", true}, {"-D", true}}, true, true, {"+D", "-D"}},
        {"after two seconds while the loop runs on", {{"+E", true}, {"-E", true}}, false, true, {"+E", "-E"}},
        {"nowhere to go", {{"+F", true}, {"-F", true}}, true, false, {}},
        {"the closed window destroyed right after the closing key", {}, true, true, {"+d", "-d"}, Case::AfterTheKeys},
        {"the keys read long after the closed window was destroyed", {}, true, true, {"+d", "-d"},
         Case::AfterTheKeysReadLate},
        {"typed once the closed window went, with no window manager to move the keys", {}, true, true, {"+d", "-d"},
         Case::BeforeTheKeys},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeysSeen shown;
        // A closing window hands its keys through the display only to a dialog it stands over.
        if (c.destroyed == Case::BeforeTheKeys) shown.setModality(Qt::ApplicationModal);
        shown.resize(100, 100);
        shown.show();
        shown.requestActivate();
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == &shown; }, 10s));
        zv::ui::StaleKeysForwarder forwarder;
        if (c.destroyed == Case::BeforeTheKeys) {
            // Nothing but the program moves the keys once the window it gave them to is gone; the pointer,
            // whose window takes the keys the display has no window for, is over none of the program's.
            zv::test::XDisplay* display = zv::test::requestedDisplay();
            ASSERT_TRUE(display && display->stopWindowManager());
            auto closed = std::make_unique<KeysSeen>();
            closed->setTransientParent(&shown);
            closed->setGeometry(300, 300, 100, 100);
            closed->show();
            ASSERT_TRUE(zv::test::xdotool({"windowfocus", "--sync", std::to_string(closed->winId())}));
            ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == closed.get(); }, 10s));
            const QRect screen = shown.screen()->geometry();
            ASSERT_TRUE(zv::test::xdotool(
                {"mousemove", "--sync", std::to_string(screen.right() - 1), std::to_string(screen.bottom() - 1)}));
            // The key that closes it, as the user's Return does.
            ASSERT_TRUE(zv::test::xdotool({"key", "r"}));
            ASSERT_TRUE(waitFor([&] { return closed->keys == std::vector<std::string>{"+r", "-r"}; }, 10s));
            closed.reset();
            ASSERT_TRUE(zv::test::xdotool({"key", "d", "getwindowfocus"}));
            EXPECT_TRUE(waitFor([&] { return shown.keys.size() >= c.seen.size() && !forwarder.holding(); }, 10s));
            EXPECT_EQ(shown.keys, c.seen);
            ASSERT_TRUE(display->startWindowManager()) << display->error();
            continue;
        }
        if (c.destroyed != Case::InItsLoop) {
            auto closed = std::make_unique<KeysSeen>();
            closed->setTransientParent(&shown);
            closed->resize(100, 100);
            closed->show();
            closed->requestActivate();
            ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == closed.get(); }, 10s));
            ASSERT_TRUE(zv::test::xdotool({"keydown", "r"}));
            ASSERT_TRUE(waitFor([&] { return closed->keys == std::vector<std::string>{"+r"}; }, 10s));
            // The display has handed the keys to the window once xdotool's question after them is answered;
            // the program reads them only after the window is gone, or, stalled (a loaded machine), well after.
            ASSERT_TRUE(zv::test::xdotool({"keyup", "r", "key", "d", "getwindowfocus"}));
            closed.reset();
            if (c.destroyed == Case::AfterTheKeysReadLate) std::this_thread::sleep_for(2500ms);
            EXPECT_TRUE(waitFor([&] { return shown.keys.size() >= c.seen.size() && !forwarder.holding(); }, 20s));
            EXPECT_EQ(shown.keys, c.seen);
            continue;
        }
        // The closed window: never shown again, its keys' way back is the window it stood over.
        QWindow closed;
        closed.setTransientParent(&shown);
        if (!c.shown) shown.hide();
        QEventLoop loop;
        QElapsedTimer since;
        bool passedInTheLoop = false;
        QTimer::singleShot(0, &loop, [&] {
            since.start();
            for (const Typed& t : c.typed) send(t.toClosed ? &closed : &shown, t);
            if (!c.loopLeft) passedInTheLoop = waitFor([&] { return !forwarder.holding(); }, 20s);
            loop.quit();
        });
        loop.exec();
        if (c.loopLeft) {
            EXPECT_TRUE(forwarder.holding()) << "nothing is passed on from inside the loop";
        } else {
            EXPECT_TRUE(passedInTheLoop);
            EXPECT_GE(since.elapsed(), 2000);
        }
        ASSERT_TRUE(waitFor([&] { return !forwarder.holding(); }, 20s));
        EXPECT_EQ(shown.keys, c.seen);
    }
}
