/*
 * Implements a split colour button that keeps a current colour, starting at the automatic one, and
 * draws it as a bar under its action's icon. A click on the main part emits colorChosen with that
 * colour. A left press on the arrow opens a colour wheel popup, made once and kept as a child,
 * whose pick becomes the current colour and is emitted at once. The action's changed signal keeps
 * enabled state, tooltip, visibility and icon in step.
 */
#include "twopartbtn.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>

#include "colorwheelgeometry.h"

namespace zv::shell {

CTwoPartBtn::CTwoPartBtn(int command, COLORREF automatic, QAction* action, std::function<Variant()> moreColors,
                         QWidget* parent)
    : QToolButton(parent),
      command_(command),
      automatic_(automatic),
      color_(automatic),
      action_(action),
      moreColors_(std::move(moreColors))
{
    // MenuButtonPopup gives the button a separate arrow sub-control, which mousePressEvent tests
    // for itself.
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // action_ is a QPointer, so once the action is deleted syncFromAction returns at once.
    if (action) connect(action, &QAction::changed, this, &CTwoPartBtn::syncFromAction);
    connect(this, &QToolButton::clicked, this, [this] { emit colorChosen(command_, color_); });
    // Run once here so the button starts with the action's state and a bar in the automatic
    // colour.
    syncFromAction();
}

void CTwoPartBtn::syncFromAction()
{
    if (!action_) return;
    setEnabled(action_->isEnabled());
    setToolTip(action_->toolTip());
    setVisible(action_->isVisible());
    updateIcon();
}

void CTwoPartBtn::updateIcon()
{
    QIcon base = action_ ? action_->icon() : QIcon();
    // Without an icon, a transparent 16x16 pixmap is used so the colour bar still shows.
    QPixmap pm = base.isNull() ? QPixmap(16, 16) : base.pixmap(16, 16);
    if (base.isNull()) pm.fill(Qt::transparent);
    // The current colour as a bar over the image's rows 12 to 15.
    if (pm.width() >= 9) {
        QPainter p(&pm);
        p.fillRect(QRect(0, 12, pm.width(), 4), QColor(GetRValue(color_), GetGValue(color_), GetBValue(color_)));
    }
    setIcon(QIcon(pm));
}

void CTwoPartBtn::setColor(COLORREF color)
{
    color_ = color;
    updateIcon();
}

void CTwoPartBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // The arrow's rectangle comes from the style; a press inside it opens the wheel and
        // returns without calling the base, so no clicked signal is emitted for the arrow.
        QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
        if (arrow.isValid() && arrow.contains(event->position().toPoint())) {
            openPopup();
            return;
        }
    }
    QToolButton::mousePressEvent(event);
}

void CTwoPartBtn::openPopup()
{
    if (!popup_) {
        // The popup is made on first use and the picked connection is made only then, so each pick
        // is emitted once.
        popup_ = new CColorWeel(automatic_, moreColors_, this);
        connect(popup_, &CColorWeel::picked, this, [this](COLORREF c) {
            setColor(c);
            emit colorChosen(command_, c);
        });
    }
    // The anchor is the button's bottom-left corner in global coordinates.
    QPoint anchor = mapToGlobal(QPoint(0, height()));
    QScreen* s = screen();
    QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // The bounds go as left, top, right, bottom, with right and bottom one past the area: a
    // 1920x1040 area at the origin becomes {0, 0, 1920, 1040}.
    Point at = wheel::placement({anchor.x(), anchor.y()}, {avail.left(), avail.top(), avail.left() + avail.width(),
                                                           avail.top() + avail.height()});
    popup_->popup(QPoint(at.x, at.y));
}

}  // namespace zv::shell
