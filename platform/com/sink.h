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

ComPtr<IDispatch> makeDispatchSink(const IID& events, SinkHandler handler);

// Advises a new sink on construction and unadvises it on destruction or disconnect().
class EventConnection {
public:
    EventConnection() = default;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    ~EventConnection() { disconnect(); }

    HRESULT connect(IUnknown* source, const IID& events, SinkHandler handler);
    void disconnect();
    bool connected() const { return cookie_ != 0; }

private:
    ComPtr<IUnknown> source_;
    IID events_{};
    DWORD cookie_ = 0;
};

}  // namespace zv
