#pragma once
// CSchemaElement: one item of a named list, an action or a code language.

#include "common/zvschema.h"
#include "platform/com/comobject.h"

namespace zv::schema {

class CSchemaElement : public ComObject<CSchemaElement, ISchemaElement> {
public:
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT get_Value(Bstr* pVal) override;
    HRESULT get_Data(Variant* pVal) override;

    // Filled by the readers.
    Variant data;  // VT_EMPTY unless the reader sets it
    Bstr value = Bstr::empty();
    Bstr name = Bstr::empty();
};

}  // namespace zv::schema
