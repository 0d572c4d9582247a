#pragma once
// Keys typed right after a dialog or a box closed belong to the window the user goes back to. The
// windowing system hands keys to the window that had the keyboard focus when they were typed, and
// until the window manager moves the focus on, that is the closed (hidden) window, whose widgets
// would take them: letters typed at once after Return would land in the closed dialog's name field
// instead of the page that opens next.

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <deque>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

class QKeyEvent;

namespace zv::ui {

// Delivers a key the program held to window as the same key typed now would be: a press asks the window's
// shortcuts first (a Ctrl+S passed on saves), and only a key no shortcut takes reaches the window's widgets.
void passOnKey(QWindow* window, QKeyEvent& key);

// While it lives, a top-level window that has the keyboard focus (the display's still, not another program's
// already) hands it, as it hides or is destroyed, to the shown modal dialog it stands over (its transient
// parent) straight through the display, before it goes (back to another window only as setHandsBackTo says): a
// window manager would move the focus only later, and keys typed meanwhile would go to the window of its
// choice (under load, one of its own first) and be lost. Key events delivered to a hidden top-level window
// are passed on, in the order they were typed, once the event loop that ran the closed window has been left
// (at the latest two seconds after the first of them was read), to the window that has the keyboard focus
// then, or, while none has, to the hidden window's parent. Keys typed while some are waiting to be passed on
// wait behind them. The release of a key that was pressed while the window was still shown, delivered to
// the hidden window, is dropped. Keys the display handed to a top-level window that was destroyed since (a
// box deleted as soon as its loop returned) are kept the same way, as a hidden window's whose loop was left,
// however late the program reads them: the display names no destroyed window in a key, so they were typed
// before its end; a destroyed window is remembered until the program reads the display's notice of its end.
class StaleKeysForwarder : public QObject, public QAbstractNativeEventFilter {
public:
    StaleKeysForwarder();
    ~StaleKeysForwarder() override;
    StaleKeysForwarder(const StaleKeysForwarder&) = delete;
    StaleKeysForwarder& operator=(const StaleKeysForwarder&) = delete;

    // Whether keys wait to be passed on.
    bool holding() const { return !waiting_.empty(); }
    // Whether a closing window hands the keys through the display to back, a window that is not a modal dialog (a
    // pane floating off a main window): asked as it goes, so that the one who decides where keys go after a box
    // decides it. Without it, such a window is handed nothing.
    void setHandsBackTo(std::function<bool(const QWindow* back)> handsBackTo) { handsBackTo_ = std::move(handsBackTo); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void noteDestroyed(QWindow* window);
    void handOverTheKeys(bool visible);

    struct Waiting {
        QPointer<QWindow> fallback;
        std::unique_ptr<QKeyEvent> key;
    };
    std::deque<Waiting> waiting_;
    std::vector<int> pressed_;  // keys pressed in a hidden window and passed on, whose releases follow them
    bool passing_ = false;
    int captureLevel_ = 0;        // the event loop's level when the first waiting key came
    QElapsedTimer waitingSince_;  // since then
    // The top-level windows destroyed whose end the display has not reported yet (the last 16 at most), by
    // their display's id, and where their keys go back to.
    struct Destroyed {
        WId id = 0;
        QPointer<QWindow> fallback;
    };
    std::deque<Destroyed> destroyed_;
    // The hidden window that takes a destroyed window's keys: the display's events for the destroyed one
    // are sent on to it.
    std::unique_ptr<QWindow> standIn_;
    std::function<bool(const QWindow*)> handsBackTo_;
};

}  // namespace zv::ui
