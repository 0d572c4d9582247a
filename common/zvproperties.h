#pragma once
// The properties window control (library ZVProperties): the ActiveX control
// ZVPropertiesCtrl and its interface IZVPropertiesCtrl. Hosts create it, hand
// it the engine's application object once through SetZorvane (dispatch member
// 1) and rely on nothing else; the control follows the engine's events.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVPROPERTIESLib, "{CEAB7075-78C1-4F17-BDB5-3A91D557F198}");
ZV_GUID(CLSID_ZVPropertiesCtrl, "{5F624861-A1AA-47E6-BA5E-DC1F85A750DC}");
ZV_GUID(TYPEID_ContainerType, "{83D2822D-27D6-4136-A0C7-B12E8EF7BAD5}");

// What kind of host the control lives in; stored, never acted upon.
enum ContainerType : int32_t {
    zvContainerType_MFC = 0,
    zvContainerType_ATL = 1,
    zvContainerType_VB = 2,
    zvContainerType_HTML = 3,
};

struct IZVPropertiesCtrl : IDispatch {
    ZV_IID("{7593222B-03D7-4265-97B3-D6D7CD9963E2}");
    ZV_BASE(IDispatch);
    // The engine's application (IZVApplication); always S_OK, also for null or
    // an object that is not the application (the control then stays empty).
    virtual HRESULT SetZorvane(IUnknown* pZorvane) = 0;
    virtual HRESULT get_ContainerType(ContainerType* pVal) = 0;
    // Any number is stored as it is.
    virtual HRESULT put_ContainerType(ContainerType newVal) = 0;

protected:
    ~IZVPropertiesCtrl() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(IZVPropertiesCtrl)
{
    using I = IZVPropertiesCtrl;
    static const DispatchTable t(uuidof<I>(), "IZVPropertiesCtrl", {
        dispMethod<&I::SetZorvane>(1, "SetZorvane", {"pZorvane"}),
        dispGet<&I::get_ContainerType>(2, "ContainerType"),
        dispPut<&I::put_ContainerType>(2, "ContainerType", {"newVal"}),
    });
    return t;
}
// clang-format on
