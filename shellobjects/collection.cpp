#include "collection.h"

#include <cmath>

namespace zv::shellobjects {

HRESULT collectionPosition(const Variant& index, size_t count, const void* collection, KeyAt keyAt, size_t* pos)
{
    const Variant v = index.isByRef() ? index.dereferenced() : index;
    double number = 0;
    switch (v.vt()) {
    case VT_BSTR: {
        // Keys compare exactly (case matters); a null key counts as "".
        const std::u16string_view wanted = v.bstrVal().view();
        for (size_t i = 0; i < count; ++i) {
            const std::optional<std::u16string> key = keyAt(collection, i);
            if (!key) return E_NOINTERFACE;  // a collection without keys
            if (*key == wanted) {
                *pos = i;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8: number = static_cast<double>(v.intValue()); break;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4: number = static_cast<double>(v.uintValue()); break;
    case VT_R4:
    case VT_R8: number = v.realValue(); break;
    default: return E_NOINTERFACE;
    }
    // A fraction names no element rather than a neighbouring one.
    if (!std::isfinite(number) || number != std::floor(number) || number < 1 || number > static_cast<double>(count))
        return E_INVALIDARG;
    *pos = static_cast<size_t>(number) - 1;
    return S_OK;
}

}  // namespace zv::shellobjects
