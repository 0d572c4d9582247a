#include "canvaswidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include "fieldlist.h"
#include "linkpaint.h"
#include "menus.h"
#include "tablewindow.h"

namespace zv::joindesigner {

// The white area under the table windows: draws the links and takes the presses between tables.
class CanvasArea : public QWidget {
public:
    CanvasArea(CBaseWnd* canvas, CanvasWidget* owner) : QWidget(owner), canvas_(canvas), owner_(owner)
    {
        setObjectName(QStringLiteral("canvasArea"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        for (int i = 0; i < canvas_->linkCount(); ++i) {
            LinkPath path;
            if (owner_->pathOf(i, &path))
                paintLink(p, path, canvas_->link(i)->type(),
                          canvas_->link(i)->selected() ? LinkStroke::Selected : LinkStroke::Normal);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        QPointer<CanvasArea> self(this);
        if (event->button() == Qt::LeftButton) {
            canvas_->selectLink(owner_->linkAt(pos));
            if (self) setFocus(Qt::MouseFocusReason);
        } else if (event->button() == Qt::RightButton) {
            const int hit = owner_->linkAt(pos);
            canvas_->selectLink(hit);
            if (!self) return;
            const QPoint global = event->globalPosition().toPoint();
            if (hit >= 0) {
                const int checked = cmdInnerJoin + canvas_->link(hit)->type();
                if (const int command = execMenu(linkMenu(), global, this, checked)) canvas_->runCommand(command);
            } else if (const int command = execMenu(canvasMenu(), global, this)) {
                canvas_->runCommand(command);
            }
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) canvas_->runCommand(cmdEditLink);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Delete)
            canvas_->deleteSelection();
        else
            QWidget::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent*) override { canvas_->redraw(); }

    // The wheel scrolls the canvas as its vertical bar would.
    void wheelEvent(QWheelEvent* event) override { QApplication::sendEvent(owner_->verticalBar(), event); }

private:
    CBaseWnd* canvas_;
    CanvasWidget* owner_;
};

CanvasWidget::CanvasWidget(CBaseWnd* canvas, QWidget* parent)
    : QFrame(parent),
      canvas_(canvas),
      area_(new CanvasArea(canvas, this)),
      hbar_(new QScrollBar(Qt::Horizontal, this)),
      vbar_(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("canvas"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    grid->setSpacing(0);
    grid->addWidget(area_, 0, 0);
    grid->addWidget(vbar_, 0, 1);
    grid->addWidget(hbar_, 1, 0);
    for (QScrollBar* bar : {hbar_, vbar_}) {
        bar->setRange(0, kScrollMax);
        bar->setPageStep(kScrollPage);
        bar->setSingleStep(1);
        bar->setValue(0);
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
    }
    hbar_->setValue(canvas_->scroll().x());
    vbar_->setValue(canvas_->scroll().y());
    canvas_->setView(this);
    for (int i = 0; i < canvas_->tableCount(); ++i) tableAdded(canvas_->table(i));
    area_->setFocus();
}

CanvasWidget::~CanvasWidget()
{
    if (canvas_->view() == this) canvas_->setView(nullptr);
}

QWidget* CanvasWidget::area() const { return area_; }

QSize CanvasWidget::clientSize() const { return area_->size(); }

TableWindow* CanvasWidget::windowOf(const CViewWnd* table) const
{
    const auto it = windows_.find(table);
    return it == windows_.end() ? nullptr : it->second.data();
}

void CanvasWidget::place(TableWindow* window)
{
    window->setGeometry(window->table()->rect().translated(-canvas_->scroll()));
}

void CanvasWidget::tableAdded(CViewWnd* table)
{
    auto* window = new TableWindow(canvas_, table, area_);
    windows_[table] = window;
    connect(window->list(), &FieldList::rowsScrolled, area_, qOverload<>(&QWidget::update));
    place(window);
    window->show();
}

void CanvasWidget::tableRemoved(CViewWnd* table)
{
    const auto it = windows_.find(table);
    if (it == windows_.end()) return;
    // The window may be handling the very event that removes it.
    if (it->second) it->second->deleteLater();
    if (it->second) it->second->hide();
    windows_.erase(it);
    area_->update();
}

void CanvasWidget::tableUpdated(CViewWnd* table)
{
    if (TableWindow* window = windowOf(table)) {
        place(window);
        window->list()->refresh();
        window->update();
    }
}

void CanvasWidget::raiseTable(CViewWnd* table)
{
    if (TableWindow* window = windowOf(table)) window->raise();
}

int CanvasWidget::selectedRow(CViewWnd* table) const
{
    const TableWindow* window = windowOf(table);
    return window ? window->list()->selectedRow() : -1;
}

void CanvasWidget::clearRowSelection(CViewWnd* table)
{
    if (TableWindow* window = windowOf(table)) window->list()->setSelectedRow(-1);
}

void CanvasWidget::redraw()
{
    for (auto& [table, window] : windows_)
        if (window) window->update();
    area_->update();
}

void CanvasWidget::scrolled()
{
    canvas_->setScroll(QPoint(hbar_->value(), vbar_->value()));
    for (auto& [table, window] : windows_)
        if (window) place(window);
    area_->update();
}

bool CanvasWidget::pathOf(int index, LinkPath* path) const
{
    const CWndLink* link = canvas_->link(index);
    const TableWindow* left = windowOf(link->left());
    const TableWindow* right = windowOf(link->right());
    if (!left || !right) return false;
    auto boxOf = [](const QRect& r) {
        return zv::joindesigner::Box{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    auto rowOf = [&](const TableWindow* window, int row) {
        const FieldList* list = window->list();
        const QRect r = list->rowRect(row);
        const QPoint top = list->viewport()->mapTo(area_, r.topLeft());
        return zv::joindesigner::Box{0, top.y(), 0, top.y() + r.height()};
    };
    *path = linkPath(boxOf(left->geometry()), rowOf(left, link->leftField()), boxOf(right->geometry()),
                     rowOf(right, link->rightField()));
    return true;
}

int CanvasWidget::linkAt(const QPoint& pos) const
{
    for (int i = 0; i < canvas_->linkCount(); ++i) {
        LinkPath path;
        if (pathOf(i, &path) && linkHit(area_->size(), path, canvas_->link(i)->type(), pos)) return i;
    }
    return -1;
}

}  // namespace zv::joindesigner
