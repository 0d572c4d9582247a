#include "matchcollection.h"

#include "platform/com/enumerators.h"

HRESULT CMatchCollection::get__NewEnum(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = zv::makeEnumVariant(items_).detach();
    return *ppUnk ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMatchCollection::get_Item(LONG Index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Variant();
    if (Index <= 0) return E_INVALIDARG;
    if (static_cast<size_t>(Index) > items_.size()) return E_FAIL;
    *pVal = items_[static_cast<size_t>(Index) - 1];
    return S_OK;
}

HRESULT CMatchCollection::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(items_.size());
    return S_OK;
}

void CMatchCollection::removeAt(LONG index)
{
    if (items_.empty()) return;
    size_t i = index <= 1 ? 0 : static_cast<size_t>(index) - 1;
    if (i < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}
