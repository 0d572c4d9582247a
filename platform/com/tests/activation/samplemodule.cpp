// ZVTestSample: an in-process server used only by the activation tests.

#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/errorinfo.h"
#include "platform/com/module.h"
#include "platform/com/outparam.h"

#include "widget.h"

namespace {

// A widget fires WidgetChanged, carrying the new name, on every put_Name to any sink advised on
// _IWidgetEvents; the connection point exists from construction.
class CWidget : public ComObject<CWidget, IWidget, ConnectionPointContainerImpl> {
public:
    CWidget() { addConnectionPoint(DIID__IWidgetEvents); }

    HRESULT get_Name(Bstr* value) override { return zv::copyOut(name_, value); }
    HRESULT put_Name(const Bstr& value) override
    {
        name_ = value;
        fire(DIID__IWidgetEvents, DISPID_WidgetChanged, {Variant(value)});
        return S_OK;
    }
    HRESULT Add(LONG a, LONG b, LONG* sum) override { return zv::copyOut(a + b, sum); }
    HRESULT Refuse() override { return zv::reportError(WIDGET_E_REFUSED, kWidgetSource, kWidgetRefusal); }

private:
    Bstr name_;
};

// Both classes are built by the same CWidget factory and differ only in registration flags, the
// second being a singleton marked as a control.
const zv::ClassInfo kClasses[] = {
    {CLSID_TestWidget, "ZVTestSample", "Widget", "ZVTestSample Widget", &zv::factoryFor<CWidget>,
     zv::kCreatableFromPages},
    {CLSID_TestShared, "ZVTestSample", "Shared", "ZVTestSample Shared", &zv::factoryFor<CWidget>,
     zv::kSingleton | zv::kControl},
};

}  // namespace

ZV_MODULE(kClasses)
