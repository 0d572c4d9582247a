#pragma once
// A C++ event sink: an IDispatch object that answers QueryInterface for one
// outgoing interface and hands each Invoke to a function, arguments in
// declared order (by-reference arguments stay by reference, so a handler may
// write through them).

#include <functional>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv {

using SinkHandler = std::function<HRESULT(DISPID id, std::vector<Variant>& args)>;
// A handler that answers the event's result (an event declared with a BOOL result,
// for instance): the source receives what it writes to result.
using SinkResultHandler = std::function<HRESULT(DISPID id, std::vector<Variant>& args, Variant& result)>;

ComPtr<IDispatch> makeDispatchSink(const IID& events, SinkHandler handler);
ComPtr<IDispatch> makeAnsweringSink(const IID& events, SinkResultHandler handler);

// Advises a new sink on construction and unadvises it on destruction or disconnect().
class EventConnection {
public:
    EventConnection() = default;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    ~EventConnection() { disconnect(); }

    HRESULT connect(IUnknown* source, const IID& events, SinkHandler handler);
    HRESULT connectAnswering(IUnknown* source, const IID& events, SinkResultHandler handler);
    void disconnect();
    bool connected() const { return cookie_ != 0; }

private:
    HRESULT advise(IUnknown* source, const IID& events, const ComPtr<IDispatch>& sink);

    ComPtr<IUnknown> source_;
    IID events_{};
    DWORD cookie_ = 0;
};

}  // namespace zv
