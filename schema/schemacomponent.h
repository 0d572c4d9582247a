#pragma once
// CSchemaComponent: the definition of one kind of component (the site, a page
// or any other) in one code language: its definition file with the code
// template part of the language merged in.

#include "schemaobjectbase.h"

namespace zv::schema {

class ReadContext;
struct LoadSettings;

class CSchemaComponent : public SchemaObjectImpl<CSchemaComponent, ISchemaComponent> {
public:
    CSchemaComponent();

    HRESULT get_Type(ComponentType* pVal) override;
    HRESULT Initialize(const Bstr& sName, const Bstr& sLang) override;
    HRESULT get_actions(ISchemaElements** pVal) override;
    HRESULT get_compatibilityList(ISchemaElements** pVal) override;
    HRESULT get_includes(ISchemaElements** pVal) override;
    HRESULT get_editDialog(Bstr* pVal) override;
    HRESULT get_templateType(ComponentTemplateType* pVal) override;
    HRESULT get_designType(ComponentDesignType* pVal) override;
    HRESULT get_beginningImage(Bstr* pVal) override;
    HRESULT get_endingImage(Bstr* pVal) override;
    HRESULT get_editable(VARIANT_BOOL* pVal) override;

    // Initialize with the settings given rather than those of the options store.
    HRESULT initializeWith(const zv::schema::LoadSettings& settings, const std::string& name, const std::string& lang,
                           bool reuseBuilt = true);

protected:
    IOptionsData* ownStore() override { return store_.get(); }

private:
    void readRoot(const zv::xml::Node& root);
    void readActions(const zv::xml::Node& root);
    void readIncludes(const zv::xml::Node& root);
    void readCompatibility(const zv::xml::Node& root, zv::schema::ReadContext& ctx);

    ComponentType type_ = zvComponentType_NotDefined;
    ComPtr<IOptionsData> store_;
    ComPtr<CSchemaElements> actions_;
    ComPtr<CSchemaElements> includes_;
    ComPtr<CSchemaElements> compatibilityList_;
    Bstr editDialog_;
    ComponentTemplateType templateType_ = zvComponentTemplateType_None;
    ComponentDesignType designType_ = zvComponentDesignType_Comment;
    Bstr beginningImage_;
    Bstr endingImage_;
    bool editable_ = false;
};

}  // namespace zv::schema
