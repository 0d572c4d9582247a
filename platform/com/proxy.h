#pragma once
// Proxies for objects that live in a local server. Every call crosses the
// process boundary as one synchronous IDispatch-style call on a channel, so a
// deliverable's proxy/stub module only writes small classes that turn each
// member of its interface into such a call, one line per member:
//
//   class CLoggerCtrlProxy : public zv::ProxyOf<ILoggerCtrl> {
//   public:
//       using ProxyOf::ProxyOf;
//       HRESULT Trace(LONG level, const Bstr& text) override { return call(1, level, text); }
//       HRESULT Find(const Bstr& name, LONG* index) override { return callRet(2, index, name); }
//       HRESULT get_Level(LONG* value) override { return get(3, value); }
//       HRESULT put_Level(LONG value) override { return put(3, value); }
//       HRESULT Swap(Variant* a, Variant* b) override { return call(4, zv::inOutArg(a), zv::inOutArg(b)); }
//   };
//   static const zv::ProxyInfo kProxies[] = {
//       {uuidof<ILoggerCtrl>(), "ILoggerCtrl", &zv::proxyFor<CLoggerCtrlProxy>},
//   };
//   ZV_PROXY_MODULE(CLSID_LoggerPS, "ZVLogger proxy/stub", kProxies)
//
// The module's DllRegisterServer writes its class (InprocServer32) and, for
// each proxy, Interface\{iid}\ProxyStubClsid32. The server side needs no code:
// the stub calls IDispatch::Invoke on the real object (its first dual interface).
// Values cross by copy (numbers, booleans, strings, dates, currency, errors,
// null, empty and arrays of them); interface pointers do not (DISP_E_TYPEMISMATCH).

#include <array>
#include <atomic>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/errorinfo.h"
#include "platform/com/module.h"
#include "platform/com/unknown.h"
#include "platform/com/outparam.h"

// The connection to one object in a local server.
struct IRpcChannel : IUnknown {
    ZV_IID("{77CD0E85-96BD-457F-8913-AAA336E438F5}");
    ZV_BASE(IUnknown);
    // One call on the remote object's IDispatch. Arguments in COM order
    // (rgvarg[0] is the last); by-reference arguments receive the values the
    // server wrote; DISP_E_EXCEPTION fills *excep. Any failure the server
    // reported with error info leaves that info on the calling thread.
    // RPC_E_DISCONNECTED once the server is gone.
    virtual HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excep,
                           UINT* argErr) = 0;
    virtual HRESULT GetIDsOfNames(const char16_t* const* names, UINT count, DISPID* ids) = 0;

protected:
    ~IRpcChannel() = default;
};
inline constexpr IID IID_IRpcChannel = IRpcChannel::kIID;

// What the class object of a proxy/stub module answers to.
struct IProxyFactory : IUnknown {
    ZV_IID("{97FB6D0B-F932-4CE0-BDBE-596B7D33DD40}");
    ZV_BASE(IUnknown);
    // A new proxy for iid whose calls go to channel; E_NOINTERFACE for an
    // interface this module has no proxy for.
    virtual HRESULT CreateProxy(REFIID iid, IRpcChannel* channel, IUnknown** proxy) = 0;

protected:
    ~IProxyFactory() = default;
};
inline constexpr IID IID_IProxyFactory = IProxyFactory::kIID;

namespace zv {

// An [out] or [in, out] argument of a proxied call: passed by reference, and
// *target receives what the server wrote.
template <class T> struct ByRefArg {
    T* target;
    bool in;
};
template <class T> ByRefArg<T> outArg(T* target) { return {target, false}; }
template <class T> ByRefArg<T> inOutArg(T* target) { return {target, true}; }

namespace proxy_detail {

template <class T> struct IsByRef : std::false_type {};
template <class T> struct IsByRef<ByRefArg<T>> : std::true_type {};

// A C++ argument as the Variant that crosses.
template <class T> Variant toVariant(const T& v)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_pointer_v<D> && std::is_base_of_v<IUnknown, std::remove_pointer_t<D>>) {
        if constexpr (std::is_base_of_v<IDispatch, std::remove_pointer_t<D>>)
            return Variant(static_cast<IDispatch*>(v));
        else
            return Variant(static_cast<IUnknown*>(v));
    } else if constexpr (std::is_same_v<D, Variant>) {
        return v;
    } else if constexpr (requires { zv::disp_detail::OutArg<D*>::vt; }) {
        return zv::disp_detail::OutArg<D*>::toVariant(v);
    } else {
        return Variant(v);
    }
}

