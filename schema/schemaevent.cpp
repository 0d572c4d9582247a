#include "schemaevent.h"

#include "getters.h"

using zv::schema::copyString;

HRESULT CSchemaEvent::get_Name(Bstr* pVal) { return copyString(name, pVal); }

HRESULT CSchemaEvent::get_Description(Bstr* pVal) { return copyString(description, pVal); }

HRESULT CSchemaEvent::get_Caption(Bstr* pVal) { return copyString(caption, pVal); }
