#pragma once
// The HTML dialog launcher (library TamsinHTMLDialog): ITamsinHTMLDialog, the
// way every component opens a dialog page, and IObjectSafety, through which
// the launcher declares itself safe for untrusted callers.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_TAMSINHTMLDIALOGLib, "{CB48362E-E1DB-4641-9F50-77E2C38FE0F1}");
ZV_GUID(CLSID_HTMLDialog2, "{547E1708-666C-4058-88FF-D19A8CF03D9E}");

struct ITamsinHTMLDialog : IDispatch {
    ZV_IID("{3B249F36-A7C1-4AFF-B576-2E481B7F5FE7}");
    ZV_BASE(IDispatch);
    // Shows the page at the full path sPath modally over the active window, with
    // the engine's translation service (found through the arguments) as the
    // page's customObject. The dialog host's result when the page exists;
    // S_FALSE, after an error box, with pvarArgOut untouched when it does not.
    virtual HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                                   Variant* pvarArgOut) = 0;

protected:
    ~ITamsinHTMLDialog() = default;
};

// Options of IObjectSafety.
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

struct IObjectSafety : IUnknown {
    ZV_IID("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");
    ZV_BASE(IUnknown);
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) = 0;

protected:
    ~IObjectSafety() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(ITamsinHTMLDialog)
{
    using I = ITamsinHTMLDialog;
    static const DispatchTable t(uuidof<I>(), "ITamsinHTMLDialog", {
        dispMethod<&I::ShowHTMLDialog>(1, "ShowHTMLDialog", {"sPath", ParamSpec::opt("pvarArgIn1"),
                                       ParamSpec::opt("pvarArgIn2"), ParamSpec::opt("pvarArgIn3")}),
    });
    return t;
}
// clang-format on
