#pragma once
// The events tree of the Events tab on screen: IEventsTree over a QTreeWidget.
// Handles are numbers kept in the items; selecting through the interface
// tells nobody (the view's logic runs its handlers itself).

#include <map>

#include <QTreeWidget>

#include "eventstree.h"

namespace zv::properties {

// The events tree's widget. A right-click takes an item only on its icon or label: in the
// indentation or beside the label it neither selects (which would rebuild the action list)
// nor opens a menu.
class EventsTreeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // The item whose icon or label lies under a point of the viewport; null elsewhere.
    QTreeWidgetItem* labelItemAt(QPoint at) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool offLabel(const QMouseEvent& event) const;
};

class QtEventsTree : public IEventsTree {
public:
    explicit QtEventsTree(QTreeWidget* widget) : widget_(widget) {}
    QTreeWidget* widget() const { return widget_; }
    TreeItem handleOf(QTreeWidgetItem* item) const;

    void clear() override;
    TreeItem insert(TreeItem parent, const std::string& text, long data, TreeItem after = 0) override;
    void remove(TreeItem item) override;
    TreeItem parent(TreeItem item) const override;
    std::vector<TreeItem> children(TreeItem parent) const override;
    std::string text(TreeItem item) const override;
    long data(TreeItem item) const override;
    void setData(TreeItem item, long data) override;
    TreeItem selected() const override;
    void select(TreeItem item) override;
    void expand(TreeItem item) override;
    bool isExpanded(TreeItem item) const override;
    bool isVisible() const override;

private:
    QTreeWidgetItem* itemOf(TreeItem h) const;
    void forget(QTreeWidgetItem* item);

    QTreeWidget* widget_;
    std::map<TreeItem, QTreeWidgetItem*> items_;
    TreeItem next_ = 1;
};

}  // namespace zv::properties
