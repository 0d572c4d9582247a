#pragma once
// The join designer's rules with numbers, apart from any widget: where a new
// table goes, where a link runs and where its end marks sit, and how a
// table's caption and a field's row read.

#include <QPoint>
#include <QString>
#include <vector>

namespace zv::joindesigner {

// A rectangle as the canvas measures it: right and bottom lie just outside.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Box&, const Box&) = default;
};

inline constexpr int kRowHeight = 16;      // a field list's row
inline constexpr int kCascadeSize = 100;   // width and height of a table placed by cascade
inline constexpr int kScrollRange = 1000;  // both scroll bars: 0 to 1000 with a page of 100
inline constexpr int kScrollPage = 100;
inline constexpr int kScrollMax = kScrollRange - kScrollPage + 1;  // the last position, 901

// Where a table without a position goes, in client coordinates: the first
// cascade step whose corner no existing table corner lies within 20 pixels of.
QPoint cascadePosition(const std::vector<QPoint>& corners, int clientWidth, int clientHeight);

// "name : alias", or the name alone when the alias is empty (captions and rows alike).
QString labelOf(const QString& name, const QString& alias);

// The polyline S, B1, B2, E of a link and the bases of its arrows, in canvas client
// coordinates, from the two table windows' outer rectangles and the two field rows.
struct LinkPath {
    QPoint s, b1, b2, e;
    int arrowLeft = 0;   // a_L: base of the arrow that points into the left table
    int arrowRight = 0;  // a_R: base of the arrow that points into the right table
    friend bool operator==(const LinkPath&, const LinkPath&) = default;
};
LinkPath linkPath(const Box& leftWindow, const Box& leftRow, const Box& rightWindow, const Box& rightRow);

// The vertical attach point of a row: its centre, kept 5 pixels inside the window.
int attachY(const Box& window, const Box& row);

// A scroll bar position after a move, kept within 0 to kScrollMax.
int clampScroll(int position);

}  // namespace zv::joindesigner
