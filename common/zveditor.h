#pragma once
// The source editor control (library ZVEditor): its dispatch interface
// _DZVEditor and the events _DZVEditorEvents. The control also implements
// IControlWindow (platform/control/controlwindow.h); a host hands it the
// engine's application object with SetZorvane and picks a language with
// SetLang. Commands use the page view's numbers (common/zvviews.h).

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVEDITORLib, "{799A7E95-6DF9-4D52-B874-E23A2E1A886B}");
ZV_GUID(CLSID_ZVEditor, "{7F6944D3-26EB-466B-AD79-4C7C3EB98CC9}");
ZV_GUID(CLSID_ZVEditorPropPage, "{3F97FDF6-F67F-44A4-9C4E-B9051D62F905}");
ZV_GUID(CLSID_ZorvaneEvents, "{26D34E0E-3C44-4362-908B-56B2F0086FAD}");
ZV_GUID(IID_IZorvaneEvents, "{75E4B600-8240-4411-8888-9057267F64C7}");

struct _DZVEditor : IDispatch {
    ZV_IID("{294FDD69-07E1-49B4-B779-EFAF46F3623D}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_EnableZVBlocks(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_EnableZVBlocks(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_text(Bstr* pVal) = 0;
    virtual HRESULT put_text(const Bstr& newVal) = 0;
    virtual HRESULT get_modified(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_modified(VARIANT_BOOL newVal) = 0;
    // The caret as a character index (UTF-16 units) from the start of the text.
    virtual HRESULT get_CursorPos(LONG* pVal) = 0;
    virtual HRESULT put_CursorPos(LONG newVal) = 0;
    // The engine's application object (IZVApplication); null does nothing.
    virtual HRESULT SetZorvane(IUnknown* pZorvane) = 0;
    virtual HRESULT SaveFile(const Bstr& szPathName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT LoadFile(const Bstr& szPathName, VARIANT_BOOL* pVal) = 0;
    // Character indexes of the selection; 0 and 0 when nothing is selected.
    virtual HRESULT GetSel(LONG* nStartChar, LONG* nEndChar) = 0;
    virtual HRESULT SetSel(LONG nStartChar, LONG nEndChar, VARIANT_BOOL bNoScroll) = 0;
    virtual HRESULT ReplaceSel(const Bstr& lpszNewText, VARIANT_BOOL bCanUndo) = 0;
    // nIndex -1: the start of the selection, or column 0 of the caret's line.
    virtual HRESULT InsertText(LONG nIndex, const Bstr& szText, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT SetLang(const Bstr& strLangID, VARIANT_BOOL* pVal) = 0;
    // DECMDF_DISABLED (1) or DECMDF_ENABLED (3).
    virtual HRESULT QueryStatus(LONG cmdID, LONG* pVal) = 0;
    // Always answers an empty VARIANT; an unknown command does nothing.
    virtual HRESULT ExecCommand(LONG cmdID, LONG cmdexecopt, const Variant& pInVar, Variant* pVal) = 0;
    virtual HRESULT NavigateBlock(const Bstr& strBlockName, const Bstr& strComponentID, VARIANT_BOOL* pVal) = 0;
    // Takes the comment token from an IZVContextObject's attribute "comment".
    virtual HRESULT SetContextObject(IDispatch* pObj) = 0;

    // Script callers receive GetSel's two values through by-reference arguments.
    HRESULT GetSelByRef(Variant* nStartChar, Variant* nEndChar)
    {
        LONG s = 0, e = 0;
        HRESULT hr = GetSel(&s, &e);
        if (nStartChar) *nStartChar = Variant(int32_t(s));
        if (nEndChar) *nEndChar = Variant(int32_t(e));
        return hr;
    }

protected:
    ~_DZVEditor() = default;
};

// Outgoing: OnContextMenu(hWnd, xPos, yPos) in screen coordinates, OnCursorPosChanged(nIndex), OnChanged().
struct _DZVEditorEvents : IDispatch {
    ZV_IID("{87FB48DA-D976-465E-93D3-07DEDEB9C498}");
    ZV_BASE(IDispatch);
};

namespace zv::editor::dispid {
enum : DISPID {
    EnableZVBlocks = 1,
    text = 2,
    modified = 3,
    CursorPos = 4,
    SetZorvane = 5,
    SaveFile = 6,
    LoadFile = 7,
    GetSel = 8,
    SetSel = 9,
    ReplaceSel = 10,
    InsertText = 11,
    SetLang = 12,
    QueryStatus = 13,
    ExecCommand = 14,
    NavigateBlock = 15,
    SetContextObject = 16,
    // _DZVEditorEvents
    OnContextMenu = 1,
    OnCursorPosChanged = 2,
    OnChanged = 3,
};
}  // namespace zv::editor::dispid

// clang-format off
ZV_DISPATCH_TABLE(_DZVEditor)
{
    using I = _DZVEditor;
    static const DispatchTable t(uuidof<I>(), "_DZVEditor", {
        dispGet<&I::get_EnableZVBlocks>(1, "EnableZVBlocks"),
        dispPut<&I::put_EnableZVBlocks>(1, "EnableZVBlocks", {"newVal"}),
        dispGet<&I::get_text>(2, "text"),
        dispPut<&I::put_text>(2, "text", {"newVal"}),
        dispGet<&I::get_modified>(3, "modified"),
        dispPut<&I::put_modified>(3, "modified", {"newVal"}),
        dispGet<&I::get_CursorPos>(4, "CursorPos"),
        dispPut<&I::put_CursorPos>(4, "CursorPos", {"newVal"}),
        dispMethod<&I::SetZorvane>(5, "SetZorvane", {"pZorvane"}),
        dispMethod<&I::SaveFile>(6, "SaveFile", {"szPathName"}),
        dispMethod<&I::LoadFile>(7, "LoadFile", {"szPathName"}),
        dispMethod<&I::GetSelByRef>(8, "GetSel", {ParamSpec::out("nStartChar"), ParamSpec::out("nEndChar")}),
        dispMethod<&I::SetSel>(9, "SetSel", {"nStartChar", "nEndChar", ParamSpec("bNoScroll", Variant(false))}),
        dispMethod<&I::ReplaceSel>(10, "ReplaceSel", {"lpszNewText", ParamSpec("bCanUndo", Variant(true))}),
        dispMethod<&I::InsertText>(11, "InsertText", {"nIndex", "szText"}),
        dispMethod<&I::SetLang>(12, "SetLang", {"strLangID"}),
        dispMethod<&I::QueryStatus>(13, "QueryStatus", {"cmdID"}),
        dispMethod<&I::ExecCommand>(14, "ExecCommand",
                                    {"cmdID", ParamSpec("cmdexecopt", Variant(int32_t(0))), ParamSpec::opt("pInVar")}),
        dispMethod<&I::NavigateBlock>(15, "NavigateBlock", {"strBlockName", "strComponentID"}),
        dispMethod<&I::SetContextObject>(16, "SetContextObject", {"pObj"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_DZVEditorEvents)
{
    static const DispatchTable t(uuidof<_DZVEditorEvents>(), "_DZVEditorEvents", {
        dispEvent(1, "OnContextMenu", {{"hWnd", VT_I4}, {"xPos", VT_I4}, {"yPos", VT_I4}}),
        dispEvent(2, "OnCursorPosChanged", {{"nIndex", VT_I4}}),
        dispEvent(3, "OnChanged"),
    });
    return t;
}
// clang-format on
