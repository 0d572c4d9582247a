#pragma once
// Variant: COM's VARIANT as a value type. Copying copies strings and arrays and
// AddRefs interfaces (VariantCopy); destruction clears (VariantClear).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/types.h"

struct IUnknown;
struct IDispatch;
class SafeArray;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// ChangeType flags (VariantChangeType's wFlags).
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// The error value VT_ERROR / DISP_E_PARAMNOTFOUND marks an omitted optional argument.
class Variant {
public:
    Variant() = default;
    Variant(const Variant& o);
    Variant(Variant&& o) noexcept;
    Variant& operator=(const Variant& o);
    Variant& operator=(Variant&& o) noexcept;
    ~Variant() { clear(); }

    // Typed constructors. Integers choose VT_I4, floating point VT_R8, text VT_BSTR.
    Variant(int32_t v) : vt_(VT_I4) { u_.i = v; }
    Variant(bool v) : vt_(VT_BOOL) { u_.i = v ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(VARIANT_BOOL v) : vt_(VT_BOOL) { u_.i = v ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(double v) : vt_(VT_R8) { u_.d = v; }
    Variant(const Bstr& s) : vt_(VT_BSTR), s_(s) {}
    Variant(Bstr&& s) : vt_(VT_BSTR), s_(std::move(s)) {}
    Variant(const char16_t* s) : vt_(VT_BSTR), s_(Bstr(s ? s : u"")) {}
    Variant(const char* utf8) : vt_(VT_BSTR), s_(Bstr(utf8 ? utf8 : "")) {}
    Variant(const std::string& utf8) : vt_(VT_BSTR), s_(Bstr::fromUtf8(utf8)) {}
    Variant(std::u16string s) : vt_(VT_BSTR), s_(Bstr(std::move(s))) {}
    Variant(IDispatch* p);  // AddRefs; a null pointer gives VT_DISPATCH null
    Variant(IUnknown* p);   // AddRefs
    explicit Variant(SafeArray&& a);
    explicit Variant(const SafeArray& a);

    static Variant null()
    {
        Variant v;
        v.vt_ = VT_NULL;
        return v;
    }
    static Variant error(SCODE code)
    {
        Variant v;
        v.vt_ = VT_ERROR;
        v.u_.i = code;
        return v;
    }
    static Variant missing() { return error(DISP_E_PARAMNOTFOUND); }
    static Variant fromI1(int8_t x)
    {
        Variant v;
        v.vt_ = VT_I1;
        v.u_.i = x;
        return v;
    }
    static Variant fromI2(int16_t x)
    {
        Variant v;
        v.vt_ = VT_I2;
        v.u_.i = x;
        return v;
    }
    static Variant fromI4(int32_t x) { return Variant(x); }
    static Variant fromI8(int64_t x)
    {
        Variant v;
        v.vt_ = VT_I8;
        v.u_.i = x;
        return v;
    }
    static Variant fromUI1(uint8_t x)
    {
        Variant v;
        v.vt_ = VT_UI1;
        v.u_.u = x;
        return v;
    }
    static Variant fromUI2(uint16_t x)
    {
        Variant v;
        v.vt_ = VT_UI2;
        v.u_.u = x;
        return v;
    }
    static Variant fromUI4(uint32_t x)
    {
        Variant v;
        v.vt_ = VT_UI4;
        v.u_.u = x;
        return v;
    }
    static Variant fromUI8(uint64_t x)
    {
        Variant v;
        v.vt_ = VT_UI8;
        v.u_.u = x;
        return v;
    }
    static Variant fromInt(int32_t x)
    {
        Variant v;
        v.vt_ = VT_INT;
        v.u_.i = x;
        return v;
    }
    static Variant fromUInt(uint32_t x)
    {
        Variant v;
        v.vt_ = VT_UINT;
        v.u_.u = x;
        return v;
    }
    static Variant fromR4(float x)
    {
        Variant v;
        v.vt_ = VT_R4;
        v.u_.d = x;
        return v;
    }
    static Variant fromR8(double x) { return Variant(x); }
    static Variant fromDate(DATE x)
    {
        Variant v;
        v.vt_ = VT_DATE;
        v.u_.d = x;
        return v;
    }
    static Variant fromCy(CY x)
    {
        Variant v;
        v.vt_ = VT_CY;
        v.u_.i = x.int64;
        return v;
    }
    static Variant fromBool(bool x) { return Variant(x); }
    static Variant fromVariantBool(VARIANT_BOOL x) { return Variant(x != VARIANT_FALSE); }
    // A reference to storage owned by the caller: VT_BYREF|VT_VARIANT, VT_BYREF|VT_I4, ...
    // target points at the C type of the value (Variant*, LONG*, VARIANT_BOOL*, Bstr*,
    // IDispatch**, ...; a SafeArray* for VT_BYREF|VT_ARRAY|x).
    static Variant byRef(VARTYPE type, void* target)
    {
        Variant v;
        v.vt_ = VARTYPE(VT_BYREF | type);
        v.u_.p = target;
        return v;
    }

    VARTYPE vt() const { return vt_; }
    bool isEmpty() const { return vt_ == VT_EMPTY; }
    bool isNull() const { return vt_ == VT_NULL; }
    bool isMissing() const { return vt_ == VT_ERROR && u_.i == DISP_E_PARAMNOTFOUND; }
    bool isByRef() const { return (vt_ & VT_BYREF) != 0; }
    bool isArray() const { return (vt_ & VT_ARRAY) != 0; }

    // Raw accessors for the stored type (no conversion; the caller checks vt()).
    int64_t intValue() const { return u_.i; }    // I1, I2, I4, I8, INT, BOOL (-1/0), ERROR, CY (scaled)
    uint64_t uintValue() const { return u_.u; }  // UI1, UI2, UI4, UI8, UINT
    double realValue() const { return u_.d; }    // R4, R8, DATE
    LONG lVal() const { return static_cast<LONG>(u_.i); }
    VARIANT_BOOL boolVal() const { return u_.i ? VARIANT_TRUE : VARIANT_FALSE; }
    double dblVal() const { return u_.d; }
    DATE date() const { return u_.d; }
    CY cyVal() const { return CY{u_.i}; }
    SCODE scode() const { return static_cast<SCODE>(u_.i); }
    const Bstr& bstrVal() const { return s_; }
    IDispatch* pdispVal() const { return static_cast<IDispatch*>(u_.p); }
    IUnknown* punkVal() const { return static_cast<IUnknown*>(u_.p); }
    void* byRefPtr() const { return u_.p; }
    const SafeArray* parray() const { return arr_.get(); }
    SafeArray* parray() { return arr_.get(); }

    // Follows a VT_BYREF value to a plain copy of what it points at (VT_EMPTY for a
    // null pointer or a type that cannot be referenced).
    Variant dereferenced() const;

    void clear();

    // VariantChangeType: converts src to type into *dst (dst may be src).
    static HRESULT ChangeType(Variant* dst, const Variant& src, USHORT flags, VARTYPE type);
    HRESULT changeType(VARTYPE type, USHORT flags = 0) { return ChangeType(this, *this, flags, type); }

    // Convenience conversions for callers that only want a value: the
    // default when the conversion fails.
    std::u16string toString(std::u16string_view fallback = u"") const;
    std::string toUtf8(std::string_view fallback = "") const;
    int32_t toInt(int32_t fallback = 0) const;
    double toDouble(double fallback = 0) const;
    bool toBool(bool fallback = false) const;

    // Strict equality of type and value (VarCmp-like for same types; interfaces by identity).
    friend bool operator==(const Variant& a, const Variant& b);

private:
    void copyFrom(const Variant& o);

    VARTYPE vt_ = VT_EMPTY;
    union {
        int64_t i;
        uint64_t u;
        double d;
        void* p;
    } u_{};
    Bstr s_;
    std::unique_ptr<SafeArray> arr_;
};

// Free helpers named as COM names them, for code that reads as the original.
HRESULT VariantChangeType(Variant* dst, const Variant* src, USHORT flags, VARTYPE type);
inline void VariantClear(Variant* v) { v->clear(); }
inline HRESULT VariantCopy(Variant* dst, const Variant* src)
{
    *dst = *src;
    return S_OK;
}

// Variant owns its array through unique_ptr: SafeArray must be complete wherever a Variant is destroyed.
#include "platform/com/safearray.h"
