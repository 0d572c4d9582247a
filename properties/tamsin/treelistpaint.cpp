// Drawing of the tree list: grid, rows, value cells and the selected row's buttons.

#include <QPainter>

#include "properties/tamsin/buttonpictures.h"
#include "properties/tamsin/extreelistctrl.h"
#include "paintutil.h"

namespace zv::properties::tamsin {

namespace {

using rules::kRowHeight;

// Used for the grid lines and for the border of the expand boxes.
const QColor kGridColor(172, 172, 172);
const QColor kSignColor(100, 100, 100);

}  // namespace

void ExTreeListCtrl::resizeEvent(QResizeEvent*) { sizeLogic(); }

void ExTreeListCtrl::paintEvent(QPaintEvent*)
{
    layoutPass();
    QPainter p(this);
    const int W = clientWidth();
    const int H = height();
    p.fillRect(0, 0, W, H, palette().color(QPalette::Base));

    p.setPen(QPen(kGridColor, 1));
    // Horizontal lines fall on each multiple of kRowHeight up to the last one not below the
    // bottom, with at least one row; with rows 16 high and H 100, lines at 0, 16, … 96.
    int lastLine = H <= kRowHeight ? kRowHeight : kRowHeight * (H / kRowHeight);
    for (int y = 0; y <= lastLine; y += kRowHeight) p.drawLine(0, y, W, y);
    int right = 0;
    // Each vertical line sits at the running sum of the column widths, the right edge of that
    // column.
    for (int w : widths_) {
        right += w;
        p.drawLine(right, 0, right, H);
    }
    // Rows are drawn from top_ onward, each one kRowHeight below the previous; a row starting
    // exactly at H is still drawn, and ids the model no longer has are skipped.
    for (int i = top_; i < static_cast<int>(display_.size()); ++i) {
        int y = kRowHeight * (i - top_);
        if (y > H) break;
        if (const TreeListItem* row = model_.item(display_[i])) drawRow(p, *row, y);
    }
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(Qt::NoBrush);
    // The frame is drawn last so it lies over the grid and the rows.
    p.drawRect(0, 0, W - 1, H - 1);
}

void ExTreeListCtrl::drawRow(QPainter& p, const TreeListItem& row, int y)
{
    const bool group = row.HasChildren();
    // A group row, one with children, spans the whole client width; other rows fill only column 0,
    // the rest being left to drawCell.
    const int bgRight = group ? clientWidth() : (widths_.empty() ? 0 : widths_[0]);
    p.fillRect(QRect(QPoint(0, y + 1), QPoint(bgRight - 1, y + kRowHeight - 1)), palette().color(QPalette::Base));

    int cx = rules::captionX(expandBoxes_, indentByLevel_, row.level, group);
    QColor textColor;
    int shift = 0;
    // A selected row's highlight starts 4 pixels left of the caption and its text is shifted 1
    // pixel right and down.
    if (row.selected) {
        p.fillRect(QRect(QPoint(cx - 4, y + 1), QPoint(bgRight - 1, y + kRowHeight - 1)),
                   palette().color(QPalette::Highlight));
        textColor = palette().color(QPalette::HighlightedText);
        shift = 1;
    } else {
        p.fillRect(QRect(QPoint(cx - 2, y + 2), QPoint(bgRight - 2, y + kRowHeight - 2)),
                   palette().color(QPalette::Base));
        textColor = palette().color(QPalette::Text);
    }
    p.setFont(row.level == 0 && boldTopLevel_ ? boldFont_ : font_);
    p.setPen(textColor);
    // The width is clamped to 0 when the caption starts right of bgRight.
    QRect textRect(cx + shift, y + shift, std::max(0, bgRight - cx), kRowHeight);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, qs(row.GetCaption()));

    if (expandBoxes_ && group) {
        int mid = y + kRowHeight / 2;
        p.setPen(QPen(kGridColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(4, mid - 5, 10, 10);
        p.setPen(QPen(kSignColor, 1));
        p.drawLine(6, mid, 12, mid);
        // The minus stroke is always drawn; the vertical stroke added on a collapsed row turns it
        // into a plus.
        if (!row.expanded) p.drawLine(9, mid - 3, 9, mid + 3);
    }
    // Group rows show no value cells.
    if (group) return;
    for (int column = 1; column < static_cast<int>(widths_.size()); ++column) drawCell(p, row, column, y);
}

void ExTreeListCtrl::drawCell(QPainter& p, const TreeListItem& row, int column, int y)
{
    const TreeListCell* cell = row.cell(column);
    int L = rules::columnLeft(widths_, column);
    int Rcol = L + widths_[column];
    // The cell area is cleared even when the row has no cell for this column.
    p.fillRect(QRect(QPoint(L + 1, y + 1), QPoint(Rcol - 2, y + kRowHeight - 1)), palette().color(QPalette::Base));
    if (!cell) return;
    const int left = L + 4;
    // R is where the text must stop; each button drawn moves it left.
    int R = Rcol - 2;
    auto button = [&](ButtonPicture picture) {
        QRect r(QPoint(R - 15, y + 1), QPoint(R, y + kRowHeight - 1));
        p.fillRect(r, palette().color(QPalette::Button));
        drawButtonPicture(p, picture, R - 12, y + 6 - 5, palette());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    const int kind = cell->kind;
    if (row.selected) {
        // These range tests rely on the order of the ck constants; buttons appear only on the
        // selected row.
        if (kind >= ckList && kind <= ckEditListAlt) {
            button(ButtonPicture::Arrow);
            R -= 14;
        } else if (kind >= ckDialog && kind <= ckFont) {
            button(ButtonPicture::Ellipsis);
            R -= 14;
        } else if (kind >= ckListDialog) {
            button(ButtonPicture::Ellipsis);
            R -= 16;
            button(kind == ckReadOnlyDialog ? ButtonPicture::Cross : ButtonPicture::Arrow);
            R -= 14;
        }
    }
    // ckTrueFalse shows only its button, no text.
    if (kind == ckTrueFalse) return;
    if (isCheckKind(kind)) {
        int mid = (left + Rcol - 2) / 2;
        drawButtonPicture(p, cell->ticked ? ButtonPicture::Ticked : ButtonPicture::Unticked, mid - 8, y + 1, palette());
        return;
    }
    QString text =
        kind == ckPassword ? QString(static_cast<int>(qs(cell->text).size()), QLatin1Char('*')) : qs(cell->text);
    bool grey = kind == ckReadOnly || kind == ckReadOnlyDialog;
    p.setFont(font_);
    p.setPen(grey ? palette().color(QPalette::Disabled, QPalette::Text) : palette().color(QPalette::Text));
    p.drawText(QRect(left, y + 1, std::max(0, R - left), kRowHeight),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

}  // namespace zv::properties::tamsin
