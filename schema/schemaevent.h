#pragma once
// CSchemaEvent: one server or client event of a definition.

#include "common/zvschema.h"
#include "platform/com/comobject.h"

namespace zv::schema {

class CSchemaEvent : public ComObject<CSchemaEvent, ISchemaEvent> {
public:
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT get_Description(Bstr* pVal) override;
    HRESULT get_Caption(Bstr* pVal) override;

    // A new event with the same fields.
    ComPtr<CSchemaEvent> copy() const
    {
        ComPtr<CSchemaEvent> e = CSchemaEvent::create();
        e->caption = caption;
        e->name = name;
        e->description = description;
        return e;
    }

    // Filled by the readers; a code template may change them later.
    Bstr caption;  // no string at creation
    Bstr name = Bstr::empty();
    Bstr description = Bstr::empty();
};

}  // namespace zv::schema
