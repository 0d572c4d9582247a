#pragma once
// What an in-process server module is made of: its classes, their factories
// and the four exports (DllGetClassObject, DllCanUnloadNow, DllRegisterServer,
// DllUnregisterServer). A module lists its classes once:
//
//   static const zv::ClassInfo kClasses[] = {
//       {CLSID_OptionsData, "ZVOptions", "OptionsData", "OptionsData Class",
//        &zv::factoryFor<COptionsData>, zv::kCreatableFromPages},
//   };
//   ZV_MODULE(kClasses)
//
// Registration writes what COM writes: CLSID\{...}\InprocServer32 (the module's
// path, ThreadingModel Apartment), ProgID, VersionIndependentProgID, Control for
// controls, Programmable, TypeLib, Insertable with ToolboxBitmap32, MiscStatus and
// Version for insertable controls, MiscStatus alone where a control asks for it, and the ProgIDs "Lib.Class" and
// "Lib.Class.1" with CLSID and CurVer; a module registers each type library its classes name (TypeLib\{libid}\1.0).

#include <span>
#include <string>

#include "platform/com/comobject.h"
#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv {

enum ClassFlags : unsigned {
    kNoFlags = 0,
    kControl = 1,             // an ActiveX control (registered with the Control key)
    kCreatableFromPages = 2,  // pages and scripts may create it (safe for scripting)
    kSingleton = 4,           // every CreateInstance hands out the same object
    kNoProgId = 8,            // registered by CLSID only
    kProgrammable = 16,       // registered with the Programmable key
    kAggregatable = 32,       // clients may create it as part of an aggregate
    kInsertable = 64,         // a control offered for insertion: Insertable, its toolbox picture, status, version
    kMiscStatus = 128,        // a control's MiscStatus (as kInsertable writes it) without being offered for insertion
};

using CreateFn = HRESULT (*)(REFIID riid, void** ppv);

struct ClassInfo {
    CLSID clsid;
    const char* library;      // ProgID prefix: "ZVOptions"
    const char* className;    // "OptionsData" -> "ZVOptions.OptionsData" and "ZVOptions.OptionsData.1"
    const char* description;  // the CLSID key's default value
    CreateFn create;
    unsigned flags = kNoFlags;
    GUID typeLib = GUID_NULL;
    int toolboxBitmap = 0;  // kInsertable: the picture's resource number ("<module path>, <number>")
};

template <class T> HRESULT factoryFor(REFIID riid, void** ppv)
{
    ComPtr<T> obj = T::create();
    if (!obj) return E_OUTOFMEMORY;
    return obj->QueryInterface(riid, ppv);
}

// Implementations behind the exports.
HRESULT moduleGetClassObject(std::span<const ClassInfo> classes, REFCLSID clsid, REFIID riid, void** ppv);
HRESULT moduleCanUnloadNow();
HRESULT moduleRegister(std::span<const ClassInfo> classes, const void* anyAddressInModule);
HRESULT moduleUnregister(std::span<const ClassInfo> classes);

// Registration of one class by hand (local servers register a program path).
HRESULT registerClass(const ClassInfo& info, const std::string& serverPath, bool localServer);
HRESULT unregisterClass(const ClassInfo& info);
// Registers an interface's proxy/stub class: Interface\{iid}\ProxyStubClsid32.
HRESULT registerInterface(REFIID iid, const char* name, REFCLSID proxyStubClsid);
HRESULT unregisterInterface(REFIID iid);

}  // namespace zv

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

#define ZV_MODULE(classes)                                                                       \
    ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)                 \
    {                                                                                            \
        return ::zv::moduleGetClassObject(classes, clsid, riid, ppv);                            \
    }                                                                                            \
    ZV_EXPORT HRESULT DllCanUnloadNow() { return ::zv::moduleCanUnloadNow(); }                   \
    ZV_EXPORT HRESULT DllRegisterServer()                                                        \
    {                                                                                            \
        return ::zv::moduleRegister(classes, reinterpret_cast<const void*>(&DllGetClassObject)); \
    }                                                                                            \
    ZV_EXPORT HRESULT DllUnregisterServer() { return ::zv::moduleUnregister(classes); }
