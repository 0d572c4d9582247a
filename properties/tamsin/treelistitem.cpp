/*
 * Stores a tree-list row's cells. The cell kind decides whether a set value goes into the captions
 * and values (list kinds), the ticked flag (check kinds) or the text, and how GetItemValue reads
 * it back. SetItemCell is SetCellKind followed by AddChoice with the value as its own caption,
 * then marks the choices loaded. SetChoicesLoaded(false) drops the choices so they can be loaded
 * again. Rows marked "T" in kFromListOnly match values to captions case-insensitively.
 */
#include "properties/tamsin/treelistitem.h"

#include "platform/text/text.h"

namespace zv::properties::tamsin {

namespace {

// On/off ticks for any non-empty value other than "0", yes/no only for exactly "Yes", and the
// true/false check only for exactly "true". Every other kind gives false.
bool tickedFor(int kind, const std::string& value)
{
    switch (kind) {
    case ckOnOff: return !value.empty() && value != "0";
    case ckYesNo: return value == "Yes";
    case ckTrueFalseCheck: return value == "true";
    default: return false;
    }
}

}  // namespace

bool isListKind(int kind)
{
    return (kind >= ckList && kind <= ckEditListAlt) || kind == ckListDialog || kind == ckEditListDialog;
}

bool isCheckKind(int kind) { return kind >= ckOnOff && kind <= ckTrueFalseCheck; }

std::string TreeListItem::GetItemAttribute(const std::string& key) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

bool TreeListItem::fromListOnly() const { return GetItemAttribute(kFromListOnly) == "T"; }

TreeListCell* TreeListItem::cell(int column)
{
    auto it = cells.find(column);
    return it == cells.end() ? nullptr : &it->second;
}

const TreeListCell* TreeListItem::cell(int column) const
{
    auto it = cells.find(column);
    return it == cells.end() ? nullptr : &it->second;
}

void TreeListItem::SetCellKind(int column, int kind)
{
    TreeListCell& c = cells[column];
    c.kind = kind;
    // The true/false list gets its two fixed choices. Later AddChoice calls append after them.
    if (kind == ckTrueFalseList) {
        c.captions = {"True", "False"};
        c.values = {"True", "False"};
    } else if (isCheckKind(kind)) {
        c.ticked = false;
    }
}

int TreeListItem::GetCellKind(int column) const
{
    const TreeListCell* c = cell(column);
    return c ? c->kind : -1;
}

void TreeListItem::SetItemCell(int column, int kind, const std::string& value)
{
    SetCellKind(column, kind);
    AddChoice(column, value, value);
    cells[column].choicesLoaded = true;
}

void TreeListItem::AddChoice(int column, const std::string& caption, const std::string& value)
{
    TreeListCell* c = cell(column);
    if (!c) return;
    if (isListKind(c->kind)) {
        c->captions.push_back(caption);
        c->values.push_back(value);
    } else if (isCheckKind(c->kind)) {
        c->ticked = tickedFor(c->kind, value);
    } else {
        c->text = value;
    }
}

// For from-list rows, a value matching a caption or a value case-insensitively stores that caption
// and its index, so "1" with the choice (Yes, 1) shows Yes. Otherwise the value is stored as
// given, and check kinds also update ticked.
void TreeListItem::SetItemValue(int column, const std::string& value)
{
    TreeListCell* c = cell(column);
    if (!c) return;
    if (fromListOnly()) {
        for (size_t i = 0; i < c->captions.size(); ++i) {
            if (zv::text::equalsNoCase(c->captions[i], value) || zv::text::equalsNoCase(c->values[i], value)) {
                c->text = c->captions[i];
                c->chosen = static_cast<int>(i);
                return;
            }
        }
    }
    if (isCheckKind(c->kind)) c->ticked = tickedFor(c->kind, value);
    c->text = value;
}

std::string TreeListItem::GetItemValue(int column)
{
    TreeListCell* c = cell(column);
    if (!c) return {};
    // The read-only dialog kind reads back its text unchanged.
    if (c->kind == ckReadOnlyDialog) return c->text;
    if (isListKind(c->kind)) {
        // chosen marks that a choice was made once; it may be stale after a reload.
        if (c->chosen != -1) {
            for (size_t i = 0; i < c->captions.size(); ++i) {
                if (zv::text::equalsNoCase(c->captions[i], c->text) || zv::text::equalsNoCase(c->values[i], c->text)) {
                    c->chosen = static_cast<int>(i);
                    return c->values[i];
                }
            }
        }
        return c->text;
    }
    switch (c->kind) {
    // ckTrueFalse is not a check kind, yet it reads back from ticked. On/off reads as "On" or as
    // an empty string.
    case ckTrueFalse: return c->ticked ? "True" : "False";
    case ckOnOff: return c->ticked ? "On" : "";
    case ckYesNo: return c->ticked ? "Yes" : "No";
    case ckTrueFalseCheck: return c->ticked ? "true" : "false";
    default: return c->text;
    }
}

void TreeListItem::SetChoicesLoaded(int column, bool loaded)
{
    TreeListCell* c = cell(column);
    if (!c) return;
    c->choicesLoaded = loaded;
    if (!loaded) {
        c->captions.clear();
        c->values.clear();
    }
}

bool TreeListItem::ChoicesLoaded(int column) const
{
    const TreeListCell* c = cell(column);
    // A missing cell counts as loaded, so no loading is requested for it.
    return c ? c->choicesLoaded : true;
}

}  // namespace zv::properties::tamsin
