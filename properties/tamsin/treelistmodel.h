#pragma once
// The rows of one tree list: an invisible root (id -1) and rows with ids handed
// out 0, 1, 2, ... Every operation taking an id does nothing (or answers "" / -1)
// when no row has it, so a caller may hold ids across notices that empty the list.

#include <map>
#include <memory>
#include <string>

#include "properties/tamsin/treelistitem.h"

namespace zv::properties::tamsin {

// What a row shows, beyond its id: its property (the name attribute) where it has one, else its caption
// under its parent's. An owner that fills the list again gives the same property a new id, or gives its
// old id to another property, so a row held across the owner's notices is held by what it is.
struct RowIdentity {
    int id = -1;  // where it was when taken; -1: no row, which finds none
    std::string name;
    std::string caption;
    std::string parentCaption;
    bool operator==(const RowIdentity&) const = default;
};

class TreeListModel {
public:
    TreeListModel();

    // A top-level row whose column-1 cell is read-only and empty.
    int InsertItem(const std::string& caption, int image);
    // parent -1: a top-level row. image -1: the column-1 cell only gets its kind
    // (choices not loaded); else the cell is set with SetItemCell (1, kind, "").
    int InsertChildItem(int parent, const std::string& caption, int kind, int image);

    TreeListItem* item(int id);  // null when absent; -1 is the root
    const TreeListItem* item(int id) const;
    const TreeListItem& root() const { return *rows_.at(-1); }
    int count() const { return static_cast<int>(rows_.size()) - 1; }  // without the root
    const std::map<int, std::unique_ptr<TreeListItem>>& rows() const { return rows_; }

    std::string GetItemText(int id) const;
    void SetItemCell(int id, int column, int kind, const std::string& value);
    void AddChoice(int id, int column, const std::string& caption, const std::string& value);
    void SetChoicesLoaded(int id, int column, bool loaded);
    void SetItemValue(int id, const std::string& value);  // column 1
    std::string GetItemValue(int id);                     // column 1
    void SetItemAttribute(int id, const std::string& key, const std::string& value);
    std::string GetItemAttribute(int id, const std::string& key) const;
    void SetItemHelp(int id, const std::string& text);
    std::string GetItemHelp(int id) const;
    // SetItemValue on every row with this caption; answers how many rows matched.
    int SetValueByCaption(const std::string& caption, const std::string& value);
    int FindItemByName(const std::string& name) const;  // first in id order; -1 when none
    RowIdentity identity(int id) const;
    // The row itself while its id still shows it, else the first in id order that is it; -1 when none.
    int find(const RowIdentity& row) const;
    void DeleteAllItems();

    int FirstChildItem(int id) const;
    int NextSiblingItem(int id) const;
    int PrevSiblingItem(int id) const;
    int LastChildItem(int id) const;

private:
    int addRow(int parent, const std::string& caption);

    std::map<int, std::unique_ptr<TreeListItem>> rows_;
    int nextId_ = 0;
};

}  // namespace zv::properties::tamsin
