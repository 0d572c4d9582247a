/*
 * Implements the page's window.external. Setters store values into fields, unwrapping by-reference
 * variants first. Close, Cancel, Resize and Caption act through the dialog link and do nothing
 * without one. Nested-dialog calls check the page path first, then need the link, and pass on this
 * object's custom data and object. QueryUnload fires the connection-point event, then invokes any
 * script handler stored through put_OnQueryUnload.
 */
#include "external.h"

#include "missingpage.h"
#include "pagepaths.h"
#include "platform/ui/messagebox.h"

namespace zv::htmldialogs {

CTamsinExternal::CTamsinExternal() : returnValue_(u"none") { addConnectionPoint(uuidof<_ITamsinExternalEvents>()); }

void CTamsinExternal::finalRelease() { disconnectAll(); }

HRESULT CTamsinExternal::store(Variant& to, const Variant& from)
{
    // The value the reference points at is stored, not the reference itself.
    to = from.isByRef() ? from.dereferenced() : from;
    return S_OK;
}

// After its dialog has ended the page is gone in every flow; a late call changes nothing.
HRESULT CTamsinExternal::Close()
{
    if (dialog_) dialog_->endDialog(IDOK);
    return S_OK;
}

HRESULT CTamsinExternal::Cancel()
{
    if (dialog_) dialog_->endDialog(IDCANCEL);
    return S_OK;
}

// Ok ends the dialog with IDOK, exactly as Close does.
HRESULT CTamsinExternal::Ok() { return static_cast<ITamsinExternal*>(this)->Close(); }

HRESULT CTamsinExternal::Resize(LONG cx, LONG cy)
{
    if (dialog_) dialog_->resizeByPage(cx, cy);
    return S_OK;
}

HRESULT CTamsinExternal::Caption(const Bstr& sTitle)
{
    if (dialog_) dialog_->setCaption(sTitle);
    return S_OK;
}

HRESULT CTamsinExternal::get_customObject(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Pages test for a missing object: null with S_OK.
    if (!customObject_) return S_OK;
    // On success pVal holds a counted dispatch pointer; on failure the QueryInterface result is
    // returned and pVal stays null.
    return customObject_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

HRESULT CTamsinExternal::put_customObject(IDispatch* newVal)
{
    customObject_ = newVal;
    // The stored pointer is replaced even by null, which clears it and reports E_FAIL.
    return customObject_ ? S_OK : E_FAIL;
}

HRESULT CTamsinExternal::ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2,
                                        Variant* pvarArgIn3, Variant* pvarArgOut)
{
    return showNested(DialogKind::Fixed, sPath, pvarArgIn1, pvarArgIn2, pvarArgIn3, pvarArgOut);
}

HRESULT CTamsinExternal::ShowResizableHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2,
                                                 Variant* pvarArgIn3, Variant* pvarArgOut)
{
    return showNested(DialogKind::Resizable, sPath, pvarArgIn1, pvarArgIn2, pvarArgIn3, pvarArgOut);
}

HRESULT CTamsinExternal::showNested(DialogKind kind, const Bstr& path, Variant* a1, Variant* a2, Variant* a3,
                                    Variant* out)
{
    // A missing page shows a box and answers S_FALSE without touching out. A path that is not a
    // file clears out and sets error info. Only after both checks is a linked dialog required.
    const PageFile page = findPage(path, componentsFolder());
    if (page.kind == PageKind::Missing) {
        showMissingPageBox(customObject_.get(), path);
        return S_FALSE;
    }
    if (page.kind == PageKind::NotAFile) {
        if (out) out->clear();
        return pageNotAFile(path, kExternalSource);
    }
    if (!dialog_) {
        if (out) out->clear();
        return E_UNEXPECTED;
    }
    DialogRequest request;
    request.kind = kind;
    request.path = path;
    request.args[0] = argumentOf(a1);
    request.args[1] = argumentOf(a2);
    request.args[2] = argumentOf(a3);
    // Nested dialogs see the opener's custom data and object.
    request.customData = customData_;
    request.customObject = customObject_;
    return dialog_->openNested(request, out);
}

HRESULT CTamsinExternal::QueryUnload()
{
    // Sinks hear the event first, but only the script handler's result is returned. Without a
    // non-null dispatch handler the answer is S_FALSE, which lets the dialog close on Escape or
    // the close box.
    fire(uuidof<_ITamsinExternalEvents>(), DISPID_OnQueryUnload);
    if (onQueryUnload_.vt() != VT_DISPATCH || !onQueryUnload_.pdispVal()) return S_FALSE;
    // The handler may drop itself (or the page may go) while it runs.
    ComPtr<IDispatch> handler(onQueryUnload_.pdispVal());
    DISPPARAMS none;
    return handler->Invoke(DISPID_VALUE, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                           nullptr);
}

}  // namespace zv::htmldialogs
