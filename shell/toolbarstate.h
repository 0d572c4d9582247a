#pragma once
// The toolbars' arrangement and buttons, kept in the user's profile section
// "ZVToolBars" (HKEY_CURRENT_USER Software\Brenvale\ZorvaneStudio\ZVToolBars):
// one key per bar ("Bar59402") with its visibility, side, line, place on the
// line and its buttons. A bar that floats is kept at the side it came from.

#include <optional>
#include <vector>

namespace zv::shell {

inline constexpr const char* kToolBarsKey = "Software\\Brenvale\\ZorvaneStudio\\ZVToolBars";

// A button: a command number, kSeparator (0), or a menu-bar popup as -(its index + 1).
struct ToolBarState {
    int id = 0;
    bool visible = true;
    int side = 0;   // DockSide
    int line = 0;   // lines of a side, from the frame's edge inwards
    int order = 0;  // place on its line
    std::vector<int> buttons;

    friend bool operator==(const ToolBarState&, const ToolBarState&) = default;
};

// Each bar as it is defined: docked at the top, a bar docked next to another
// on that one's line, every other on a line of its own.
std::vector<ToolBarState> defaultToolBarStates();
// The default state of one bar (nullopt for an unknown bar).
std::optional<ToolBarState> defaultToolBarState(int id);

// Whether a button may stand on a toolbar: a command of the toolbars or the
// menu, a separator, or a menu-bar popup.
bool isToolBarButton(int button);

// The saved states merged over the defaults: a bar that is missing or
// malformed keeps its default; unknown buttons are dropped.
std::vector<ToolBarState> readToolBarStates();
void writeToolBarStates(const std::vector<ToolBarState>& states);

}  // namespace zv::shell
