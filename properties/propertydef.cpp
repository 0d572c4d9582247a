/*
 * Reads one schema property item into a PropertyDef and writes it onto a list row. read asks the
 * item for ISchemaProperty, converts each text getter through u8, takes each flag with a fallback
 * for failing calls, then copies the type and data-type codes. kind passes type, customDialog and
 * readOnly to kindForProperty. setAttributes stores the text fields and two of the flags as string
 * attributes on the row, where the row logic later reads them.
 */
#include "propertydef.h"

#include "comhelp.h"
#include "common/zvschema.h"
#include "rowrules.h"

namespace zv::properties {

std::optional<PropertyDef> PropertyDef::read(const Variant& item)
{
    ComPtr<ISchemaProperty> p = qi<ISchemaProperty>(dispatchOf(item).get());
    if (!p) return std::nullopt;
    PropertyDef d;
    // The getter's result is ignored: after a failing call, u8 converts whatever the Bstr still
    // holds.
    auto text = [](auto getter) {
        Bstr b;
        getter(&b);
        return u8(b);
    };
    // The fallback is preloaded into v and kept when the call fails, so only a successful call
    // changes it; any nonzero VARIANT_BOOL reads as true.
    auto flag = [](auto getter, bool fallback) {
        VARIANT_BOOL v = fallback ? VARIANT_TRUE : VARIANT_FALSE;
        return SUCCEEDED(getter(&v)) ? v != VARIANT_FALSE : fallback;
    };
    d.name = text([&](Bstr* b) { return p->get_Name(b); });
    d.caption = text([&](Bstr* b) { return p->get_Caption(b); });
    d.description = text([&](Bstr* b) { return p->get_Description(b); });
    d.dialog = text([&](Bstr* b) { return p->get_DialogPath(b); });
    d.source = text([&](Bstr* b) { return p->get_Source(b); });
    d.depends = text([&](Bstr* b) { return p->get_DependsFrom(b); });
    d.params = text([&](Bstr* b) { return p->get_DialogParams(b); });
    d.filter = text([&](Bstr* b) { return p->get_DefaultFilter(b); });
    d.xpath = text([&](Bstr* b) { return p->get_XPathQuery(b); });
    d.required = flag([&](VARIANT_BOOL* v) { return p->get_Required(v); }, false);
    d.readOnly = flag([&](VARIANT_BOOL* v) { return p->get_ReadOnly(v); }, false);
    d.customDialog = flag([&](VARIANT_BOOL* v) { return p->get_CustomDialog(v); }, false);
    d.fromListOnly = flag([&](VARIANT_BOOL* v) { return p->get_FromListOnly(v); }, false);
    d.languageDependent = flag([&](VARIANT_BOOL* v) { return p->get_IsLanguageDependent(v); }, false);
    d.visible = flag([&](VARIANT_BOOL* v) { return p->get_Visible(v); }, true);  // a failing call counts as visible
    // Preset to the "not defined" codes so that a failing get_Type or get_DataType, whose results
    // go unchecked, leaves them there.
    PropertyType type = zvPropNotDefined;
    PropertyDataType dataType = zvDTNotDefined;
    p->get_Type(&type);
    p->get_DataType(&dataType);
    d.type = type;
    d.dataType = dataType;
    return d;
}

int PropertyDef::kind() const { return kindForProperty(type, customDialog, readOnly); }

void PropertyDef::setAttributes(PropertyList& list, int row) const
{
    list.setItemAttribute(row, "name", name);
    list.setItemAttribute(row, "source", source);
    list.setItemAttribute(row, "dialog", dialog);
    list.setItemAttribute(row, "depends", depends);
    list.setItemAttribute(row, "dialog-params", params);
    list.setItemAttribute(row, "filter", filter);
    list.setItemAttribute(row, "xpathquery", xpath);
    // Flags are written as "T" or "F"; CRowList::setItemValue matches its choices only when
    // "fromlistonly" is exactly "T".
    list.setItemAttribute(row, "required", required ? "T" : "F");
    list.setItemAttribute(row, "fromlistonly", fromListOnly ? "T" : "F");
    // When dataTypeCode yields no code, the row gets no "datatype" attribute at all.
    if (auto code = dataTypeCode(dataType)) list.setItemAttribute(row, "datatype", *code);
}

}  // namespace zv::properties
