#pragma once
// ZVShell.IEComboBox: an editable combo box over a list of items, each a text
// and a description. Picking an item puts its text (not its description) into
// the edit field; the drop-down list is as wide as its widest text.

#include <QPointer>

#include "common/zvshell.h"
#include "listcontrol.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/control/controlwindowqt.h"
#include "platform/scriptbridge/eventtableinfo.h"
#include "shellerror.h"

#include <QComboBox>

namespace zv::shellobjects {

class WidgetWatcher;

class CIEComboBox : public ComObject<CIEComboBox, ListControlImpl<IIEComboBox, QComboBox>, ControlWindowImpl,
                                     ConnectionPointContainerImpl, IEventTableInfo, ErrorInfoFor<IIEComboBox>> {
public:
    // IDispatch follows the interface, not the template that implements its shared members.
    using DispatchTarget = IIEComboBox;

    CIEComboBox();

    HRESULT Remove() override;
    HRESULT get_Value(Bstr* pVal) override;
    HRESULT put_Value(const Bstr& newVal) override;
    HRESULT get_SelIndex(LONG* pVal) override;
    HRESULT put_SelIndex(LONG newVal) override;

    const DispatchTable* GetEventTable(REFIID events) override;
    void finalRelease();

    QComboBox* comboWidget() const { return listWidget_; }
    // What the drop-down list does when it opens, and when the user picks an item.
    void dropDown();
    void closeUp();
    void picked(int index);
    void focusIn();
    void going();  // the widget starts its destruction
    void focusOut();

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    void show(size_t pos, const Bstr& text) override;
    void fire(DISPID id);

    bool fromList_ = false;  // the drop-down list just closed
    Bstr value_ = Bstr::empty();
    Bstr focusText_ = Bstr::empty();
    QPointer<WidgetWatcher> watcher_;
};

}  // namespace zv::shellobjects
