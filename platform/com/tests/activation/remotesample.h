#pragma once
// The test local server's class and its interface, reached through the proxy
// of the test proxy/stub module ZVTestLocalPS.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(CLSID_RemoteSample, "{8B932BFD-027A-4BAB-93D1-0068B8560FA6}");
ZV_GUID(CLSID_RemoteSamplePS, "{7630F180-6840-42DB-ACD2-A81FC72D3902}");
// An interface nobody registered a proxy for.
ZV_GUID(IID_IUnproxied, "{9E9C14F7-7233-4D8F-9DDB-AEB5E775023D}");

inline constexpr HRESULT REMOTE_E_REFUSED = MAKE_HRESULT(1, 4, 0x0202);
inline constexpr char kRemoteSource[] = "ZVTestLocal.RemoteSample.1";
inline constexpr char kRemoteRefusal[] = "The remote sample refuses.";

struct IRemoteSample : IDispatch {
    ZV_IID("{66F2A9E2-B27E-4479-A9BB-A3C9F2BFD6B5}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Text(Bstr* value) = 0;
    virtual HRESULT put_Text(const Bstr& value) = 0;
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;  // b is optional (10)
    virtual HRESULT Echo(const Variant& value, Variant* copy) = 0;
    virtual HRESULT Refuse() = 0;  // fails with error info
    virtual HRESULT get_ProcessId(LONG* pid) = 0;
    virtual HRESULT Bump(Variant* value) = 0;            // [in, out]: numbers + 1, text + "!"
    virtual HRESULT MakeObject(IDispatch** object) = 0;  // an object, which cannot cross

protected:
    ~IRemoteSample() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(IRemoteSample)
{
    static const DispatchTable t(uuidof<IRemoteSample>(), "IRemoteSample", {
        dispGet<&IRemoteSample::get_Text>(1, "Text"),
        dispPut<&IRemoteSample::put_Text>(1, "Text", {"value"}),
        dispMethod<&IRemoteSample::Add>(2, "Add", {"a", ParamSpec("b", Variant(10))}),
        dispMethod<&IRemoteSample::Echo>(3, "Echo", {"value"}),
        dispMethod<&IRemoteSample::Refuse>(4, "Refuse"),
        dispGet<&IRemoteSample::get_ProcessId>(5, "ProcessId"),
        dispMethod<&IRemoteSample::Bump>(6, "Bump", {ParamSpec::inOut("value")}),
        dispMethod<&IRemoteSample::MakeObject>(7, "MakeObject"),
    });
    return t;
}
// clang-format on
