#include "geometry.h"

#include <algorithm>
#include <cstdlib>

namespace zv::joindesigner {

namespace {

constexpr int kStep = 25;    // cascade step on both axes
constexpr int kColumn = 35;  // a new cascade column starts this much further right
constexpr int kNear = 20;    // a corner closer than this on both axes takes the candidate

bool isFree(const std::vector<QPoint>& corners, int x, int y)
{
    return std::none_of(corners.begin(), corners.end(),
                        [&](const QPoint& c) { return std::abs(c.x() - x) < kNear && std::abs(c.y() - y) < kNear; });
}

}  // namespace

QPoint cascadePosition(const std::vector<QPoint>& corners, int clientWidth, int clientHeight)
{
    int x = 0, y = 0, column = 0, limit = kStep;
    for (;;) {
        if (isFree(corners, x, y)) return {x, y};
        x += kStep;
        y += kStep;
        if (x + kStep > clientWidth || y + kStep > clientHeight) {
            if (limit - 2 * kStep >= clientWidth) return {0, 0};
            ++column;
            x = kColumn * column;
            y = 0;
            limit += kColumn;
        } else if (limit > clientWidth) {
            return {0, 0};
        }
    }
}

QString labelOf(const QString& name, const QString& alias)
{
    return alias.isEmpty() ? name : name + QStringLiteral(" : ") + alias;
}

int attachY(const Box& window, const Box& row)
{
    int y = (row.top + row.bottom) / 2;
    y = std::min(y, window.bottom - 5);
    return std::max(y, window.top + 5);
}

LinkPath linkPath(const Box& leftWindow, const Box& leftRow, const Box& rightWindow, const Box& rightRow)
{
    const int yl = attachY(leftWindow, leftRow);
    const int yr = attachY(rightWindow, rightRow);
    LinkPath p;
    const bool leftFirst = (leftWindow.left + leftWindow.right) / 2 < (rightWindow.left + rightWindow.right) / 2;
    if (leftFirst) {
        p.s = {leftWindow.right, yl};
        p.b1 = {leftWindow.right + 10, yl};
        p.b2 = {rightWindow.left - 11, yr};
        p.e = {rightWindow.left - 1, yr};
        p.arrowRight = rightWindow.left - 5;
        p.arrowLeft = leftWindow.right + 4;
    } else {
        p.s = {leftWindow.left - 1, yl};
        p.b1 = {leftWindow.left - 11, yl};
        p.b2 = {rightWindow.right + 10, yr};
        p.e = {rightWindow.right, yr};
        p.arrowRight = rightWindow.right + 4;
        p.arrowLeft = leftWindow.left - 5;
    }
    return p;
}

int clampScroll(int position) { return std::clamp(position, 0, kScrollMax); }

}  // namespace zv::joindesigner
