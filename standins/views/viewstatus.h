#pragma once
// What IZVView::QueryStatus answers, decided from a snapshot of the view's
// state that the sheets keep current from their own signals. Nothing here
// waits for a page: the answer is always at hand.

#include <string>

#include "platform/com/types.h"

namespace zv::views {

// The design sheet's editing state, as the page last reported it.
struct DesignState {
    bool ready = false;  // the page is loaded and reports
    bool hasSelection = false;
    bool bold = false, italic = false, underline = false;
    bool orderedList = false, unorderedList = false;
    bool justifyLeft = false, justifyCenter = false, justifyRight = false;
    bool canUndo = false, canRedo = false;
    bool inCell = false, canMerge = false, inLink = false;
    bool hasElement = false, absolute = false, locked = false;
    std::string fontName;
    int fontSize = 0;                  // 1 to 7; 0 unknown
    std::string foreColor, backColor;  // "#RRGGBB" or empty
    std::string block;                 // the block's tag ("p", "h1", "ol", ...), empty when none
    int selectionSerial = 0;           // changes whenever the selection moves
    bool edited = false;               // edited since the page's text was last read back
};

// The HTML and code sheets' source editor.
struct TextState {
    bool hasSelection = false;
    bool canUndo = false, canRedo = false;
    bool overtype = false;
    bool readOnly = false;
};

struct BrowseState {
    bool loading = false;
    bool canBack = false, canForward = false;
    bool hasSelection = false;
    std::string url;
};

struct ViewState {
    int sheet = 0;  // a ZVViewSheet; 0 when no page is shown
    DesignState design;
    TextState text;  // of the HTML or code sheet, whichever is shown
    BrowseState browse;
    bool clipboardHasContent = false;
    bool hasFindText = false;  // something was searched for: find next can repeat it
    bool showBorders = false, revealTags = false, snapToGrid = false;
};

// DECMDF_NOTSUPPORTED for a number the view does not know, else DECMDF_DISABLED,
// DECMDF_ENABLED or DECMDF_LATCHED.
LONG commandStatus(LONG command, const ViewState& state);

}  // namespace zv::views
