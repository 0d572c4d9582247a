#pragma once
// ZVFrameDockingFeature: the frame's docking layout. It places the four panes
// as IDE_State keeps them (or by their defaults), saves them back at closing,
// keeps the frame's placement, and gives a minimised frame its pane sizes back.

#include <functional>
#include <map>

#include <QObject>
#include <QSize>

#include "floatablegrippernode.h"
#include "layoutplan.h"
#include "layoutstore.h"

class QMainWindow;

namespace zv::shell {

class ZVFrameDockingFeature : public QObject {
    Q_OBJECT

public:
    using PaneFactory = std::function<ZVFloatableGripperNode*(int pane)>;

    ZVFrameDockingFeature(QMainWindow* frame, CodeSink trace);

    // Docking on every side; the side panes own the frame's corners.
    void enableDocking();
    // Restores the saved panes, then adds each one still missing with its default.
    void CreatePanes(const PaneFactory& createPane);
    // Once the frame has its size: the first-run share of the toolbox and the
    // properties pane, then every pane's preferred rectangle.
    void applyPreferredRects();
    // Replaces IDE_State with the panes as they are now.
    void SaveLayout();
    PaneLayout snapshot() const;

    // The pane's node; null (and 71 logged) for an unknown number.
    ZVFloatableGripperNode* PaneByNumber(int pane) const;
    void showPane(int pane, bool show);
    bool isPaneShown(int pane) const;

    // Before the first show: the saved placement (or the current one,
    // maximised), brought onto the screens. True when it is maximised.
    bool restorePlacement();
    // At the first hide: the placement goes to IDE_State\Frame.
    void savePlacement();
    // Minimising keeps the docked panes' sizes for the restore.
    void windowStateChanged(Qt::WindowStates previous, Qt::WindowStates now);

    static std::vector<LayoutRect> screenRects();
    static Qt::DockWidgetArea areaOf(int side);
    static int sideOf(Qt::DockWidgetArea area);

private:
    void dockRows(int side, const std::vector<std::vector<PanePlacement>>& rows, const PaneFactory& createPane);

    QMainWindow* frame_;
    CodeSink trace_;
    std::map<int, ZVFloatableGripperNode*> nodes_;
    bool splitPending_ = false;
    // Floating panes are placed and shown once the frame is shown: a window of its own shown
    // before its frame is stacked under it by the window manager, out of sight.
    struct PendingFloat {
        LayoutRect rect;
        bool shown = false;
    };
    std::map<int, PendingFloat> floatingRects_;
    std::map<int, QSize> sizesBeforeMinimise_;
};

}  // namespace zv::shell
