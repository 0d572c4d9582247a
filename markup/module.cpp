// The MarkupKit server: its five classes, marked programmable.

#include <string>

#include "common/markupkit.h"
#include "htmledithelper.h"
#include "htmlsourcehelper.h"
#include "htmltag.h"
#include "htmltagattr.h"
#include "htmltagattributes.h"
#include "platform/com/module.h"
#include "platform/registry/registry.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_HTMLTag, "MarkupKit", "HTMLTag", "HTMLTag Class", &zv::factoryFor<zv::markup::CHTMLTag>, zv::kNoFlags,
     LIBID_MARKUPKITLib},
    {CLSID_HTMLTagAttr, "MarkupKit", "HTMLTagAttr", "HTMLTagAttr Class", &zv::factoryFor<zv::markup::CHTMLTagAttr>,
     zv::kNoFlags, LIBID_MARKUPKITLib},
    {CLSID_HTMLTagAttributes, "MarkupKit", "HTMLTagAttributes", "HTMLTagAttributes Class",
     &zv::factoryFor<zv::markup::CHTMLTagAttributes>, zv::kNoFlags, LIBID_MARKUPKITLib},
    {CLSID_HTMLEditHelper, "MarkupKit", "HTMLEditHelper", "HTMLEditHelper Class",
     &zv::factoryFor<zv::markup::CHTMLEditHelper>, zv::kNoFlags, LIBID_MARKUPKITLib},
    {CLSID_HTMLSourceHelper, "MarkupKit", "HTMLSourceHelper", "HTMLSourceHelper Class",
     &zv::factoryFor<zv::markup::CHTMLSourceHelper>, zv::kNoFlags, LIBID_MARKUPKITLib},
};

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
    for (const auto& c : kClasses) {
        HKEY key = nullptr;
        const std::string path = "Software\\Classes\\CLSID\\" + c.clsid.toString() + "\\Programmable";
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                           nullptr) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        RegCloseKey(key);
    }
    return S_OK;
}

ZV_EXPORT HRESULT DllUnregisterServer() { return zv::moduleUnregister(kClasses); }
