/*
 * Hands an event's name, description and caption to callers as copies of the fields that the
 * readers and merges set.
 */
#include "schemaevent.h"

#include "platform/com/outparam.h"

namespace zv::schema {

HRESULT CSchemaEvent::get_Name(Bstr* pVal) { return zv::copyTextOut(name, pVal); }

HRESULT CSchemaEvent::get_Description(Bstr* pVal) { return zv::copyTextOut(description, pVal); }

HRESULT CSchemaEvent::get_Caption(Bstr* pVal) { return zv::copyTextOut(caption, pVal); }

}  // namespace zv::schema
