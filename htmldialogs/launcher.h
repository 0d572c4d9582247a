#pragma once
// HTMLDialog2: how every component opens a dialog page. It finds the engine's
// translation service through the arguments, checks the page file and lets
// the dialog host show it with the translations as the page's customObject.

#include "common/tamsinhtmldialog.h"
#include "platform/com/comobject.h"

namespace zv::htmldialogs {

class CHTMLDialog2 : public ComObject<CHTMLDialog2, ITamsinHTMLDialog, IObjectSafety> {
public:
    HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                           Variant* pvarArgOut) override;

    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) override;

private:
    DWORD safety_ = 0;
};

// The translation service the arguments lead to (null when none): an engine
// object among arguments 3, 1, 2 gives its application's; else an object
// reference in argument 1 gives its object's; an application object among
// 3, 1, 2 gives its own, which wins. Only plain dispatch arguments count.
ComPtr<IDispatch> translationsOf(const Variant* a1, const Variant* a2, const Variant* a3);

}  // namespace zv::htmldialogs
