#pragma once
// ZVDialogs.DialogsMngr: the project dialogs the engine shows. Initialize hands
// over the engine's application; each Show call builds its dialog, runs it
// modally and tells the outcome by a _DialogChoice.

#include "common/zvdialogs.h"
#include "dialogcontext.h"
#include "platform/com/comobject.h"

namespace zv::dialogs {

class CDialogsMngr : public ComObject<CDialogsMngr, IDialogsMngr> {
public:
    HRESULT ShowColor(void* hwndParent, LONG x, LONG y, ULONG* nColor, LONG* lAuto) override;
    HRESULT ShowOpenProject(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath) override;
    HRESULT ShowSaveProject(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath) override;
    HRESULT Hide(LONG nID) override;
    HRESULT ShowSavePage(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath) override;
    HRESULT ShowNewProject(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath, Bstr* bstrName, Bstr* bstrLanguage,
                           Bstr* bstrWizard) override;
    HRESULT ShowNewPage(void* hwndParent, _DialogChoice* pChoice, const Bstr& bstrPath, Bstr* bstrName,
                        Bstr* bstrWizard, BOOL bShow) override;
    HRESULT Initialize(IDispatch* pDisp) override;

private:
    // The context of one dialog, with the options store read afresh; fails without an
    // application or without a widget application to show a window in.
    HRESULT prepare(const char* method, DialogContext* context);
    HRESULT showSave(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath, const char* extension,
                     const char* filter);

    ComPtr<IZVApplication> application_;
    CTranslator translator_;
};

}  // namespace zv::dialogs
