#pragma once
// The colour popup's geometry: its size, its 18 cells, which cell a point
// falls in, and where the popup goes below its button without leaving the screen.

#include <array>
#include <optional>

#include "platform/ui/dialogs.h"

namespace zv::shell {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

namespace wheel {

inline constexpr int kWidth = 152;
inline constexpr int kHeight = 130;
inline constexpr int kCells = 18;
inline constexpr int kAutomatic = 0;
inline constexpr int kMoreColors = 17;

// The rectangle of a cell (0 to 17) in the popup's client coordinates.
Rect cellRect(int cell);
// Where the label "Standard Colors" stands.
Rect labelRect();
// The cell under a point of the client area; -1 for none.
int cellAt(int x, int y);
// The colour of cells 1 to 16; nullopt for the others.
std::optional<COLORREF> cellColor(int cell);
// The popup's top-left corner for a button whose lower-left corner is anchor,
// on a screen whose available area is screen: below the button, moved left and
// up so that it ends inside the screen, and never past its left or top edge.
Point placement(Point anchor, const Rect& screen);

}  // namespace wheel
}  // namespace zv::shell
