/*
 * Converts command-bar and tool-window placement records between comma-separated integer text and
 * values, and derives window rectangles from a work area: clamping a restored window, the
 * first-start layout, and docking the messages window under the host. parseIntegers feeds both
 * toolbarChangesOf and parsePlacement, leaving -1 in every field it could not read. The two ticker
 * classes keep counters across calls, and each call to tick stands for one timer tick.
 */
#include "placement.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zv::frontpage {

Rect unionOf(const Rect& a, const Rect& b)
{
    // An empty rectangle adds nothing, so a zero-size input does not stretch the union toward the
    // origin.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect intersectionOf(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Disjoint inputs give an inverted rectangle, e.g. {0,0,10,10} and {20,0,30,10} give left 20
    // and right 10; it is returned as the all-zero default so callers see empty().
    if (r.empty()) return {};
    return r;
}

void parseIntegers(std::string_view text, int* values, int count)
{
    // Every field after the first unreadable one stays -1, e.g. "1,2" with count 5 gives
    // 1,2,-1,-1,-1.
    for (int i = 0; i < count; ++i) values[i] = -1;
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        int v = 0;
        auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v);
        if (ec != std::errc()) return;
        values[i] = v;
        pos = static_cast<size_t>(end - text.data());
        // A blank before a comma also ends parsing: "1 ,2" reads only 1.
        if (pos >= text.size() || text[pos] != ',') return;
        ++pos;
    }
}

ToolbarChanges toolbarChangesOf(std::string_view record)
{
    int v[5];
    parseIntegers(record, v, 5);
    ToolbarChanges c;
    c.visible = v[0] > 0;
    // An out-of-range position leaves the optional empty, so restoring keeps the current one; a
    // missing row reads as -1 and is still applied.
    if (v[1] >= 0 && v[1] <= 6) c.position = v[1];
    if (v[2] >= -1) c.row = v[2];
    if (v[3] >= 0) c.left = v[3];
    if (v[4] >= 0) c.top = v[4];
    return c;
}

std::string formatToolbarRecord(bool visible, int position, int row, int left, int top)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d", visible ? 1 : 0, position, row, left, top);
    return buf;
}

std::optional<Placement> parsePlacement(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    int v[5];
    parseIntegers(text, v, 5);
    return Placement{v[0] > 0, v[1], v[2], v[3], v[4]};
}

std::string formatPlacement(bool visible, const Rect& r)
{
    char buf[128];
    // Width and height are written in place of right and bottom, matching the field order
    // parsePlacement reads.
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d", visible ? 1 : 0, r.left, r.top, r.width(), r.height());
    return buf;
}

Rect clampToWorkArea(int left, int top, int width, int height, const Rect& w)
{
    // The max/min order keeps the left edge at least 100 pixels inside the right edge: on
    // {0,0,1920,1080}, left 5000 becomes 1820.
    left = std::min(std::max(left, w.left), w.right - 100);
    top = std::min(std::max(top, w.top), w.bottom - 100);
    // A missing (-1) size becomes 100, and every size is then capped at the work area's size.
    if (width < 0) width = 100;
    width = std::min(width, w.width());
    if (height < 0) height = 100;
    height = std::min(height, w.height());
    return {left, top, left + width, top + height};
}

DefaultLayoutRects defaultLayout(const Rect& w)
{
    const int l = w.left, t = w.top, r = w.right, b = w.bottom;
    // For work area {0,0,1000,700}: column 200, half 350, row 100; code becomes {250,175,750,525}
    // and messages {200,600,999,700}.
    const int column = (r - l) / 5, half = (b - t) / 2, row = (b - t) / 7;
    DefaultLayoutRects d;
    int cl = l + (r - l) / 4, ct = t + (b - t) / 4;
    d.code = {cl, ct, cl + (r - l) / 2, ct + (b - t) / 2};
    d.messages = {l + column, t + 6 * row, l + column + (r - column - l - 1), t + 6 * row + row};
    d.explorer = {l, t, l + column, t + half};
    d.properties = {l, t + half, l + column, t + 2 * half};
    d.host = {l + column, t, l + column + (r - column - l - 1), b};
    return d;
}

DockResult dockShow(const Rect& a, const Rect& m)
{
    // The messages window keeps its height but takes at most half the host: host height 800 with
    // messages 500 gives h 400.
    int h = std::min(m.height(), a.height() / 2);
    return {{a.left, a.top, a.right, a.bottom - h}, {a.left, a.bottom - h, a.right, a.bottom}};
}

Rect dockHide(const Rect& a, const Rect& m, const Rect& w)
{
    // Hiding gives the host the vertical span of both rectangles, at most the work area's height
    // and starting no higher than its top; the host's horizontal edges are kept.
    Rect u = unionOf(a, m);
    int top = u.top, h = u.height();
    h = std::min(h, w.height());
    top = std::max(top, w.top);
    return {a.left, top, a.right, top + h};
}

// After changed(), the tick that sees it resets the count, the next two count up to kQuietLimit,
// and the third returns true once; quiet_ then stays past the limit so later ticks return false
// until the next change.
bool SelectionTicker::tick()
{
    if (changed_) {
        changed_ = false;
        quiet_ = 0;
        return false;
    }
    if (quiet_ < kQuietLimit) {
        ++quiet_;
        return false;
    }
    if (quiet_ > kQuietLimit) return false;
    quiet_ = kQuietLimit + 1;
    return true;
}

bool RefreshTicker::tick()
{
    // Returns true on the 25th, 50th, … call.
    if (++ticks_ < kPeriod) return false;
    ticks_ = 0;
    return true;
}

bool RefreshTicker::countdown(bool someWorkspaceUnready, bool projectCommandsEnabled)
{
    // An unready workspace sets 3, so this call gives 2 and false; the next two calls give 1 then
    // 0, and only the second returns true. Without an unready workspace, enabled commands with no
    // countdown running start at 2 and go off one call later.
    if (someWorkspaceUnready)
        countdown_ = 3;
    else if (projectCommandsEnabled && countdown_ == 0)
        countdown_ = 2;
    if (countdown_ != 0) --countdown_;
    return countdown_ < 1;
}

}  // namespace zv::frontpage
