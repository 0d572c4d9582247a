#include "platform/ui/monitors.h"

#include <QGuiApplication>
#include <QScreen>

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

}  // namespace zv::ui
