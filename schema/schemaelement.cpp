/*
 * Hands a list item's name, value and filter data to callers as copies; get_Data rejects a null
 * out pointer before copying.
 */
#include "schemaelement.h"

#include "platform/com/outparam.h"

namespace zv::schema {

HRESULT CSchemaElement::get_Name(Bstr* pVal) { return zv::copyTextOut(name, pVal); }

HRESULT CSchemaElement::get_Value(Bstr* pVal) { return zv::copyTextOut(value, pVal); }

HRESULT CSchemaElement::get_Data(Variant* pVal)
{
    if (!pVal) return E_POINTER;
    return VariantCopy(pVal, &data);
}

}  // namespace zv::schema
