#pragma once
// What the Events tab needs of its tree: items by handle (0 is none), three
// levels (side roots, events, actions), a number per item (the action's
// 1-based position), one selection. CMemoryEventsTree keeps it in memory for
// the headless logic; the widget binding implements it over a QTreeWidget.

#include <map>
#include <string>
#include <vector>

namespace zv::properties {

using TreeItem = int;

class IEventsTree {
public:
    virtual ~IEventsTree() = default;
    virtual void clear() = 0;
    // Inserts under parent (0: a root) after `after` (0: as the last child, kFirst: as the first).
    static constexpr TreeItem kFirst = -1;
    virtual TreeItem insert(TreeItem parent, const std::string& text, long data, TreeItem after = 0) = 0;
    virtual void remove(TreeItem item) = 0;
    virtual TreeItem parent(TreeItem item) const = 0;
    virtual std::vector<TreeItem> children(TreeItem parent) const = 0;  // 0: the roots
    virtual std::string text(TreeItem item) const = 0;
    virtual long data(TreeItem item) const = 0;
    virtual void setData(TreeItem item, long data) = 0;
    virtual TreeItem selected() const = 0;
    // Selects without telling anyone; the logic runs its own handlers around it.
    virtual void select(TreeItem item) = 0;
    virtual void expand(TreeItem item) = 0;
    virtual bool isExpanded(TreeItem item) const = 0;
    virtual bool isVisible() const = 0;

    TreeItem prevSibling(TreeItem item) const;
    TreeItem nextSibling(TreeItem item) const;
};

class CMemoryEventsTree : public IEventsTree {
public:
    void clear() override;
    TreeItem insert(TreeItem parent, const std::string& text, long data, TreeItem after = 0) override;
    void remove(TreeItem item) override;
    TreeItem parent(TreeItem item) const override;
    std::vector<TreeItem> children(TreeItem parent) const override;
    std::string text(TreeItem item) const override;
    long data(TreeItem item) const override;
    void setData(TreeItem item, long data) override;
    TreeItem selected() const override { return selected_; }
    void select(TreeItem item) override { selected_ = items_.count(item) ? item : 0; }
    void expand(TreeItem item) override;
    bool isExpanded(TreeItem item) const override;
    bool isVisible() const override { return visible_; }
    void setVisible(bool v) { visible_ = v; }

private:
    struct Item {
        TreeItem parent = 0;
        std::string text;
        long data = 0;
        bool expanded = false;
        std::vector<TreeItem> children;
    };
    std::map<TreeItem, Item> items_;
    std::vector<TreeItem> roots_;
    TreeItem next_ = 1;
    TreeItem selected_ = 0;
    bool visible_ = true;
};

}  // namespace zv::properties
