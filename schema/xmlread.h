#pragma once
// Reading definition elements: attributes as the readers take them, and child
// elements by their qualified names as written (compared in code, never
// pasted into a query).

#include <optional>
#include <string>
#include <string_view>

#include "common/zvschema.h"
#include "platform/xml/node.h"

namespace zv::schema {

using zv::xml::Node;

// Absent gives the empty text.
std::string attrText(const Node& e, std::string_view name);
Bstr attrBstr(const Node& e, std::string_view name);
// As the DOM hands it out: a string, or VT_NULL when absent.
Variant attrVariant(const Node& e, std::string_view name);

// The upper case of the system's code page.
std::string upper(std::string_view s);
// The value, upper-cased, is "TRUE".
bool isTrue(const std::optional<std::string>& value);
// The value, upper-cased, is "FALSE".
bool isFalse(const std::optional<std::string>& value);
// controlType and dataType: an unrecognised, empty or absent value gives 0.
PropertyType controlTypeOf(const std::optional<std::string>& value);
PropertyDataType dataTypeOf(const std::optional<std::string>& value);

bool isElementNamed(const Node& n, std::string_view name);
bool hasChildElements(const Node& e);
// The first child element of that name; null when none.
Node childElement(const Node& e, std::string_view name);

// Calls f for every child element of e with that name, in document order.
template <class F> void forEachChild(const Node& e, std::string_view name, F&& f)
{
    for (Node c = e.firstChild(); c; c = c.nextSibling())
        if (isElementNamed(c, name)) f(c);
}

// Calls f for every element that the path outer/inner selects under e.
template <class F> void forEachPath(const Node& e, std::string_view outer, std::string_view inner, F&& f)
{
    forEachChild(e, outer, [&](const Node& o) { forEachChild(o, inner, f); });
}

}  // namespace zv::schema
