#pragma once
// The script runner (library BrowserScriptRunner): runs a script text or a
// script file with one object of the caller's visible to the script as
// "zvPage".

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_BROWSERSCRIPTRUNNERLib, "{7FDCBFD1-9D22-47B5-BF52-F232A4C84C59}");
ZV_GUID(CLSID_BrowserScriptRunnerCtrl, "{0DA10310-7FAB-4474-A511-41EBFC0C8359}");

struct IBrowserScriptRunnerCtrl : IDispatch {
    ZV_IID("{F53F3805-EC39-4BDF-95B8-32434B783258}");
    ZV_BASE(IDispatch);
    // Reads the whole file and runs it; the file must lie inside the components folder.
    virtual HRESULT RunFromFile(IUnknown* pUnk, const Bstr& bstrFileName) = 0;
    virtual HRESULT Run(IUnknown* pUnk, const Bstr& bstrScript) = 0;

protected:
    ~IBrowserScriptRunnerCtrl() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(IBrowserScriptRunnerCtrl)
{
    static const DispatchTable t(uuidof<IBrowserScriptRunnerCtrl>(), "IBrowserScriptRunnerCtrl", {
        dispMethod<&IBrowserScriptRunnerCtrl::RunFromFile>(1, "RunFromFile", {"pUnk", "bstrFileName"}),
        dispMethod<&IBrowserScriptRunnerCtrl::Run>(2, "Run", {"pUnk", "bstrScript"}),
    });
    return t;
}
// clang-format on
