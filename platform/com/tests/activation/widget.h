#pragma once
// The test module ZVTestSample: a dual interface with its dispatch table and an
// event interface, fired when the name changes.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(CLSID_TestWidget, "{889C78D4-0DBA-4ACB-835A-6BC863B9F14A}");
ZV_GUID(CLSID_TestShared, "{BED381E1-A128-426E-975A-44CFAF667B26}");
ZV_GUID(DIID__IWidgetEvents, "{22988BC8-84D1-4384-9027-992AB99F632D}");

inline constexpr DISPID DISPID_WidgetChanged = 1;
inline constexpr HRESULT WIDGET_E_REFUSED = MAKE_HRESULT(1, 4, 0x0201);
inline constexpr char kWidgetSource[] = "ZVTestSample.Widget.1";
inline constexpr char kWidgetRefusal[] = "The widget refuses to do that.";

struct IWidget : IDispatch {
    ZV_IID("{B70639C1-068B-4009-B122-0017CE9A1B37}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* value) = 0;
    virtual HRESULT put_Name(const Bstr& value) = 0;
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;  // b is optional (10)
    virtual HRESULT Refuse() = 0;                        // fails with error info

protected:
    ~IWidget() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(IWidget)
{
    static const DispatchTable t(uuidof<IWidget>(), "IWidget", {
        dispGet<&IWidget::get_Name>(1, "Name"),
        dispPut<&IWidget::put_Name>(1, "Name", {"value"}),
        dispMethod<&IWidget::Add>(2, "Add", {"a", ParamSpec("b", Variant(10))}),
        dispMethod<&IWidget::Refuse>(3, "Refuse"),
    });
    return t;
}
// clang-format on
