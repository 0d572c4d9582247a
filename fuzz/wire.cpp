// The local-server wire: what a peer sends on the socket, read both ways. As
// the server, the bytes are cut into frames and each request carried to an
// object's IDispatch (a new connection after one that closes); as the client,
// each frame's payload is read as every kind of reply.

#include "fuzztarget.h"
#include "platform/com/localstub.h"
#include "platform/com/localwire.h"
#include "platform/com/tests/activation/remotesampleobject.h"

ZV_FUZZ_TARGET(wire)
{
    std::string buffer(zv::fuzz::bytes(data, size));
    auto stub = std::make_unique<zv::local::Stub>([](REFCLSID, IUnknown** out) -> HRESULT {
        return CRemoteSample::create()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    });
    std::string payload;
    bool bad = false;
    while (zv::wire::takeFrame(buffer, &payload, &bad)) {
        bool close = false;
        (void)stub->handle(payload, &close);
        if (close) stub->reset();

        zv::wire::Reader invoke(payload);
        zv::wire::InvokeReply reply;
        (void)zv::wire::decodeInvokeReply(invoke, &reply);
        zv::wire::Reader ids(payload);
        HRESULT hr = S_OK;
        std::vector<DISPID> got;
        (void)zv::wire::decodeIdsReply(ids, &hr, &got);
        zv::wire::Reader plain(payload);
        (void)zv::wire::decodeHresult(plain, &hr);
    }
    return 0;
}
