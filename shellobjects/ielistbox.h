#pragma once
// ZVShell.IEListBox: a list of items, each a text and a description, shown in
// a multiple-selection list whose rows the page reads and changes by position.

#include "common/zvshell.h"
#include "listcontrol.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/control/controlwindowqt.h"
#include "platform/scriptbridge/eventtableinfo.h"
#include "shellerror.h"

#include <QListWidget>

namespace zv::shellobjects {

class CIEListBox : public ComObject<CIEListBox, ListControlImpl<IIEListBox, QListWidget>, ControlWindowImpl,
                                    ConnectionPointContainerImpl, IEventTableInfo, ErrorInfoFor<IIEListBox>> {
public:
    // IDispatch follows the interface, not the template that implements its shared members.
    using DispatchTarget = IIEListBox;

    CIEListBox();

    HRESULT Remove() override;
    HRESULT get_Value(Bstr* pVal) override;
    HRESULT put_Value(const Bstr& newVal) override;
    HRESULT get_SelIndex(LONG* pVal) override;
    HRESULT put_SelIndex(LONG newVal) override;
    HRESULT get_Selected(LONG Index, LONG* pVal) override;
    HRESULT put_Selected(LONG Index, LONG newVal) override;
    HRESULT get_Text(LONG Index, Bstr* pVal) override;
    HRESULT put_Text(LONG Index, const Bstr& newVal) override;
    HRESULT RemoveAt(const Variant& Index) override;

    const DispatchTable* GetEventTable(REFIID events) override;
    void finalRelease();

    QListWidget* listWidget() const { return listWidget_; }

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    void show(size_t pos, const Bstr& text) override;
    void fire(DISPID id);
};

}  // namespace zv::shellobjects
