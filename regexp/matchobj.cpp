#include "matchobj.h"

namespace zv::regexp {

HRESULT CMatchObj::get_String(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = string_;
    return S_OK;
}

HRESULT CMatchObj::put_String(const Bstr& newVal)
{
    string_ = newVal;
    return S_OK;
}

HRESULT CMatchObj::get_StartPosition(ULONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = start_;
    return S_OK;
}

HRESULT CMatchObj::put_StartPosition(ULONG newVal)
{
    start_ = newVal;
    return S_OK;
}

HRESULT CMatchObj::get_EndPosition(ULONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = end_;
    return S_OK;
}

HRESULT CMatchObj::put_EndPosition(ULONG newVal)
{
    end_ = newVal;
    return S_OK;
}

}  // namespace zv::regexp
