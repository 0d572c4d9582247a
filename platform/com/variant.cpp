/*
 * Implements Variant's copying, moving, clearing, reference following, equality and fallback
 * conversions. A value is spread over four fields that always move together: vt_ names the type,
 * the union u_ holds a number or a raw pointer, s_ holds text and arr_ owns an array. An interface
 * pointer in u_.p carries one reference owned by the Variant, taken in copyFrom or the pointer
 * constructors and dropped in clear. By-reference values only point at caller storage and own
 * nothing. Copy assignment runs through move assignment, and both release the old value only after
 * the new one is in place.
 */
#include "platform/com/variant.h"

#include <utility>

#include "platform/com/comptr.h"
#include "platform/com/safearray.h"
#include "platform/com/unknown.h"

namespace {

// Only the plain types match, so a VT_BYREF value is never AddRef'd or Released here, since its
// pointer belongs to the caller.
bool holdsInterface(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

// The IUnknown of an interface pointer stored under vt, cast from the type it was stored as.
IUnknown* asUnknown(VARTYPE vt, void* p)
{
    if (vt == VT_DISPATCH) return static_cast<IDispatch*>(p);
    return static_cast<IUnknown*>(p);
}

// Reads what a by-reference pointer points at, as the C type that byRef documents for the value's
// type.
template <class T> const T& target(void* p) { return *static_cast<const T*>(p); }

}  // namespace

Variant::Variant(const Variant& o) { copyFrom(o); }

Variant::Variant(Variant&& o) noexcept
    : vt_(std::exchange(o.vt_, VT_EMPTY)), u_(std::exchange(o.u_, {})), s_(std::move(o.s_)), arr_(std::move(o.arr_))
{
    // The source is left VT_EMPTY with a zeroed union, so its destructor releases nothing; s_ is
    // cleared so it also holds no text, whatever Bstr's move leaves behind.
    o.s_.clear();
}

Variant& Variant::operator=(const Variant& o)
{
    if (this != &o) {
        // Copy first: o may live inside what clear() releases.
        Variant tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept
{
    if (this != &o) {
        // The previous value is released last, when this one is already consistent
        // (o may even live inside what it releases).
        Variant old(std::move(*this));
        // o gives up type and union together and becomes VT_EMPTY, so each reference is owned
        // once; old's destructor releases the previous value at the closing brace.
        vt_ = std::exchange(o.vt_, VT_EMPTY);
        u_ = std::exchange(o.u_, {});
        s_ = std::move(o.s_);
        o.s_.clear();
        arr_ = std::move(o.arr_);
    }
    return *this;
}

void Variant::copyFrom(const Variant& o)
{
    vt_ = o.vt_;
    u_ = o.u_;
    s_ = o.s_;
    // The array is deep-copied through SafeArray's copy constructor. When o has none, arr_ keeps
    // its current value, which is null in the copy constructor, the only caller.
    if (o.arr_) arr_ = std::make_unique<SafeArray>(*o.arr_);
    // The copy shares the interface pointer, so it takes its own reference; a null VT_DISPATCH or
    // VT_UNKNOWN is copied without one.
    if (holdsInterface(vt_) && u_.p) asUnknown(vt_, u_.p)->AddRef();
}

Variant::Variant(IDispatch* p) : vt_(VT_DISPATCH)
{
    u_.p = p;
    if (p) p->AddRef();
}

Variant::Variant(IUnknown* p) : vt_(VT_UNKNOWN)
{
    u_.p = p;
    if (p) p->AddRef();
}

// vt_ combines VT_ARRAY with the element type, e.g. an array of VT_I4 (3) gives 0x2003.
Variant::Variant(SafeArray&& a)
    : vt_(VARTYPE(VT_ARRAY | a.elementType())), arr_(std::make_unique<SafeArray>(std::move(a)))
{}

Variant::Variant(const SafeArray& a) : vt_(VARTYPE(VT_ARRAY | a.elementType())), arr_(std::make_unique<SafeArray>(a)) {}

void Variant::clear()
{
    // Reset first, release last: a Release may run code that looks at this Variant.
    VARTYPE vt = std::exchange(vt_, VT_EMPTY);
    void* p = std::exchange(u_, {}).p;
    s_.clear();
    // Moving the array into a local destroys it when clear returns, after arr_ already reads as
    // null.
    std::unique_ptr<SafeArray> arr = std::move(arr_);
    if (holdsInterface(vt) && p) asUnknown(vt, p)->Release();
}

Variant Variant::dereferenced() const
{
    // A VT_BYREF|VT_VARIANT may point at another reference: follow a few, never a cycle.
    const Variant* v = this;
    // Each pass follows a VT_BYREF|VT_VARIANT to the Variant it points at. A null pointer gives
    // VT_EMPTY, and so does a ninth pass after eight hops, so a reference that points at itself
    // ends there.
    for (int hops = 0; v->isByRef() && (v->vt_ & ~VT_BYREF) == VT_VARIANT; ++hops) {
        if (!v->u_.p || hops == 8) return Variant();
        v = static_cast<const Variant*>(v->u_.p);
    }
    // A plain value, reached through the chain or this one itself, is returned through the copy
    // constructor.
    if (!v->isByRef()) return *v;
    void* p = v->u_.p;
    if (!p) return Variant();
    VARTYPE type = VARTYPE(v->vt_ & ~VT_BYREF);
    // Every array-flagged type is read as a SafeArray and copied, whatever element type vt_ names.
    if (type & VT_ARRAY) return Variant(target<SafeArray>(p));
    switch (type) {
    // Each case rebuilds a plain Variant through the matching factory, so the result owns its
    // value: text is copied into s_, and interfaces are AddRef'd by the pointer constructors.
    case VT_I1: return fromI1(target<int8_t>(p));
    case VT_I2: return fromI2(target<SHORT>(p));
    case VT_I4: return fromI4(target<LONG>(p));
    case VT_INT: return fromInt(target<INT>(p));
    case VT_I8: return fromI8(target<LONGLONG>(p));
    case VT_UI1: return fromUI1(target<BYTE>(p));
    case VT_UI2: return fromUI2(target<USHORT>(p));
    case VT_UI4: return fromUI4(target<ULONG>(p));
    case VT_UINT: return fromUInt(target<UINT>(p));
    case VT_UI8: return fromUI8(target<ULONGLONG>(p));
    case VT_R4: return fromR4(target<float>(p));
    case VT_R8: return fromR8(target<double>(p));
    case VT_DATE: return fromDate(target<DATE>(p));
    case VT_CY: return fromCy(target<CY>(p));
    case VT_BOOL: return fromVariantBool(target<VARIANT_BOOL>(p));
    case VT_ERROR: return error(target<SCODE>(p));
    case VT_BSTR: return Variant(target<Bstr>(p));
    case VT_DISPATCH: return Variant(target<IDispatch*>(p));
    case VT_UNKNOWN: return Variant(target<IUnknown*>(p));
    default: return Variant();
    }
}

bool operator==(const Variant& a, const Variant& b)
{
    // Two references with the same type and pointer are equal at once. Otherwise both sides are
    // dereferenced, so a VT_BYREF|VT_I4 pointing at 5 equals a plain VT_I4 of 5.
    if (a.isByRef() || b.isByRef()) {
        if (a.vt_ == b.vt_ && a.u_.p == b.u_.p) return true;
        return a.dereferenced() == b.dereferenced();
    }
    if (a.vt_ != b.vt_) return false;
    if (a.isArray()) {
        // A missing array equals only another missing one.
        if (!a.arr_ || !b.arr_) return a.arr_ == b.arr_;
        return *a.arr_ == *b.arr_;
    }
    switch (a.vt_) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_R4:
    case VT_R8:
    // Reals compare as doubles, so NaN differs from itself and 0.0 equals -0.0.
    case VT_DATE: return a.u_.d == b.u_.d;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT: return a.u_.u == b.u_.u;
    case VT_BSTR: return a.s_ == b.s_;
    case VT_DISPATCH:
    case VT_UNKNOWN: return IsSameObject(asUnknown(a.vt_, a.u_.p), asUnknown(b.vt_, b.u_.p));
    // Signed integers, VT_BOOL, VT_ERROR and VT_CY all live in u_.i and compare as int64_t.
    default: return a.u_.i == b.u_.i;
    }
}

std::u16string Variant::toString(std::u16string_view fallback) const
{
    Variant v;
    // The conversion goes into a local Variant, so *this is never changed; any failed HRESULT
    // returns the fallback unchanged.
    if (FAILED(ChangeType(&v, *this, 0, VT_BSTR))) return std::u16string(fallback);
    return v.bstrVal().str();
}

std::string Variant::toUtf8(std::string_view fallback) const
{
    Variant v;
    if (FAILED(ChangeType(&v, *this, 0, VT_BSTR))) return std::string(fallback);
    return v.bstrVal().toUtf8();
}

int32_t Variant::toInt(int32_t fallback) const
{
    Variant v;
    if (FAILED(ChangeType(&v, *this, 0, VT_I4))) return fallback;
    return v.lVal();
}

double Variant::toDouble(double fallback) const
{
    Variant v;
    if (FAILED(ChangeType(&v, *this, 0, VT_R8))) return fallback;
    return v.dblVal();
}

bool Variant::toBool(bool fallback) const
{
    Variant v;
    if (FAILED(ChangeType(&v, *this, 0, VT_BOOL))) return fallback;
    // boolVal maps every non-zero stored value to VARIANT_TRUE, so only VARIANT_FALSE converts to
    // false.
    return v.boolVal() != VARIANT_FALSE;
}
