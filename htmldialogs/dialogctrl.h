#pragma once
// TamsinDialogCtrl: shows dialog pages for a caller, one modal dialog per call,
// handing each the custom object and custom data stored here.

#include "common/tamsindialog.h"
#include "dialoglink.h"
#include "platform/com/comobject.h"

namespace zv::htmldialogs {

class CTamsinDialogCtrl : public ComObject<CTamsinDialogCtrl, ITamsinDialogCtrl> {
public:
    HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                           Variant* pvarArgOut) override;
    HRESULT put_customObject(IDispatch* newVal) override;
    HRESULT get_customData(Variant* pVal) override;
    HRESULT put_customData(const Variant& newVal) override;
    HRESULT ShowResizableHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                                    Variant* pvarArgOut) override;

private:
    HRESULT show(DialogKind kind, const Bstr& path, Variant* a1, Variant* a2, Variant* a3, Variant* out);

    ComPtr<IDispatch> customObject_;
    Variant customData_;
};

}  // namespace zv::htmldialogs
