#include "schemaelement.h"

#include "getters.h"

using zv::schema::copyString;

HRESULT CSchemaElement::get_Name(Bstr* pVal) { return copyString(name, pVal); }

HRESULT CSchemaElement::get_Value(Bstr* pVal) { return copyString(value, pVal); }

HRESULT CSchemaElement::get_Data(Variant* pVal)
{
    if (!pVal) return E_POINTER;
    return VariantCopy(pVal, &data);
}
