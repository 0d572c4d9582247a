/*
 * Resolves CLSIDs and ProgIDs through HKEY_CLASSES_ROOT and hands out class objects or new
 * instances. serversOf reads a class's InprocServer32 and LocalServer32 paths, and the in-process
 * path wins whenever the context flags allow it. loadModule opens an in-process module once, finds
 * its DllGetClassObject and caches that entry under the normalized path for the life of the
 * process; local servers are passed to zv::local. ProgIDs map to CLSIDs through their CLSID key,
 * following one CurVer step. CoInitialize and its pair only keep a per-thread count.
 */
#include "platform/com/classregistry.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <dlfcn.h>

#include "platform/com/errorinfo.h"
#include "platform/com/localclient.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

// Per-thread count: the first CoInitializeEx on a thread returns S_OK and later ones S_FALSE;
// CoUninitialize never takes it below zero.
thread_local int t_initCount = 0;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

std::string clsidKey(REFCLSID clsid) { return "CLSID\\" + clsid.toString(); }

// Where a class is served from, as HKEY_CLASSES_ROOT says.
struct Servers {
    std::optional<std::string> inproc;
    std::optional<std::string> local;
};

Servers serversOf(REFCLSID clsid)
{
    std::string key = clsidKey(clsid);
    Servers s;
    s.inproc = zv::reg::getString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "");
    s.local = zv::reg::getString(HKEY_CLASSES_ROOT, key + "\\LocalServer32", "");
    // An empty path counts as no server, so wantsInproc and wantsLocal skip it just as if the
    // value were missing.
    if (s.inproc && s.inproc->empty()) s.inproc.reset();
    if (s.local && s.local->empty()) s.local.reset();
    return s;
}

// Modules are loaded once and kept for the life of the process: objects they
// created may outlive every reference the registry knows of.
std::recursive_mutex& modulesMutex()
{
    static std::recursive_mutex m;
    return m;
}

std::unordered_map<std::string, GetClassObjectFn>& loadedModules()
{
    // Allocated on the heap and never deleted, so the map is still valid during static destruction
    // at exit.
    static auto* modules = new std::unordered_map<std::string, GetClassObjectFn>();
    return *modules;
}

HRESULT loadModule(const std::string& registered, GetClassObjectFn* fn)
{
    fs::path path = registered;
    // A bare name would make dlopen search the system's library folders.
    if (path.is_relative()) path = zv::paths::installRoot() / path;
    // The normalized path is both the cache key and what dlopen gets, so "dir/../libX.so" and
    // "libX.so" share one entry.
    std::string key = path.lexically_normal().string();

    // Lookup, load and insert run under one lock, so two threads cannot both open the same module
    // and add it twice.
    std::lock_guard lock(modulesMutex());
    auto& modules = loadedModules();
    if (auto it = modules.find(key); it != modules.end()) {
        *fn = it->second;
        return S_OK;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return zv::reportError(CO_E_DLLNOTFOUND, Bstr(), Bstr::fromUtf8("The module " + key + " was not found."));
    // RTLD_NOW resolves every symbol here, so a missing dependency fails now with dlerror text.
    // RTLD_LOCAL keeps each module's symbols private, so every module can export its own
    // DllGetClassObject.
    void* handle = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return zv::reportError(CO_E_ERRORINDLL, Bstr(),
                               Bstr::fromUtf8("The module " + key + " cannot be loaded: " + (why ? why : "")));
    }
    auto get = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    // A module without the entry point is closed and not cached, so the next request tries to load
    // it again.
    if (!get) {
        ::dlclose(handle);
        return zv::reportError(CO_E_ERRORINDLL, Bstr(),
                               Bstr::fromUtf8("The module " + key + " does not export DllGetClassObject."));
    }
    modules.emplace(key, get);
    *fn = get;
    return S_OK;
}

HRESULT inprocClassObject(REFCLSID clsid, const std::string& module, REFIID riid, void** ppv)
{
    GetClassObjectFn get = nullptr;
    HRESULT hr = loadModule(module, &get);
    if (FAILED(hr)) return hr;
    hr = get(clsid, riid, ppv);
    // The out pointer is nulled on failure whatever the module's function left in it.
    if (FAILED(hr) && ppv) *ppv = nullptr;
    return hr;
}

// Both the context flag and a registered, non-empty path are needed.
bool wantsInproc(DWORD clsctx, const Servers& s) { return (clsctx & CLSCTX_INPROC_SERVER) && s.inproc; }

