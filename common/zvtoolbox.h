#pragma once
// The toolbox control (library ZVToolBox): the control's dispatch interface
// _DZVToolBox and the classes the module registers. The control also
// implements IControlWindow (platform/control/controlwindow.h).

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVTOOLBOXLib, "{67E6485E-B895-4488-847C-619944DB12A4}");
ZV_GUID(CLSID_ZVToolBox, "{0C7B57A0-62F0-4E95-AC46-9B2C57C66D87}");
ZV_GUID(CLSID_ZVToolBoxPropPage, "{A75426FD-2F44-4671-A538-DCA38C581A20}");
ZV_GUID(CLSID_ZVToolBoxZorvaneEvents, "{F33E5F30-5FC5-440F-8340-03DB4502AE63}");
// The sink class's own dispinterface: no members.
ZV_GUID(DIID_ZVToolBoxIZorvaneEvents, "{CE8BB234-396E-4DAD-8A46-1542D74E62B4}");

struct _DZVToolBox : IDispatch {
    ZV_IID("{1F99FABA-C266-45E1-84B8-DD3644975AFA}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_EnableDragDrop(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_EnableDragDrop(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_EnableClick(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_EnableClick(VARIANT_BOOL newVal) = 0;
    // Writing ShowText or ShowTooltips writes the option "Toolbox" of that name.
    virtual HRESULT get_ShowText(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_ShowText(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_ShowTooltips(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_ShowTooltips(VARIANT_BOOL newVal) = 0;
    // The engine's application object; null is ignored.
    virtual HRESULT SetZorvane(IUnknown* pZorvane) = 0;

protected:
    ~_DZVToolBox() = default;
};

// The control's outgoing interface: no members.
struct _DZVToolBoxEvents : IDispatch {
    ZV_IID("{8A1D2C6E-4F03-4B7A-9C51-D2E6F0A3B794}");
    ZV_BASE(IDispatch);
};

namespace zv::toolbox::dispid {
enum : DISPID {
    EnableDragDrop = 1,
    EnableClick = 2,
    ShowText = 3,
    ShowTooltips = 4,
    SetZorvane = 5,
};
}  // namespace zv::toolbox::dispid

// clang-format off
ZV_DISPATCH_TABLE(_DZVToolBox)
{
    using I = _DZVToolBox;
    static const DispatchTable t(uuidof<I>(), "_DZVToolBox", {
        dispGet<&I::get_EnableDragDrop>(1, "EnableDragDrop"),
        dispPut<&I::put_EnableDragDrop>(1, "EnableDragDrop", {"newVal"}),
        dispGet<&I::get_EnableClick>(2, "EnableClick"),
        dispPut<&I::put_EnableClick>(2, "EnableClick", {"newVal"}),
        dispGet<&I::get_ShowText>(3, "ShowText"),
        dispPut<&I::put_ShowText>(3, "ShowText", {"newVal"}),
        dispGet<&I::get_ShowTooltips>(4, "ShowTooltips"),
        dispPut<&I::put_ShowTooltips>(4, "ShowTooltips", {"newVal"}),
        dispMethod<&I::SetZorvane>(5, "SetZorvane", {"pZorvane"}),
    });
    return t;
}
// clang-format on

ZV_DISPATCH_TABLE(_DZVToolBoxEvents)
{
    static const DispatchTable t(uuidof<_DZVToolBoxEvents>(), "_DZVToolBoxEvents", {});
    return t;
}
