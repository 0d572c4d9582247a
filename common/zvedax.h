#pragma once
// The code files container (library zvedax): the control CodeEditContainer, a
// tab strip with one code files view per page (or for the project's common
// files). The control also implements IControlWindow
// (platform/control/controlwindow.h).

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVEDAXLib, "{A0A4CEA7-C6C3-4B78-9D40-9F9A09C2961D}");
ZV_GUID(CLSID_CodeEditContainer, "{E14F2526-138D-4A1C-9D35-CCF555DA298A}");

struct ICodeEditContainer : IDispatch {
    ZV_IID("{B19000E4-BA45-4E12-AEB2-E3D45339478C}");
    ZV_BASE(IDispatch);
    // pPage: an IZVPage, or the IZVProject for its common files.
    virtual HRESULT AddPage(IUnknown* pPage) = 0;
    virtual HRESULT RemovePage(IUnknown* pPage) = 0;
    // Null shows the empty-view text.
    virtual HRESULT SelectPage(IUnknown* pPage) = 0;
    // Writes every view back, then closes it.
    virtual HRESULT RemoveAllPages() = 0;
    // A page only: its tab takes the page's current name.
    virtual HRESULT UpdatePage(IUnknown* pPage) = 0;
    virtual HRESULT SetApplication(IUnknown* pApp) = 0;
    // Every view writes its text back.
    virtual HRESULT UpdateOM() = 0;

protected:
    ~ICodeEditContainer() = default;
};

// The control's outgoing interface: no members.
struct _ICodeEditContainerEvents : IDispatch {
    ZV_IID("{17C94161-B8F6-4944-9D46-0ED2FDCE8194}");
    ZV_BASE(IDispatch);
};

namespace zv::edax::dispid {
enum : DISPID {
    AddPage = 1,
    RemovePage = 2,
    SelectPage = 3,
    RemoveAllPages = 4,
    UpdatePage = 5,
    SetApplication = 6,
    UpdateOM = 7,
};
}  // namespace zv::edax::dispid

// clang-format off
ZV_DISPATCH_TABLE(ICodeEditContainer)
{
    using I = ICodeEditContainer;
    static const DispatchTable t(uuidof<I>(), "ICodeEditContainer", {
        dispMethod<&I::AddPage>(1, "AddPage", {"pPage"}),
        dispMethod<&I::RemovePage>(2, "RemovePage", {"pPage"}),
        dispMethod<&I::SelectPage>(3, "SelectPage", {"pPage"}),
        dispMethod<&I::RemoveAllPages>(4, "RemoveAllPages"),
        dispMethod<&I::UpdatePage>(5, "UpdatePage", {"pPage"}),
        dispMethod<&I::SetApplication>(6, "SetApplication", {"pApp"}),
        dispMethod<&I::UpdateOM>(7, "UpdateOM"),
    });
    return t;
}
// clang-format on

ZV_DISPATCH_TABLE(_ICodeEditContainerEvents)
{
    static const DispatchTable t(uuidof<_ICodeEditContainerEvents>(), "_ICodeEditContainerEvents", {});
    return t;
}
