#include "fields.h"

#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"
#include "platform/text/text.h"
#include "viewwnd.h"

namespace zv::joindesigner {

HRESULT raiseError(const char* description) { return zv::reportError(E_FAIL, Bstr("JoinDesigner"), Bstr(description)); }

HRESULT CFields::checkIndex(LONG nIndex) const { return valid(nIndex) ? S_OK : raiseError(kJoinErrInvalidIndex); }

int CFields::find(const Bstr& name) const
{
    for (int i = 0; i < count(); ++i) {
        if (zv::text::equalsNoCase(fields_[static_cast<size_t>(i)].name.view(), name.view())) return i;
    }
    return -1;
}

template <class F> HRESULT CFields::change(LONG nIndex, F&& f)
{
    if (HRESULT hr = checkIndex(nIndex); FAILED(hr)) return hr;
    f(fields_[static_cast<size_t>(nIndex)]);
    if (owner_) owner_->fieldsChanged();
    return S_OK;
}

HRESULT CFields::GetCount(LONG* pCount) { return zv::copyOut(count(), pCount); }

HRESULT CFields::Add(const Bstr& sName, const Bstr& sAlias, VARIANT_BOOL bKey, VARIANT_BOOL bChecked,
                     VARIANT_BOOL* pResult)
{
    if (pResult) *pResult = VARIANT_TRUE;
    fields_.push_back({sName.isNull() ? Bstr::empty() : sName, sAlias.isNull() ? Bstr::empty() : sAlias,
                       bKey != VARIANT_FALSE, bChecked != VARIANT_FALSE});
    if (owner_) owner_->fieldsChanged();
    return S_OK;
}

HRESULT CFields::get_name(LONG nIndex, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr::empty();
    if (HRESULT hr = checkIndex(nIndex); FAILED(hr)) return hr;
    *pVal = at(nIndex).name;
    return S_OK;
}

HRESULT CFields::put_name(LONG nIndex, const Bstr& newVal)
{
    return change(nIndex, [&](Field& f) { f.name = newVal; });
}

HRESULT CFields::get_checked(LONG nIndex, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    if (HRESULT hr = checkIndex(nIndex); FAILED(hr)) return hr;
    *pVal = at(nIndex).checked ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CFields::put_checked(LONG nIndex, VARIANT_BOOL newVal)
{
    return change(nIndex, [&](Field& f) { f.checked = newVal != VARIANT_FALSE; });
}

HRESULT CFields::get_key(LONG nIndex, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    if (HRESULT hr = checkIndex(nIndex); FAILED(hr)) return hr;
    *pVal = at(nIndex).key ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CFields::put_key(LONG nIndex, VARIANT_BOOL newVal)
{
    return change(nIndex, [&](Field& f) { f.key = newVal != VARIANT_FALSE; });
}

HRESULT CFields::get_alias(LONG nIndex, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr::empty();
    if (HRESULT hr = checkIndex(nIndex); FAILED(hr)) return hr;
    *pVal = at(nIndex).alias;
    return S_OK;
}

HRESULT CFields::put_alias(LONG nIndex, const Bstr& newVal)
{
    return change(nIndex, [&](Field& f) { f.alias = newVal; });
}

}  // namespace zv::joindesigner
