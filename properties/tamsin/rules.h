#pragma once
// The numbers of the widget set as plain functions: layout, scrolling, hit
// zones, keyboard moves. The widgets only draw and forward input to these.

#include <string>
#include <vector>

namespace zv::properties::tamsin {

class TreeListModel;

namespace rules {

inline constexpr int kRowHeight = 16;
inline constexpr int kMaxDropDownRows = 10;

// Column widths of a tree list of client width w. With rows, column 0 fits the
// widest caption + 10 (at most w / 2) and column 1 takes the rest; without rows
// each column gets its percent.
std::vector<int> columnWidths(int w, const std::vector<int>& percents, bool hasRows, int widestCaption);
// Column under x: 1 for the caption column, -1 past the last column.
int columnAt(const std::vector<int>& widths, int x);
int columnLeft(const std::vector<int>& widths, int column);

// Left of a caption in its row.
int captionX(bool expandBoxes, bool indentByLevel, int level, bool groupRow);

// Ids in display order: top-level rows, each followed by its children when it
// is expanded. Deeper rows are never shown.
std::vector<int> displayList(const TreeListModel& model);
// Rows reachable from the root through expanded rows (the count before the first paint).
int reachableRows(const TreeListModel& model);

// First shown row after a size change (same rule for the lookup list).
int clampTop(int top, int rowCount, int clientHeight);
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Other };
// First shown row after a scroll request (track: the tracked position).
int scroll(int top, int rowCount, int clientHeight, ScrollCode code, int track = 0);

// Pixels kept free for buttons at the right of an editor.
int buttonReserve(int kind);

// What a click on a value cell does, by kind and zone (left L, right R of the column).
enum class CellAction {
    None,
    Editor,          // open the editor (kinds with a text part)
    DropDown,        // open the drop-down list
    Button,          // buttonClick
    ButtonReselect,  // buttonClick, then reselect
    ButtonNotify,    // buttonClick with the list, valueChanged, reselect
    ClearValue,      // clearValue
    FolderPicker,
    FilePicker,
    FontPicker,
    Toggle,  // flip the check box, valueChanged
};
CellAction cellAction(int kind, int x, int left, int right);
// Kinds whose editor opens after a key press on the selected row.
bool opensEditorOnKey(int kind);

// Where the drop-down list opens: P is the row's display position, top the first
// shown row, entries the number of choices. Coordinates are the list's client's.
struct DropDownPlace {
    int x = 0, y = 0, width = 0, height = 0;
    int rows = 0;
    bool upward = false;
};
DropDownPlace dropDownPlace(int clientHeight, int P, int top, int entries, int columnLeft, int columnRight);
// The entry shown first: the last one whose caption or value equals text; 0 when none.
int initialChoice(const std::vector<std::string>& captions, const std::vector<std::string>& values,
                  const std::string& text);

// Keyboard moves of the selection (Down/Tab/Enter and Up); the same id when it stays.
int rowBelow(const TreeListModel& model, int id);
int rowAbove(const TreeListModel& model, int id);

// Lookup list width fitting: the list's new left edge and width in the owner's
// client coordinates. widest is the widest entry's text width.
struct FitResult {
    int left = 0, width = 0;
};
FitResult fitLookupWidth(int left, int width, int widest, int entries, int ownerWidth);

// Tab strip: arrows are needed when the tabs are wider than the strip.
bool tabArrowsNeeded(const std::vector<int>& widths, int w);
// The tab under x from firstShown (tabs start at x 3); -1 when none.
int tabAt(const std::vector<int>& widths, int firstShown, int x);

// Header items laid out by percent on a header of width w.
struct HeaderSlot {
    int x = 0, width = 0, dividerX = 0;
};
std::vector<HeaderSlot> headerLayout(const std::vector<int>& percents, int w);

// The splitter of a pane dropped at y: clamped between list top + 22 and host bottom - 22.
int clampPaneSplitter(int y, int listTop, int hostBottom);

}  // namespace rules
}  // namespace zv::properties::tamsin
