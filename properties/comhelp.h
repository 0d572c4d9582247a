#pragma once
// Small conveniences for calling the engine: interface queries that answer
// null, and BSTR texts as UTF-8.

#include <string>

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/variant.h"

namespace zv::properties {

template <class T> ComPtr<T> qi(IUnknown* p)
{
    ComPtr<T> r;
    if (p) p->QueryInterface(uuidof<T>(), r.putVoid());
    return r;
}

inline std::string u8(const Bstr& b) { return b.toUtf8(); }

// The dispatch object a VARIANT holds (IDispatch, or IUnknown answering it); null otherwise.
inline ComPtr<IDispatch> dispatchOf(const Variant& v)
{
    Variant d = v.isByRef() ? v.dereferenced() : v;
    if (d.vt() == VT_DISPATCH) return ComPtr<IDispatch>(d.pdispVal());
    if (d.vt() == VT_UNKNOWN) return qi<IDispatch>(d.punkVal());
    return nullptr;
}

// Sets a flag for the lifetime of the guard and restores the old value however the scope ends.
class FlagGuard {
public:
    FlagGuard(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = old_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

}  // namespace zv::properties
