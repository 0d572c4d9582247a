#include "treeview.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>

#include "treectrlex.h"

namespace zv::explorer {

namespace {

// Hands the typed label to the tree instead of writing it: the tree decides
// whether the node takes it (the engine may refuse, or relabel it later).
class CSubEdit : public QStyledItemDelegate {
public:
    CSubEdit(CTreeCtrlEx* tree, QTreeWidget* view) : QStyledItemDelegate(view), tree_(tree), view_(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* node = view_->itemFromIndex(index);
        // One edit ends once: a message box that the end shows takes the focus from the
        // editor, which would hand its text over a second time.
        if (!line || !node || line->property(kCommitted).toBool()) return;
        line->setProperty(kCommitted, true);
        tree_->endLabelEdit(node, line->text());
    }

private:
    static constexpr const char* kCommitted = "zvCommitted";
    CTreeCtrlEx* tree_;
    QTreeWidget* view_;
};

}  // namespace

TreeView::TreeView(CTreeCtrlEx* tree) : tree_(tree)
{
    setObjectName(QStringLiteral("projectTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CSubEdit(tree, this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAutoScroll(true);
    // Long labels widen the column and the tree scrolls sideways instead of cutting them.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Folders open under a held drag after a short wait; pages never do.
    expandTimer_.setSingleShot(true);
    expandTimer_.setInterval(10);
    connect(&expandTimer_, &QTimer::timeout, this, [this] {
        if (expandTarget_ && !expandTarget_->isExpanded()) expandTarget_->setExpanded(true);
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { tree_->onExpanded(i); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { tree_->onCollapsed(i); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { tree_->onSelectionChanged(); });
}

void TreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* node = currentItem();
    if (!tree_->takeDragGuard()) return;
    if (!node || CTreeCtrlEx::kindOf(node) != kNodePage) return;
    dragged_ = node;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPageNodeMimeType), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(node->icon(0).pixmap(16, 16));
    drag->exec(Qt::MoveAction);
    expandTimer_.stop();
    // A drop on one of the page's own nodes is refused while dragging (the cursor says so)
    // but still answered with its message when the button is released there.
    if (dragged_) {
        QTreeWidgetItem* under = itemAt(viewport()->mapFromGlobal(QCursor::pos()));
        QTreeWidgetItem* dragged = dragged_;
        dragged_ = nullptr;
        if (under && CTreeCtrlEx::isAncestor(dragged, under)) tree_->dropPage(dragged, under);
    }
}

bool TreeView::acceptsDrop(const QDropEvent* e, QTreeWidgetItem* target) const
{
    if (e->source() != this || !dragged_ || !e->mimeData()->hasFormat(QString::fromLatin1(kPageNodeMimeType)))
        return false;
    const int kind = target ? CTreeCtrlEx::kindOf(target) : kNodeNone;
    return kind == kNodePages || kind == kNodeFolder;
}

void TreeView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->source() == this && dragged_)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TreeView::dragMoveEvent(QDragMoveEvent* e)
{
    expandTimer_.stop();
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    // Scrolling near the edges is the view's own.
    QTreeWidget::dragMoveEvent(e);
    if (target && target->childCount() > 0 && !target->isExpanded() && CTreeCtrlEx::kindOf(target) != kNodePage) {
        expandTarget_ = target;
        expandTimer_.start();
    }
    if (acceptsDrop(e, target))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TreeView::dragLeaveEvent(QDragLeaveEvent* e)
{
    expandTimer_.stop();
    QTreeWidget::dragLeaveEvent(e);
}

void TreeView::dropEvent(QDropEvent* e)
{
    expandTimer_.stop();
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    if (e->source() != this || !dragged_) {
        e->ignore();
        return;
    }
    // The tree moves the node itself once the engine has moved the file.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    QTreeWidgetItem* dragged = dragged_;
    dragged_ = nullptr;
    tree_->dropPage(dragged, target);
}

void TreeView::keyPressEvent(QKeyEvent* e)
{
    if (state() != QAbstractItemView::EditingState) {
        if (e->key() == Qt::Key_Delete) {
            tree_->runCommand(ID_DELETE_KEY);
            return;
        }
        if (e->key() == Qt::Key_F2) {
            tree_->beginLabelEdit(currentItem());
            return;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidgetItem* node = itemAt(e->position().toPoint());
    if (node && node != currentItem()) setCurrentItem(node);
    if (!node) {
        QTreeWidget::mouseDoubleClickEvent(e);
        return;
    }
    if (tree_->onDoubleClick(node)) QTreeWidget::mouseDoubleClickEvent(e);
}

void TreeView::contextMenuEvent(QContextMenuEvent* e)
{
    QTreeWidgetItem* node = nullptr;
    QPoint at;
    if (e->reason() == QContextMenuEvent::Mouse) {
        node = itemAt(e->pos());
        if (!node) return;
        setCurrentItem(node);
        at = e->globalPos();
    } else {
        // From the keyboard: at the selected node's label.
        node = currentItem();
        if (!node) return;
        at = viewport()->mapToGlobal(visualItemRect(node).topLeft());
    }
    tree_->showContextMenu(node, at);
}

}  // namespace zv::explorer
