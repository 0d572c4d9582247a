#pragma once
// Writing an [out] string: the one rule every object of the library follows.

#include "platform/com/bstr.h"
#include "platform/com/types.h"

#include <string>

namespace zvdb::out {

inline HRESULT text(const std::string& s, Bstr* out)
{
    if (!out) return E_POINTER;
    *out = Bstr(s);
    return S_OK;
}

}  // namespace zvdb::out
