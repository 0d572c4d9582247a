#pragma once
// CSchemaAction: the definition of an action, from
// Actions\<type>\<category>\<name>.xml, with its whole document for clients.

#include "schemaobjectbase.h"

namespace zv::schema {

class CSchemaAction : public SchemaObjectImpl<CSchemaAction, ISchemaAction> {
public:
    CSchemaAction();

    HRESULT Initialize(const Bstr& sName, const Bstr& sCat, const Bstr& sType) override;
    HRESULT get__parsingError(Bstr* pVal) override;
    HRESULT get_XML(IDispatch** pVal) override;
    HRESULT get_Description(Bstr* pVal) override;

protected:
    IOptionsData* ownStore() override { return store_.get(); }

private:
    std::string relativePath(std::string* refused) const;

    Bstr parseError_;
    std::string category_;
    std::string actionName_;
    std::string actionType_;
    Bstr description_;
    zv::xml::Node root_;
    ComPtr<IOptionsData> store_;
};

}  // namespace zv::schema
