#pragma once
// The HTML dialog host (library TamsinDialog): ITamsinDialogCtrl, the page's
// window.external object ITamsinExternal with its outgoing interface
// _ITamsinExternalEvents, and the browser host IWBHost.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_TAMSINDIALOGLib, "{41AE7F3F-3BFB-4639-A984-7C76477CEBAD}");
ZV_GUID(CLSID_TamsinDialogCtrl, "{D9B28657-C5BF-4179-8C03-9D9700ACD4FE}");
ZV_GUID(CLSID_TamsinExternal, "{E5737CB6-0113-4982-A329-4108A1B766BA}");  // registered, not creatable
ZV_GUID(CLSID_WBHost, "{F2A22E6A-91F3-4B4B-8C67-C06B0FCB6F79}");          // registered, not creatable

// Shows an HTML page of the components folder as a modal dialog. Null argument
// pointers leave the page's dialogArguments empty; a null result pointer is allowed.
struct ITamsinDialogCtrl : IDispatch {
    ZV_IID("{60AC149F-96B3-4D2E-A82E-E01BA5154245}");
    ZV_BASE(IDispatch);
    // S_OK with the page's returnValue ("" for an empty or null one, "none" when
    // never set); S_FALSE with an empty result when the user cancelled.
    virtual HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                                   Variant* pvarArgOut) = 0;
    virtual HRESULT put_customObject(IDispatch* newVal) = 0;  // no get accessor
    virtual HRESULT get_customData(Variant* pVal) = 0;
    virtual HRESULT put_customData(const Variant& newVal) = 0;
    virtual HRESULT ShowResizableHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2,
                                            Variant* pvarArgIn3, Variant* pvarArgOut) = 0;

protected:
    ~ITamsinDialogCtrl() = default;
};

// What a dialog page sees as window.external.
struct ITamsinExternal : IDispatch {
    ZV_IID("{A50180BC-7197-4374-B5D0-E4CF811ED918}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_dialogArguments(Variant* pVal) = 0;
    virtual HRESULT put_dialogArguments(const Variant& newVal) = 0;
    // "none" until the page sets it.
    virtual HRESULT get_returnValue(Variant* pVal) = 0;
    virtual HRESULT put_returnValue(const Variant& newVal) = 0;
    virtual HRESULT Close() = 0;   // ends the dialog as OK
    virtual HRESULT Cancel() = 0;  // ends the dialog as cancelled, without QueryUnload
    virtual HRESULT Ok() = 0;      // Close
    // Sizes (frame included), shows and centres the dialog.
    virtual HRESULT Resize(LONG cx, LONG cy) = 0;
    // Null with S_OK when none is stored.
    virtual HRESULT get_customObject(IDispatch** pVal) = 0;
    // S_OK when a non-null object is now stored, E_FAIL otherwise.
    virtual HRESULT put_customObject(IDispatch* newVal) = 0;
    virtual HRESULT get_customData(Variant* pVal) = 0;
    virtual HRESULT put_customData(const Variant& newVal) = 0;
    // A dialog on top of this one; it inherits customData and customObject.
    virtual HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                                   Variant* pvarArgOut) = 0;
    virtual HRESULT Caption(const Bstr& sTitle) = 0;
    virtual HRESULT get_dialogArguments2(Variant* pVal) = 0;
    virtual HRESULT put_dialogArguments2(const Variant& newVal) = 0;
    virtual HRESULT get_dialogArguments3(Variant* pVal) = 0;
    virtual HRESULT put_dialogArguments3(const Variant& newVal) = 0;
    virtual HRESULT ShowResizableHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2,
                                            Variant* pvarArgIn3, Variant* pvarArgOut) = 0;
    // Fires OnQueryUnload, then calls the page's handler; S_OK keeps the dialog open.
    virtual HRESULT QueryUnload() = 0;
    virtual HRESULT put_OnQueryUnload(const Variant& newVal) = 0;  // no get accessor

protected:
    ~ITamsinExternal() = default;
};

// Dispatch interface: OnQueryUnload(), dispid 1.
struct _ITamsinExternalEvents : IDispatch {
    ZV_IID("{307B446C-54B9-489B-9C97-C75A4B61C0DE}");
    ZV_BASE(IDispatch);
};
inline constexpr DISPID DISPID_OnQueryUnload = 1;

