// ZVTestLocalPS: the proxy/stub module of the test local server's interface.

#include "platform/com/proxy.h"

#include "remotesample.h"

namespace {

// Each override forwards to the proxy base with the dispid its member has in IRemoteSample's
// dispatch table; the Text getter and setter share dispid 1, and get or put picks the direction.
class CRemoteSampleProxy : public zv::ProxyOf<IRemoteSample> {
public:
    using ProxyOf::ProxyOf;
    HRESULT get_Text(Bstr* value) override { return get(1, value); }
    HRESULT put_Text(const Bstr& value) override { return put(1, value); }
    HRESULT Add(LONG a, LONG b, LONG* sum) override { return callRet(2, sum, a, b); }
    HRESULT Echo(const Variant& value, Variant* copy) override { return callRet(3, copy, value); }
    HRESULT Refuse() override { return call(4); }
    HRESULT get_ProcessId(LONG* pid) override { return get(5, pid); }
    // Bump's argument travels both ways, so the value the server changed is written back into
    // *value.
    HRESULT Bump(Variant* value) override { return call(6, zv::inOutArg(value)); }
    HRESULT MakeObject(IDispatch** object) override { return callRet(7, object); }
};

const zv::ProxyInfo kProxies[] = {
    {uuidof<IRemoteSample>(), "IRemoteSample", &zv::proxyFor<CRemoteSampleProxy>},
};

}  // namespace

ZV_PROXY_MODULE(CLSID_RemoteSamplePS, "ZVTestLocal proxy/stub", kProxies)
