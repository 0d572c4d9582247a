#pragma once
// The frame's small rules: its title and the status bar's mode.

#include <string>
#include <string_view>

#include "platform/com/types.h"

struct IZVPages;

namespace zv::shell {

// The base title trimmed; with a name (trimmed, not empty): "<name> - <base>".
std::string frameTitle(std::string_view projectName, std::string_view base);

// The status bar shows its three panes for an active page in HTML source (2)
// or server code (3) mode, and one simple pane otherwise.
bool statusShowsPanes(bool hasActivePage, LONG mode);
// The same, read from the pages collection (a failure counts as no page).
bool statusShowsPanes(IZVPages* pages);

}  // namespace zv::shell