bool wantsLocal(DWORD clsctx, const Servers& s) { return (clsctx & CLSCTX_LOCAL_SERVER) && s.local; }

// A ProgID is one key name: no separators that would walk elsewhere in the hive.
bool plausibleProgId(std::string_view progid)
{
    // For example "A\\CLSID" is rejected, as are empty names, names over 255 characters and names
    // with an embedded NUL.
    return !progid.empty() && progid.size() <= 255 && progid.find('\\') == std::string_view::npos &&
           progid.find('\0') == std::string_view::npos;
}

std::optional<CLSID> clsidOfKey(const std::string& progid)
{
    auto text = zv::reg::getString(HKEY_CLASSES_ROOT, progid + "\\CLSID", "");
    if (!text) return std::nullopt;
    // Malformed GUID text gives nullopt, which callers treat the same as a missing key.
    return GUID::parse(*text);
}

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, 0); }

HRESULT CoInitializeEx(void*, DWORD) { return t_initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    if (t_initCount > 0) --t_initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void*, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Servers s = serversOf(clsid);
    // In-process comes first: with CLSCTX_ALL and both servers registered, the local server is
    // never tried.
    if (wantsInproc(clsctx, s)) return inprocClassObject(clsid, *s.inproc, riid, ppv);
    if (wantsLocal(clsctx, s)) return zv::local::getClassObject(clsid, *s.local, riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Servers s = serversOf(clsid);
    if (wantsInproc(clsctx, s)) {
        ComPtr<IClassFactory> factory;
        // The factory receives outer, so aggregation is only possible through an in-process
        // server.
        HRESULT hr = inprocClassObject(clsid, *s.inproc, IID_IClassFactory, factory.putVoid());
        if (FAILED(hr)) return hr;
        hr = factory->CreateInstance(outer, riid, ppv);
        if (FAILED(hr)) *ppv = nullptr;
        return hr;
    }
    // An object in another process cannot be part of an aggregate here.
    if (outer) return CLASS_E_NOAGGREGATION;
    if (wantsLocal(clsctx, s)) return zv::local::activate(clsid, *s.local, riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out)
{
    if (!out) return E_POINTER;
    *out = GUID_NULL;
    // Text starting with '{' is parsed directly as a GUID and never looked up in the registry.
    if (!progid.empty() && progid.front() == '{') {
        auto g = GUID::parse(progid);
        if (!g) return CO_E_CLASSSTRING;
        *out = *g;
        return S_OK;
    }
    if (!plausibleProgId(progid)) return CO_E_CLASSSTRING;
    std::string name(progid);
    std::optional<CLSID> clsid = clsidOfKey(name);
    if (!clsid) {
        // A version-independent ProgID without its own CLSID names its current version.
        auto cur = zv::reg::getString(HKEY_CLASSES_ROOT, name + "\\CurVer", "");
        // Only one CurVer step is followed. For example, "Lib.Class" with no CLSID key but CurVer
        // "Lib.Class.1" reads Lib.Class.1\CLSID, and that name is checked first.
        if (cur && plausibleProgId(*cur)) clsid = clsidOfKey(*cur);
    }
    if (!clsid) return CO_E_CLASSSTRING;
    *out = *clsid;
    return S_OK;
}

HRESULT CLSIDFromProgID(std::u16string_view progid, CLSID* out) { return CLSIDFromProgID(Bstr(progid).toUtf8(), out); }

HRESULT ProgIDFromCLSID(REFCLSID clsid, Bstr* out)
{
    if (!out) return E_POINTER;
    *out = Bstr();
    auto progid = zv::reg::getString(HKEY_CLASSES_ROOT, clsidKey(clsid) + "\\ProgID", "");
    // A CLSID key without a ProgID value is reported as not registered.
    if (!progid) return REGDB_E_CLASSNOTREG;
    *out = Bstr::fromUtf8(*progid);
    return S_OK;
}

namespace zv {

// Only the presence of the subkey is checked, not its contents.
bool isControlClass(REFCLSID clsid) { return reg::keyExists(HKEY_CLASSES_ROOT, clsidKey(clsid) + "\\Control"); }

bool isCreatableFromPages(REFCLSID clsid)
{
    return reg::keyExists(HKEY_CLASSES_ROOT,
                          clsidKey(clsid) + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
}

}  // namespace zv
