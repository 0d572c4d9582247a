/*
 * Serves one client connection of a local server. It decodes each request payload, creates the
 * single object a connection may hold through the injected create function, and forwards invoke
 * and name-lookup requests to that object's IDispatch. handle reads the message type byte and
 * dispatches on it. A CreateInstance must come first, because invoke and idsOfNames answer
 * CO_E_OBJNOTCONNECTED until object_ is set. A malformed request gets an empty reply and sets
 * *close, and so does Release, which also drops the object.
 */
#include "platform/com/localstub.h"

#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/errorinfo.h"
#include "platform/com/localwire.h"

namespace zv::local {

namespace {

// Storage a by-reference argument points at while the call runs.
struct ByRefSlot {
    Variant variant;
    Bstr string;
    // Sixteen aligned bytes are enough for any scalar by-reference target the wire accepts. Each
    // of those is at most 8 bytes, as VT_R8, VT_I8 and VT_CY are.
    alignas(8) unsigned char scalar[16] = {};

    // Variants and strings need real objects that the callee can assign and free. Every other type
    // points into the raw buffer.
    void* target(VARTYPE vt)
    {
        if (vt == VT_VARIANT) return &variant;
        if (vt == VT_BSTR) return &string;
        return scalar;
    }
};

}  // namespace

std::string Stub::handle(std::string_view payload, bool* close)
{
    *close = false;
    wire::Reader r(payload);
    uint8_t type;
    if (!r.u8(&type)) {
        *close = true;
        return {};
    }
    // A type byte that matches no case falls out of the switch and closes the connection.
    switch (static_cast<wire::Msg>(type)) {
    case wire::Msg::CreateInstance: return createInstance(r, close);
    case wire::Msg::Invoke: return invoke(r, close);
    case wire::Msg::IdsOfNames: return idsOfNames(r, close);
    case wire::Msg::Release:
        object_.reset();
        *close = true;
        return {};
    }
    *close = true;
    return {};
}

std::string Stub::createInstance(wire::Reader& r, bool* close)
{
    CLSID clsid;
    IID iid;
    if (!wire::decodeCreateInstance(r, &clsid, &iid)) {
        *close = true;
        return {};
    }
    // One connection is one reference to one object.
    if (object_) return wire::encodeHresult(E_UNEXPECTED);
    ComPtr<IUnknown> object;
    HRESULT hr = create_ ? create_(clsid, object.put()) : CLASS_E_CLASSNOTAVAILABLE;
    // A factory that reports success but returns no object counts as a failure.
    if (SUCCEEDED(hr) && !object) hr = E_UNEXPECTED;
    if (SUCCEEDED(hr)) {
        ComPtr<IUnknown> asked;
        // The requested iid is only checked and the pointer is then dropped. The connection always
        // keeps the object as IDispatch.
        hr = object->QueryInterface(iid, asked.putVoid());
    }
    ComPtr<IDispatch> dispatch;
    // Calls arrive as IDispatch calls: an object without it cannot be served.
    if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IDispatch, dispatch.putVoid());
    if (SUCCEEDED(hr)) object_ = dispatch;
    // Maps any success code, such as S_FALSE, to S_OK.
    return wire::encodeHresult(FAILED(hr) ? hr : S_OK);
}

std::string Stub::invoke(wire::Reader& r, bool* close)
{
    wire::InvokeRequest req;
    if (!wire::decodeInvoke(r, &req)) {
        *close = true;
        return {};
    }
    wire::InvokeReply reply;
    if (!object_) {
        reply.hr = CO_E_OBJNOTCONNECTED;
        return wire::encodeInvokeReply(reply);
    }
    size_t n = req.args.size();
    // slots is sized once and never resized, so the pointers given to Variant::byRef stay valid
    // until the reply is built.
    std::vector<ByRefSlot> slots(n);
    std::vector<Variant> args(n);
    for (size_t i = 0; i < n; ++i) {
        if (VARTYPE t = req.byRef[i]) {
            args[i] = Variant::byRef(t, slots[i].target(t));
            // Seeds the slot with the value the client sent, so the callee reads the in-value
            // through the reference.
            zv::disp_detail::writeBack(args[i], req.args[i]);
        } else {
            args[i] = std::move(req.args[i]);
        }
    }
    DISPPARAMS dp;
    dp.rgvarg = n ? args.data() : nullptr;
    dp.cArgs = static_cast<UINT>(n);
    dp.rgdispidNamedArgs = req.named.empty() ? nullptr : req.named.data();
    dp.cNamedArgs = static_cast<UINT>(req.named.size());

    // Cleared first so that any error info found after a failure belongs to this call and not an
    // earlier one.
    zv::clearErrorInfo();
    EXCEPINFO excep;
    UINT argErr = 0;
    reply.hr = object_->Invoke(req.id, GUID_NULL, LOCALE_USER_DEFAULT, req.flags, &dp,
                               req.wantResult ? &reply.result : nullptr, &excep, &argErr);
    reply.argErr = argErr;
    if (reply.hr == DISP_E_EXCEPTION) {
        reply.hasException = true;
        reply.excep = std::move(excep);
    } else if (FAILED(reply.hr)) {
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.put()) == S_OK && info) {
            reply.hasErrorInfo = true;
            info->GetSource(&reply.errorSource);
            info->GetDescription(&reply.errorDescription);
        }
    }
    // A failed call sends back an empty result, whatever the callee left in it.
    if (FAILED(reply.hr)) reply.result.clear();
    for (size_t i = 0; i < n; ++i)
        if (req.byRef[i]) reply.byRefValues.emplace_back(static_cast<uint32_t>(i), args[i].dereferenced());
    return wire::encodeInvokeReply(reply);
}

std::string Stub::idsOfNames(wire::Reader& r, bool* close)
{
    std::vector<Bstr> names;
    if (!wire::decodeIdsOfNames(r, &names)) {
        *close = true;
        return {};
    }
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    if (!object_) return wire::encodeIdsReply(CO_E_OBJNOTCONNECTED, ids);
    std::vector<const char16_t*> raw;
    for (const Bstr& n : names) raw.push_back(n.data());
    HRESULT hr =
        object_->GetIDsOfNames(GUID_NULL, raw.data(), static_cast<UINT>(raw.size()), LOCALE_USER_DEFAULT, ids.data());
    return wire::encodeIdsReply(hr, ids);
}

}  // namespace zv::local
