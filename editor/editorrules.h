#pragma once
// The editor's rules with numbers, kept apart from the widgets so that tests
// drive them with tables: scrolling, the gutter, command status, the go-to-line
// input and the option values.

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QString>

#include "platform/com/types.h"

namespace zv::editor {

// The top line to scroll to so that line shows, or none when it is visible already.
std::optional<int> scrollFor(int line, int firstVisible, int lastVisible);

// Gutter width in pixels: 5 per digit of the line count with numbers, never under 15.
int gutterWidth(bool lineNumbers, int lineCount);

struct EditState {
    bool empty = true;  // one line of length 0
    bool selection = false;
    bool readOnly = false;
    bool clipboardText = false;
    bool canUndo = false;
    bool canRedo = false;
    bool overtype = false;
};
// QueryStatus: 3 when the command is enabled now, else 1.
LONG commandStatus(LONG command, const EditState& state);

// What the go-to-line dialog does with its edit's text.
struct GoToInput {
    enum Kind { Empty, Number, Invalid } kind = Empty;
    int number = 0;
};
GoToInput parseGoToLine(const QString& text);

// Option values of the CodeEditor and CodeEditor\Syntax subfolders.
int optionNumber(const QString& value, int defaultValue);       // leading digits; no digits 0
bool optionTrueOnly(const QString& value);                      // "True" ignoring case
bool optionFalseOnly(const QString& value);                     // "False" ignoring case
QColor optionColor(const QString& value, uint32_t defaultRgb);  // hexadecimal RRGGBB, optional 0x
bool isEditorSubfolder(const QString& subfolder);

}  // namespace zv::editor
