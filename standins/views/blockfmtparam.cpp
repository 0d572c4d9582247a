#include "blockfmtparam.h"

namespace zv::views {

HRESULT CDEGetBlockFmtNamesParam::get_Names(Variant* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = names_;
    return S_OK;
}

HRESULT CDEGetBlockFmtNamesParam::put_Names(const Variant& newVal)
{
    Variant v = newVal.isByRef() ? newVal.dereferenced() : newVal;
    if (!v.isEmpty() && !v.isArray()) return E_INVALIDARG;
    names_ = v;
    return S_OK;
}

}  // namespace zv::views
