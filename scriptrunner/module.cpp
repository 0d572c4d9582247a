// The BrowserScriptRunner server: one class, marked programmable.

#include <string>

#include "common/browserscriptrunner.h"
#include "platform/com/module.h"
#include "platform/registry/registry.h"
#include "scriptrunnerctrl.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_BrowserScriptRunnerCtrl, "BrowserScriptRunner", "BrowserScriptRunnerCtrl", "BrowserScriptRunnerCtrl Class",
     &zv::factoryFor<zv::scriptrunner::CBrowserScriptRunnerCtrl>, zv::kNoFlags, LIBID_BROWSERSCRIPTRUNNERLib},
};

std::string programmableKey()
{
    return "Software\\Classes\\CLSID\\" + CLSID_BrowserScriptRunnerCtrl.toString() + "\\Programmable";
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return zv::moduleGetClassObject(kClasses, clsid, riid, ppv);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return zv::moduleCanUnloadNow(); }

ZV_EXPORT HRESULT DllRegisterServer()
{
    HRESULT hr = zv::moduleRegister(kClasses, reinterpret_cast<const void*>(&DllGetClassObject));
    if (FAILED(hr)) return hr;
    HKEY key = nullptr;
    LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, programmableKey(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return SELFREG_E_CLASS;
    RegCloseKey(key);
    return S_OK;
}

ZV_EXPORT HRESULT DllUnregisterServer() { return zv::moduleUnregister(kClasses); }
