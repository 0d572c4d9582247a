#include "tablewindow.h"

#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "basewnd.h"
#include "fieldlist.h"
#include "menus.h"
#include "viewwnd.h"

namespace zv::joindesigner {

namespace {

const QColor kActiveBorder(0xB4, 0xB4, 0xB4);
const QColor kInactiveBorder(0xF4, 0xF7, 0xFC);
const QColor kActiveCaption(0x0A, 0x24, 0x6A), kActiveGradient(0xA6, 0xCA, 0xF0);
const QColor kInactiveCaption(0x80, 0x80, 0x80), kInactiveGradient(0xC0, 0xC0, 0xC0);

}  // namespace

TableWindow::TableWindow(CBaseWnd* canvas, CViewWnd* table, QWidget* parent)
    : QWidget(parent), canvas_(canvas), table_(table), list_(new FieldList(canvas, table, this))
{
    setObjectName(QStringLiteral("tableWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(1, 1);
}

bool TableWindow::active() const
{
    const int index = canvas_->indexOf(table_);
    return index >= 0 && index == canvas_->selectedTable();
}

QRect TableWindow::captionRect() const { return QRect(kFrame, kFrame, std::max(0, width() - 2 * kFrame), kCaption); }

void TableWindow::resizeEvent(QResizeEvent*)
{
    list_->setGeometry(kFrame, kFrame + kCaption, std::max(0, width() - 2 * kFrame),
                       std::max(0, height() - 2 * kFrame - kCaption));
}

void TableWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool on = active();
    p.fillRect(rect(), on ? kActiveBorder : kInactiveBorder);
    const QRect caption = captionRect();
    QLinearGradient gradient(caption.topLeft(), caption.topRight());
    gradient.setColorAt(0, on ? kActiveCaption : kInactiveCaption);
    gradient.setColorAt(1, on ? kActiveGradient : kInactiveGradient);
    p.fillRect(caption, gradient);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(on ? Qt::white : QColor(0xD4, 0xD0, 0xC8));
    p.drawText(caption.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, table_->caption());
    // A raised edge round the whole window.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

Qt::Edges TableWindow::edgesAt(const QPoint& pos) const
{
    Qt::Edges edges;
    if (pos.x() < kFrame) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kFrame) edges |= Qt::RightEdge;
    if (pos.y() < kFrame) edges |= Qt::TopEdge;
    if (pos.y() >= height() - kFrame) edges |= Qt::BottomEdge;
    return edges;
}

void TableWindow::mousePressEvent(QMouseEvent* event)
{
    QPointer<TableWindow> self(this);
    canvas_->selectTable(canvas_->indexOf(table_));
    if (!self || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    edges_ = edgesAt(pos);
    if (!edges_ && !captionRect().contains(pos)) return;
    tracking_ = true;
    pressGlobal_ = event->globalPosition().toPoint();
    startGeometry_ = geometry();
}

void TableWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!tracking_) {
        const Qt::Edges e = edgesAt(pos);
        if ((e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge)))
            setCursor((e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge))
                          ? Qt::SizeFDiagCursor
                          : Qt::SizeBDiagCursor);
        else if (e & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (e)
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal_;
    QRect g = startGeometry_;
    if (!edges_) {
        g.translate(delta);
    } else {
        if (edges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + delta.x(), g.right()));
        if (edges_ & Qt::RightEdge) g.setRight(std::max(g.right() + delta.x(), g.left()));
        if (edges_ & Qt::TopEdge) g.setTop(std::min(g.top() + delta.y(), g.bottom()));
        if (edges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + delta.y(), g.top()));
    }
    setGeometry(g);
    canvas_->tableMovedByUser(table_, g.translated(canvas_->scroll()));
}

void TableWindow::mouseReleaseEvent(QMouseEvent*) { tracking_ = false; }

void TableWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && captionRect().contains(event->position().toPoint()))
        canvas_->runTableCommand(table_, cmdTableAlias);
}

void TableWindow::contextMenuEvent(QContextMenuEvent* event)
{
    const int command = execMenu(tableMenu(), event->globalPos(), this);
    if (command) canvas_->runTableCommand(table_, command);
}

}  // namespace zv::joindesigner
