/*
 * Declares a COM object describing one property, with twenty read-only ISchemaProperty getters
 * that each return one public field, plus copy. The fields have no setters and are assigned
 * directly, so each getter reports whatever was last written. The defaults mark an unfilled
 * property: both enums start as not defined, every text starts as an empty Bstr, and every flag
 * starts false except visible.
 */
#pragma once
// CSchemaProperty: one property definition of a component, collection or action.

#include "common/zvschema.h"
#include "platform/com/comobject.h"

namespace zv::schema {

// Instances are made with create, as copy shows, and held through ComPtr.
class CSchemaProperty : public ComObject<CSchemaProperty, ISchemaProperty> {
public:
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT get_Caption(Bstr* pVal) override;
    HRESULT get_Description(Bstr* pVal) override;
    HRESULT get_Type(PropertyType* pVal) override;
    HRESULT get_Source(Bstr* pVal) override;
    HRESULT get_DataType(PropertyDataType* pVal) override;
    HRESULT get_Required(VARIANT_BOOL* pVal) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* pVal) override;
    HRESULT get_CustomDialog(VARIANT_BOOL* pVal) override;
    HRESULT get_DialogPath(Bstr* pVal) override;
    HRESULT get_ValidationRule(Bstr* pVal) override;
    HRESULT get_ValidationMessage(Bstr* pVal) override;
    HRESULT get_FromListOnly(VARIANT_BOOL* pVal) override;
    HRESULT get_Default(Bstr* pVal) override;
    HRESULT get_Visible(VARIANT_BOOL* pVal) override;
    HRESULT get_DependsFrom(Bstr* pVal) override;
    HRESULT get_DialogParams(Bstr* pVal) override;
    HRESULT get_DefaultFilter(Bstr* pVal) override;
    HRESULT get_XPathQuery(Bstr* pVal) override;
    HRESULT get_IsLanguageDependent(VARIANT_BOOL* pVal) override;

    // A new property with the same fields.
    ComPtr<CSchemaProperty> copy() const;

    // Filled by the readers; a code template may change them later.
    PropertyType type = zvPropNotDefined;
    PropertyDataType dataType = zvDTNotDefined;
    // Starting each text at Bstr::empty() means a getter on a field no reader filled yields an
    // empty text.
    Bstr name = Bstr::empty();
    Bstr caption = Bstr::empty();
    Bstr description = Bstr::empty();
    Bstr source = Bstr::empty();
    Bstr dialogPath = Bstr::empty();
    Bstr validationRule = Bstr::empty();
    Bstr validationMessage = Bstr::empty();
    Bstr defaultValue = Bstr::empty();
    Bstr dependsFrom = Bstr::empty();
    Bstr dialogParams = Bstr::empty();
    Bstr defaultFilter = Bstr::empty();
    Bstr xpathQuery = Bstr::empty();
    bool required = false;
    bool readOnly = false;
    bool customDialog = false;
    bool fromListOnly = false;
    // visible is the one flag that starts true, so an unfilled property reports Visible as
    // VARIANT_TRUE through copyFlag.
    bool visible = true;
    bool isLanguageDependent = false;
};

}  // namespace zv::schema
