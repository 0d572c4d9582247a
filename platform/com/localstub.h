#pragma once
// The server side of one client connection: creates the object the client asks
// for and carries each call to that object's IDispatch. No transport here: the
// server host feeds request payloads in and sends the reply frames back.

#include <functional>
#include <string>
#include <string_view>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv::wire {
class Reader;
}

namespace zv::local {

// Makes the object for a create-instance request (the class factory of the server).
using CreateObjectFn = std::function<HRESULT(REFCLSID clsid, IUnknown** object)>;

class Stub {
public:
    explicit Stub(CreateObjectFn create) : create_(std::move(create)) {}
    Stub(const Stub&) = delete;
    Stub& operator=(const Stub&) = delete;

    // Handles one request payload and answers the reply frame (empty when the
    // request has none). *close is set when the connection should end: on
    // release, and for a request that does not follow the protocol.
    std::string handle(std::string_view payload, bool* close);

    bool hasObject() const { return static_cast<bool>(object_); }
    // Drops the object (the client is gone).
    void reset() { object_.reset(); }

private:
    std::string createInstance(wire::Reader& r, bool* close);
    std::string invoke(wire::Reader& r, bool* close);
    std::string idsOfNames(wire::Reader& r, bool* close);

    CreateObjectFn create_;
    ComPtr<IDispatch> object_;
};

}  // namespace zv::local
