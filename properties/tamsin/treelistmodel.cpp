/*
 * Keeps the rows of one tree in a map keyed by id, with a root at key -1 that DeleteAllItems (run
 * by the constructor) recreates each time. addRow links each new row into its parent's children
 * list in insertion order, hands out the next id and sets the level one below the parent. Every
 * id-taking call goes through item, which answers null for an unknown id, so setters then do
 * nothing and getters answer "" or -1. identity and find let a caller locate a row again by name,
 * caption and parent caption after the ids have been handed out anew.
 */
#include "properties/tamsin/treelistmodel.h"

#include <algorithm>

namespace zv::properties::tamsin {

TreeListModel::TreeListModel() { DeleteAllItems(); }

void TreeListModel::DeleteAllItems()
{
    // Clearing destroys every row, and nextId_ restarts at 0, so after a refill an old id can name
    // a different row; find exists to bridge that.
    rows_.clear();
    auto root = std::make_unique<TreeListItem>();
    root->id = -1;
    root->parent = -1;
    root->level = -1;
    rows_.emplace(-1, std::move(root));
    nextId_ = 0;
}

TreeListItem* TreeListModel::item(int id)
{
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : it->second.get();
}

const TreeListItem* TreeListModel::item(int id) const
{
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : it->second.get();
}

int TreeListModel::addRow(int parent, const std::string& caption)
{
    TreeListItem* p = item(parent);
    // An unknown parent adds nothing and consumes no id.
    if (!p) return -1;
    auto row = std::make_unique<TreeListItem>();
    row->SetCaption(caption);
    row->parent = parent;
    // Top-level rows get level 0; a child of a level-0 row gets 1, of that row 2.
    row->level = static_cast<short>(parent == -1 ? 0 : p->level + 1);
    row->id = nextId_++;
    int id = row->id;
    rows_.emplace(id, std::move(row));
    // The children order is the insertion order that FirstChildItem, LastChildItem and the sibling
    // walks follow.
    p->children.push_back(id);
    return id;
}

int TreeListModel::InsertItem(const std::string& caption, int image)
{
    int id = addRow(-1, caption);
    // The parent here is the root, which DeleteAllItems always puts back, so addRow cannot refuse
    // and row is never null.
    TreeListItem* row = item(id);
    row->image = image;
    row->SetItemCell(1, ckReadOnly, "");
    return id;
}

int TreeListModel::InsertChildItem(int parent, const std::string& caption, int kind, int image)
{
    int id = addRow(parent, caption);
    TreeListItem* row = item(id);
    // Unlike InsertItem, the parent may be unknown, in which case addRow answered -1.
    if (!row) return -1;
    if (image == -1) {
        row->SetCellKind(1, kind);
    } else {
        row->image = image;
        row->SetItemCell(1, kind, "");
    }
    return id;
}

std::string TreeListModel::GetItemText(int id) const
{
    const TreeListItem* row = item(id);
    return row ? row->GetCaption() : std::string();
}

void TreeListModel::SetItemCell(int id, int column, int kind, const std::string& value)
{
    if (TreeListItem* row = item(id)) row->SetItemCell(column, kind, value);
}

void TreeListModel::AddChoice(int id, int column, const std::string& caption, const std::string& value)
{
    if (TreeListItem* row = item(id)) row->AddChoice(column, caption, value);
}

void TreeListModel::SetChoicesLoaded(int id, int column, bool loaded)
{
    if (TreeListItem* row = item(id)) row->SetChoicesLoaded(column, loaded);
}

void TreeListModel::SetItemValue(int id, const std::string& value)
{
    if (TreeListItem* row = item(id)) row->SetItemValue(1, value);
}

std::string TreeListModel::GetItemValue(int id)
{
    TreeListItem* row = item(id);
    return row ? row->GetItemValue(1) : std::string();
}

void TreeListModel::SetItemAttribute(int id, const std::string& key, const std::string& value)
{
    if (TreeListItem* row = item(id)) row->SetItemAttribute(key, value);
}

std::string TreeListModel::GetItemAttribute(int id, const std::string& key) const
{
    const TreeListItem* row = item(id);
    return row ? row->GetItemAttribute(key) : std::string();
}

void TreeListModel::SetItemHelp(int id, const std::string& text)
{
    if (TreeListItem* row = item(id)) row->SetItemHelp(text);
}

std::string TreeListModel::GetItemHelp(int id) const
{
    const TreeListItem* row = item(id);
    return row ? row->GetItemHelp() : std::string();
}

int TreeListModel::SetValueByCaption(const std::string& caption, const std::string& value)
{
    int n = 0;
    // The walk runs in id order, skips the root and updates every row with a matching caption,
    // duplicates included.
    for (auto& [id, row] : rows_) {
        if (id != -1 && row->GetCaption() == caption) {
            row->SetItemValue(1, value);
            ++n;
        }
    }
    return n;
}

RowIdentity TreeListModel::identity(int id) const
{
    // The root and unknown ids give a default identity with id -1, which find never matches.
    const TreeListItem* row = id == -1 ? nullptr : item(id);
    if (!row) return {};
    const TreeListItem* parent = item(row->parent);
    // A top-level row's parent is the root, whose caption is left out, so its parentCaption stays
    // empty.
    return {id, GetItemAttribute(id, kNameAttribute), row->GetCaption(),
            parent && row->parent != -1 ? parent->GetCaption() : std::string()};
}

int TreeListModel::find(const RowIdentity& row) const
{
    if (row.id == -1) return -1;
    // The fast path: the held id still shows the same row.
    if (identity(row.id) == row) return row.id;
    for (const auto& [id, r] : rows_) {
        // Each candidate is compared with its own id put in, so only name, caption and parent
        // caption must agree; a row held as id 5 and now at id 2 is found as 2.
        if (id != -1 && identity(id) == RowIdentity{id, row.name, row.caption, row.parentCaption}) return id;
    }
    return -1;
}

int TreeListModel::FindItemByName(const std::string& name) const
{
    // An empty name never matches, even a row whose name attribute is empty.
    if (name.empty()) return -1;
    for (const auto& [id, row] : rows_) {
        if (id == -1) continue;
        auto it = row->attributes.find(kNameAttribute);
        if (it != row->attributes.end() && it->second == name) return id;
    }
    return -1;
}

int TreeListModel::FirstChildItem(int id) const
{
    const TreeListItem* row = item(id);
    return row && !row->children.empty() ? row->children.front() : -1;
}

int TreeListModel::LastChildItem(int id) const
{
    const TreeListItem* row = item(id);
    return row && !row->children.empty() ? row->children.back() : -1;
}

int TreeListModel::NextSiblingItem(int id) const
{
    const TreeListItem* row = item(id);
    // The root's parent field is -1, which would look up the root itself, so id -1 is excluded
    // here.
    const TreeListItem* parent = row && id != -1 ? item(row->parent) : nullptr;
    if (!parent) return -1;
    auto it = std::find(parent->children.begin(), parent->children.end(), id);
    // The last child, or an id missing from its parent's list, has no next sibling.
    if (it == parent->children.end() || it + 1 == parent->children.end()) return -1;
    return *(it + 1);
}

int TreeListModel::PrevSiblingItem(int id) const
{
    const TreeListItem* row = item(id);
    const TreeListItem* parent = row && id != -1 ? item(row->parent) : nullptr;
    if (!parent) return -1;
    auto it = std::find(parent->children.begin(), parent->children.end(), id);
    // The first child has no previous sibling.
    if (it == parent->children.end() || it == parent->children.begin()) return -1;
    return *(it - 1);
}

}  // namespace zv::properties::tamsin
