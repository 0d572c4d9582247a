#pragma once
// ZVPROJECTEXPLORER.ZVProjectExplorerCtrl: the project explorer. Its tree
// follows the engine it is given by SetZorvane: the project's events load and
// empty it, the pages' events add and reset page nodes, and the properties
// window's event selects the node of the object shown there.

#include <memory>

#include <QPointer>

#include "common/zvexplorer.h"
#include "platform/com/comobject.h"
#include "platform/control/controlwindowqt.h"
#include "tabsctrlex.h"
#include "treectrlex.h"

namespace zv::explorer {

class CZVProjectExplorerCtrl : public ComObject<CZVProjectExplorerCtrl, _DZVProjectExplorer, ControlWindowImpl> {
public:
    CZVProjectExplorerCtrl();
    HRESULT SetZorvane(IUnknown* pZorvane) override;
    HRESULT LoadProject(const Bstr& strPath, BOOL* pResult) override;
    HRESULT DestroyControlWindow() override;

    void finalRelease();

    CTreeCtrlEx& tree() { return *tree_; }
    // The tab-changed message: tab 0 shows the tree, any other hides it.
    void onTabChanged(int index);
    int selectedTab() const { return tab_; }
    CTabsCtrlEx* tabStrip() const { return tabs_; }

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    // Delete and F2 belong to the tree while it has the focus, before any shortcut of the host.
    bool translateKey(const QKeyEvent& event) override;

private:
    friend class ExplorerWidget;

    std::unique_ptr<CTreeCtrlEx> tree_;
    QPointer<CTabsCtrlEx> tabs_;
    int tab_ = 0;
};

}  // namespace zv::explorer
