#pragma once
// The arrangement of the four docking panes as the layout key stores it: for
// each side of the frame its rows, from the frame's edge inwards, each row a
// list of panes along the side; and the floating panes. Plain data and the
// rules that build it, so that tests drive them without a screen.

#include <array>
#include <vector>

#include "commandids.h"
#include "layoutrecord.h"

namespace zv::shell {

enum DockSide : int { kSideTop = 0, kSideBottom = 1, kSideLeft = 2, kSideRight = 3 };
// Restoring and saving go through the sides in this order.
inline constexpr std::array<DockSide, 4> kSideOrder = {kSideLeft, kSideTop, kSideRight, kSideBottom};
inline constexpr std::array<int, 4> kPaneNumbers = {kPaneProperties, kPaneToolbox, kPaneProjectExplorer, kPaneMessages};

bool isPaneNumber(int pane);
// Left and right sides stack their panes vertically.
inline bool isVerticalSide(int side) { return side == kSideLeft || side == kSideRight; }

struct PanePlacement {
    int pane = 0;
    LayoutRect rect;  // its preferred rectangle (empty: whatever the layout gives)
    bool shown = true;
};

struct FloatingPane {
    int pane = 0;
    bool shown = true;
    LayoutRect paneRect;
    LayoutRect floatRect;  // screen coordinates
};

struct PaneLayout {
    std::array<std::vector<std::vector<PanePlacement>>, 4> sides;  // indexed by DockSide
    std::vector<FloatingPane> floating;
    bool saved = false;  // read from a layout key that existed

    bool contains(int pane) const;
    // The docked placement of a pane; null when it is not docked.
    const PanePlacement* docked(int pane, int* side = nullptr) const;
    PanePlacement* docked(int pane, int* side = nullptr);
};

// Docks a pane the way the layout does: at the row index of the side (a
// negative or too large index: the last row), starting a new row there when
// newRow is set or the side has none. A pane already placed is left alone.
void dockPane(PaneLayout& layout, int side, int row, bool newRow, const PanePlacement& placement);

// Adds each pane the layout lacks: the project explorer on the left and the
// toolbox and then the properties pane on the right, shown; the messages pane at
// the bottom, hidden. When the layout was saved, every added pane is hidden.
void addDefaultPanes(PaneLayout& layout);

// The first-run share of the right side: the toolbox gives up 60 % of its
// height at its bottom and the properties pane grows by 60 % of its own at its
// top (products truncated toward zero).
void splitToolboxAndProperties(LayoutRect& toolbox, LayoutRect& properties);

// A window rectangle that lies off every screen (less than 15 pixels of it
// visible in either direction on all of them) is moved, and shrunk when it is
// larger, onto the screen nearest to it, however far away it was.
LayoutRect bringOntoScreens(const LayoutRect& rect, const std::vector<LayoutRect>& screens);

// Groups the panes docked at one side into the layout's rows by their
// rectangles: panes whose extents across the side overlap share a row; rows
// are ordered from the frame's edge inwards, panes along the side.
std::vector<std::vector<PanePlacement>> rowsFromGeometry(int side, std::vector<PanePlacement> panes);

}  // namespace zv::shell
