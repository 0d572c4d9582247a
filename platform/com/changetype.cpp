// VariantChangeType: coercion between the automation types, with the documented
// rules and the en-US text forms.

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/com/comptr.h"
#include "platform/com/safearray.h"
#include "platform/com/unknown.h"
#include "platform/com/varconv_p.h"
#include "platform/com/variant.h"

using namespace zv::varconv;

namespace {

// An object's value property may itself be an object: follow a few, never loop.
constexpr int kMaxValueDepth = 8;

// The types a value may hold directly. VT_VARIANT, arrays and by-reference forms are combined with
// this list by the callers below.
bool isScalarType(VARTYPE t)
{
    switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN: return true;
    default: return false;
    }
}

// Array elements may be variants or any scalar except EMPTY and NULL.
bool isValidArrayElement(VARTYPE t) { return t == VT_VARIANT || (isScalarType(t) && t != VT_EMPTY && t != VT_NULL); }

// A type a value can have (by reference or not).
bool isValidValueType(VARTYPE t)
{
    // VT_BYREF is removed first, so a by-reference array is judged by its element type.
    // By-reference scalars exclude EMPTY and NULL but allow VT_VARIANT, which a plain value cannot
    // have.
    VARTYPE base = VARTYPE(t & ~VT_BYREF);
    if (base & VT_ARRAY) return isValidArrayElement(VARTYPE(base & ~VT_ARRAY));
    if (t & VT_BYREF) return (isScalarType(base) && base != VT_EMPTY && base != VT_NULL) || base == VT_VARIANT;
    return isScalarType(base);
}

// A target is never by-reference. VT_VARIANT as a target means keep the value as it is (see
// convert).
bool isValidTarget(VARTYPE t)
{
    if (t & VT_BYREF) return false;
    if (t & VT_ARRAY) return isValidArrayElement(VARTYPE(t & ~VT_ARRAY));
    return isScalarType(t) || t == VT_VARIANT;
}

bool isSignedType(VARTYPE t) { return t == VT_I1 || t == VT_I2 || t == VT_I4 || t == VT_INT || t == VT_I8; }

bool isUnsignedType(VARTYPE t) { return t == VT_UI1 || t == VT_UI2 || t == VT_UI4 || t == VT_UINT || t == VT_UI8; }

int bitsOf(VARTYPE t)
{
    switch (t) {
    case VT_I1:
    case VT_UI1: return 8;
    case VT_I2:
    case VT_UI2: return 16;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return 32;
    default: return 64;
    }
}

// 64 is handled apart because shifting by 64 is undefined. For 8 bits: unsignedMax 255, signedMax
// 255>>1 = 127, signedMin -128.
uint64_t unsignedMax(int bits) { return bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << bits) - 1; }
int64_t signedMax(int bits) { return int64_t(unsignedMax(bits) >> 1); }
int64_t signedMin(int bits) { return -signedMax(bits) - 1; }

// Round half to even, independent of the floating-point environment.
double roundHalfEven(double x)
{
    // 2.5: f=2, diff 0.5, f even, gives 2. 3.5: f=3 is odd, gives 4. -2.5: f=-3, diff 0.5, fmod is
    // -1, gives -2.
    double f = std::floor(x);
    double diff = x - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
    return f;
}

// Currency (value * 10000) to an integer, half to even.
int64_t roundCurrency(int64_t scaled)
{
    // Integer division truncates toward zero, so r takes the sign of scaled. 25000 gives 2 (q
    // even), 35000 gives 4, and -15000 gives q=-1, r=-5000, q odd, so -2.
    int64_t q = scaled / 10000;
    int64_t r = scaled % 10000;
    int64_t ar = r < 0 ? -r : r;
    if (ar > 5000 || (ar == 5000 && (q & 1))) q += r < 0 ? -1 : 1;
    return q;
}

