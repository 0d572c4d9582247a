#pragma once
// The rules of the property rows that need no engine: the editor kind of a
// schema property, the data-type code, value validation, and the frame's
// numbers (option parsing, layout, splitter clamps).

#include <optional>
#include <string>
#include <vector>

namespace zv::properties {

// The value cell's kind for an ISchemaProperty's Type, CustomDialog and ReadOnly.
int kindForProperty(int type, bool customDialog, bool readOnly);
// The "datatype" attribute for PropertyDataType 0-4; nullopt for other values.
std::optional<std::string> dataTypeCode(int dataType);

std::string trimBlanks(const std::string& text);
bool isIdentifier(const std::string& text);
bool isDigits(const std::string& text);

// A row's validation input: its attributes and the choice values of its cell.
struct ValidationInput {
    std::string required;      // "T" / "F" / other
    std::string fromListOnly;  // "T" / other
    std::string dataType;      // "a", "n", ...
    std::string pending;       // the row's "____"
    std::vector<std::string> choiceValues;
};
struct ValidationResult {
    bool accepted = true;
    std::string messageKey;             // the translation key of the refusal
    std::optional<std::string> stored;  // the new "____" when a step rewrote it
};
ValidationResult validateValue(const ValidationInput& in);

// A leading decimal integer after leading blanks, with an optional sign; 0 when there is none.
int leadingInt(const std::string& text);
// "properties/activetab": the tab index to select (0-2), nullopt when the text is no number.
std::optional<int> tabFromOption(const std::string& text);

// At most maxBytes of text, cut before a character that would not fit whole.
std::string cutText(std::string text, size_t maxBytes);
// The module's trace: the text, cut to the 1024-character buffer it is written through, goes to
// the logger under "Properties"; a logger that is missing or fails is ignored.
void traceText(int level, const std::string& text);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
struct FrameLayout {
    Rect tabs, infoBars, lists, toolbar, tree, splitter, actions;
    int splitterPos = 0;  // the position after the clamps
};
FrameLayout layoutFrame(int width, int height, int splitterPos);
// The new splitter top for a drop at y, given the tree's top and the action list's bottom.
int clampSplitterDrop(int y, int treeTop, int actionsBottom);

}  // namespace zv::properties
