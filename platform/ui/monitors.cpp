#include "platform/ui/monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

void place(QWidget* window, const QRect& frame)
{
    // What the frame adds around the widget, as far as the window manager has told.
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    const int dw = outer.width() - inner.width(), dh = outer.height() - inner.height();
    const QSize client(std::max(1, frame.width() - dw), std::max(1, frame.height() - dh));
    window->move(frame.topLeft());
    // A window of fixed size keeps being one, of the new size.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(client);
    else
        window->resize(client);
}

// A window placed before the window manager gave it a frame is placed again
// once the frame is known, so that its border and title stay where they were meant.
class FramePlacement : public QObject {
public:
    static constexpr const char* kName = "zv-frame-placement";
    FramePlacement(QWidget* window, const QRect& frame) : QObject(window), frame_(frame)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    void setFrame(const QRect& frame) { frame_ = frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        const auto type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && window->isVisible() &&
            window->frameGeometry() != window->geometry()) {
            window->removeEventFilter(this);
            const QRect frame = frame_;
            setObjectName(QString());
            deleteLater();
            if (window->frameGeometry() != frame) place(window, frame);
        }
        return false;
    }

private:
    QRect frame_;
};

}  // namespace

void setFrameGeometry(QWidget* window, const QRect& frame)
{
    if (!window) return;
    place(window, frame);
    if (!window->isWindow() || window->frameGeometry() != window->geometry()) return;
    // The placement still waiting for the frame (found by name: it declares no meta-object).
    if (QObject* pending = window->findChild<QObject*>(FramePlacement::kName, Qt::FindDirectChildrenOnly))
        static_cast<FramePlacement*>(pending)->setFrame(frame);
    else
        new FramePlacement(window, frame);
}

}  // namespace zv::ui
