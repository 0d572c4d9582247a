#pragma once
// One event sink connected to many sources at once (every generated button).

#include <functional>
#include <map>

#include "platform/com/comptr.h"
#include "platform/com/sink.h"

namespace zv::frontpage {

inline constexpr HRESULT S_ALREADY_CONNECTED = 0x00040001;

class CMultiEventSink {
public:
    explicit CMultiEventSink(zv::SinkHandler handler);
    ~CMultiEventSink();
    HRESULT Connect(IUnknown* source, const IID& iid);
    HRESULT Disconnect(IUnknown* source, const IID& iid);
    void DisconnectAll(const IID& iid);
    size_t size() const { return cookies_.size(); }

private:
    zv::SinkHandler handler_;
    ComPtr<IDispatch> sink_;
    std::map<IUnknown*, DWORD> cookies_;  // identity -> cookie; one reference held per source
};

}  // namespace zv::frontpage
