/*
 * Each collection makes its object definition when constructed and hands it out through
 * get_Object.
 */
#include "schemacollection.h"

#include "platform/com/outparam.h"

namespace zv::schema {

CSchemaCollection::CSchemaCollection() : object_(CSchemaCollectionObject::create()) {}

HRESULT CSchemaCollection::get_Object(ISchemaCollectionObject** pVal) { return zv::handOut(object_, pVal, S_FALSE); }

}  // namespace zv::schema
