#pragma once
// CSchemaCollectionObject: the definition of the objects a collection holds.

#include "schemaobjectbase.h"

class CSchemaCollectionObject : public SchemaObjectImpl<CSchemaCollectionObject, ISchemaCollectionObject> {};
