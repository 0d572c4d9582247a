#pragma once
// The pane layout and the frame's placement in the user's registry, under
// HKEY_CURRENT_USER Software\Brenvale\ZorvaneStudio\IDE_State:
//   Cells\<side>  one 96-byte record per docked pane, named by its number
//   Floating      one 96-byte record per floating pane
//   Frame         the value "Frame", the 44-byte window placement

#include <functional>
#include <optional>

#include "layoutplan.h"
#include "layoutrecord.h"

namespace zv::shell {

inline constexpr const char* kProfileKey = "Software\\Brenvale\\ZorvaneStudio";
inline constexpr const char* kLayoutKey = "Software\\Brenvale\\ZorvaneStudio\\IDE_State";

using CodeSink = std::function<void(int code)>;

// The saved layout; empty with saved false when IDE_State cannot be opened. A
// value that is not a known pane number logs 71; a record of the wrong size or
// type, or a pane met a second time, is skipped and the rest is read.
PaneLayout readPaneLayout(const CodeSink& trace);
// Replaces IDE_State (the frame's placement with it) by the layout: 44 when a
// Cells key cannot be created (that side is skipped), 70 when Floating cannot be.
void writePaneLayout(const PaneLayout& layout, const CodeSink& trace);

// The frame's saved placement; nullopt when there is none or it is malformed.
std::optional<WindowPlacement> readFramePlacement();
// 70 when the Frame key can be neither opened nor created.
void writeFramePlacement(const WindowPlacement& placement, const CodeSink& trace);

}  // namespace zv::shell
