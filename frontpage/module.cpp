// The in-process server zv4fp3: the class FPAddIn3 and the host's add-in key.

#include "common/zv4fp3.h"
#include "fpaddin.h"
#include "platform/com/module.h"
#include "platform/registry/registry.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_FPAddIn3, "ZV4FP3", "FPAddIn3", "FPAddIn3 Class", &zv::factoryFor<zv::frontpage::CFPAddIn3>,
     zv::kProgrammable, LIBID_ZV4FP3Lib},
};

HRESULT writeAddInKey()
{
    zv::reg::deleteTree(HKEY_CURRENT_USER, kFPAddIn3Key);
    if (zv::reg::setDword(HKEY_CURRENT_USER, kFPAddIn3Key, "LoadBehavior", 3) != ERROR_SUCCESS ||
        zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3Key, "Description", "Zorvane Studio Add-in for MS FrontPage") !=
            ERROR_SUCCESS ||
        zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3Key, "FriendlyName", "Zorvane Studio Add-in") != ERROR_SUCCESS)
        return E_FAIL;
    return S_OK;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return zv::moduleGetClassObject(kClasses, clsid, riid, ppv);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return zv::moduleCanUnloadNow(); }

// The class goes to the machine's registry with the build; the host's add-in key
// belongs to a user and is written by DllInstall, so that building never
// touches the builder's own settings.
ZV_EXPORT HRESULT DllRegisterServer()
{
    return zv::moduleRegister(kClasses, reinterpret_cast<const void*>(&DllGetClassObject));
}

ZV_EXPORT HRESULT DllUnregisterServer()
{
    zv::reg::deleteTree(HKEY_CURRENT_USER, kFPAddIn3Key);
    return zv::moduleUnregister(kClasses);
}

// install: the user's add-in key is rewritten (true) or removed (false).
ZV_EXPORT HRESULT DllInstall(BOOL install, const char16_t*)
{
    if (!install) return zv::reg::deleteTree(HKEY_CURRENT_USER, kFPAddIn3Key) == ERROR_SUCCESS ? S_OK : S_FALSE;
    return writeAddInKey();
}
