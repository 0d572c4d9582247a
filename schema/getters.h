#pragma once
// The common rules of the schema's getters.

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv::schema {

// A copy of the field; the empty string (never a null BSTR) when it holds none.
inline HRESULT copyString(const Bstr& field, Bstr* out)
{
    if (!out) return E_POINTER;
    *out = field.isNull() ? Bstr::empty() : field;
    return S_OK;
}

template <class T>
HRESULT copyValue(const T& field, T* out)
{
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}

// An object with a reference and S_OK, or null and S_FALSE.
template <class I, class C>
HRESULT handOut(const ComPtr<C>& object, I** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return S_FALSE;
    *out = static_cast<I*>(object.get());
    (*out)->AddRef();
    return S_OK;
}

}  // namespace zv::schema
