#pragma once
// BrowserScriptRunnerCtrl: runs a script text, or a script file of the
// components folder, against the caller's object. It keeps no state: every
// run makes a new engine and closes it before returning.

#include "common/browserscriptrunner.h"
#include "platform/com/comobject.h"

namespace zv::scriptrunner {

class CBrowserScriptRunnerCtrl
    : public ComObject<CBrowserScriptRunnerCtrl, IBrowserScriptRunnerCtrl, ISupportErrorInfo> {
public:
    HRESULT RunFromFile(IUnknown* pUnk, const Bstr& bstrFileName) override;
    HRESULT Run(IUnknown* pUnk, const Bstr& bstrScript) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
};

}  // namespace zv::scriptrunner
