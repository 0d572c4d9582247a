// LoggerPS: the proxy/stub module of ILoggerCtrl. Clients of the logger call
// through it; the server needs nothing from it (its stub calls IDispatch).

#include "common/logger.h"
#include "platform/com/proxy.h"

namespace {

// As MIDL does, the proxy/stub class takes the IID of the module's first interface.
ZV_GUID(CLSID_LoggerPS, "{79603015-A7BB-4E7B-A5A9-0B79DC931447}");

class CLoggerCtrlProxy : public zv::ProxyOf<ILoggerCtrl> {
public:
    using ProxyOf::ProxyOf;
    HRESULT Trace(_TLevel tLevel, const Bstr& bstrModule, const Bstr& bstrInfo) override
    {
        return call(1, tLevel, bstrModule, bstrInfo);
    }
    HRESULT DoOptions() override { return call(2); }
    HRESULT Trace2(_TLevel tLevel, const Bstr& bstrModule, INT nErrCode) override
    {
        return call(3, tLevel, bstrModule, nErrCode);
    }
};

const zv::ProxyInfo kProxies[] = {
    {uuidof<ILoggerCtrl>(), "ILoggerCtrl", &zv::proxyFor<CLoggerCtrlProxy>},
};

}  // namespace

ZV_PROXY_MODULE(CLSID_LoggerPS, "PSFactoryBuffer", kProxies)