// A Variant that came back as the C++ value, with the dispatch conversion rules.
template <class T> HRESULT fromVariant(const Variant& v, T* out)
{
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>) {
        // Only null interfaces cross.
        *out = nullptr;
        VARTYPE vt = v.vt();
        bool nullInterface = (vt == VT_DISPATCH || vt == VT_UNKNOWN) && v.punkVal() == nullptr;
        return nullInterface || vt == VT_EMPTY || vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
    } else if constexpr (std::is_same_v<T, Variant>) {
        *out = v.isByRef() ? v.dereferenced() : v;
        return S_OK;
    } else {
        return zv::disp_detail::InArg<T>::from(v, *out);
    }
}

template <class T> void prepare(const T& arg, Variant& slot, Variant& wire)
{
    if constexpr (IsByRef<T>::value) {
        slot = arg.in && arg.target ? toVariant(*arg.target) : Variant();
        wire = Variant::byRef(VT_VARIANT, &slot);
    } else {
        wire = toVariant(arg);
    }
}

template <class T> HRESULT finish(const T& arg, const Variant& slot)
{
    if constexpr (IsByRef<T>::value) {
        if (arg.target) return fromVariant(slot, arg.target);
    }
    return S_OK;
}

}  // namespace proxy_detail

// The part of every proxy that does not depend on its interface.
class ProxyCore {
public:
    ProxyCore(const ProxyCore&) = delete;
    ProxyCore& operator=(const ProxyCore&) = delete;

protected:
    explicit ProxyCore(IRpcChannel* channel) : channel_(channel) {}
    ~ProxyCore() = default;

    // Calls the channel; a DISP_E_EXCEPTION becomes its own code with the
    // source and description as the thread's error info, as a typed call reports it.
    HRESULT callChannel(const IID& iid, DISPID id, WORD flags, DISPPARAMS* params, Variant* result);

    // Arguments in declared order, as values or outArg/inOutArg.
    template <class... A> HRESULT invokeArgs(const IID& iid, DISPID id, WORD flags, Variant* result, const A&... args)
    {
        constexpr size_t n = sizeof...(A);
        std::array<Variant, n == 0 ? 1 : n> slots;
        std::array<Variant, n == 0 ? 1 : n> wire;  // COM order: the last argument first
        size_t i = 0;
        ((proxy_detail::prepare(args, slots[i], wire[n - 1 - i]), ++i), ...);
        DISPPARAMS dp;
        dp.rgvarg = n ? wire.data() : nullptr;
        dp.cArgs = static_cast<UINT>(n);
        HRESULT hr = callChannel(iid, id, flags, &dp, result);
        if (FAILED(hr)) return hr;
        HRESULT conv = S_OK;
        i = 0;
        ((conv = SUCCEEDED(conv) ? proxy_detail::finish(args, slots[i]) : conv, ++i), ...);
        return FAILED(conv) ? conv : hr;
    }

    ComPtr<IRpcChannel> channel_;
};

template <class I, bool Dual = std::is_base_of_v<IDispatch, I>> class ProxyLayer : public I, protected ProxyCore {
protected:
    explicit ProxyLayer(IRpcChannel* channel) : ProxyCore(channel) {}
};

// A dual interface's own IDispatch goes straight to the server's.
template <class I> class ProxyLayer<I, true> : public I, protected ProxyCore {
public:
    HRESULT GetTypeInfoCount(UINT* count) override { return zv::copyOut(0, count); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, UINT count, LCID, DISPID* ids) override
    {
        return channel_->GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        return channel_->Invoke(id, flags, params, result, excep, argErr);
    }

protected:
    explicit ProxyLayer(IRpcChannel* channel) : ProxyCore(channel) {}
};

// The base of a typed proxy: reference count, QueryInterface for I's chain (and
// IDispatch for a dual interface), and the one-line call helpers. The last
// Release drops the channel, which closes the connection.
template <class I> class ProxyOf : public ProxyLayer<I> {
public:
    explicit ProxyOf(IRpcChannel* channel) : ProxyLayer<I>(channel) {}
    virtual ~ProxyOf() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown)
            *ppv = identity();
        else if (interfaceChainHas<I>(riid))
            *ppv = static_cast<I*>(this);
        else if constexpr (std::is_base_of_v<IDispatch, I>) {
            if (riid == IID_IDispatch) *ppv = static_cast<IDispatch*>(static_cast<I*>(this));
        }
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    IUnknown* identity() { return static_cast<IUnknown*>(static_cast<I*>(this)); }