// A numeric source reduced to one of four shapes. VT_BOOL is a signed -1/0,
// VT_DATE its double, VT_EMPTY zero.
struct Number {
    // kind selects which of i, u and d holds the value; Currency keeps the scaled value in i.
    enum Kind { Signed, Unsigned, Real, Currency } kind = Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

// Returns false for BSTR, objects, NULL and ERROR; the callers parse text themselves before they
// reach this.
bool numberOf(const Variant& s, Number* n)
{
    VARTYPE t = s.vt();
    if (t == VT_EMPTY) {
        n->kind = Number::Signed;
        n->i = 0;
        return true;
    }
    if (isSignedType(t) || t == VT_BOOL) {
        n->kind = Number::Signed;
        n->i = s.intValue();
        return true;
    }
    if (isUnsignedType(t)) {
        n->kind = Number::Unsigned;
        n->u = s.uintValue();
        return true;
    }
    if (t == VT_R4 || t == VT_R8 || t == VT_DATE) {
        n->kind = Number::Real;
        n->d = s.realValue();
        return true;
    }
    if (t == VT_CY) {
        n->kind = Number::Currency;
        n->i = s.cyVal().int64;
        return true;
    }
    return false;
}

HRESULT parsedText(const Variant& s, ParsedNumber* p) { return parseNumber(s.bstrVal().view(), p); }

// Applies a sign to a magnitude within [lo, hi].
bool signedFromMagnitude(bool negative, uint64_t mag, int64_t lo, int64_t hi, int64_t* out)
{
    // In unsigned arithmetic 0 - lo is |lo|. For 8 bits that is 128, so a negative magnitude of
    // 128 gives -128 and 129 fails; 0 - mag then wraps to the negative value.
    if (negative) {
        if (mag > uint64_t(0) - uint64_t(lo)) return false;
        *out = int64_t(0 - mag);
    } else {
        if (mag > uint64_t(hi)) return false;
        *out = int64_t(mag);
    }
    return true;
}

// Text is parsed and every other type goes through numberOf. Each branch checks against [lo, hi]
// for the width and returns DISP_E_OVERFLOW outside it.
HRESULT toSigned(const Variant& s, int bits, int64_t* out)
{
    const int64_t lo = signedMin(bits), hi = signedMax(bits);
    if (s.vt() == VT_BSTR) {
        ParsedNumber p;
        HRESULT hr = parsedText(s, &p);
        if (FAILED(hr)) return hr;
        if (p.radix) {
            // "&HFFFF" is -1 as a 16-bit value: radix text gives the bit pattern of the target width.
            if (p.radixValue > unsignedMax(bits)) return DISP_E_OVERFLOW;
            uint64_t v = p.radixValue;
            // Sign-extends from bit bits-1 by setting all the higher bits: at 16 bits, 0x8000
            // becomes -32768. At 64 bits the cast alone reinterprets the pattern.
            if (bits < 64 && (v >> (bits - 1)) & 1) v |= ~unsignedMax(bits);
            *out = int64_t(v);
            return S_OK;
        }
        uint64_t mag = 0;
        // Zero decimal places gives a whole-number magnitude; if either step fails, the value does
        // not fit.
        if (!scaledMagnitude(p, 0, &mag) || !signedFromMagnitude(p.negative, mag, lo, hi, out)) return DISP_E_OVERFLOW;
        return S_OK;
    }
    Number n;
    if (!numberOf(s, &n)) return DISP_E_TYPEMISMATCH;
    switch (n.kind) {
    case Number::Signed:
        if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
        *out = n.i;
        return S_OK;
    case Number::Unsigned:
        if (n.u > uint64_t(hi)) return DISP_E_OVERFLOW;
        *out = int64_t(n.u);
        return S_OK;
    case Number::Real: {
        // NaN is reported as overflow, not as a type mismatch.
        if (std::isnan(n.d)) return DISP_E_OVERFLOW;
        // Rounding happens before the range check: 127.5 rounds to 128 and overflows VT_I1, while
        // 127.4 gives 127.
        double r = roundHalfEven(n.d);
        // hi + 1 is exact as a double for every width (2^63 for 64 bits).
        if (r < double(lo) || r >= double(hi) + 1.0) return DISP_E_OVERFLOW;
        *out = int64_t(r);
        return S_OK;
    }
    case Number::Currency: {
        // Currency 15000 (1.5) rounds to 2 and 25000 (2.5) to 2, then is checked against the
        // width.
        int64_t v = roundCurrency(n.i);
        if (v < lo || v > hi) return DISP_E_OVERFLOW;
        *out = v;
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Radix text is taken as a bit pattern without sign extension, so "&HFF" fits VT_UI1 as 255.
HRESULT toUnsigned(const Variant& s, int bits, uint64_t* out)
{
    const uint64_t hi = unsignedMax(bits);
    if (s.vt() == VT_BSTR) {
        ParsedNumber p;
        HRESULT hr = parsedText(s, &p);
        if (FAILED(hr)) return hr;
        uint64_t mag = p.radixValue;
        // Negative decimal text is accepted only when its magnitude is zero: "-0" gives 0 and "-1"
        // overflows.
        if (!p.radix && (!scaledMagnitude(p, 0, &mag) || (p.negative && mag != 0))) return DISP_E_OVERFLOW;
        if (mag > hi) return DISP_E_OVERFLOW;
        *out = mag;
        return S_OK;
    }
    Number n;
    if (!numberOf(s, &n)) return DISP_E_TYPEMISMATCH;
    switch (n.kind) {
    case Number::Signed:
    case Number::Currency: {
        // Negative sources overflow instead of wrapping: -1 to VT_UI1 fails.
        int64_t v = n.kind == Number::Signed ? n.i : roundCurrency(n.i);
        if (v < 0 || uint64_t(v) > hi) return DISP_E_OVERFLOW;
        *out = uint64_t(v);
        return S_OK;
    }
    case Number::Unsigned:
        if (n.u > hi) return DISP_E_OVERFLOW;
        *out = n.u;
        return S_OK;
    case Number::Real: {
        if (std::isnan(n.d)) return DISP_E_OVERFLOW;
        double r = roundHalfEven(n.d);
        // -0.4 rounds to 0 and converts; -0.6 rounds to -1 and overflows.
        if (r < 0 || r >= double(hi) + 1.0) return DISP_E_OVERFLOW;
        *out = uint64_t(r);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Integers are cast as they are, and currency is divided back: 15000 becomes 1.5.
HRESULT toReal(const Variant& s, double* out)
{
    if (s.vt() == VT_BSTR) {
        ParsedNumber p;
        HRESULT hr = parsedText(s, &p);
        if (FAILED(hr)) return hr;
        return toDouble(p, out);
    }
    Number n;
    if (!numberOf(s, &n)) return DISP_E_TYPEMISMATCH;
    switch (n.kind) {
    case Number::Signed: *out = double(n.i); break;
    case Number::Unsigned: *out = double(n.u); break;
    case Number::Real: *out = n.d; break;
    case Number::Currency: *out = double(n.i) / 10000.0; break;
    }
    return S_OK;
}

HRESULT toFloat(const Variant& s, float* out)
{
    double d = 0;
    HRESULT hr = toReal(s, &d);
    if (FAILED(hr)) return hr;
    // A double outside float range overflows rather than becoming infinity; an infinite source
    // fails here as well.
    if (std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
    *out = float(d);
    return S_OK;
}

// The result is the value times 10000. Text and real sources fill p and fall through to the shared
// scaling at the end, while the other kinds return early.
HRESULT toCurrency(const Variant& s, int64_t* out)
{
    constexpr int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    ParsedNumber p;
    if (s.vt() == VT_BSTR) {
        HRESULT hr = parsedText(s, &p);
        if (FAILED(hr)) return hr;
        if (p.radix) {
            // Radix text is a whole number; the limit of hi/10000 keeps the product by 10000 in
            // range.
            if (p.radixValue > uint64_t(hi / 10000)) return DISP_E_OVERFLOW;
            *out = int64_t(p.radixValue) * 10000;
            return S_OK;
        }
    } else {
        Number n;
        if (!numberOf(s, &n)) return DISP_E_TYPEMISMATCH;
        switch (n.kind) {
        case Number::Currency: *out = n.i; return S_OK;
        case Number::Signed:
            // Catches overflow in either sign, which a bound on one side could not.
            if (__builtin_mul_overflow(n.i, int64_t(10000), out)) return DISP_E_OVERFLOW;
            return S_OK;
        case Number::Unsigned:
            if (n.u > uint64_t(hi / 10000)) return DISP_E_OVERFLOW;
            *out = int64_t(n.u) * 10000;
            return S_OK;
        case Number::Real:
            if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
            // Round the decimal the double stands for, not its binary expansion
            // (0.00015 is just below 0.00015 in binary, yet means 0.0002).
            p = exactDecimal(n.d);
            break;
        }
    }
    uint64_t mag = 0;
    // Four decimal places here, against zero in toSigned, so the magnitude counts ten-thousandths,
    // with the same sign and range checks.
    if (!scaledMagnitude(p, 4, &mag) || !signedFromMagnitude(p.negative, mag, lo, hi, out)) return DISP_E_OVERFLOW;
    return S_OK;
}

// ASCII-only folding: only A-Z are lowered, so any other letter must match exactly.
bool equalsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

HRESULT toBoolean(const Variant& s, bool* out)
{
    if (s.vt() == VT_BSTR) {
        // "true" and "false" are accepted in any ASCII case once trimmed; anything else must read
        // as a number.
        std::u16string_view text = trimmed(s.bstrVal().view());
        if (equalsNoCase(text, u"true")) {
            *out = true;
            return S_OK;
        }
        if (equalsNoCase(text, u"false")) {
            *out = false;
            return S_OK;
        }
        ParsedNumber p;
        HRESULT hr = parseNumber(text, &p);
        if (FAILED(hr)) return hr;
        *out = p.radix ? p.radixValue != 0 : !p.digits.empty();
        return S_OK;
    }
    Number n;
    if (!numberOf(s, &n)) return DISP_E_TYPEMISMATCH;
    switch (n.kind) {
    case Number::Signed:
    case Number::Currency: *out = n.i != 0; break;
    case Number::Unsigned: *out = n.u != 0; break;
    case Number::Real: *out = n.d != 0; break;
    }
    return S_OK;
}

HRESULT toDate(const Variant& s, DATE* out)
{
    // Text goes to the date parser. Every other source passes through its real value, so 1.5 and
    // currency 15000 both give the same date serial, checked against the date range.
    if (s.vt() == VT_BSTR) return parseDate(s.bstrVal().view(), out);
    double d = 0;
    HRESULT hr = toReal(s, &d);
    if (FAILED(hr)) return hr;
    if (!dateInRange(d)) return DISP_E_OVERFLOW;
    *out = d;
    return S_OK;
}

HRESULT toText(const Variant& s, USHORT flags, Bstr* out)
{
    VARTYPE t = s.vt();
    std::u16string text;
    // EMPTY gives "". An existing BSTR is returned unchanged, with no trimming or reformatting.
    if (t == VT_EMPTY) {
        text.clear();
    } else if (t == VT_BSTR) {
        *out = s.bstrVal();
        return S_OK;
    } else if (t == VT_BOOL) {
        bool b = s.intValue() != 0;
        // Either flag selects the words True and False; without them a boolean is written as -1 or
        // 0.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            text = b ? u"True" : u"False";
        else
            text = b ? u"-1" : u"0";
    } else if (isSignedType(t)) {
        text = formatInteger(s.intValue());
    } else if (isUnsignedType(t)) {
        text = formatUnsigned(s.uintValue());
    } else if (t == VT_R8) {
        // formatReal is given 15 for VT_R8 and 7 for VT_R4, so each width is written with its own
        // digit count.
        text = formatReal(s.realValue(), 15);
    } else if (t == VT_R4) {
        text = formatReal(s.realValue(), 7);
    } else if (t == VT_CY) {
        text = formatCurrency(s.cyVal().int64);
    } else if (t == VT_DATE) {
        HRESULT hr = formatDate(s.date(), &text);
        if (FAILED(hr)) return hr;
    } else {
        // NULL, ERROR and objects have no text form here; convert sends objects to convertObject
        // before this point.
        return DISP_E_TYPEMISMATCH;
    }
    *out = Bstr(std::move(text));
    return S_OK;
}

HRESULT convert(const Variant& src, USHORT flags, VARTYPE type, Variant* out, int depth);

// An object converts through its value property (DISPID_VALUE).
HRESULT convertObject(const Variant& src, USHORT flags, VARTYPE type, Variant* out, int depth)
{
    ComPtr<IDispatch> disp;
    // An IDispatch is used directly, and an IUnknown is asked for one. The call fails as a type
    // mismatch when there is none, when VARIANT_NOVALUEPROP is set, or after kMaxValueDepth nested
    // value properties.
    if (src.vt() == VT_DISPATCH) {
        disp = src.pdispVal();
    } else if (IUnknown* unk = src.punkVal()) {
        unk->QueryInterface(IID_IDispatch, disp.putVoid());
    }
    if (!disp || (flags & VARIANT_NOVALUEPROP) || depth >= kMaxValueDepth) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none;
    Variant value;
    EXCEPINFO excep;
    UINT argErr = 0;
    HRESULT hr = disp->Invoke(DISPID_VALUE, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, &excep,
                              &argErr);
    // These results mean the property is absent or needs arguments, and they read as a plain
    // mismatch; any other failure is passed on as it is.
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME || hr == DISP_E_BADPARAMCOUNT ||
        hr == DISP_E_PARAMNOTOPTIONAL || hr == E_NOTIMPL)
        return DISP_E_TYPEMISMATCH;  // the object has no value to give
    if (FAILED(hr)) return hr;
    return convert(value, flags, type, out, depth + 1);
}

HRESULT toInterface(const Variant& src, VARTYPE type, Variant* out)
{
    VARTYPE from = src.vt();
    // A null pointer of the requested kind: VT_DISPATCH gives a null IDispatch, and anything else
    // a null IUnknown.
    if (from == VT_EMPTY) {
        // Nothing converts to a null object.
        *out =
            type == VT_DISPATCH ? Variant(static_cast<IDispatch*>(nullptr)) : Variant(static_cast<IUnknown*>(nullptr));
        return S_OK;
    }
    if (from != VT_DISPATCH && from != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    // A null interface source stays null, because the queries below are skipped when unk is null.
    IUnknown* unk = from == VT_DISPATCH ? static_cast<IUnknown*>(src.pdispVal()) : src.punkVal();
    if (type == VT_DISPATCH) {
        ComPtr<IDispatch> disp;
        if (unk) {
            HRESULT hr = unk->QueryInterface(IID_IDispatch, disp.putVoid());
            if (FAILED(hr)) return hr;
        }
        *out = Variant(disp.get());
    } else {
        ComPtr<IUnknown> identity;
        if (unk) {
            // Asking for IID_IUnknown gives the object's identity pointer rather than the
            // interface the variant held.
            HRESULT hr = unk->QueryInterface(IID_IUnknown, identity.putVoid());
            if (FAILED(hr)) return hr;
        }
        *out = Variant(identity.get());
    }
    return S_OK;
}

HRESULT convertScalar(const Variant& s, USHORT flags, VARTYPE type, Variant* out)
{
    HRESULT hr = S_OK;
    // The narrowing casts keep the value, because toSigned and toUnsigned have already checked it
    // against the width from bitsOf.
    if (isSignedType(type)) {
        int64_t v = 0;
        hr = toSigned(s, bitsOf(type), &v);
        if (FAILED(hr)) return hr;
        switch (type) {
        case VT_I1: *out = Variant::fromI1(int8_t(v)); break;
        case VT_I2: *out = Variant::fromI2(int16_t(v)); break;
        case VT_I4: *out = Variant::fromI4(int32_t(v)); break;
        case VT_INT: *out = Variant::fromInt(int32_t(v)); break;
        default: *out = Variant::fromI8(v); break;
        }
        return S_OK;
    }
    if (isUnsignedType(type)) {
        uint64_t v = 0;
        hr = toUnsigned(s, bitsOf(type), &v);
        if (FAILED(hr)) return hr;
        switch (type) {
        case VT_UI1: *out = Variant::fromUI1(uint8_t(v)); break;
        case VT_UI2: *out = Variant::fromUI2(uint16_t(v)); break;
        case VT_UI4: *out = Variant::fromUI4(uint32_t(v)); break;
        case VT_UINT: *out = Variant::fromUInt(uint32_t(v)); break;
        default: *out = Variant::fromUI8(v); break;
        }
        return S_OK;
    }
    switch (type) {
    case VT_R8: {
        double d = 0;
        if (FAILED(hr = toReal(s, &d))) return hr;
        *out = Variant::fromR8(d);
        return S_OK;
    }
    case VT_R4: {
        float f = 0;
        if (FAILED(hr = toFloat(s, &f))) return hr;
        *out = Variant::fromR4(f);
        return S_OK;
    }
    case VT_CY: {
        int64_t c = 0;
        if (FAILED(hr = toCurrency(s, &c))) return hr;
        *out = Variant::fromCy(CY{c});
        return S_OK;
    }
    case VT_DATE: {
        DATE d = 0;
        if (FAILED(hr = toDate(s, &d))) return hr;
        *out = Variant::fromDate(d);
        return S_OK;
    }
    case VT_BOOL: {
        bool b = false;
        if (FAILED(hr = toBoolean(s, &b))) return hr;
        *out = Variant(b);
        return S_OK;
    }
    case VT_BSTR: {
        Bstr text;
        if (FAILED(hr = toText(s, flags, &text))) return hr;
        *out = Variant(std::move(text));
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT convert(const Variant& src, USHORT flags, VARTYPE type, Variant* out, int depth)
{
    const VARTYPE from = src.vt();
    // Invalid types are rejected before anything else, including same-type copies.
    if (!isValidTarget(type) || !isValidValueType(from)) return DISP_E_BADVARTYPE;
    if (src.isByRef()) {
        if (!src.byRefPtr()) return E_INVALIDARG;
        // By-reference values are unwrapped at the same depth; a null reference gives
        // E_INVALIDARG.
        return convert(src.dereferenced(), flags, type, out, depth);
    }
    if (type == VT_VARIANT || type == from) {
        *out = src;
        return S_OK;
    }
    // Any valid source can become EMPTY.
    if (type == VT_EMPTY) {
        out->clear();
        return S_OK;
    }
    // One array type never becomes another, nor a scalar.
    if ((type & VT_ARRAY) || (from & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    // Only EMPTY becomes NULL.
    if (type == VT_NULL) {
        if (from != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        *out = Variant::null();
        return S_OK;
    }
    // NULL and ERROR reach this point only as real conversions, and neither converts nor can be a
    // target; the same-type and VT_VARIANT cases were handled above.
    if (from == VT_NULL || from == VT_ERROR || type == VT_ERROR) return DISP_E_TYPEMISMATCH;
    // Interface targets are checked before object sources, so converting a dispatch to an unknown
    // goes through a query and never through the value property.
    if (type == VT_DISPATCH || type == VT_UNKNOWN) return toInterface(src, type, out);
    if (from == VT_DISPATCH || from == VT_UNKNOWN) return convertObject(src, flags, type, out, depth);
    return convertScalar(src, flags, type, out);
}

}  // namespace

// Depth starts at 0, so the value-property limit counts from the outermost call.
HRESULT Variant::ChangeType(Variant* dst, const Variant& src, USHORT flags, VARTYPE type)
{
    if (!dst) return E_INVALIDARG;
    // Built aside: dst may be src, and stays as it was when the conversion fails.
    Variant result;
    HRESULT hr = convert(src, flags, type, &result, 0);
    if (SUCCEEDED(hr)) *dst = std::move(result);
    return hr;
}

// Null pointers give E_INVALIDARG; otherwise this behaves exactly as ChangeType.
HRESULT VariantChangeType(Variant* dst, const Variant* src, USHORT flags, VARTYPE type)
{
    if (!dst || !src) return E_INVALIDARG;
    return Variant::ChangeType(dst, *src, flags, type);
}
