#pragma once
// One property definition of the component schema as the rows need it: read
// once from ISchemaProperty, then turned into a row's kind and attributes.

#include <optional>
#include <string>

#include "platform/com/variant.h"
#include "proplist.h"

namespace zv::properties {

struct PropertyDef {
    std::string name, caption, description, dialog, source, depends, params, filter, xpath;
    bool required = false, readOnly = false, customDialog = false, fromListOnly = false;
    bool languageDependent = false, visible = true;
    int type = 0, dataType = 0;

    // An item of ISchemaObject::Properties; nullopt when it is no ISchemaProperty.
    static std::optional<PropertyDef> read(const Variant& item);
    int kind() const;
    // "name", "source", "dialog", "depends", "dialog-params", "filter", "xpathquery",
    // "required", "fromlistonly" and "datatype".
    void setAttributes(PropertyList& list, int row) const;
};

}  // namespace zv::properties
