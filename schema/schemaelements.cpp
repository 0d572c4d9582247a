/*
 * Keeps schema list items as VARIANTs in reading order and serves them by 1-based position, or
 * through an enumerator that walks the live vector. A map from object pointer to position is built
 * by the first replace, extended by Add and discarded by RemoveAt, because an erase shifts every
 * later position.
 */
#include "schemaelements.h"

#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"

namespace zv::schema {

namespace {

// Walks the list as it stands (no copy); the list lives as long as the enumerator.
using CSchemaElementsEnum = zv::CEnumerator<IEnumVARIANT, Variant, zv::CopyItem, zv::LiveItems<CSchemaElements>>;

}  // namespace

HRESULT CSchemaElements::get__NewEnum(IUnknown** pVal)
{
    return zv::handOut(CSchemaElementsEnum::create(zv::LiveItems<CSchemaElements>(ComPtr<CSchemaElements>(this))),
                       pVal);
}

HRESULT CSchemaElements::get_Item(LONG Index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    pVal->clear();
    // Index 1 and anything below read the first item; Index 3 reads items_[2]. An index past the
    // end fails with the out value already cleared.
    const size_t at = Index <= 1 ? 0 : static_cast<size_t>(Index) - 1;
    if (at >= items_.size()) return E_FAIL;
    return VariantCopy(pVal, &items_[at]);
}

HRESULT CSchemaElements::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(items_.size()), pVal); }

HRESULT CSchemaElements::RemoveAt(LONG position)
{
    const size_t at = position <= 1 ? 0 : static_cast<size_t>(position) - 1;
    if (at < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    positions_.clear();
    return S_OK;
}

HRESULT CSchemaElements::Add(const Variant& item)
{
    items_.push_back(item);
    // try_emplace keeps the first position of an object listed twice, so replace only ever acts on
    // that first one.
    if (!positions_.empty() && item.vt() == VT_DISPATCH) positions_.try_emplace(item.pdispVal(), items_.size() - 1);
    return S_OK;
}

ComPtr<CSchemaElements> CSchemaElements::copy() const
{
    ComPtr<CSchemaElements> c = CSchemaElements::create();
    // The position map is not copied; the new list builds its own on its first replace.
    c->items_ = items_;
    return c;
}

void CSchemaElements::replace(IDispatch* was, IDispatch* now)
{
    if (positions_.empty()) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].vt() == VT_DISPATCH) positions_.try_emplace(items_[i].pdispVal(), i);
    }
    auto it = positions_.find(was);
    if (it == positions_.end()) return;
    const size_t at = it->second;
    positions_.erase(it);
    items_[at] = Variant(now);
    positions_.try_emplace(now, at);
}

}  // namespace zv::schema