// The browser inside a dialog; used only by the dialog.
struct IWBHost : IDispatch {
    ZV_IID("{50E364FE-008B-489E-B085-7780BAD3D772}");
    ZV_BASE(IDispatch);
    virtual HRESULT Initialize() = 0;
    virtual HRESULT Navigate(const Bstr& sPath) = 0;

protected:
    ~IWBHost() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(ITamsinDialogCtrl)
{
    using I = ITamsinDialogCtrl;
    static const DispatchTable t(uuidof<I>(), "ITamsinDialogCtrl", {
        dispMethod<&I::ShowHTMLDialog>(1, "ShowHTMLDialog", {"sPath", ParamSpec::opt("pvarArgIn1"),
                                       ParamSpec::opt("pvarArgIn2"), ParamSpec::opt("pvarArgIn3")}),
        dispPut<&I::put_customObject>(2, "customObject", {"newVal"}),
        dispGet<&I::get_customData>(3, "customData"),
        dispPut<&I::put_customData>(3, "customData", {"newVal"}),
        dispMethod<&I::ShowResizableHTMLDialog>(4, "ShowResizableHTMLDialog", {"sPath",
                                                ParamSpec::opt("pvarArgIn1"), ParamSpec::opt("pvarArgIn2"),
                                                ParamSpec::opt("pvarArgIn3")}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ITamsinExternal)
{
    using I = ITamsinExternal;
    static const DispatchTable t(uuidof<I>(), "ITamsinExternal", {
        dispGet<&I::get_dialogArguments>(1, "dialogArguments"),
        dispPut<&I::put_dialogArguments>(1, "dialogArguments", {"newVal"}),
        dispGet<&I::get_returnValue>(2, "returnValue"),
        dispPut<&I::put_returnValue>(2, "returnValue", {"newVal"}),
        dispMethod<&I::Close>(3, "Close"),
        dispMethod<&I::Cancel>(4, "Cancel"),
        dispMethod<&I::Ok>(5, "Ok"),
        dispMethod<&I::Resize>(6, "Resize", {"cx", "cy"}),
        dispGet<&I::get_customObject>(7, "customObject"),
        dispPut<&I::put_customObject>(7, "customObject", {"newVal"}),
        dispGet<&I::get_customData>(8, "customData"),
        dispPut<&I::put_customData>(8, "customData", {"newVal"}),
        dispMethod<&I::ShowHTMLDialog>(9, "ShowHTMLDialog", {"sPath", ParamSpec::opt("pvarArgIn1"),
                                       ParamSpec::opt("pvarArgIn2"), ParamSpec::opt("pvarArgIn3")}),
        dispMethod<&I::Caption>(12, "Caption", {"sTitle"}),
        dispGet<&I::get_dialogArguments2>(13, "dialogArguments2"),
        dispPut<&I::put_dialogArguments2>(13, "dialogArguments2", {"newVal"}),
        dispGet<&I::get_dialogArguments3>(14, "dialogArguments3"),
        dispPut<&I::put_dialogArguments3>(14, "dialogArguments3", {"newVal"}),
        dispMethod<&I::ShowResizableHTMLDialog>(15, "ShowResizableHTMLDialog", {"sPath",
                                                ParamSpec::opt("pvarArgIn1"), ParamSpec::opt("pvarArgIn2"),
                                                ParamSpec::opt("pvarArgIn3")}),
        dispMethod<&I::QueryUnload>(16, "QueryUnload"),
        dispPut<&I::put_OnQueryUnload>(17, "OnQueryUnload", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_ITamsinExternalEvents)
{
    static const DispatchTable t(uuidof<_ITamsinExternalEvents>(), "_ITamsinExternalEvents", {
        dispEvent(DISPID_OnQueryUnload, "OnQueryUnload"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IWBHost)
{
    static const DispatchTable t(uuidof<IWBHost>(), "IWBHost", {
        dispMethod<&IWBHost::Initialize>(1, "Initialize"),
        dispMethod<&IWBHost::Navigate>(2, "Navigate", {"sPath"}),
    });
    return t;
}
// clang-format on
