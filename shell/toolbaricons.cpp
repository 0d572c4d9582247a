/*
 * Paints 16×16 toolbar icons for command ids with QPainter and caches the results. drawings()
 * holds a static map, built on its first call, from each command id to a function that paints in
 * pixel coordinates of the icon. Those functions combine the shared shape helpers and the named
 * palette. hasCommandIcon() asks the map. commandIcon() paints an icon on its first request and
 * returns the cached QIcon afterwards. Pen, brush, font and antialiasing stay set between the
 * helper calls of one drawing, so the order of calls inside a drawing changes the result.
 */
#include "toolbaricons.h"

#include <cmath>
#include <functional>
#include <map>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "commandids.h"

namespace zv::shell {

namespace {

// Shared palette: the outlines, paper fill and accent colours that every drawing takes its pens
// and brushes from.
const QColor kInk(0x40, 0x40, 0x40);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x2F, 0x5F, 0xC0);
const QColor kGreen(0x2E, 0x9A, 0x3E);
const QColor kRed(0xC8, 0x30, 0x30);
const QColor kYellow(0xE8, 0xC0, 0x48);
const QColor kGrey(0xA0, 0xA0, 0xA0);

using Draw = std::function<void(QPainter&)>;

// Draws a page with its top right corner cut 4 pixels diagonally, then the fold lines. For
// example, page(p, 3, 1, 10, 14) has corners (3,1), (9,1), (13,5), (13,15) and (3,15).
void page(QPainter& p, int x, int y, int w, int h)
{
    QPolygon shape;
    shape << QPoint(x, y) << QPoint(x + w - 4, y) << QPoint(x + w, y + 4) << QPoint(x + w, y + h) << QPoint(x, y + h);
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawPolygon(shape);
    p.drawLine(x + w - 4, y, x + w - 4, y + 4);
    p.drawLine(x + w - 4, y + 4, x + w, y + 4);
}

// Draws count grey lines, each w pixels long and step rows apart. For example, textLines(p, 8, 9,
// 4, 3) draws rows 9, 11 and 13.
void textLines(QPainter& p, int x, int y, int w, int count, int step = 2)
{
    p.setPen(kGrey);
    for (int i = 0; i < count; ++i) p.drawLine(x, y + i * step, x + w, y + i * step);
}

// Draws a square of side s with a blue body, a white label across the upper half and a grey
// shutter at the bottom. With s = 14 at (1,1), the label is (3,1,9,6) and the shutter is
// (4,10,7,4).
void floppy(QPainter& p, int x, int y, int s = 13)
{
    p.setPen(kInk);
    p.setBrush(kBlue);
    p.drawRect(x, y, s - 1, s - 1);
    p.setBrush(kPaper);
    p.drawRect(x + 2, y, s - 5, s / 2 - 1);
    p.setBrush(kGrey);
    p.drawRect(x + 3, y + s - 5, s - 7, 4);
}

// Draws the shaft, then two head strokes of length head + 1 from the tip. Each stroke starts from
// the reversed line (tip to tail) and is turned 40° to either side; setAngle keeps the tip fixed.
void arrow(QPainter& p, QPoint from, QPoint to, const QColor& color, int head = 3)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    QLineF line(to, from);
    QLineF a = line;
    a.setLength(head + 1);
    a.setAngle(line.angle() + 40);
    QLineF b = line;
    b.setLength(head + 1);
    b.setAngle(line.angle() - 40);
    p.drawLine(a);
    p.drawLine(b);
}

// The two variants mirror each other about x = 8, since each x becomes 16 − x. The head is a
// filled triangle drawn without a pen. Antialiasing stays on for the rest of the drawing.
void curvedArrow(QPainter& p, bool left, const QColor& color)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (left) {
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 6, 3, 3, 7);
    } else {
        path.moveTo(3, 12);
        path.cubicTo(3, 4, 10, 3, 13, 7);
    }
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPolygonF head;
    if (left)
        head << QPointF(1, 4) << QPointF(6, 9) << QPointF(1, 10);
    else
        head << QPointF(15, 4) << QPointF(10, 9) << QPointF(15, 10);
    p.drawPolygon(head);
}

// Draws cols × rows cells of cw × rh pixels. The 1-pixel outline reaches x + cols·cw, so grid(p,
// 1, 2, 3, 3, 4, 4) spans columns 1 to 13.
void grid(QPainter& p, int x, int y, int cols, int rows, int cw, int rh)
{
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(x, y, cols * cw, rows * rh);
    for (int c = 1; c < cols; ++c) p.drawLine(x + c * cw, y, x + c * cw, y + rows * rh);
    for (int r = 1; r < rows; ++r) p.drawLine(x, y + r * rh, x + cols * cw, y + r * rh);
}

