#include "platform/ui/monitors.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/ui/activation.h"

namespace zv::ui {

namespace {

long long distanceSquared(const QRect& a, const QRect& b)
{
    auto gap = [](int lo1, int hi1, int lo2, int hi2) -> long long {
        if (hi1 < lo2) return lo2 - hi1;
        if (hi2 < lo1) return lo1 - hi2;
        return 0;
    };
    long long dx = gap(a.left(), a.right(), b.left(), b.right());
    long long dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

}  // namespace

int monitorOfRect(const QRect& rect, const std::vector<QRect>& monitors)
{
    int best = -1;
    long long bestArea = 0, bestDistance = -1;
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
        QRect overlap = rect.intersected(monitors[i]);
        long long area = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        } else if (bestArea == 0) {
            long long d = distanceSquared(rect.normalized(), monitors[i]);
            if (bestDistance < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
    }
    return best;
}

std::optional<QRect> workAreaOfRect(const QRect& rect)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRect> monitors;
    for (QScreen* s : screens) monitors.push_back(s->geometry());
    int i = monitorOfRect(rect, monitors);
    if (i < 0) return std::nullopt;
    return screens[i]->availableGeometry();
}

namespace {

// What the frame adds around the widget, as far as the window manager has told: nothing while
// it has not framed the window.
QMargins frameMarginsOf(const QWidget* window)
{
    if (window->isWindow())
        if (const std::optional<QMargins> extents = frameExtentsOf(window)) return *extents;
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Places the window with the margins known now; answers them.
QMargins place(QWidget* window, const QRect& frame)
{
    const QMargins margins = frameMarginsOf(window);
    const QSize client(std::max(1, frame.width() - margins.left() - margins.right()),
                       std::max(1, frame.height() - margins.top() - margins.bottom()));
    window->move(frame.topLeft());
    // A window of fixed size keeps being one, of the new size.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(client);
    else
        window->resize(client);
    return margins;
}

void placeFramed(QWidget* window, const QRect& frame);

// A window placed before the window manager gave it a frame is placed again once the frame is known
// (the manager sets what frameExtentsOf reads, or Qt reads a frame as the window moves), so that its
// border and title stay where they were meant. Ended by that, by a placement made with a frame known,
// or with the window.
class FramePlacement : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr const char* kName = "zv-frame-placement";
    FramePlacement(QWidget* window, const QRect& frame) : QObject(window), window_(window), frame_(frame)
    {
        setObjectName(kName);
        window->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FramePlacement() override
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
    void setFrame(const QRect& frame) { frame_ = frame; }
    void end()
    {
        if (ended_) return;
        ended_ = true;
        window_->removeEventFilter(this);
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (!ended_ && isFrameExtentsNotice(eventType, message, window_)) {
            // Placed once the display's event is handled: the window is not moved from inside Qt's reading of it.
            QMetaObject::invokeMethod(
                this, [this] { placeOnceFramed(); }, Qt::QueuedConnection);
        }
        return false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) placeOnceFramed();
        return false;
    }

private:
    void placeOnceFramed()
    {
        if (ended_ || !window_->isVisible() || frameMarginsOf(window_).isNull()) return;
        const QRect frame = frame_;
        end();
        if (window_->geometry().marginsAdded(frameMarginsOf(window_)) != frame) placeFramed(window_, frame);
    }

    QWidget* window_;
    QRect frame_;
    bool ended_ = false;
};

// The window manager frames a window when it gets to it, which on a loaded machine may be while the
// window is placed: a placement made with other margins than the window has once placed is made
// again with those (the margins change once, when the frame comes), and a window still without a
// frame is placed again when it gets one.
void placeFramed(QWidget* window, const QRect& frame)
{
    QMargins used = place(window, frame);
    if (frameMarginsOf(window) != used) used = place(window, frame);
    // The placement still waiting for the frame (found by name: it declares no meta-object): one at
    // most, for the last frame asked for.
    auto* pending =
        static_cast<FramePlacement*>(window->findChild<QObject*>(FramePlacement::kName, Qt::FindDirectChildrenOnly));
    if (!used.isNull()) {
        if (pending) pending->end();
    } else if (pending)
        pending->setFrame(frame);
    else
        new FramePlacement(window, frame);
}

}  // namespace

void setFrameGeometry(QWidget* window, const QRect& frame)
{
    if (!window) return;
    if (!window->isWindow()) {
        place(window, frame);
        return;
    }
    placeFramed(window, frame);
}

}  // namespace zv::ui
