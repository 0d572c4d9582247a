#pragma once
// Keys typed right after a dialog or a box closed belong to the window the user goes back to. The
// windowing system hands keys to the window that had the keyboard focus when they were typed, and
// until the window manager moves the focus on, that is the closed (hidden) window, whose widgets
// would take them: letters typed at once after Return would land in the closed dialog's name field
// instead of the page that opens next.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <deque>
#include <memory>
#include <vector>

class QKeyEvent;

namespace zv::ui {

// While it lives, key events delivered to a hidden top-level window are passed on, in the order they
// were typed, once the event loop that ran the closed window has been left (at the latest two seconds
// after the first of them), to the window that has the keyboard focus then, or, while none has, to the
// hidden window's parent. Keys typed while some are waiting to be passed on wait behind them. The
// release of a key that was pressed while the window was still shown is dropped.
class StaleKeysForwarder : public QObject {
public:
    StaleKeysForwarder();
    ~StaleKeysForwarder() override;
    StaleKeysForwarder(const StaleKeysForwarder&) = delete;
    StaleKeysForwarder& operator=(const StaleKeysForwarder&) = delete;

    // Whether keys wait to be passed on.
    bool holding() const { return !waiting_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Waiting {
        QPointer<QWindow> fallback;
        std::unique_ptr<QKeyEvent> key;
    };
    std::deque<Waiting> waiting_;
    std::vector<int> pressed_;  // keys pressed in a hidden window and passed on, whose releases follow them
    bool passing_ = false;
    int captureLevel_ = 0;        // the event loop's level when the first waiting key came
    QElapsedTimer waitingSince_;  // since then
};

}  // namespace zv::ui
