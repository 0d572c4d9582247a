/*
 * CMultiEventSink advises one shared dispatch sink on many sources and keeps, per source, the
 * cookie its advise returned. Sources are keyed by their COM identity, and the map holds one
 * reference to each until Disconnect, DisconnectAll or the destructor releases it. The sink is
 * built on the first Connect, and each later call passes an iid with the same sink.
 */
#include "multisink.h"

#include "helpers.h"
#include "platform/com/connectionpoint.h"

namespace zv::frontpage {

CMultiEventSink::CMultiEventSink(zv::SinkHandler handler) : handler_(std::move(handler)) {}

CMultiEventSink::~CMultiEventSink()
{
    // The sources' references are dropped without unadvising: DisconnectAll runs at teardown.
    for (auto& [src, cookie] : cookies_) src->Release();
}

HRESULT CMultiEventSink::Connect(IUnknown* source, const IID& iid)
{
    if (!source) return E_INVALIDARG;
    ComPtr<IUnknown> id = identityOf(source);
    if (!id) return E_INVALIDARG;
    // The key is the identity, so a second interface pointer to an object already advised gets
    // S_ALREADY_CONNECTED and no second advise.
    if (cookies_.count(id.get())) return S_ALREADY_CONNECTED;
    // The sink is made once, for the iid of the first Connect; later calls reuse it whatever iid
    // they pass.
    if (!sink_) sink_ = zv::makeDispatchSink(iid, handler_);
    DWORD cookie = 0;
    HRESULT hr = zv::advise(source, iid, sink_.get(), &cookie);
    if (FAILED(hr)) return hr;
    cookies_[id.get()] = cookie;
    id.detach();  // the map keeps this reference
    return S_OK;
}

HRESULT CMultiEventSink::Disconnect(IUnknown* source, const IID& iid)
{
    ComPtr<IUnknown> id = identityOf(source);
    auto it = id ? cookies_.find(id.get()) : cookies_.end();
    if (it == cookies_.end()) return E_INVALIDARG;
    zv::unadvise(it->first, iid, it->second);
    it->first->Release();
    cookies_.erase(it);
    return S_OK;
}

void CMultiEventSink::DisconnectAll(const IID& iid)
{
    // The map is moved out and then cleared, because a moved-from map's contents are unspecified;
    // the loop then walks only its own copy.
    auto all = std::move(cookies_);
    cookies_.clear();
    for (auto& [src, cookie] : all) {
        zv::unadvise(src, iid, cookie);
        src->Release();
    }
}

}  // namespace zv::frontpage
