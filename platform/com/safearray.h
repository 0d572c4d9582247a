#pragma once
// SafeArray: one or two dimensions, any lower bound, elements of one VARTYPE
// (VT_VARIANT arrays hold any). Elements are kept as Variants of the element type.

#include <vector>

#include "platform/com/variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements = 0;
    LONG lLbound = 0;
};

class SafeArray {
public:
    SafeArray() = default;
    SafeArray(VARTYPE elementType, ULONG count, LONG lowerBound = 0);
    SafeArray(VARTYPE elementType, std::vector<SAFEARRAYBOUND> bounds);

    VARTYPE elementType() const { return vt_; }
    UINT dims() const { return static_cast<UINT>(bounds_.size()); }
    // dim counts from 1, as SafeArrayGetLBound does; E_INVALIDARG/DISP_E_BADINDEX outside.
    HRESULT lbound(UINT dim, LONG* out) const;
    HRESULT ubound(UINT dim, LONG* out) const;
    ULONG count() const { return static_cast<ULONG>(data_.size()); }  // all elements

    // Index per dimension (indices[0] is the first dimension); DISP_E_BADINDEX outside.
    HRESULT get(const LONG* indices, Variant* out) const;
    HRESULT put(const LONG* indices, const Variant& value);  // converted to the element type
    // One-dimensional shortcuts.
    HRESULT get(LONG index, Variant* out) const { return get(&index, out); }
    HRESULT put(LONG index, const Variant& value) { return put(&index, value); }

    // Elements in storage order (first dimension varies fastest).
    const std::vector<Variant>& elements() const { return data_; }
    std::vector<Variant>& elements() { return data_; }

    // Builds a one-dimensional VT_VARIANT or VT_BSTR array from values.
    static SafeArray ofVariants(std::vector<Variant> values, LONG lowerBound = 0);
    static SafeArray ofStrings(const std::vector<Bstr>& values, LONG lowerBound = 0);

    friend bool operator==(const SafeArray& a, const SafeArray& b);

private:
    HRESULT offset(const LONG* indices, size_t* out) const;

    VARTYPE vt_ = VT_VARIANT;
    std::vector<SAFEARRAYBOUND> bounds_;
    std::vector<Variant> data_;
};
