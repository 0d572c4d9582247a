/*
 * Keeps the Names value of the block-format parameter object: a read copies it out, and a write
 * unwraps a by-reference variant and accepts only an empty value or an array.
 */
#include "blockfmtparam.h"
#include "platform/com/outparam.h"

namespace zv::views {

HRESULT CDEGetBlockFmtNamesParam::get_Names(Variant* pVal) { return zv::copyOut(names_, pVal); }

HRESULT CDEGetBlockFmtNamesParam::put_Names(const Variant& newVal)
{
    Variant v = newVal.isByRef() ? newVal.dereferenced() : newVal;
    if (!v.isEmpty() && !v.isArray()) return E_INVALIDARG;
    names_ = v;
    return S_OK;
}

}  // namespace zv::views
