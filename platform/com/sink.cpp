#include "platform/com/sink.h"

#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace {

class CDispatchSink : public ComObject<CDispatchSink, IDispatch> {
public:
    CDispatchSink(const IID& events, zv::SinkHandler handler) : events_(events), handler_(std::move(handler)) {}

    void* queryExtra(REFIID riid) { return riid == events_ ? static_cast<IDispatch*>(this) : nullptr; }

    HRESULT GetTypeInfoCount(UINT* n) override { if (n) *n = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pp) override { if (pp) *pp = nullptr; return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const*, UINT count, LCID, DISPID* ids) override
    {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, Variant* result, EXCEPINFO*, UINT*) override
    {
        if (result) result->clear();
        std::vector<Variant> args;
        if (dp) {
            args.reserve(dp->cArgs);
            for (UINT i = dp->cArgs; i > 0; --i) args.push_back(dp->rgvarg[i - 1]);
        }
        // Keep the sink alive while the handler runs: it may unadvise us.
        ComPtr<IDispatch> self(this);
        return handler_ ? handler_(id, args) : S_OK;
    }

private:
    IID events_;
    zv::SinkHandler handler_;
};

}  // namespace

namespace zv {

ComPtr<IDispatch> makeDispatchSink(const IID& events, SinkHandler handler)
{
    return ComPtr<IDispatch>(CDispatchSink::create(events, std::move(handler)).get());
}

HRESULT EventConnection::connect(IUnknown* source, const IID& events, SinkHandler handler)
{
    disconnect();
    ComPtr<IDispatch> sink = makeDispatchSink(events, std::move(handler));
    DWORD cookie = 0;
    HRESULT hr = advise(source, events, sink.get(), &cookie);
    if (FAILED(hr)) return hr;
    source_ = source;
    events_ = events;
    cookie_ = cookie;
    return S_OK;
}

void EventConnection::disconnect()
{
    if (cookie_ && source_) unadvise(source_.get(), events_, cookie_);
    cookie_ = 0;
    source_.reset();
}

}  // namespace zv
