#pragma once
// The four docking panes: their captions, the controls they host and how each
// control is handed the engine.

#include <string_view>

#include "platform/com/types.h"

namespace zv::shell {

struct PaneInfo {
    int pane;                     // 1001 to 1004
    std::string_view captionKey;  // translation key of the caption
    std::string_view caption;     // the English caption, when the key has no text
    int dialog;                   // the dialog template's number
    std::string_view clsid;       // the hosted control
    DISPID setApplication;        // the member that takes the engine (as IUnknown)
    int widthDlu, heightDlu;      // the template's size in dialog units
};

// The pane's row; null for an unknown number.
const PaneInfo* paneInfo(int pane);

}  // namespace zv::shell
