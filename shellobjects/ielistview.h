#pragma once
// ZVShell.IEListView: a report list with columns, rows and sub-items, filled
// through ColumnHeaders and ListItems; what was added before the window exists
// is written when it is created.

#include "common/zvshell.h"
#include "listobjects.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/control/controlwindowqt.h"
#include "platform/scriptbridge/eventtableinfo.h"
#include "shellerror.h"

namespace zv::shellobjects {

class CIEListView : public ComObject<CIEListView, IIEListView, ControlWindowImpl, ConnectionPointContainerImpl,
                                     IEventTableInfo, ErrorInfoFor<IIEListView>> {
public:
    CIEListView();

    HRESULT put_EventOK(const Variant& newVal) override;
    HRESULT get_ColumnHeaders(IColumnHeaders** pVal) override;
    HRESULT get_ListItems(IListItems** pVal) override;
    HRESULT get_SelectedItem(IListItem** pVal) override;
    HRESULT get_MultiSelect(LONG* pVal) override;
    HRESULT put_MultiSelect(LONG newVal) override;
    HRESULT get_Enabled(LONG* pVal) override;
    HRESULT put_Enabled(LONG newVal) override;

    const DispatchTable* GetEventTable(REFIID events) override;
    void finalRelease();

    QTreeWidget* viewWidget() const { return link_->view.data(); }

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    void fire(DISPID id);
    void applySelectionMode();

    ListLink link_;
    ComPtr<CColumnHeaders> columns_;
    ComPtr<CListItems> rows_;
    LONG multiSelect_ = 0;
    LONG enabled_ = 1;
    ComPtr<IDispatch> eventOK_;
};

}  // namespace zv::shellobjects
