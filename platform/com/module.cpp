/*
 * Serves a module's classes to COM and writes or removes their registration under
 * HKEY_LOCAL_MACHINE\Software\Classes. moduleGetClassObject looks a class up by CLSID in the
 * module's ClassInfo table and hands out one CClassFactory per table entry, made on first request
 * and kept for the life of the process, and moduleCanUnloadNow always answers S_FALSE. Each
 * factory calls the entry's create function, keeps a singleton's one object, or joins a new object
 * to an outer object through IAggregationHook. Registration runs through Writes, which attempts
 * every write of a run and reports failure if any of them failed.
 */
#include "platform/com/module.h"

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/paths/paths.h"
#include "platform/registry/registry.h"

namespace zv {

namespace {

const char kClassesKey[] = "Software\\Classes\\";
const char kSafeForScripting[] = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";

// info_ is a reference into the module's table, so that ClassInfo must outlive the factory, which
// itself is never destroyed.
class CClassFactory final : public ComObject<CClassFactory, IClassFactory> {
public:
    explicit CClassFactory(const ClassInfo& info) : info_(info) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!info_.create) return CLASS_E_CLASSNOTAVAILABLE;
        if (outer) return aggregate(outer, riid, ppv);
        // A non-singleton gets a fresh object on every call, without taking the lock.
        if (!(info_.flags & kSingleton)) return info_.create(riid, ppv);
        std::lock_guard lock(m_);
        // Created once under m_, as IUnknown, and kept; a failed create leaves single_ null, so
        // the next call tries again. Each caller then gets its own reference through
        // QueryInterface.
        if (!single_) {
            HRESULT hr = info_.create(IID_IUnknown, single_.putVoid());
            if (FAILED(hr)) return hr;
        }
        return single_->QueryInterface(riid, ppv);
    }
    // A no-op, since the factory already stays alive for the whole process.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    // A new object made part of outer: the outer object gets its non-delegating IUnknown.
    HRESULT aggregate(IUnknown* outer, REFIID riid, void** ppv)
    {
        // An object being aggregated may only be asked for IUnknown at creation, and a singleton
        // cannot belong to several outer objects.
        if (!(info_.flags & kAggregatable) || (info_.flags & kSingleton) || riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        ComPtr<com_detail::IAggregationHook> hook;
        {
            // object's own reference is dropped at the end of this block; the hook's reference
            // alone keeps the new object alive until join.
            ComPtr<IUnknown> object;
            HRESULT hr = info_.create(IID_IUnknown, object.putVoid());
            if (FAILED(hr)) return hr;
            if (!object || FAILED(object->QueryInterface(com_detail::IAggregationHook::kIID, hook.putVoid())))
                return CLASS_E_NOAGGREGATION;
        }
        IUnknown* inner = nullptr;
        HRESULT hr = hook->join(outer, &inner);
        if (FAILED(hr)) return hr;
        hook.detach();  // its reference is the inner IUnknown's now
        *ppv = inner;
        return S_OK;
    }

    const ClassInfo& info_;
    std::mutex m_;
    ComPtr<IUnknown> single_;
};

// One class object per class of each module for the life of the process (a
// singleton lives in its factory, so it lasts as long). Keyed by the module's
// own class entry: two modules may serve one CLSID (a replacement or a test
// double) and each must get its own factory. Never destroyed: objects of
// loaded modules must not be torn down by static destructors at exit.
std::mutex& factoriesMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const ClassInfo*, ComPtr<CClassFactory>>& factories()
{
    static auto* map = new std::unordered_map<const ClassInfo*, ComPtr<CClassFactory>>();
    return *map;
}

// For library "ZVOptions" and className "OptionsData" this answers "ZVOptions.OptionsData" and
// sets *versioned to "ZVOptions.OptionsData.1". With kNoProgId, or a null or empty name, it
// answers nullopt and leaves *versioned untouched.
std::optional<std::string> progIds(const ClassInfo& info, std::string* versioned)
{
    if ((info.flags & kNoProgId) || !info.library || !info.className || !*info.library || !*info.className)
        return std::nullopt;
    std::string independent = std::string(info.library) + "." + info.className;
    *versioned = independent + ".1";
    return independent;
}

// Collects the outcome of a run of registry writes.
class Writes {
public:
    void set(const std::string& key, const std::string& name, const std::string& value)
    {
        check(reg::setString(HKEY_LOCAL_MACHINE, key, name, value));
    }
    void key(const std::string& key)
    {
        HKEY k = nullptr;
        // Creates the key, or opens an existing one, only so that it exists; it gets no values.
        LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k,
                                 nullptr);
        if (rc == ERROR_SUCCESS) RegCloseKey(k);
        check(rc);
    }
    void remove(const std::string& key)
    {
        LONG rc = reg::deleteTree(HKEY_LOCAL_MACHINE, key);
        // A key that is already gone counts as removed, so removing twice is not a failure.
        if (rc != ERROR_FILE_NOT_FOUND) check(rc);
    }
    HRESULT result() const { return ok_ ? S_OK : REGDB_E_WRITEREGDB; }

private:
    // ok_ is sticky: later writes still run after a failure, but result stays REGDB_E_WRITEREGDB.
    void check(LONG rc) { ok_ = ok_ && rc == ERROR_SUCCESS; }
    bool ok_ = true;
};

