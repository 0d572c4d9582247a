#pragma once
// One row of a tree list and the cells of its value columns. Texts are UTF-8;
// kinds decide how a cell is shown, edited and how its value reads back.

#include <map>
#include <string>
#include <vector>

namespace zv::properties::tamsin {

// The numbers are part of the interface: the properties view passes them.
enum CellKind : int {
    ckReadOnly = 0,
    ckText = 1,
    ckPassword = 2,
    ckList = 3,
    ckEditList = 4,
    ckTrueFalseList = 5,
    ckEditListAlt = 6,
    ckDialog = 7,
    ckTextDialog = 8,
    ckTextDialogNotify = 9,
    ckFolder = 10,
    ckFile = 11,
    ckFont = 12,
    ckTrueFalse = 13,
    ckOnOff = 14,
    ckYesNo = 15,
    ckTrueFalseCheck = 16,
    ckListDialog = 17,
    ckEditListDialog = 18,
    ckReadOnlyDialog = 19,
};

bool isListKind(int kind);   // 3, 4, 5, 6, 17, 18
bool isCheckKind(int kind);  // 14, 15, 16

struct TreeListCell {
    int kind = ckReadOnly;
    std::string text;
    bool ticked = false;
    bool choicesLoaded = false;
    std::vector<std::string> captions;  // same length as values
    std::vector<std::string> values;
    int chosen = -1;  // may point past the choices after they were dropped: always bounds-checked
};

// Attribute keys the list itself reads.
inline constexpr const char* kFromListOnly = "fromlistonly";  // "T": list cells map captions to values
inline constexpr const char* kPendingValue = "____";          // the value waiting for approval
inline constexpr const char* kNameAttribute = "name";         // searched by FindItemByName

class TreeListItem {
public:
    int id = -1;
    int parent = -1;
    short level = 0;
    int image = -1;
    bool expanded = true;
    bool selected = false;
    std::vector<int> children;
    std::map<std::string, std::string> attributes;
    std::map<int, TreeListCell> cells;  // columns 1 and up

    void SetCaption(const std::string& text) { caption_ = text; }
    const std::string& GetCaption() const { return caption_; }
    void SetItemHelp(const std::string& text) { help_ = text; }
    const std::string& GetItemHelp() const { return help_; }
    void SetItemAttribute(const std::string& key, const std::string& value) { attributes[key] = value; }
    std::string GetItemAttribute(const std::string& key) const;

    // Creates the cell when absent and applies the kind's presets.
    void SetCellKind(int column, int kind);
    int GetCellKind(int column) const;  // -1 without such a cell
    // SetCellKind, AddChoice (value, value), then choices loaded.
    void SetItemCell(int column, int kind, const std::string& value);
    void AddChoice(int column, const std::string& caption, const std::string& value);
    void SetItemValue(int column, const std::string& value);
    std::string GetItemValue(int column);            // may move the chosen index to the matching choice
    void SetChoicesLoaded(int column, bool loaded);  // false also drops the choices
    bool ChoicesLoaded(int column) const;
    bool HasChildren() const { return !children.empty(); }
    bool fromListOnly() const;

    TreeListCell* cell(int column);
    const TreeListCell* cell(int column) const;

private:
    std::string caption_;
    std::string help_;
};

}  // namespace zv::properties::tamsin
