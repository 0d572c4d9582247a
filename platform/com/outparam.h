#pragma once
// Writing [out] parameters, the one way every object does it: a null slot
// answers E_POINTER; otherwise the slot is written and the call answers S_OK.
//
//   HRESULT CFoo::get_Name(Bstr* pVal) { return zv::copyOut(name_, pVal); }       // std::string, Bstr, LONG...
//   HRESULT CFoo::get_Title(Bstr* pVal) { return zv::copyTextOut(title_, pVal); }  // null text reads ""
//   HRESULT CFoo::get_Items(IItems** pVal) { return zv::handOut(items_, pVal); }   // ComPtr<CItems> or CItems*

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/types.h"

#include <type_traits>

namespace zv {

// A copy of value, converted to the slot's type (UTF-8 text becomes a Bstr, numbers are cast).
template <class T, class V> HRESULT copyOut(const V& value, T* out)
{
    // An object handed out by copyOut would leak when the slot is null: handOut owns the reference.
    static_assert(!std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>, "hand out COM objects with zv::handOut");
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// A copy of the text; the empty string (never a null BSTR) when it holds none.
inline HRESULT copyTextOut(const Bstr& value, Bstr* out)
{
    if (!out) return E_POINTER;
    *out = value.isNull() ? Bstr::empty() : value;
    return S_OK;
}

// The object's interface pointer with a reference of its own. A null object
// writes null and answers whenNull (S_OK, or S_FALSE or E_FAIL where the
// interface says so).
template <class I, class C> HRESULT handOut(C* object, I** out, HRESULT whenNull = S_OK)
{
    if (!out) return E_POINTER;
    *out = object;
    if (!object) return whenNull;
    (*out)->AddRef();
    return S_OK;
}

template <class I, class C> HRESULT handOut(const ComPtr<C>& object, I** out, HRESULT whenNull = S_OK)
{
    return handOut(object.get(), out, whenNull);
}

}  // namespace zv
