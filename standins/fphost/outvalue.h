#pragma once
// Writing an [out] value of the host's objects.

#include "platform/com/types.h"

#include <utility>

namespace fphost {

template <class T>
HRESULT out(T* p, T v)
{
    if (!p) return E_POINTER;
    *p = std::move(v);
    return S_OK;
}

}  // namespace fphost
