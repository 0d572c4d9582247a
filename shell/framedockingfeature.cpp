/*
 * Builds the frame's docking panes on a QMainWindow and saves their layout and the frame's
 * placement. CreatePanes reads the saved layout, adds the default panes, docks each side's rows
 * and creates floating panes hidden, parking their rectangle and shown state in floatingRects_.
 * applyPreferredRects, called afterwards, places and shows those floating panes, splits toolbox
 * and properties when either was missing from the saved layout, and resizes docked panes to their
 * preferred rectangles. nodes_ maps each pane number to its node and is what snapshot,
 * PaneByNumber and the minimise handling read.
 */
#include "framedockingfeature.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "commandids.h"
#include "shellcodes.h"

namespace zv::shell {

namespace {

// LayoutRect keeps right and bottom ends: QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}.
LayoutRect toLayout(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect toQt(const LayoutRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// Rows of a side lie across it, panes of a row along it.
Qt::Orientation acrossRows(int side) { return isVerticalSide(side) ? Qt::Horizontal : Qt::Vertical; }
Qt::Orientation alongRow(int side) { return isVerticalSide(side) ? Qt::Vertical : Qt::Horizontal; }

}  // namespace

ZVFrameDockingFeature::ZVFrameDockingFeature(QMainWindow* frame, CodeSink trace)
    : QObject(frame), frame_(frame), trace_(std::move(trace))
{}

Qt::DockWidgetArea ZVFrameDockingFeature::areaOf(int side)
{
    switch (side) {
    case kSideTop: return Qt::TopDockWidgetArea;
    case kSideBottom: return Qt::BottomDockWidgetArea;
    case kSideLeft: return Qt::LeftDockWidgetArea;
    // Any other side value lands in the right area, and in sideOf any other area, including none,
    // reads as the right side.
    default: return Qt::RightDockWidgetArea;
    }
}

int ZVFrameDockingFeature::sideOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: return kSideTop;
    case Qt::BottomDockWidgetArea: return kSideBottom;
    case Qt::LeftDockWidgetArea: return kSideLeft;
    default: return kSideRight;
    }
}

void ZVFrameDockingFeature::enableDocking()
{
    // Panes dock on every side, in rows; they are never stacked as tabs.
    frame_->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // The corners go to the left and right areas, so side panes run the frame's full height and
    // top and bottom panes fit between them.
    frame_->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    frame_->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    frame_->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    frame_->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
}

void ZVFrameDockingFeature::dockRows(int side, const std::vector<std::vector<PanePlacement>>& rows,
                                     const PaneFactory& createPane)
{
    const Qt::DockWidgetArea area = areaOf(side);
    // A new row is added on the far side of the rows there: for the right and
    // bottom sides that is the frame's edge, so their rows go in from the inside.
    const bool reversed = side == kSideRight || side == kSideBottom;
    for (size_t k = 0; k < rows.size(); ++k) {
        // With three rows on the right or bottom the order is rows[2], rows[1], rows[0].
        const auto& row = rows[reversed ? rows.size() - 1 - k : k];
        ZVFloatableGripperNode* previous = nullptr;
        for (const PanePlacement& p : row) {
            ZVFloatableGripperNode* node = createPane(p.pane);
            // A pane the factory can't make is skipped; the next pane of the row then splits off
            // the last one made, or starts the row if none was made yet.
            if (!node) continue;
            nodes_[p.pane] = node;
            node->setPreferredRect(p.rect);
            // The first pane of a row opens a new row in the area; the rest are split off the pane
            // before them along the row.
            if (!previous)
                frame_->addDockWidget(area, node, acrossRows(side));
            else
                frame_->splitDockWidget(previous, node, alongRow(side));
            node->setVisible(p.shown);
            previous = node;
        }
    }
}

void ZVFrameDockingFeature::CreatePanes(const PaneFactory& createPane)
{
    enableDocking();
    PaneLayout layout = readPaneLayout(trace_);
    // Checked before addDefaultPanes, which fills in missing panes; a layout lacking either pane
    // gets the two split in applyPreferredRects.
    splitPending_ = !layout.contains(kPaneToolbox) || !layout.contains(kPaneProperties);
    addDefaultPanes(layout);
    for (int side : kSideOrder) dockRows(side, layout.sides[side], createPane);

    const std::vector<LayoutRect> screens = screenRects();
    for (const FloatingPane& f : layout.floating) {
        ZVFloatableGripperNode* node = createPane(f.pane);
        if (!node) continue;
        nodes_[f.pane] = node;
        node->setPreferredRect(f.paneRect);
        // The pane is docked once so it belongs to the frame before it floats.
        frame_->addDockWidget(Qt::RightDockWidgetArea, node);
        node->setFloating(true);
        const LayoutRect rect = bringOntoScreens(f.floatRect, screens);
        node->setGeometry(toQt(rect));
        floatingRects_[f.pane] = PendingFloat{rect, f.shown};
        // Floating panes stay hidden until applyPreferredRects sets their rectangle again and
        // their saved visibility.
        node->setVisible(false);
    }
}

void ZVFrameDockingFeature::applyPreferredRects()
{
    // Runs once: the two panes' geometries after docking are divided between them and kept as
    // their preferred rectangles.
    if (splitPending_) {
        splitPending_ = false;
        ZVFloatableGripperNode* toolbox = PaneByNumber(kPaneToolbox);
        ZVFloatableGripperNode* properties = PaneByNumber(kPaneProperties);
        if (toolbox && properties) {
            LayoutRect t = toLayout(toolbox->geometry());
            LayoutRect p = toLayout(properties->geometry());
            splitToolboxAndProperties(t, p);
            toolbox->setPreferredRect(t);
            properties->setPreferredRect(p);
        }
    }
    for (const auto& [pane, pending] : floatingRects_) {
        ZVFloatableGripperNode* node = PaneByNumber(pane);
        // A pane docked since it was restored keeps its docked place.
        if (!node || !node->isFloating()) continue;
        node->setGeometry(toQt(pending.rect));
        node->setVisible(pending.shown);
        if (pending.shown) node->raise();
    }
    // Emptied so floating panes are placed only the first time.
    floatingRects_.clear();

    QList<QDockWidget*> docks;
    QList<int> widths, heights;
    // Only these four panes are resized; floating or hidden ones and those without a preferred
    // rectangle keep their size.
    for (int pane : {kPaneProjectExplorer, kPaneToolbox, kPaneProperties, kPaneMessages}) {
        auto it = nodes_.find(pane);
        if (it == nodes_.end()) continue;
        ZVFloatableGripperNode* node = it->second;
        const LayoutRect& r = node->preferredRect();
        if (node->isFloating() || node->isHidden() || r.isEmpty()) continue;
        docks << node;
        widths << r.width();
        heights << r.height();
    }
    if (docks.isEmpty()) return;
    frame_->resizeDocks(docks, widths, Qt::Horizontal);
    frame_->resizeDocks(docks, heights, Qt::Vertical);
}

PaneLayout ZVFrameDockingFeature::snapshot() const
{
    PaneLayout layout;
    layout.saved = true;
    std::array<std::vector<PanePlacement>, 4> docked;
    for (int pane : kPaneNumbers) {
        auto it = nodes_.find(pane);
        if (it == nodes_.end()) continue;
        ZVFloatableGripperNode* node = it->second;
        if (node->isFloating()) {
            // A pane still waiting for its frame keeps the state it was restored with.
            auto pending = floatingRects_.find(pane);
            const bool shown = pending != floatingRects_.end() ? pending->second.shown : !node->isHidden();
            layout.floating.push_back(
                FloatingPane{pane, shown, toLayout(node->geometry()), toLayout(node->geometry())});
        } else if (!node->isHidden()) {
            const int side = sideOf(frame_->dockWidgetArea(node));
            docked[side].push_back(PanePlacement{pane, toLayout(node->geometry()), true});
        }
    }
    // Each side's panes are grouped into rows again from their geometries; hidden docked panes
    // were never collected and are absent from the saved layout.
    for (int side = 0; side < 4; ++side) layout.sides[side] = rowsFromGeometry(side, docked[side]);
    return layout;
}

void ZVFrameDockingFeature::SaveLayout() { writePaneLayout(snapshot(), trace_); }

ZVFloatableGripperNode* ZVFrameDockingFeature::PaneByNumber(int pane) const
{
    auto it = nodes_.find(pane);
    if (it != nodes_.end()) return it->second;
    // Only numbers that name no pane are traced; a known pane that was never made answers null
    // quietly.
    if (!isPaneNumber(pane) && trace_) trace_(kCodeUnknownPane);
    return nullptr;
}

void ZVFrameDockingFeature::showPane(int pane, bool show)
{
    if (ZVFloatableGripperNode* node = PaneByNumber(pane)) {
        node->setVisible(show);
        // Raising brings a shown pane to the front, e.g. a floating one lying behind other
        // windows.
        if (show) node->raise();
    }
}

bool ZVFrameDockingFeature::isPaneShown(int pane) const
{
    auto it = nodes_.find(pane);
    // An unknown pane reads as hidden, with no trace.
    return it != nodes_.end() && !it->second->isHidden();
}

std::vector<LayoutRect> ZVFrameDockingFeature::screenRects()
{
    std::vector<LayoutRect> rects;
    // Available geometry leaves out each screen's reserved areas such as task bars.
    for (QScreen* s : QGuiApplication::screens()) rects.push_back(toLayout(s->availableGeometry()));
    return rects;
}

bool ZVFrameDockingFeature::restorePlacement()
{
    std::optional<WindowPlacement> placement = readFramePlacement();
    // Without a saved placement the current geometry is kept and the frame is to be maximised.
    if (!placement) {
        placement = WindowPlacement{};
        placement->normal = toLayout(frame_->geometry());
        placement->showCmd = SW_SHOWMAXIMIZED;
    }
    frame_->setGeometry(toQt(bringOntoScreens(placement->normal, screenRects())));
    // The frame is only moved here; the caller maximises it on true.
    return placement->showCmd == SW_SHOWMAXIMIZED;
}

void ZVFrameDockingFeature::savePlacement()
{
    WindowPlacement placement;
    placement.showCmd = frame_->isMaximized()   ? SW_SHOWMAXIMIZED
                        : frame_->isMinimized() ? SW_SHOWMINIMIZED
                                                : SW_SHOWNORMAL;
    // normalGeometry is the restored rectangle while the frame is maximised or minimised; when it
    // is invalid, the current geometry is saved instead.
    placement.normal = toLayout(frame_->normalGeometry().isValid() ? frame_->normalGeometry() : frame_->geometry());
    writeFramePlacement(placement, trace_);
}

void ZVFrameDockingFeature::windowStateChanged(Qt::WindowStates previous, Qt::WindowStates now)
{
    if (!(previous & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) {
        // On minimising, the sizes of shown docked panes are kept so they can be put back on
        // restoring.
        sizesBeforeMinimise_.clear();
        for (const auto& [pane, node] : nodes_)
            if (!node->isFloating() && !node->isHidden()) sizesBeforeMinimise_[pane] = node->size();
        return;
    }
    if ((previous & Qt::WindowMinimized) && !(now & Qt::WindowMinimized) && !sizesBeforeMinimise_.empty()) {
        QList<QDockWidget*> docks;
        QList<int> widths, heights;
        for (const auto& [pane, size] : sizesBeforeMinimise_) {
            ZVFloatableGripperNode* node = nodes_.at(pane);
            // Panes now floating, hidden or already back at their size are left alone.
            if (node->isFloating() || node->isHidden() || node->size() == size) continue;
            docks << node;
            widths << size.width();
            heights << size.height();
        }
        sizesBeforeMinimise_.clear();
        if (docks.isEmpty()) return;
        frame_->resizeDocks(docks, widths, Qt::Horizontal);
        frame_->resizeDocks(docks, heights, Qt::Vertical);
    }
}

}  // namespace zv::shell
