#pragma once
// CSchemaCollection: a collection that a definition holds, under the name by
// which the definition holds it, with the definition of its objects.

#include "schemacollectionobject.h"
#include "schemaobjectbase.h"

namespace zv::schema {

class CSchemaCollection : public SchemaObjectImpl<CSchemaCollection, ISchemaCollection> {
public:
    CSchemaCollection();

    HRESULT get_Object(ISchemaCollectionObject** pVal) override;

    CSchemaCollectionObject* object() const { return object_.get(); }

private:
    ComPtr<CSchemaCollectionObject> object_;
};

}  // namespace zv::schema
