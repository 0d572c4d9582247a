#pragma once
// The numbers behind command-bar and tool-window placement: the stored
// records, the clamp onto a monitor, the default layout and the docking of the
// messages window. Plain functions, driven by tables in the tests.

#include <optional>
#include <string>
#include <string_view>

namespace zv::frontpage {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};
Rect unionOf(const Rect& a, const Rect& b);
Rect intersectionOf(const Rect& a, const Rect& b);

// Up to count decimal integers separated by commas; the missing ones are -1.
void parseIntegers(std::string_view text, int* values, int count);

// A toolbar record "visible,position,row,left,top" and what restoring it changes.
struct ToolbarChanges {
    bool visible = false;
    std::optional<int> position, row, left, top;
};
ToolbarChanges toolbarChangesOf(std::string_view record);
std::string formatToolbarRecord(bool visible, int position, int row, int left, int top);

// A tool-window placement "visible,left,top,width,height".
struct Placement {
    bool visible = false;
    int left = -1, top = -1, width = -1, height = -1;
};
std::optional<Placement> parsePlacement(std::string_view text);
std::string formatPlacement(bool visible, const Rect& r);
// Keeps at least 100 pixels of the window on the work area.
Rect clampToWorkArea(int left, int top, int width, int height, const Rect& workArea);

// First-start layout on a work area.
struct DefaultLayoutRects {
    Rect code, messages, explorer, properties, host;
};
DefaultLayoutRects defaultLayout(const Rect& workArea);

// Docking the messages window under the host window: the host's new rectangle
// and the messages window's (when shown).
struct DockResult {
    Rect host, messages;
};
DockResult dockShow(const Rect& host, const Rect& messages);
Rect dockHide(const Rect& host, const Rect& messages, const Rect& workArea);

// The properties window follows the selection once, on the third tick after the
// last change was seen.
class SelectionTicker {
public:
    void changed() { changed_ = true; }
    // True when this tick should show the component at the selection.
    bool tick();
    int quietTicks() const { return quiet_; }

private:
    bool changed_ = false;
    int quiet_ = 0;
    static constexpr int kQuietLimit = 2;
};

// The command-state refresh runs every 25th tick; the project commands are
// disabled one or more periods after the last workspace became inactive.
class RefreshTicker {
public:
    // True when this tick is a refresh.
    bool tick();
    // With no current workspace: answers whether the project commands go off now.
    bool countdown(bool someWorkspaceUnready, bool projectCommandsEnabled);
    int disableCountdown() const { return countdown_; }

    static constexpr int kPeriod = 25;

private:
    int ticks_ = 0;
    int countdown_ = 0;
};

}  // namespace zv::frontpage