// Centers the text in a 16 × 15 box raised by one pixel. The underline is a filled 10-pixel bar on
// row 14, not the font's own underline.
void letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline, const QColor& color = kInk)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, -1, 16, 15), Qt::AlignCenter, text);
    if (underline) p.fillRect(3, 14, 10, 1, color);
}

// Draws five bars on rows 2, 5, 8, 11 and 14. Their x is 2 for AlignLeft, 14 − w for AlignRight
// and 8 − w/2 for anything else. For example, a centered bar with w = 6 starts at x 5.
void alignLines(QPainter& p, Qt::Alignment align)
{
    const int widths[] = {12, 8, 12, 6, 10};
    for (int i = 0; i < 5; ++i) {
        const int w = widths[i];
        const int x = align == Qt::AlignLeft ? 2 : (align == Qt::AlignRight ? 14 - w : 8 - w / 2);
        p.fillRect(x, 2 + i * 3, w, 1, kInk);
    }
}

// Draws three rows at y 3, 8 and 13. Each row has a digit 1 to 3 or a 3×3 square as its marker,
// then a 9-pixel line from x 6.
void listIcon(QPainter& p, bool numbered)
{
    for (int i = 0; i < 3; ++i) {
        const int y = 3 + i * 5;
        if (numbered) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(6);
            p.setFont(f);
            p.setPen(kBlue);
            p.drawText(QRect(0, y - 3, 5, 7), Qt::AlignCenter, QString::number(i + 1));
        } else {
            p.fillRect(1, y - 1, 3, 3, kBlue);
        }
        p.fillRect(6, y, 9, 1, kInk);
    }
}

// Draws full-width bars on rows 2 and 14 with three short lines indented to x 7 between them. The
// blue triangle points right for increase and left otherwise.
void indentIcon(QPainter& p, bool increase)
{
    p.fillRect(1, 2, 14, 1, kInk);
    for (int i = 0; i < 3; ++i) p.fillRect(7, 5 + i * 3, 8, 1, kInk);
    p.fillRect(1, 14, 14, 1, kInk);
    p.setPen(kBlue);
    p.setBrush(kBlue);
    QPolygon tri;
    if (increase)
        tri << QPoint(1, 5) << QPoint(5, 8) << QPoint(1, 11);
    else
        tri << QPoint(5, 5) << QPoint(1, 8) << QPoint(5, 11);
    p.drawPolygon(tri);
}

// Draws two diagonals with half-length r and a pen 2 pixels wide.
void cross(QPainter& p, int cx, int cy, int r, const QColor& color)
{
    p.setPen(QPen(color, 2));
    p.drawLine(cx - r, cy - r, cx + r, cy + r);
    p.drawLine(cx - r, cy + r, cx + r, cy - r);
}

// Draws two 3-pixel-thick bars, 7 pixels long, crossing at (cx, cy).
void plus(QPainter& p, int cx, int cy, const QColor& color)
{
    p.fillRect(cx - 3, cy - 1, 7, 3, color);
    p.fillRect(cx - 1, cy - 3, 3, 7, color);
}

// Draws a circle, a half-width ellipse as the meridian and the equator. Antialiasing is switched
// off at the end, so the arrows drawn after a globe stay crisp.
void globe(QPainter& p, int x, int y, int d)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(kInk);
    p.setBrush(QColor(0x7F, 0xB0, 0xE8));
    p.drawEllipse(x, y, d, d);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(x + d / 4, y, d / 2, d);
    p.drawLine(x, y + d / 2, x + d, y + d / 2);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Qt arc angles are in sixteenths of a degree, so each value is multiplied by 16. The two 150°
// arcs, starting at 30° and 210°, leave 30° gaps where the filled heads sit.
void circularArrows(QPainter& p, const QColor& color)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF() << QPointF(14, 3) << QPointF(14, 8) << QPointF(9.5, 6));
    p.drawPolygon(QPolygonF() << QPointF(2, 13) << QPointF(2, 8) << QPointF(6.5, 10));
}

