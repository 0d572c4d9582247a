#pragma once
// The project explorer control (library ZVProjectExplorer): the control's
// dispatch interface _DZVProjectExplorer and the classes the module registers.
// The control also implements IControlWindow (platform/control/controlwindow.h).

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVPROJECTEXPLORERLib, "{5C0E3D2A-8B47-4F1D-9E62-3A7B1C04D9E5}");
ZV_GUID(CLSID_ZVProjectExplorer, "{E4416C91-7669-4C73-9E7D-D4BB335CDEB7}");
ZV_GUID(CLSID_ZVProjectExplorerPropPage, "{7799CF40-5B87-4300-B51B-6C8DCDC20D11}");
ZV_GUID(CLSID_ZVProjectExplorerZorvaneEvents, "{99999E14-FE29-4567-BA6E-E9A80B9F1C53}");

struct _DZVProjectExplorer : IDispatch {
    ZV_IID("{6E5B8669-C65C-47FB-B4DF-07B144B17C30}");
    ZV_BASE(IDispatch);
    // The engine's application object; null is ignored.
    virtual HRESULT SetZorvane(IUnknown* pZorvane) = 0;
    // Loads the tree for a project folder ending with a separator; TRUE in every case.
    virtual HRESULT LoadProject(const Bstr& strPath, BOOL* pResult) = 0;

protected:
    ~_DZVProjectExplorer() = default;
};

// The control's outgoing interface: no members.
struct _DZVProjectExplorerEvents : IDispatch {
    ZV_IID("{2B6F5A30-91C4-4E8D-B7A2-64D0E3F1C58B}");
    ZV_BASE(IDispatch);
};

namespace zv::explorer::dispid {
enum : DISPID {
    SetZorvane = 1,
    LoadProject = 2,
};
}  // namespace zv::explorer::dispid

// clang-format off
ZV_DISPATCH_TABLE(_DZVProjectExplorer)
{
    using I = _DZVProjectExplorer;
    static const DispatchTable t(uuidof<I>(), "_DZVProjectExplorer", {
        dispMethod<&I::SetZorvane>(1, "SetZorvane", {"pZorvane"}),
        dispMethod<&I::LoadProject>(2, "LoadProject", {"strPath"}),
    });
    return t;
}
// clang-format on

ZV_DISPATCH_TABLE(_DZVProjectExplorerEvents)
{
    static const DispatchTable t(uuidof<_DZVProjectExplorerEvents>(), "_DZVProjectExplorerEvents", {});
    return t;
}
