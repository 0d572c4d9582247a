#pragma once
// CSchemaTemplate: a code template from Templates\<language>\<name><language>.xml:
// a search text, an update text and an XSL stylesheet.

#include "common/zvschema.h"
#include "platform/com/comobject.h"
#include "platform/xml/node.h"

#include <string>

namespace zv::schema {

struct LoadSettings;

class CSchemaTemplate : public ComObject<CSchemaTemplate, ISchemaTemplate> {
public:
    HRESULT Initialize(const Bstr& sName, const Bstr& sLang) override;
    // Initialize with the settings given rather than those of the options store.
    HRESULT initializeWith(const zv::schema::LoadSettings& settings, const std::string& name, const std::string& lang);
    HRESULT get_Search(Bstr* pVal) override;
    HRESULT get_Update(Bstr* pVal) override;
    HRESULT get__parsingError(Bstr* pVal) override;
    HRESULT get_Template(IDispatch** pVal) override;

private:
    Bstr search_;
    Bstr update_;
    Bstr parseError_;
    zv::xml::Node template_;
};

}  // namespace zv::schema
