// The code files container's module (libzvedax.so).

#include "codeeditcontainer.h"
#include "common/zvedax.h"
#include "platform/com/module.h"
#include "platform/registry/registry.h"

#include <dlfcn.h>

namespace {

HRESULT createContainer(REFIID riid, void** ppv)
{
    return zv::factoryFor<zv::codecontainer::CCodeEditContainer>(riid, ppv);
}

const zv::ClassInfo kClasses[] = {
    {CLSID_CodeEditContainer, "ZVEdAx", "CodeEditContainer", "CodeEditContainer Class", &createContainer,
     zv::kControl | zv::kProgrammable, LIBID_ZVEDAXLib},
};

// What the class registry does not write by itself: the control is insertable, with its
// toolbox picture (bitmap 101), status and version.
LONG registerExtras(const std::string& modulePath)
{
    using namespace zv::reg;
    LONG rc = 0;
    for (const zv::ClassInfo& info : kClasses) {
        const std::string key = "Software\\Classes\\CLSID\\" + info.clsid.toString();
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\Insertable", "", "");
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\ToolboxBitmap32", "", modulePath + ", 101");
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\MiscStatus", "", "0");
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\MiscStatus\\1", "", "131473");
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\Version", "", "1.0");
    }
    return rc;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return zv::moduleGetClassObject(kClasses, clsid, riid, ppv);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return zv::moduleCanUnloadNow(); }

ZV_EXPORT HRESULT DllRegisterServer()
{
    const void* self = reinterpret_cast<const void*>(&DllGetClassObject);
    HRESULT hr = zv::moduleRegister(kClasses, self);
    if (FAILED(hr)) return hr;
    Dl_info where{};
    const std::string path = dladdr(self, &where) && where.dli_fname ? where.dli_fname : "libzvedax.so";
    return registerExtras(path) == 0 ? S_OK : E_FAIL;
}

ZV_EXPORT HRESULT DllUnregisterServer() { return zv::moduleUnregister(kClasses); }
