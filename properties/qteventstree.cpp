/*
 * Implements IEventsTree over a QTreeWidget and filters right-clicks in its widget. Each inserted
 * item gets a new handle from next_, stored in the item under kHandleRole and mapped back to the
 * item in items_. The caller's long data goes under kDataRole. Inserts, removals, clearing and
 * selection run under QSignalBlocker, so changes made through the interface emit no widget
 * signals. Removing an item first erases its whole subtree from items_, so no handle outlives its
 * item.
 */
#include "qteventstree.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace zv::properties {

namespace {
// Handles start at 1; an item with no handle role reads as 0 through toInt, which is also the "no
// item" handle.
constexpr int kHandleRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole;
}  // namespace

QTreeWidgetItem* EventsTreeWidget::labelItemAt(QPoint at) const
{
    QTreeWidgetItem* hit = itemAt(at);
    if (!hit) return nullptr;
    // The item's rectangle starts after its indentation; its icon and label end with the text.
    const QRect row = visualItemRect(hit);
    // Example: a row starting at x 20 with 16-pixel icons and a 50-pixel label ends at 20 + 16 + 8
    // + 50 = 94, so a click at x 100 is off the label.
    const int labelEnd = row.left() + iconSize().width() + 8 + fontMetrics().horizontalAdvance(hit->text(0));
    return at.x() >= row.left() && at.x() <= labelEnd ? hit : nullptr;
}

bool EventsTreeWidget::offLabel(const QMouseEvent& event) const
{
    // Only right buttons are filtered; left clicks anywhere on the row reach QTreeWidget.
    return event.button() == Qt::RightButton && !labelItemAt(event.position().toPoint());
}

void EventsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (offLabel(*event)) {
        // The event is accepted without calling the base handler, so the current item and the
        // selection stay as they were.
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void EventsTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (offLabel(*event)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

TreeItem QtEventsTree::handleOf(QTreeWidgetItem* item) const { return item ? item->data(0, kHandleRole).toInt() : 0; }

QTreeWidgetItem* QtEventsTree::itemOf(TreeItem h) const
{
    auto it = items_.find(h);
    return it == items_.end() ? nullptr : it->second;
}

void QtEventsTree::clear()
{
    QSignalBlocker quiet(widget_);
    widget_->clear();
    items_.clear();
}

TreeItem QtEventsTree::insert(TreeItem parentHandle, const std::string& text, long data, TreeItem after)
{
    QTreeWidgetItem* parentItem = itemOf(parentHandle);
    // Handle 0 means top level; a nonzero parent handle that is not in items_ inserts nothing and
    // returns 0.
    if (parentHandle && !parentItem) return 0;
    QSignalBlocker quiet(widget_);
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    TreeItem h = next_++;
    item->setData(0, kHandleRole, h);
    item->setData(0, kDataRole, qlonglong(data));
    int count = parentItem ? parentItem->childCount() : widget_->topLevelItemCount();
    int index = count;
    // kFirst puts the item at the front. An after handle that is unknown, or not a child of this
    // parent (index -1), appends at the end. Example: with three children and after the second,
    // index becomes 2.
    if (after == kFirst) {
        index = 0;
    } else if (QTreeWidgetItem* a = itemOf(after)) {
        int at = parentItem ? parentItem->indexOfChild(a) : widget_->indexOfTopLevelItem(a);
        if (at >= 0) index = at + 1;
    }
    if (parentItem)
        parentItem->insertChild(index, item);
    else
        widget_->insertTopLevelItem(index, item);
    items_[h] = item;
    return h;
}

void QtEventsTree::forget(QTreeWidgetItem* item)
{
    // Children are forgotten first so every descendant's handle leaves items_; deleting a
    // QTreeWidgetItem deletes its children, and their entries would otherwise point at freed
    // items.
    for (int i = 0; i < item->childCount(); ++i) forget(item->child(i));
    items_.erase(handleOf(item));
}

void QtEventsTree::remove(TreeItem h)
{
    QTreeWidgetItem* item = itemOf(h);
    if (!item) return;
    QSignalBlocker quiet(widget_);
    forget(item);
    delete item;
}

TreeItem QtEventsTree::parent(TreeItem h) const
{
    QTreeWidgetItem* item = itemOf(h);
    // A top-level item has a null parent, which handleOf turns into 0.
    return item ? handleOf(item->parent()) : 0;
}

std::vector<TreeItem> QtEventsTree::children(TreeItem h) const
{
    std::vector<TreeItem> out;
    // Handle 0 lists the top-level items; an unknown handle gives an empty list.
    if (!h) {
        for (int i = 0; i < widget_->topLevelItemCount(); ++i) out.push_back(handleOf(widget_->topLevelItem(i)));
    } else if (QTreeWidgetItem* item = itemOf(h)) {
        for (int i = 0; i < item->childCount(); ++i) out.push_back(handleOf(item->child(i)));
    }
    return out;
}

std::string QtEventsTree::text(TreeItem h) const
{
    QTreeWidgetItem* item = itemOf(h);
    return item ? item->text(0).toStdString() : std::string();
}

long QtEventsTree::data(TreeItem h) const
{
    QTreeWidgetItem* item = itemOf(h);
    return item ? long(item->data(0, kDataRole).toLongLong()) : 0;
}

void QtEventsTree::setData(TreeItem h, long data)
{
    if (QTreeWidgetItem* item = itemOf(h)) item->setData(0, kDataRole, qlonglong(data));
}

TreeItem QtEventsTree::selected() const { return handleOf(widget_->currentItem()); }

void QtEventsTree::select(TreeItem h)
{
    QSignalBlocker quiet(widget_);
    // An unknown handle passes null, which leaves no current item.
    widget_->setCurrentItem(itemOf(h));
}

void QtEventsTree::expand(TreeItem h)
{
    if (QTreeWidgetItem* item = itemOf(h)) item->setExpanded(true);
}

bool QtEventsTree::isExpanded(TreeItem h) const
{
    QTreeWidgetItem* item = itemOf(h);
    return item && item->isExpanded();
}

bool QtEventsTree::isVisible() const { return widget_->isVisible(); }

}  // namespace zv::properties
