// Proxy/stub modules and the choice of a proxy for a local object.

#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/com/module.h"
#include "platform/com/proxy.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"

namespace zv {

namespace {

// A class object that a proxy/stub module hands out. It holds no proxies of its own, only a view
// of the module's table, and it makes a proxy from the entry whose iid matches.
class CProxyFactory final : public ComObject<CProxyFactory, IProxyFactory> {
public:
    // The span is kept as a view, not copied, so the caller's table must outlive this factory.
    explicit CProxyFactory(std::span<const ProxyInfo> proxies) : proxies_(proxies) {}

    HRESULT CreateProxy(REFIID iid, IRpcChannel* channel, IUnknown** proxy) override
    {
        if (!proxy) return E_POINTER;
        *proxy = nullptr;
        if (!channel) return E_INVALIDARG;
        // The first entry with a matching iid and a non-null create wins. An entry without a
        // create function is skipped, so a later entry for the same iid can still serve.
        for (const ProxyInfo& p : proxies_)
            if (p.iid == iid && p.create) return p.create(channel, proxy);
        return E_NOINTERFACE;
    }

private:
    std::span<const ProxyInfo> proxies_;
};

// The registry entry for the module itself. Only the CLSID and the description are filled in, and
// it has no ProgID.
ClassInfo moduleClass(REFCLSID clsid, const char* description)
{
    return ClassInfo{clsid, nullptr, nullptr, description ? description : "", nullptr, kNoProgId};
}

}  // namespace

// Turns the channel's DISP_E_EXCEPTION into a typed failure. For example, an excep.scode of
// E_ACCESSDENIED comes back as E_ACCESSDENIED through reportError, with the server's source and
// description. A success scode becomes E_FAIL, so the caller still sees a failure. Every other
// result passes through unchanged.
HRESULT ProxyCore::callChannel(const IID& iid, DISPID id, WORD flags, DISPPARAMS* params, Variant* result)
{
    // A proxy without a channel has nowhere to forward the call.
    if (!channel_) return E_UNEXPECTED;
    EXCEPINFO excep;
    HRESULT hr = channel_->Invoke(id, flags, params, result, &excep, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        // A typed call reports the server's failure as its own code plus error info.
        HRESULT code = FAILED(excep.scode) ? excep.scode : E_FAIL;
        return reportError(code, excep.bstrSource, excep.bstrDescription, iid);
    }
    return hr;
}

// Answers only for moduleClsid, and builds a new factory over the same table on each call.
HRESULT proxyModuleGetClassObject(REFCLSID moduleClsid, std::span<const ProxyInfo> proxies, REFCLSID clsid, REFIID riid,
                                  void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != moduleClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return CProxyFactory::create(proxies)->QueryInterface(riid, ppv);
}

// Registers the module class under the file that contains anyAddressInModule, then points each
// table interface at moduleClsid. The first failure returns SELFREG_E_CLASS and leaves the earlier
// entries registered.
HRESULT proxyModuleRegister(REFCLSID moduleClsid, const char* description, std::span<const ProxyInfo> proxies,
                            const void* anyAddressInModule)
{
    std::string path = paths::moduleFile(anyAddressInModule).string();
    if (path.empty()) return SELFREG_E_CLASS;
    if (FAILED(registerClass(moduleClass(moduleClsid, description), path, false))) return SELFREG_E_CLASS;
    for (const ProxyInfo& p : proxies)
        if (FAILED(registerInterface(p.iid, p.name, moduleClsid))) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT proxyModuleUnregister(REFCLSID moduleClsid, std::span<const ProxyInfo> proxies)
{
    HRESULT result = S_OK;
    for (const ProxyInfo& p : proxies) {
        // Leave an interface alone that another proxy/stub module took over since.
        auto owner = reg::getString(HKEY_LOCAL_MACHINE,
                                    "Software\\Classes\\Interface\\" + p.iid.toString() + "\\ProxyStubClsid32", "");
        // A missing value, or one that does not parse as a GUID, counts as unowned, so that
        // interface is removed.
        auto ownerClsid = owner ? GUID::parse(*owner) : std::nullopt;
        if (ownerClsid && *ownerClsid != moduleClsid) continue;
        // Failures are recorded rather than returned at once, so every interface and the class are
        // still attempted.
        if (FAILED(unregisterInterface(p.iid))) result = SELFREG_E_CLASS;
    }
    if (FAILED(unregisterClass(moduleClass(moduleClsid, nullptr)))) result = SELFREG_E_CLASS;
    return result;
}

// Looks up the interface's ProxyStubClsid32 and loads that class in process as an IProxyFactory.
// The factory is reset first so that it is empty on any failure. A missing or unparsable value
// gives E_NOINTERFACE.
HRESULT findProxyFactory(REFIID iid, ComPtr<IProxyFactory>* factory)
{
    factory->reset();
    auto text = reg::getString(HKEY_CLASSES_ROOT, "Interface\\" + iid.toString() + "\\ProxyStubClsid32", "");
    auto clsid = text ? GUID::parse(*text) : std::nullopt;
    if (!clsid) return E_NOINTERFACE;
    return CoGetClassObject(*clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IProxyFactory, factory->putVoid());
}

HRESULT createProxy(REFIID iid, IRpcChannel* channel, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!channel) return E_INVALIDARG;
    ComPtr<IUnknown> proxy;
    // IUnknown and IDispatch use the built-in dispatch proxy without the registry. Any other
    // interface needs a registered proxy/stub module.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        HRESULT hr = proxyFor<ProxyOf<IDispatch>>(channel, proxy.put());
        if (FAILED(hr)) return hr;
    } else {
        ComPtr<IProxyFactory> factory;
        HRESULT hr = findProxyFactory(iid, &factory);
        if (FAILED(hr)) return hr;
        hr = factory->CreateProxy(iid, channel, proxy.put());
        if (FAILED(hr)) return hr;
    }
    // The proxy is asked for iid itself, so the caller gets exactly that interface or an error.
    return proxy->QueryInterface(iid, ppv);
}

}  // namespace zv