protected:
    // A method without a result.
    template <class... A> HRESULT call(DISPID id, const A&... args)
    {
        return this->invokeArgs(uuidof<I>(), id, DISPATCH_METHOD, nullptr, args...);
    }
    // A method with an [out, retval].
    template <class R, class... A> HRESULT callRet(DISPID id, R* result, const A&... args)
    {
        return withResult(id, DISPATCH_METHOD, result, args...);
    }
    // A property get (with index arguments for a parameterised property).
    template <class R, class... A> HRESULT get(DISPID id, R* result, const A&... indexArgs)
    {
        return withResult(id, DISPATCH_PROPERTYGET, result, indexArgs...);
    }
    // A property put: the value travels as the named argument DISPID_PROPERTYPUT.
    template <class T> HRESULT put(DISPID id, const T& value) { return putWith(id, DISPATCH_PROPERTYPUT, value); }
    template <class T> HRESULT putRef(DISPID id, const T& value) { return putWith(id, DISPATCH_PROPERTYPUTREF, value); }

private:
    template <class R, class... A> HRESULT withResult(DISPID id, WORD flags, R* result, const A&... args)
    {
        if (!result) return E_POINTER;
        *result = R{};
        Variant r;
        HRESULT hr = this->invokeArgs(uuidof<I>(), id, flags, &r, args...);
        if (FAILED(hr)) return hr;
        HRESULT conv = proxy_detail::fromVariant(r, result);
        return FAILED(conv) ? conv : hr;
    }
    template <class T> HRESULT putWith(DISPID id, WORD flags, const T& value)
    {
        Variant arg = proxy_detail::toVariant(value);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp;
        dp.rgvarg = &arg;
        dp.cArgs = 1;
        dp.rgdispidNamedArgs = &named;
        dp.cNamedArgs = 1;
        return this->callChannel(uuidof<I>(), id, flags, &dp, nullptr);
    }

    std::atomic<ULONG> refs_{0};
};

// One proxy class of a proxy/stub module.
using ProxyCreateFn = HRESULT (*)(IRpcChannel* channel, IUnknown** proxy);

struct ProxyInfo {
    IID iid;
    const char* name;  // Interface\{iid}'s default value
    ProxyCreateFn create;
};

template <class P> HRESULT proxyFor(IRpcChannel* channel, IUnknown** proxy)
{
    if (!proxy) return E_POINTER;
    *proxy = nullptr;
    if (!channel) return E_INVALIDARG;
    P* p = new P(channel);
    p->AddRef();
    *proxy = p->identity();
    return S_OK;
}

// Implementations behind a proxy/stub module's exports.
HRESULT proxyModuleGetClassObject(REFCLSID moduleClsid, std::span<const ProxyInfo> proxies, REFCLSID clsid, REFIID riid,
                                  void** ppv);
HRESULT proxyModuleRegister(REFCLSID moduleClsid, const char* description, std::span<const ProxyInfo> proxies,
                            const void* anyAddressInModule);
HRESULT proxyModuleUnregister(REFCLSID moduleClsid, std::span<const ProxyInfo> proxies);

// The proxy a client gets for iid over channel: the generic IDispatch proxy for
// IID_IDispatch and IID_IUnknown, else the one of the proxy/stub class registered
// under Interface\{iid}\ProxyStubClsid32 (E_NOINTERFACE when there is none).
HRESULT createProxy(REFIID iid, IRpcChannel* channel, void** ppv);
// Whether a proxy for iid can be made, asked before a server is started.
HRESULT findProxyFactory(REFIID iid, ComPtr<IProxyFactory>* factory);

}  // namespace zv

#define ZV_PROXY_MODULE(moduleClsid, description, proxies)                                   \
    ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)             \
    {                                                                                        \
        return ::zv::proxyModuleGetClassObject(moduleClsid, proxies, clsid, riid, ppv);      \
    }                                                                                        \
    ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }                                  \
    ZV_EXPORT HRESULT DllRegisterServer()                                                    \
    {                                                                                        \
        return ::zv::proxyModuleRegister(moduleClsid, description, proxies,                  \
                                         reinterpret_cast<const void*>(&DllGetClassObject)); \
    }                                                                                        \
    ZV_EXPORT HRESULT DllUnregisterServer() { return ::zv::proxyModuleUnregister(moduleClsid, proxies); }
