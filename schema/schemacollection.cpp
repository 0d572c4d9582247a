#include "schemacollection.h"

#include "getters.h"

CSchemaCollection::CSchemaCollection() : object_(CSchemaCollectionObject::create()) {}

HRESULT CSchemaCollection::get_Object(ISchemaCollectionObject** pVal)
{
    return zv::schema::handOut(object_, pVal);
}
