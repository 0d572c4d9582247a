/*
 * Draws the colour popup and turns mouse movement and clicks into a highlighted cell and a chosen
 * colour. All positions come from the wheel geometry functions, so painting and hit-testing agree.
 * popup resets the hot cell and notes whether a mouse button is still held from the opening click;
 * the release handler uses that flag so the click that opened the popup does not close it. choose
 * hides the popup and then emits picked with the automatic colour, a fixed colour or the result of
 * the moreColors callback.
 */
#include "colorweel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <utility>
#include <QPainter>
#include <qdrawutil.h>

#include "colorvalue.h"
#include "colorwheelgeometry.h"

namespace zv::shell {

namespace {

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

CColorWeel::CColorWeel(COLORREF automatic, std::function<Variant()> moreColors, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), automatic_(automatic), moreColors_(std::move(moreColors))
{
    setFixedSize(wheel::kWidth, wheel::kHeight);
    setMouseTracking(true);
    // Closing only hides the widget, so popup can show the same one again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
}

void CColorWeel::popup(const QPoint& topLeft)
{
    hot_ = -1;
    // If a button is down now, the next release belongs to the press that opened the popup.
    openingClick_ = QGuiApplication::mouseButtons() != Qt::NoButton;
    move(topLeft);
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

void CColorWeel::setHot(int cell)
{
    // Only the old and new cells are repainted, not the whole popup; an unchanged cell repaints
    // nothing.
    if (cell == hot_) return;
    int old = hot_;
    hot_ = cell;
    if (old >= 0) update(toQRect(wheel::cellRect(old)));
    if (cell >= 0) update(toQRect(wheel::cellRect(cell)));
}

void CColorWeel::mouseMoveEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    setHot(wheel::cellAt(p.x(), p.y()));
}

void CColorWeel::leaveEvent(QEvent*) { setHot(-1); }

void CColorWeel::mousePressEvent(QMouseEvent* event)
{
    // A press inside the popup starts a new click, so its release is a real choice.
    openingClick_ = false;
    QWidget::mousePressEvent(event);
}

void CColorWeel::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    if (!rect().contains(p)) {
        // The button that opened the popup was let go where it was pressed: the popup
        // stays for a click on a cell (a drag from the button onto a cell chooses at once).
        if (std::exchange(openingClick_, false)) return;
        hide();
        return;
    }
    openingClick_ = false;
    // A release on a gap between cells, where cellAt gives -1, leaves the popup open.
    int cell = wheel::cellAt(p.x(), p.y());
    if (cell >= 0) choose(cell);
}

void CColorWeel::choose(int cell)
{
    // Hidden before the dialog opens and before picked is emitted, so the popup is gone whatever
    // the dialog or the receiver does.
    hide();
    if (cell == wheel::kAutomatic) {
        emit picked(automatic_);
    } else if (auto color = wheel::cellColor(cell)) {
        emit picked(*color);
    } else if (cell == wheel::kMoreColors && moreColors_) {
        // Only a colour text counts: a cancelled dialog ("none", "") changes nothing.
        if (auto chosen = colorFromDialogResult(moreColors_())) emit picked(*chosen);
    }
}

void CColorWeel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.button());
    qDrawWinPanel(&p, rect(), pal, false);

    for (int cell = 0; cell < wheel::kCells; ++cell) {
        QRect r = toQRect(wheel::cellRect(cell));
        QRect content = r;
        // The hot cell gets a light, shaded frame and its swatch shrinks by 3 pixels on each side;
        // other colour cells shrink by 1.
        if (cell == hot_) {
            p.fillRect(r, pal.light());
            qDrawShadeRect(&p, r, pal, false, 1);
            content = r.adjusted(3, 3, -3, -3);
        } else if (wheel::cellColor(cell)) {
            content = r.adjusted(1, 1, -1, -1);
        }
        if (auto color = wheel::cellColor(cell)) {
            // The shadow fill shows as a one-pixel border around the colour.
            p.fillRect(content, pal.shadow());
            p.fillRect(content.adjusted(1, 1, -1, -1), toQColor(*color));
        } else if (cell == wheel::kAutomatic) {
            // An 18-pixel square 4 pixels in from the left, centred vertically: in the 26-pixel
            // Automatic cell its top is (26 - 18) / 2 = 4 pixels down.
            QRect swatch(r.left() + 4, r.top() + (r.height() - 18) / 2, 18, 18);
            p.fillRect(swatch, toQColor(automatic_));
            p.setPen(pal.shadow().color());
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
            p.setPen(pal.buttonText().color());
            p.drawText(r, Qt::AlignCenter, QStringLiteral("Automatic"));
        } else {
            p.setPen(pal.buttonText().color());
            p.drawText(r, Qt::AlignCenter, QStringLiteral("More colors..."));
        }
    }
    p.setPen(pal.buttonText().color());
    p.drawText(toQRect(wheel::labelRect()), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
               QStringLiteral("Standard Colors"));
    // Etched lines under "Automatic" and above "More colors...".
    Rect top = wheel::cellRect(wheel::kAutomatic);
    Rect bottom = wheel::cellRect(wheel::kMoreColors);
    qDrawShadeLine(&p, top.left, top.bottom + 2, top.right - 1, top.bottom + 2, pal, true, 1, 0);
    qDrawShadeLine(&p, bottom.left, bottom.top - 3, bottom.right - 1, bottom.top - 3, pal, true, 1, 0);
}

}  // namespace zv::shell
