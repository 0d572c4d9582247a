#include "toolboxitems.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace zv::toolbox {

CToolBoxItems::CToolBoxItems(QWidget* parent) : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this))
{
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    layout_.setIconSize(icon, icon);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    setMouseTracking(true);
    bar_->hide();
    QObject::connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        ItemLayout::ScrollCode code = ItemLayout::Other;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = ItemLayout::LineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = ItemLayout::LineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = ItemLayout::PageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = ItemLayout::PageDown; break;
        case QAbstractSlider::SliderMove: code = ItemLayout::Thumb; break;
        default: break;
        }
        if (layout_.scroll(code, bar_->sliderPosition())) repaint();
        // The bar shows the item position, not its own stepping.
        bar_->setSliderPosition(layout_.first());
    });
}

int CToolBoxItems::addItem(const ToolBoxItem& item)
{
    items_.push_back(item);
    layout_.setCount(int(items_.size()));
    updateScrollBar();
    update();
    return int(items_.size()) - 1;
}

void CToolBoxItems::clear()
{
    items_.clear();
    layout_.reset();
    updateScrollBar();
    update();
}

void CToolBoxItems::setListLayout(bool on)
{
    layout_.setListLayout(on);
    updateScrollBar();
    update();
}

void CToolBoxItems::updateScrollBar()
{
    // The items are laid out in the area left of the bar when it shows.
    QRect client = rect();
    layout_.setClient(client);
    layout_.updateScroll();
    if (layout_.scrollBarShown()) {
        const int w = bar_->sizeHint().width();
        layout_.setClient(client.adjusted(0, 0, -w, 0));
        layout_.updateScroll();
    }
    if (layout_.scrollBarShown()) {
        const int w = bar_->sizeHint().width();
        bar_->setGeometry(width() - w, 0, w, height());
        bar_->setRange(0, std::max(0, layout_.count() - 1));
        bar_->setPageStep(std::max(1, layout_.capacity()));
        bar_->setSliderPosition(layout_.first());
        bar_->show();
    } else {
        layout_.setClient(client);
        bar_->hide();
    }
}

QString CToolBoxItems::tooltipAt(const QPoint& p) const
{
    if (!tooltips_) return {};
    int i = layout_.hitTest(p);
    return i >= 0 ? items_[size_t(i)].tooltip : QString();
}

bool CToolBoxItems::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QString tip = tooltipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, layout_.itemRect(layout_.hitTest(help->pos())));
        return true;
    }
    return QWidget::event(e);
}

void CToolBoxItems::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    if (items_.empty()) return;
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (int i = layout_.first(); i <= layout_.last() && i < int(items_.size()); ++i) {
        const ToolBoxItem& item = items_[size_t(i)];
        QRect r = layout_.itemRect(i);
        p.fillRect(r, pal.color(QPalette::Button));
        const bool sunken = i == layout_.pressed() && layout_.buttonDown();
        const bool raised = !sunken && layout_.tracking() && i == layout_.hot();
        if (sunken || raised) {
            QRect f = r.adjusted(0, 0, -1, -1);
            p.setPen(pal.color(sunken ? QPalette::Dark : QPalette::Light));
            p.drawLine(f.topLeft(), f.topRight());
            p.drawLine(f.topLeft(), f.bottomLeft());
            p.setPen(pal.color(sunken ? QPalette::Light : QPalette::Dark));
            p.drawLine(f.bottomLeft(), f.bottomRight());
            p.drawLine(f.topRight(), f.bottomRight());
        }
        if (layout_.listLayout()) {
            QRect iconRect(r.left() + 4, r.top() + (r.height() - iconSize) / 2, iconSize, iconSize);
            item.icon.paint(&p, iconRect);
            QRect text(r.left() + iconSize + 8, r.top(), r.width() - iconSize - 8, r.height());
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       fontMetrics().elidedText(item.caption, Qt::ElideRight, text.width()));
        } else {
            item.icon.paint(&p, QRect(r.left() + 4, r.top() + 4, iconSize, iconSize));
        }
    }
}

void CToolBoxItems::resizeEvent(QResizeEvent*) { updateScrollBar(); }

void CToolBoxItems::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    layout_.press(e->position().toPoint());
    update();
}

void CToolBoxItems::mouseMoveEvent(QMouseEvent* e)
{
    if (layout_.move(e->position().toPoint()) == ItemLayout::Action::Drag) {
        update();
        startDrag();
        return;
    }
    update();
}

void CToolBoxItems::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    int pressed = layout_.pressed();
    ItemLayout::Action action = layout_.release(e->position().toPoint());
    update();
    if (action == ItemLayout::Action::Run && runItem) runItem(items_[size_t(pressed)].script);
}

void CToolBoxItems::leaveEvent(QEvent*)
{
    if (!layout_.buttonDown()) {
        layout_.move(QPoint(-1, -1));
        update();
    }
}

void CToolBoxItems::startDrag()
{
    int pressed = layout_.pressed();
    if (pressed < 0 || pressed >= int(items_.size())) return;
    const QString script = items_[size_t(pressed)].script;
    // A private type: nothing outside the IDE is handed data it cannot use.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kItemMimeType), script.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(items_[size_t(pressed)].icon.pixmap(16, 16));
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // The item goes into the active page wherever the drag ended.
    if (runItem) runItem(script);
}

}  // namespace zv::toolbox
