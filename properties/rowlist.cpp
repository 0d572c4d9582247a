/*
 * Keeps property rows in memory without a tree-list model. rows_ maps each id to a row with
 * caption, parent, attributes, help and one value cell; top_ holds the top-level order, and each
 * row lists its own children. The cell's kind decides how a value is kept: list kinds hold
 * parallel captions and values plus a chosen mark, check kinds hold a ticked flag parsed from
 * text, and other kinds hold plain text. setItemValue and itemValue translate between choice
 * captions and values case-insensitively. Ids come from next_ and start again at 0 after
 * deleteAllItems.
 */
#include "rowlist.h"

#include <algorithm>


namespace zv::props {

namespace {

bool sameTextNoCase(const std::string& a, const std::string& b)
{
    // Only A to Z are folded, so other letters must match exactly; strings of different lengths
    // never match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool tickedBy(int kind, const std::string& value)
{
    // Each check kind has its own ticked spelling: OnOff ticks on any non-empty text except "0",
    // YesNo only on "Yes", TrueFalseCheck only on lowercase "true"; every other kind reads as
    // unticked.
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
    return kind == ckList || kind == ckEditList || kind == ckTrueFalseList || kind == ckEditListAlt ||
           kind == ckListDialog || kind == ckEditListDialog;
}

bool isCheckKind(int kind) { return kind == ckOnOff || kind == ckYesNo || kind == ckTrueFalseCheck; }

CRowList::Row* CRowList::row(int id)
{
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : &it->second;
}

const CRowList::Row* CRowList::row(int id) const
{
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : &it->second;
}

CRowList::Cell* CRowList::cell(int id)
{
    Row* r = row(id);
    return r ? r->cell.get() : nullptr;
}

const CRowList::Cell* CRowList::cell(int id) const
{
    const Row* r = row(id);
    return r ? r->cell.get() : nullptr;
}

int CRowList::newRow(int parent, const std::string& caption)
{
    // An unknown parent id makes the row top-level instead of failing.
    if (parent != -1 && !row(parent)) parent = -1;
    int id = next_++;
    Row& r = rows_[id];
    r.parent = parent;
    r.caption = caption;
    // Every row gets a cell, so cell(id) is null only for unknown ids.
    r.cell = std::make_unique<Cell>();
    if (parent == -1)
        top_.push_back(id);
    else
        row(parent)->children.push_back(id);
    return id;
}

void CRowList::setKind(Cell& c, int kind)
{
    c.kind = kind;
    // TrueFalseList gets its two fixed choices here; for other kinds, setKind leaves any earlier
    // choices in place.
    if (kind == ckTrueFalseList) {
        c.captions = {"True", "False"};
        c.values = {"True", "False"};
    } else if (isCheckKind(kind)) {
        c.ticked = false;
    }
}

int CRowList::insertItem(const std::string& caption)
{
    int id = newRow(-1, caption);
    // ckReadOnly is neither a list kind nor a check kind, so the empty value becomes the cell's
    // text, and the cell is marked loaded.
    setItemCell(id, ckReadOnly, "");
    return id;
}

int CRowList::insertChildItem(int parent, const std::string& caption, int kind)
{
    int id = newRow(parent, caption);
    setKind(*cell(id), kind);
    return id;
}

void CRowList::deleteAllItems()
{
    rows_.clear();
    top_.clear();
    // next_ goes back to 0, so rows created after a clear reuse earlier ids.
    next_ = 0;
    selected_ = -1;
}

std::string CRowList::itemText(int id) const
{
    const Row* r = row(id);
    return r ? r->caption : std::string();
}

void CRowList::setItemAttribute(int id, const std::string& key, const std::string& value)
{
    if (Row* r = row(id)) r->attributes[key] = value;
}

std::string CRowList::itemAttribute(int id, const std::string& key) const
{
    const Row* r = row(id);
    if (!r) return {};
    auto it = r->attributes.find(key);
    return it == r->attributes.end() ? std::string() : it->second;
}

void CRowList::setItemHelp(int id, const std::string& text)
{
    if (Row* r = row(id)) r->help = text;
}

std::string CRowList::itemHelp(int id) const
{
    const Row* r = row(id);
    return r ? r->help : std::string();
}

void CRowList::setItemCell(int id, int kind, const std::string& value)
{
    Cell* c = cell(id);
    if (!c) return;
    setKind(*c, kind);
    // For a list kind, the value is added as one more choice whose caption and value are the same
    // text; otherwise it sets ticked or text. Loaded is then set, so no choice load follows.
    addChoice(id, value, value);
    c->loaded = true;
}

int CRowList::cellKind(int id) const
{
    const Cell* c = cell(id);
    return c ? c->kind : -1;
}

void CRowList::addChoice(int id, const std::string& caption, const std::string& value)
{
    Cell* c = cell(id);
    if (!c) return;
    // Example: on a YesNo row, addChoice(id, "x", "Yes") ticks the cell and stores no choice.
    if (isListKind(c->kind)) {
        c->captions.push_back(caption);
        c->values.push_back(value);
    } else if (isCheckKind(c->kind)) {
        c->ticked = tickedBy(c->kind, value);
    } else {
        c->text = value;
    }
}

void CRowList::setChoicesLoaded(int id, bool loaded)
{
    Cell* c = cell(id);
    if (!c) return;
    c->loaded = loaded;
    // Unloading drops the choices so that the next load starts empty; setting loaded keeps them.
    if (!loaded) {
        c->captions.clear();
        c->values.clear();
    }
}

bool CRowList::choicesLoaded(int id) const
{
    const Cell* c = cell(id);
    // An unknown id reports loaded, so nothing tries to load its choices.
    return c ? c->loaded : true;
}

std::vector<std::string> CRowList::choiceValues(int id) const
{
    const Cell* c = cell(id);
    return c ? c->values : std::vector<std::string>();
}

std::vector<std::string> CRowList::choiceCaptions(int id) const
{
    const Cell* c = cell(id);
    return c ? c->captions : std::vector<std::string>();
}

void CRowList::setItemValue(int id, const std::string& value)
{
    Cell* c = cell(id);
    if (!c) return;
    // Example: with a choice whose caption is "Left" and value is "1", both "left" and "1" set the
    // text to "Left" and chosen to 0. Input with no match falls through and is stored as given.
    if (itemAttribute(id, "fromlistonly") == "T") {
        for (size_t i = 0; i < c->captions.size(); ++i) {
            if (sameTextNoCase(c->captions[i], value) || sameTextNoCase(c->values[i], value)) {
                c->text = c->captions[i];
                c->chosen = int(i);
                return;
            }
        }
    }
    // The raw value becomes the text in every case; check kinds also update ticked from it.
    if (isCheckKind(c->kind)) c->ticked = tickedBy(c->kind, value);
    c->text = value;
}

std::string CRowList::itemValue(int id) const
{
    const Cell* c = cell(id);
    if (!c) return {};
    // Check kinds and TrueFalse answer from ticked in their own spelling. OnOff gives "On" or an
    // empty string, which tickedBy reads back the same way. ReadOnlyDialog returns its text before
    // any choice lookup.
    switch (c->kind) {
    case ckReadOnlyDialog: return c->text;
    case ckTrueFalse: return c->ticked ? "True" : "False";
    case ckOnOff: return c->ticked ? "On" : "";
    case ckYesNo: return c->ticked ? "Yes" : "No";
    case ckTrueFalseCheck: return c->ticked ? "true" : "false";
    default: break;
    }
    // Example: with choices "Left"/"1", text "Left" and a choice made, the result is "1". Without
    // a chosen mark, or when no choice matches, the text comes back as it is.
    if (isListKind(c->kind) && c->chosen != -1) {
        // The chosen mark survives a reload of the choices; only its meaning
        // ("a choice was made") is used, never the stale index itself.
        for (size_t i = 0; i < c->captions.size(); ++i)
            if (sameTextNoCase(c->captions[i], c->text) || sameTextNoCase(c->values[i], c->text)) return c->values[i];
    }
    return c->text;
}

std::string CRowList::cellText(int id) const
{
    const Cell* c = cell(id);
    return c ? c->text : std::string();
}

void CRowList::setValueByCaption(const std::string& caption, const std::string& value)
{
    // Walks rows_ in id order and updates every row whose caption matches exactly, letter case
    // included.
    for (auto& [id, r] : rows_)
        if (r.caption == caption) setItemValue(id, value);
}

int CRowList::findItemByName(const std::string& name) const
{
    // An empty name never matches, even on rows whose "name" attribute is empty.
    if (name.empty()) return -1;
    for (const auto& [id, r] : rows_) {
        auto it = r.attributes.find("name");
        if (it != r.attributes.end() && it->second == name) return id;
    }
    return -1;
}

std::vector<int> CRowList::rows() const
{
    std::vector<int> out;
    for (int id : top_) {
        out.push_back(id);
        // Only two levels are walked; grandchildren are not listed.
        for (int child : row(id)->children) out.push_back(child);
    }
    return out;
}

std::vector<int> CRowList::children(int id) const
{
    // -1 returns the top-level rows in order.
    if (id == -1) return top_;
    const Row* r = row(id);
    return r ? r->children : std::vector<int>();
}

// An unknown id clears the selection instead of keeping the old one.
void CRowList::selectItem(int id) { selected_ = row(id) ? id : -1; }

void CRowList::collapseItem(int id)
{
    if (Row* r = row(id)) r->expanded = false;
}

bool CRowList::expanded(int id) const
{
    const Row* r = row(id);
    // Unknown rows report collapsed.
    return r && r->expanded;
}

int CRowList::parentOf(int id) const
{
    const Row* r = row(id);
    return r ? r->parent : -1;
}

}  // namespace zv::props