std::string typeLibKey(const GUID& libid) { return std::string(kClassesKey) + "TypeLib\\" + libid.toString(); }

bool namesClass(const std::string& key, REFCLSID clsid)
{
    // False for a missing value or one that does not parse as a GUID.
    auto text = reg::getString(HKEY_LOCAL_MACHINE, key, "");
    auto g = text ? GUID::parse(*text) : std::nullopt;
    return g && *g == clsid;
}

}  // namespace

HRESULT moduleGetClassObject(std::span<const ClassInfo> classes, REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The first entry with this CLSID wins.
    for (const ClassInfo& info : classes) {
        if (info.clsid != clsid) continue;
        ComPtr<CClassFactory> factory;
        {
            std::lock_guard lock(factoriesMutex());
            // operator[] inserts an empty slot on the first lookup. The factory is filled in under
            // the lock, so concurrent first calls share one, and QueryInterface runs outside the
            // lock on the copied reference.
            auto& slot = factories()[&info];
            if (!slot) slot = CClassFactory::create(info);
            factory = slot;
        }
        return factory->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT moduleCanUnloadNow() { return S_FALSE; }

HRESULT moduleRegister(std::span<const ClassInfo> classes, const void* anyAddressInModule)
{
    std::string path = paths::moduleFile(anyAddressInModule).string();
    // Without the module's path no server entry can be written.
    if (path.empty()) return SELFREG_E_CLASS;
    // Stops at the first class that fails; the classes before it stay registered.
    for (const ClassInfo& info : classes)
        if (FAILED(registerClass(info, path, false))) return SELFREG_E_CLASS;
    // Each type library the classes name, under the help string "<library> 1.0 Type Library".
    Writes w;
    // A type library is written only when the class also has a library name for its help string.
    for (const ClassInfo& info : classes)
        if (!info.typeLib.isNull() && info.library)
            w.set(typeLibKey(info.typeLib) + "\\1.0", "", std::string(info.library) + " 1.0 Type Library");
    return SUCCEEDED(w.result()) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT moduleUnregister(std::span<const ClassInfo> classes)
{
    HRESULT result = S_OK;
    // Unlike registration, every class and type library is attempted; a type-library failure
    // outranks a class failure in the answer.
    for (const ClassInfo& info : classes)
        if (FAILED(unregisterClass(info))) result = SELFREG_E_CLASS;
    Writes w;
    for (const ClassInfo& info : classes)
        if (!info.typeLib.isNull()) w.remove(typeLibKey(info.typeLib));
    if (FAILED(w.result())) result = SELFREG_E_TYPELIB;
    return result;
}

HRESULT registerClass(const ClassInfo& info, const std::string& serverPath, bool localServer)
{
    const std::string clsid = info.clsid.toString();
    const std::string key = std::string(kClassesKey) + "CLSID\\" + clsid;
    const std::string description = info.description ? info.description : "";
    Writes w;
    // Start from a clean key so that flags dropped since the last registration go too.
    w.remove(key);
    w.set(key, "", description);
    if (localServer) {
        w.set(key + "\\LocalServer32", "", serverPath);
    } else {
        w.set(key + "\\InprocServer32", "", serverPath);
        w.set(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    }
    std::string versioned;
    if (auto independent = progIds(info, &versioned)) {
        w.set(key + "\\ProgID", "", versioned);
        w.set(key + "\\VersionIndependentProgID", "", *independent);
        const std::string vi = kClassesKey + *independent;
        const std::string v1 = kClassesKey + versioned;
        // The ProgID keys are also rebuilt from scratch.
        w.remove(vi);
        w.remove(v1);
        w.set(vi, "", description);
        w.set(vi + "\\CLSID", "", clsid);
        w.set(vi + "\\CurVer", "", versioned);
        w.set(v1, "", description);
        w.set(v1 + "\\CLSID", "", clsid);
    }
    if (info.flags & kControl) w.key(key + "\\Control");
    if (info.flags & kProgrammable) w.key(key + "\\Programmable");
    if (info.flags & kInsertable) {
        w.set(key + "\\Insertable", "", "");
        w.set(key + "\\ToolboxBitmap32", "", serverPath + ", " + std::to_string(info.toolboxBitmap));
        w.set(key + "\\Version", "", "1.0");
    }
    // Activate when visible, inside-out, can't link inside, set client site first, recompose on resize.
    if (info.flags & (kInsertable | kMiscStatus)) {
        w.set(key + "\\MiscStatus", "", "0");
        w.set(key + "\\MiscStatus\\1", "", "131473");
    }
    if (!info.typeLib.isNull()) w.set(key + "\\TypeLib", "", info.typeLib.toString());
    // Marks the class with the component category named by kSafeForScripting.
    if (info.flags & kCreatableFromPages) w.key(key + "\\Implemented Categories\\" + kSafeForScripting);
    return w.result();
}

HRESULT unregisterClass(const ClassInfo& info)
{
    const std::string key = std::string(kClassesKey) + "CLSID\\" + info.clsid.toString();
    Writes w;
    // The ProgIDs the class declares and the ones its key names, each only
    // while it still points at this class.
    std::vector<std::string> names;
    std::string versioned;
    if (auto independent = progIds(info, &versioned)) {
        names.push_back(*independent);
        names.push_back(versioned);
    }
    // Names read from the CLSID key may differ from the declared ones. A duplicate is harmless:
    // after its first removal both its CLSID and CurVer are gone, so it no longer counts as ours.
    for (const char* value : {"ProgID", "VersionIndependentProgID"})
        if (auto name = reg::getString(HKEY_LOCAL_MACHINE, key + "\\" + value, ""); name && !name->empty())
            names.push_back(*name);
    for (const std::string& name : names) {
        // A name with a backslash would address a key deeper than a direct child of
        // Software\Classes, so it is skipped; the CurVer check below applies the same rule.
        if (name.find('\\') != std::string::npos) continue;
        const std::string progKey = kClassesKey + name;
        bool ours = namesClass(progKey + "\\CLSID", info.clsid);
        if (!ours && !reg::keyExists(HKEY_LOCAL_MACHINE, progKey + "\\CLSID")) {
            // A version-independent key without CLSID of its own: judge it by its CurVer.
            auto cur = reg::getString(HKEY_LOCAL_MACHINE, progKey + "\\CurVer", "");
            ours = cur && cur->find('\\') == std::string::npos &&
                   namesClass(std::string(kClassesKey) + *cur + "\\CLSID", info.clsid);
        }
        // A ProgID that now names another class is left in place.
        if (ours) w.remove(progKey);
    }
    // Removed after the loop, because the ProgID names were read from under this key.
    w.remove(key);
    return w.result();
}

HRESULT registerInterface(REFIID iid, const char* name, REFCLSID proxyStubClsid)
{
    const std::string key = std::string(kClassesKey) + "Interface\\" + iid.toString();
    Writes w;
    // Replaces any earlier registration of the interface, including values other than the two
    // written here.
    w.remove(key);
    w.set(key, "", name ? name : "");
    w.set(key + "\\ProxyStubClsid32", "", proxyStubClsid.toString());
    return w.result();
}

HRESULT unregisterInterface(REFIID iid)
{
    Writes w;
    w.remove(std::string(kClassesKey) + "Interface\\" + iid.toString());
    return w.result();
}

}  // namespace zv
