/*
 * Declares the object behind window.external. The three dialog arguments, the return value, the
 * custom data and the OnQueryUnload handler are plain Variant fields. Each is read with copyOut
 * and written with store, and the custom object is kept as a counted dispatch pointer. The dialog
 * calls link when it is constructed and unlink when it is destroyed. dialog_ is therefore a
 * borrowed pointer, valid only between those calls, and every method that uses it checks it for
 * null first.
 */
#pragma once
// TamsinExternal: the object a dialog page sees as window.external. It holds
// the opener's arguments, custom data and custom object and the page's
// returnValue ("none" until set), and acts on the dialog through its link,
// which holds only while the dialog runs.

#include "common/tamsindialog.h"
#include "dialoglink.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/outparam.h"

namespace zv::htmldialogs {

class CTamsinExternal : public ComObject<CTamsinExternal, ITamsinExternal, ConnectionPointContainerImpl> {
public:
    CTamsinExternal();

    // Not owning: the link does not keep the dialog alive, so unlink must run before the dialog
    // goes.
    void link(DialogLink* dialog) { dialog_ = dialog; }
    void unlink() { dialog_ = nullptr; }

    HRESULT get_dialogArguments(Variant* pVal) override { return zv::copyOut(args_[0], pVal); }
    HRESULT put_dialogArguments(const Variant& newVal) override { return store(args_[0], newVal); }
    HRESULT get_returnValue(Variant* pVal) override { return zv::copyOut(returnValue_, pVal); }
    HRESULT put_returnValue(const Variant& newVal) override { return store(returnValue_, newVal); }
    HRESULT Close() override;
    HRESULT Cancel() override;
    HRESULT Ok() override;
    HRESULT Resize(LONG cx, LONG cy) override;
    HRESULT get_customObject(IDispatch** pVal) override;
    HRESULT put_customObject(IDispatch* newVal) override;
    HRESULT get_customData(Variant* pVal) override { return zv::copyOut(customData_, pVal); }
    HRESULT put_customData(const Variant& newVal) override { return store(customData_, newVal); }
    HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                           Variant* pvarArgOut) override;
    HRESULT Caption(const Bstr& sTitle) override;
    HRESULT get_dialogArguments2(Variant* pVal) override { return zv::copyOut(args_[1], pVal); }
    HRESULT put_dialogArguments2(const Variant& newVal) override { return store(args_[1], newVal); }
    HRESULT get_dialogArguments3(Variant* pVal) override { return zv::copyOut(args_[2], pVal); }
    HRESULT put_dialogArguments3(const Variant& newVal) override { return store(args_[2], newVal); }
    HRESULT ShowResizableHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                                    Variant* pvarArgOut) override;
    HRESULT QueryUnload() override;
    // Write-only here; QueryUnload invokes the stored value only when it is a non-null dispatch
    // pointer.
    HRESULT put_OnQueryUnload(const Variant& newVal) override { return store(onQueryUnload_, newVal); }

    // Drops every connection-point sink when the last reference goes.
    void finalRelease();

private:
    static HRESULT store(Variant& to, const Variant& from);
    HRESULT showNested(DialogKind kind, const Bstr& path, Variant* a1, Variant* a2, Variant* a3, Variant* out);

    DialogLink* dialog_ = nullptr;
    // dialogArguments, dialogArguments2 and dialogArguments3 map to indices 0, 1 and 2 in that
    // order.
    Variant args_[3];
    Variant returnValue_;
    Variant customData_;
    Variant onQueryUnload_;
    // Counted reference, handed unchanged to nested dialogs and to the missing-page box.
    ComPtr<IDispatch> customObject_;
};

}  // namespace zv::htmldialogs
