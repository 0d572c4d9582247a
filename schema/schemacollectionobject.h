#pragma once
// CSchemaCollectionObject: the definition of the objects a collection holds.

#include "schemaobjectbase.h"

namespace zv::schema {

class CSchemaCollectionObject : public SchemaObjectImpl<CSchemaCollectionObject, ISchemaCollectionObject> {};

}  // namespace zv::schema