// The map is built on the first call only, as a function-local static.
const std::map<int, Draw>& drawings()
{
    // clang-format off
    static const std::map<int, Draw> d = {
        {ID_FILE_NEW, [](QPainter& p) {
             page(p, 3, 1, 10, 14);
             // A yellow square with its own outline covers the page's lower right corner.
             p.fillRect(10, 9, 5, 5, kYellow);
             p.setPen(kInk);
             p.drawRect(10, 9, 5, 5);
         }},
        {ID_FILE_OPEN, [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kYellow.darker(115));
             // The back of the folder is a darker shade, so the front flap drawn next stands out.
             p.drawPolygon(QPolygon() << QPoint(1, 3) << QPoint(6, 3) << QPoint(7, 5) << QPoint(13, 5)
                                      << QPoint(13, 13) << QPoint(1, 13));
             p.setBrush(kYellow);
             p.drawPolygon(QPolygon() << QPoint(1, 13) << QPoint(4, 7) << QPoint(15, 7) << QPoint(13, 13));
         }},
        {ID_FILE_SAVE, [](QPainter& p) { floppy(p, 1, 1, 14); }},
        {ID_FILE_SAVEALL, [](QPainter& p) {
             // Two smaller disks are drawn 5 pixels apart; the second one covers part of the
             // first.
             floppy(p, 0, 0, 11);
             floppy(p, 5, 5, 11);
         }},
        {ID_EDIT_UNDO, [](QPainter& p) { curvedArrow(p, true, kBlue); }},
        {ID_EDIT_REDO, [](QPainter& p) { curvedArrow(p, false, kBlue); }},
        {ID_EDIT_CUT, [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(kInk, 1.5));
             // The blades are drawn first, and the red rings are drawn over their lower ends.
             p.drawLine(QPointF(5, 1), QPointF(10, 10));
             p.drawLine(QPointF(11, 1), QPointF(6, 10));
             p.setPen(QPen(kRed, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(2, 10, 4.5, 4.5));
             p.drawEllipse(QRectF(9.5, 10, 4.5, 4.5));
         }},
        {ID_EDIT_COPY, [](QPainter& p) {
             page(p, 1, 1, 8, 10);
             // The second page covers the first, and the lines are drawn only on it.
             page(p, 6, 5, 8, 10);
             textLines(p, 8, 9, 4, 3);
         }},
        {ID_EDIT_PASTE, [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(0xB0, 0x80, 0x40));
             // Draws the board, then the clip over its top edge, then the page over its lower
             // right corner.
             p.drawRect(1, 2, 10, 13);
             p.setBrush(kGrey);
             p.drawRect(4, 1, 4, 3);
             page(p, 6, 6, 9, 9);
         }},
        {ID_PROJECT_SETTINGS, [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(kGrey.darker(130));
             // Eight 3×4 teeth, one every 45°, reach from radius 3.5 to 7.5 around the center
             // (8,8). save and restore undo each translate and rotate.
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-1.5, -7.5, 3, 4));
                 p.restore();
             }
             // The body covers the inner ends of the teeth, and the white circle makes the hole.
             p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
             p.setBrush(kPaper);
             p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
         }},
        {ID_PROJECT_SYNC, [](QPainter& p) { circularArrows(p, kGreen); }},
        {ID_PROJECT_PUBLISH, [](QPainter& p) {
             globe(p, 1, 3, 12);
             // The upward arrow is drawn over the globe's right edge.
             arrow(p, QPoint(12, 15), QPoint(12, 4), kGreen);
         }},
        {ID_PROJECT_PUBLISHPAGE, [](QPainter& p) {
             page(p, 1, 1, 10, 14);
             textLines(p, 3, 6, 5, 4);
             arrow(p, QPoint(12, 15), QPoint(12, 5), kGreen);
         }},
        {ID_PROJECT_LIVEPAGE, [](QPainter& p) {
             page(p, 1, 1, 10, 14);
             globe(p, 6, 6, 9);
         }},
        {ID_VIEW_PROJECTEXPLORER, [](QPainter& p) {
             p.setPen(kInk);
             p.drawLine(3, 4, 3, 13);
             p.drawLine(3, 8, 7, 8);
             p.drawLine(3, 13, 7, 13);
             // The fills come first because the rectangles drawn after them only outline the
             // nodes.
             p.fillRect(1, 1, 5, 4, kYellow);
             p.fillRect(7, 6, 7, 4, kYellow);
             p.fillRect(7, 11, 7, 4, kPaper);
             p.drawRect(7, 11, 7, 4);
             p.drawRect(7, 6, 7, 4);
             p.drawRect(1, 1, 5, 4);
         }},
        {ID_VIEW_PROPERTIES, [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kPaper);
             p.drawRect(1, 1, 14, 14);
             // Each of the four rows gets a rule line, a blue name mark and a grey value mark. The
             // line at x 7 divides the names from the values.
             for (int i = 0; i < 4; ++i) {
                 p.drawLine(1, 4 + i * 3, 15, 4 + i * 3);
                 p.fillRect(3, 5 + i * 3, 3, 1, kBlue);
                 p.fillRect(9, 5 + i * 3, 5, 1, kGrey);
             }
             p.drawLine(7, 4, 7, 15);
         }},
        {ID_VIEW_TOOLBOX, [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kRed);
             // The red case is drawn first; the handle is only an outline, and a dark line marks
             // the lid.
             p.drawRect(1, 6, 14, 8);
             p.setBrush(Qt::NoBrush);
             p.drawRect(5, 3, 6, 3);
             p.fillRect(2, 9, 13, 1, kInk);
         }},
        {ID_VIEW_MESSAGES, [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kPaper);
             p.drawRect(1, 2, 14, 12);
             p.fillRect(3, 5, 2, 2, kBlue);
             p.fillRect(3, 9, 2, 2, kRed);
             textLines(p, 6, 5, 7, 1);
             textLines(p, 6, 9, 7, 1);
             p.fillRect(1, 2, 14, 2, kBlue);
         }},
        {ID_VIEW_SHOWBORDERS, [](QPainter& p) {
             // Dotted outer border and middle lines.
             p.setPen(QPen(kInk, 1, Qt::DotLine));
             p.drawRect(1, 1, 13, 13);
             p.drawLine(1, 7, 14, 7);
             p.drawLine(7, 1, 7, 14);
         }},
        {ID_VIEW_REVEALTAGS, [](QPainter& p) { letter(p, QStringLiteral("<>"), true, false, false, kBlue); }},
        {ID_TABLE_INSERTTABLE, [](QPainter& p) {
             grid(p, 1, 2, 3, 3, 4, 4);
             // Highlights the top row as a header. The line redrawn at row 6 restores the cell
             // border the fill covered.
             p.fillRect(2, 3, 11, 3, kBlue.lighter(150));
             p.setPen(kInk);
             p.drawLine(1, 6, 13, 6);
         }},
        {ID_TABLE_INSERTROW, [](QPainter& p) {
             grid(p, 1, 1, 3, 2, 4, 4);
             // The green plus sits at the lower right, over and beside the grid.
             plus(p, 11, 12, kGreen);
         }},
        {ID_TABLE_INSERTCOL, [](QPainter& p) {
             grid(p, 1, 1, 2, 3, 4, 4);
             plus(p, 12, 11, kGreen);
         }},
        {ID_TABLE_DELETEROWS, [](QPainter& p) {
             grid(p, 1, 1, 3, 2, 4, 4);
             cross(p, 11, 12, 3, kRed);
         }},
        {ID_TABLE_DELETECOLS, [](QPainter& p) {
             grid(p, 1, 1, 2, 3, 4, 4);
             cross(p, 12, 11, 3, kRed);
         }},
        {ID_TABLE_MERGECELLS, [](QPainter& p) {
             grid(p, 1, 3, 2, 2, 7, 5);
             // One highlight spans both cells of the top row, so they read as one merged cell.
             p.fillRect(2, 4, 13, 4, kBlue.lighter(150));
         }},
        {ID_TABLE_SPLITCELL, [](QPainter& p) {
             grid(p, 1, 3, 1, 2, 14, 5);
             p.setPen(QPen(kBlue, 1, Qt::DashLine));
             // A dashed line divides the top cell in two.
             p.drawLine(8, 3, 8, 8);
         }},
        {ID_FORMAT_BOLD, [](QPainter& p) { letter(p, QStringLiteral("B"), true, false, false); }},
        {ID_FORMAT_ITALIC, [](QPainter& p) { letter(p, QStringLiteral("I"), false, true, false); }},
        {ID_FORMAT_UNDERLINE, [](QPainter& p) { letter(p, QStringLiteral("U"), false, false, true); }},
        {ID_FORMAT_NUMBERS, [](QPainter& p) { listIcon(p, true); }},
        {ID_FORMAT_BULLETS, [](QPainter& p) { listIcon(p, false); }},
        {ID_FORMAT_OUTDENT, [](QPainter& p) { indentIcon(p, false); }},
        {ID_FORMAT_INDENT, [](QPainter& p) { indentIcon(p, true); }},
        {ID_FORMAT_LEFT, [](QPainter& p) { alignLines(p, Qt::AlignLeft); }},
        {ID_FORMAT_CENTER, [](QPainter& p) { alignLines(p, Qt::AlignHCenter); }},
        {ID_FORMAT_RIGHT, [](QPainter& p) { alignLines(p, Qt::AlignRight); }},
        // The colour buttons draw their current colour over rows 12 to 15.
        {ID_FORMAT_FORECOLOR, [](QPainter& p) {
             QFont f(QStringLiteral("DejaVu Sans"));
             f.setPixelSize(11);
             f.setBold(true);
             p.setFont(f);
             p.setPen(kInk);
             // The 12-pixel-high box keeps the letter above the colour band.
             p.drawText(QRect(0, -1, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
         }},
        {ID_FORMAT_BACKCOLOR, [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kPaper);
             // Draws a white diamond whose lower half is then filled yellow.
             p.drawPolygon(QPolygon() << QPoint(3, 6) << QPoint(8, 1) << QPoint(13, 6) << QPoint(8, 11));
             p.setBrush(kYellow);
             p.drawPolygon(QPolygon() << QPoint(3, 6) << QPoint(13, 6) << QPoint(8, 11));
         }},
        {ID_POSITION_SNAPTOGRID, [](QPainter& p) {
             // Draws dots every 3 pixels, on rows and columns 1, 4, 7, 10 and 13.
             for (int y = 1; y < 16; y += 3)
                 for (int x = 1; x < 16; x += 3) p.fillRect(x, y, 1, 1, kInk);
             p.fillRect(4, 4, 7, 7, kBlue.lighter(140));
             p.setPen(kBlue);
             p.drawRect(4, 4, 7, 7);
         }},
        {ID_POSITION_ABSOLUTE, [](QPainter& p) {
             // Four arrows with small heads point out from the center.
             arrow(p, QPoint(8, 8), QPoint(8, 1), kInk, 2);
             arrow(p, QPoint(8, 8), QPoint(8, 15), kInk, 2);
             arrow(p, QPoint(8, 8), QPoint(1, 8), kInk, 2);
             arrow(p, QPoint(8, 8), QPoint(15, 8), kInk, 2);
         }},
        {ID_POSITION_LOCK, [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(kInk, 2));
             p.setBrush(Qt::NoBrush);
             // The shackle is the top half of an 8×10 ellipse (0° to 180°) with legs down to row
             // 8. Antialiasing is then switched off for the body and keyhole.
             p.drawArc(QRectF(4, 1, 8, 10), 0, 180 * 16);
             p.drawLine(QPointF(4, 6), QPointF(4, 8));
             p.drawLine(QPointF(12, 6), QPointF(12, 8));
             p.setRenderHint(QPainter::Antialiasing, false);
             p.setPen(kInk);
             p.setBrush(kYellow);
             p.drawRect(2, 7, 12, 8);
             p.fillRect(7, 10, 2, 3, kInk);
         }},
        {ID_WEB_BACK, [](QPainter& p) { arrow(p, QPoint(14, 8), QPoint(2, 8), kGreen, 5); }},
        {ID_WEB_FORWARD, [](QPainter& p) { arrow(p, QPoint(2, 8), QPoint(14, 8), kGreen, 5); }},
        {ID_WEB_STOP, [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(kRed.darker(130));
             p.setBrush(kRed);
             QPolygonF octagon;
             for (int i = 0; i < 8; ++i) {
                 // The vertices sit at 22.5° + 45°·i on radius 7 around (8,8), so the edges lie
                 // flat at the top, bottom and sides. The first vertex is about (14.5, 10.7).
                 const double a = (22.5 + 45 * i) * 3.14159265 / 180;
                 octagon << QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a));
             }
             p.drawPolygon(octagon);
             cross(p, 8, 8, 3, kPaper);
         }},
        {ID_WEB_REFRESH, [](QPainter& p) { circularArrows(p, kBlue); }},
        {ID_WEB_GO, [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawEllipse(QRectF(1, 1, 14, 14));
             p.setBrush(kPaper);
             // Draws a white triangle pointing right over the green disk.
             p.drawPolygon(QPolygonF() << QPointF(6, 4) << QPointF(12, 8) << QPointF(6, 12));
         }},
    };
    // clang-format on
    return d;
}

}  // namespace

// A std::map holds each key at most once, so the count is either 0 or 1.
bool hasCommandIcon(int command) { return drawings().count(command) != 0; }

QIcon commandIcon(int command)
{
    // Icons are kept for the rest of the program, keyed by command. Commands without a drawing are
    // not cached and return an empty QIcon each time.
    static std::map<int, QIcon> cache;
    if (auto it = cache.find(command); it != cache.end()) return it->second;
    auto d = drawings().find(command);
    if (d == drawings().end()) return QIcon();
    // The 16×16 size matches the drawings' coordinates. The transparent fill leaves unpainted
    // pixels see-through.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so painting has ended before the pixmap becomes an
        // icon.
        QPainter painter(&pixmap);
        d->second(painter);
    }
    QIcon icon(pixmap);
    cache.emplace(command, icon);
    return icon;
}

}  // namespace zv::shell
