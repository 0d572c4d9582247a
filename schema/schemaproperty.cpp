/*
 * Each getter hands one stored field to the caller through the shared out-parameter helpers. Text
 * fields go through copyTextOut and enum fields through copyOut. The six bool fields pass through
 * copyFlag first, so callers see VARIANT_TRUE or VARIANT_FALSE rather than a C++ bool. No getter
 * changes state, so they may be called in any order and any number of times. copy builds a new
 * object with create and assigns each field from this one, so later assignments to the new
 * object's fields do not reassign the source's.
 */
#include "schemaproperty.h"

#include "platform/com/outparam.h"

namespace zv::schema {

namespace {

// Maps true to VARIANT_TRUE and false to VARIANT_FALSE, the COM boolean convention, then returns
// whatever copyOut answers.
HRESULT copyFlag(bool flag, VARIANT_BOOL* out) { return zv::copyOut(flag ? VARIANT_TRUE : VARIANT_FALSE, out); }

}  // namespace

HRESULT CSchemaProperty::get_Name(Bstr* pVal) { return zv::copyTextOut(name, pVal); }
HRESULT CSchemaProperty::get_Caption(Bstr* pVal) { return zv::copyTextOut(caption, pVal); }
HRESULT CSchemaProperty::get_Description(Bstr* pVal) { return zv::copyTextOut(description, pVal); }
HRESULT CSchemaProperty::get_Type(PropertyType* pVal) { return zv::copyOut(type, pVal); }
HRESULT CSchemaProperty::get_Source(Bstr* pVal) { return zv::copyTextOut(source, pVal); }
HRESULT CSchemaProperty::get_DataType(PropertyDataType* pVal) { return zv::copyOut(dataType, pVal); }
HRESULT CSchemaProperty::get_Required(VARIANT_BOOL* pVal) { return copyFlag(required, pVal); }
HRESULT CSchemaProperty::get_ReadOnly(VARIANT_BOOL* pVal) { return copyFlag(readOnly, pVal); }
HRESULT CSchemaProperty::get_CustomDialog(VARIANT_BOOL* pVal) { return copyFlag(customDialog, pVal); }
HRESULT CSchemaProperty::get_DialogPath(Bstr* pVal) { return zv::copyTextOut(dialogPath, pVal); }
HRESULT CSchemaProperty::get_ValidationRule(Bstr* pVal) { return zv::copyTextOut(validationRule, pVal); }
HRESULT CSchemaProperty::get_ValidationMessage(Bstr* pVal) { return zv::copyTextOut(validationMessage, pVal); }
HRESULT CSchemaProperty::get_FromListOnly(VARIANT_BOOL* pVal) { return copyFlag(fromListOnly, pVal); }
// The Default property reads defaultValue; every other getter reads the field of its own name.
HRESULT CSchemaProperty::get_Default(Bstr* pVal) { return zv::copyTextOut(defaultValue, pVal); }
HRESULT CSchemaProperty::get_Visible(VARIANT_BOOL* pVal) { return copyFlag(visible, pVal); }
HRESULT CSchemaProperty::get_DependsFrom(Bstr* pVal) { return zv::copyTextOut(dependsFrom, pVal); }
HRESULT CSchemaProperty::get_DialogParams(Bstr* pVal) { return zv::copyTextOut(dialogParams, pVal); }
HRESULT CSchemaProperty::get_DefaultFilter(Bstr* pVal) { return zv::copyTextOut(defaultFilter, pVal); }
HRESULT CSchemaProperty::get_XPathQuery(Bstr* pVal) { return zv::copyTextOut(xpathQuery, pVal); }
HRESULT CSchemaProperty::get_IsLanguageDependent(VARIANT_BOOL* pVal) { return copyFlag(isLanguageDependent, pVal); }

ComPtr<CSchemaProperty> CSchemaProperty::copy() const
{
    // Every field must be assigned here. When a field is added to the class and not listed, copies
    // keep the member's default instead, for example visible would come back true.
    ComPtr<CSchemaProperty> p = CSchemaProperty::create();
    p->type = type;
    p->dataType = dataType;
    p->name = name;
    p->caption = caption;
    p->description = description;
    p->source = source;
    p->dialogPath = dialogPath;
    p->validationRule = validationRule;
    p->validationMessage = validationMessage;
    p->defaultValue = defaultValue;
    p->dependsFrom = dependsFrom;
    p->dialogParams = dialogParams;
    p->defaultFilter = defaultFilter;
    p->xpathQuery = xpathQuery;
    p->required = required;
    p->readOnly = readOnly;
    p->customDialog = customDialog;
    p->fromListOnly = fromListOnly;
    p->visible = visible;
    p->isLanguageDependent = isLanguageDependent;
    return p;
}

}  // namespace zv::schema
