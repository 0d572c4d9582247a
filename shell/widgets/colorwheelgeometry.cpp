/*
 * Computes the colour popup's layout: the Automatic strip at the top, two rows of eight 18-pixel
 * colour squares, the More colors strip at the bottom and the label. Hit-testing scans the cells
 * in order, and placement clamps the popup's position to a screen area.
 */
#include "colorwheelgeometry.h"

#include <algorithm>

namespace zv::shell::wheel {

namespace {

// The client rectangle shrunk by 4 pixels on every side.
constexpr Rect kInner{4, 4, kWidth - 4, kHeight - 4};
constexpr int kCell = 18;

constexpr std::array<COLORREF, 16> kColors{
    RGB(0x00, 0x00, 0x00), RGB(0x80, 0x80, 0x80), RGB(0x80, 0x00, 0x00), RGB(0x80, 0x80, 0x00),
    RGB(0x00, 0x80, 0x00), RGB(0x00, 0x80, 0x80), RGB(0x00, 0x00, 0x80), RGB(0x80, 0x00, 0x80),
    RGB(0xFF, 0xFF, 0xFF), RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0xFF, 0x00),
    RGB(0x00, 0xFF, 0x00), RGB(0x00, 0xFF, 0xFF), RGB(0x00, 0x00, 0xFF), RGB(0xFF, 0x00, 0xFF),
};

}  // namespace

Rect cellRect(int cell)
{
    // Cell 0 is the 26-pixel strip across the top.
    if (cell == kAutomatic) return {kInner.left, kInner.top, kInner.right, kInner.top + 26};
    if (cell == kMoreColors) return {kInner.left, kInner.bottom - 24, kInner.right, kInner.bottom};
    if (cell >= 1 && cell <= 16) {
        int row = (cell - 1) / 8;
        int left = kInner.left + kCell * ((cell - 1) % 8);
        // Cell 10 falls in row 1, column 1: left = 4 + 18 = 22 and top = 4 + 54 + 18 = 76.
        int top = kInner.top + 54 + kCell * row;
        return {left, top, left + kCell, top + kCell};
    }
    // An out-of-range cell gets an empty rectangle, which contains no point.
    return {};
}

Rect labelRect() { return {kInner.left + 4, kInner.top + 30, kInner.right, kInner.top + 50}; }

int cellAt(int x, int y)
{
    for (int cell = 0; cell < kCells; ++cell)
        if (cellRect(cell).contains(x, y)) return cell;
    return -1;
}

std::optional<COLORREF> cellColor(int cell)
{
    if (cell < 1 || cell > 16) return std::nullopt;
    return kColors[size_t(cell - 1)];
}

Point placement(Point anchor, const Rect& screen)
{
    Point p = anchor;
    // The popup is pushed left and up to fit, then clamped to the left and top edges, so on a
    // screen smaller than the popup the top-left corner wins.
    if (p.x + kWidth > screen.right) p.x = screen.right - kWidth;
    if (p.y + kHeight > screen.bottom) p.y = screen.bottom - kHeight;
    p.x = std::max(p.x, screen.left);
    p.y = std::max(p.y, screen.top);
    return p;
}

}  // namespace zv::shell::wheel
