/*
 * Keeps a tag's attributes as an ordered list of VARIANTs holding dispatch pointers. Items added
 * through Add may be any IHTMLTagAttr, so names and values are read through the interface and not
 * the concrete class. get_Item and Remove count from 1, treating 0 and negatives as 1. The View
 * adapter lets tag regeneration read the live list without copying it.
 */
#include "htmltagattributes.h"

#include "htmltagattr.h"
#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"
#include "platform/text/text.h"

namespace zv::markup {

namespace {

// The attribute interface of an item; null for an item that holds no object.
ComPtr<IHTMLTagAttr> attrOf(const Variant& item)
{
    ComPtr<IHTMLTagAttr> attr;
    if (item.vt() == VT_DISPATCH && item.pdispVal())
        item.pdispVal()->QueryInterface(IID_OF(IHTMLTagAttr), attr.putVoid());
    return attr;
}

// Reads an item's name, value and type through its interface; false for an item that holds no attribute.
bool readAttr(const Variant& item, Bstr* name, markup::AttrValue* out)
{
    ComPtr<IHTMLTagAttr> attr = attrOf(item);
    if (!attr) return false;
    Bstr value;
    LONG type = AT_TEXT;
    if (name) attr->get_name(name);
    if (out) {
        attr->get_value(&value);
        attr->get_type(&type);
        out->value = value.str();
        out->type = type;
    }
    return true;
}

}  // namespace

HRESULT CHTMLTagAttributes::get__NewEnum(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = zv::makeEnumVariant(items_).detach();
    return *ppUnk ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHTMLTagAttributes::get_Item(LONG Index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Variant();
    if (items_.empty()) return E_FAIL;
    // Index 1 and anything below map to the first item: Index 3 reads items_[2], and Index -5
    // reads items_[0].
    size_t i = Index <= 1 ? 0 : static_cast<size_t>(Index) - 1;
    if (i >= items_.size()) return E_FAIL;
    *pVal = items_[i];
    return S_OK;
}

HRESULT CHTMLTagAttributes::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(items_.size()), pVal); }

HRESULT CHTMLTagAttributes::Add(IHTMLTagAttr* newVal)
{
    if (!newVal) return E_INVALIDARG;
    items_.emplace_back(static_cast<IDispatch*>(newVal));
    return S_OK;
}

HRESULT CHTMLTagAttributes::Remove(LONG Index)
{
    if (items_.empty()) return S_OK;
    // An index past the end removes nothing and still returns S_OK.
    size_t i = Index <= 1 ? 0 : static_cast<size_t>(Index) - 1;
    if (i < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return S_OK;
}

long CHTMLTagAttributes::indexOf(std::u16string_view name) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        Bstr itemName;
        // Items that hold no attribute are passed over, and names compare without case, so "ID"
        // finds an item named "id".
        if (readAttr(items_[i], &itemName, nullptr) && zv::text::equalsNoCase(itemName.view(), name))
            return static_cast<long>(i);
    }
    return -1;
}

HRESULT CHTMLTagAttributes::GetByName(const Bstr& bstrName, IHTMLTagAttr** ppAttr)
{
    if (!ppAttr) return E_POINTER;
    *ppAttr = nullptr;
    long i = indexOf(bstrName.view());
    // S_FALSE with a null output tells a missing name apart from an error.
    if (i < 0) return S_FALSE;
    *ppAttr = attrOf(items_[static_cast<size_t>(i)]).detach();
    return S_OK;
}

HRESULT CHTMLTagAttributes::RemoveByName(const Bstr& bstrName)
{
    long i = indexOf(bstrName.view());
    if (i < 0) return S_FALSE;
    items_.erase(items_.begin() + i);
    return S_OK;
}

HRESULT CHTMLTagAttributes::Clear()
{
    items_.clear();
    return S_OK;
}

void CHTMLTagAttributes::assignParsed(const std::vector<markup::AttrSpan>& attrs)
{
    items_.clear();
    items_.reserve(attrs.size());
    for (const auto& a : attrs) {
        // Each parsed attribute becomes a new object whose dirty flag starts off, since its value
        // came from the text.
        ComPtr<CHTMLTagAttr> attr = CHTMLTagAttr::create(a.name, a.value, a.type);
        items_.emplace_back(static_cast<IDispatch*>(attr.get()));
    }
}

bool CHTMLTagAttributes::View::item(size_t index, std::u16string& name, markup::AttrValue& out)
{
    if (index >= owner_.items_.size()) return false;
    Bstr itemName;
    // An item holding no attribute answers false; rebuilding marks it as no attribute and stops
    // appending at the first such item.
    if (!readAttr(owner_.items_[index], &itemName, &out)) return false;
    name = itemName.str();
    return true;
}

}  // namespace zv::markup
