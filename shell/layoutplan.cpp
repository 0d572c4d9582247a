#include "layoutplan.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "commandids.h"

namespace zv::shell {

bool isPaneNumber(int pane) { return std::find(kPaneNumbers.begin(), kPaneNumbers.end(), pane) != kPaneNumbers.end(); }

const PanePlacement* PaneLayout::docked(int pane, int* side) const
{
    for (int s = 0; s < 4; ++s)
        for (const auto& row : sides[s])
            for (const auto& p : row)
                if (p.pane == pane) {
                    if (side) *side = s;
                    return &p;
                }
    return nullptr;
}

PanePlacement* PaneLayout::docked(int pane, int* side)
{
    return const_cast<PanePlacement*>(static_cast<const PaneLayout*>(this)->docked(pane, side));
}

bool PaneLayout::contains(int pane) const
{
    if (docked(pane)) return true;
    return std::any_of(floating.begin(), floating.end(), [&](const FloatingPane& f) { return f.pane == pane; });
}

void dockPane(PaneLayout& layout, int side, int row, bool newRow, const PanePlacement& placement)
{
    if (side < 0 || side > 3 || layout.contains(placement.pane)) return;
    auto& rows = layout.sides[side];
    const int count = static_cast<int>(rows.size());
    if (newRow || rows.empty()) {
        const int at = (row < 0 || row > count) ? count : row;
        rows.insert(rows.begin() + at, std::vector<PanePlacement>{placement});
        return;
    }
    const int at = (row < 0 || row >= count) ? count - 1 : row;
    rows[at].push_back(placement);
}

void addDefaultPanes(PaneLayout& layout)
{
    struct Default {
        int pane;
        int side;
        bool shown;
    };
    static constexpr Default kDefaults[] = {
        {kPaneProjectExplorer, kSideLeft, true},
        {kPaneToolbox, kSideRight, true},
        {kPaneProperties, kSideRight, true},
        {kPaneMessages, kSideBottom, false},
    };
    for (const Default& d : kDefaults) {
        if (layout.contains(d.pane)) continue;
        dockPane(layout, d.side, -1, false, PanePlacement{d.pane, {}, d.shown && !layout.saved});
    }
}

void splitToolboxAndProperties(LayoutRect& toolbox, LayoutRect& properties)
{
    auto share = [](int32_t height) { return static_cast<int32_t>(int64_t(height) * 6 / 10); };
    toolbox.bottom -= share(toolbox.height());
    properties.top -= share(properties.height());
}

namespace {

int64_t overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    return std::max<int64_t>(0, int64_t(std::min(a1, b1)) - std::max(a0, b0));
}

// Squared distance from the rectangle's centre to the nearest point of screen.
int64_t distanceTo(const LayoutRect& r, const LayoutRect& screen)
{
    const int64_t cx = (int64_t(r.left) + r.right) / 2;
    const int64_t cy = (int64_t(r.top) + r.bottom) / 2;
    const int64_t dx = cx < screen.left ? screen.left - cx : (cx > screen.right ? cx - screen.right : 0);
    const int64_t dy = cy < screen.top ? screen.top - cy : (cy > screen.bottom ? cy - screen.bottom : 0);
    return dx * dx + dy * dy;
}

}  // namespace

LayoutRect bringOntoScreens(const LayoutRect& rect, const std::vector<LayoutRect>& screens)
{
    constexpr int64_t kVisible = 15;
    const LayoutRect* nearest = nullptr;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const LayoutRect& s : screens) {
        if (s.isEmpty()) continue;
        if (overlap(rect.left, rect.right, s.left, s.right) >= kVisible &&
            overlap(rect.top, rect.bottom, s.top, s.bottom) >= kVisible)
            return rect;
        const int64_t d = distanceTo(rect, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    if (!nearest) return rect;
    const LayoutRect& s = *nearest;
    const int32_t w = std::clamp(rect.width(), 1, s.width());
    const int32_t h = std::clamp(rect.height(), 1, s.height());
    const int32_t left = std::clamp(rect.left, s.left, s.right - w);
    const int32_t top = std::clamp(rect.top, s.top, s.bottom - h);
    return {left, top, left + w, top + h};
}

std::vector<std::vector<PanePlacement>> rowsFromGeometry(int side, std::vector<PanePlacement> panes)
{
    const bool vertical = isVerticalSide(side);
    // Across the side: x for the left and right sides, y for the top and bottom.
    auto across0 = [&](const PanePlacement& p) { return vertical ? p.rect.left : p.rect.top; };
    auto across1 = [&](const PanePlacement& p) { return vertical ? p.rect.right : p.rect.bottom; };
    auto along = [&](const PanePlacement& p) { return vertical ? p.rect.top : p.rect.left; };
    // From the frame's edge inwards: the right and bottom sides count from their far edge.
    const bool fromFar = side == kSideRight || side == kSideBottom;

    std::stable_sort(panes.begin(), panes.end(), [&](const PanePlacement& a, const PanePlacement& b) {
        return fromFar ? across1(a) > across1(b) : across0(a) < across0(b);
    });
    std::vector<std::vector<PanePlacement>> rows;
    int32_t rowStart = 0, rowEnd = 0;
    for (const PanePlacement& p : panes) {
        const int64_t shared = overlap(across0(p), across1(p), rowStart, rowEnd);
        const int32_t extent = std::max(1, std::min(across1(p) - across0(p), rowEnd - rowStart));
        if (rows.empty() || shared * 2 < extent) {
            rows.push_back({p});
            rowStart = across0(p);
            rowEnd = across1(p);
        } else {
            rows.back().push_back(p);
        }
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [&](const PanePlacement& a, const PanePlacement& b) { return along(a) < along(b); });
    return rows;
}

}  // namespace zv::shell
