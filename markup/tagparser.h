#pragma once
// Reading the attributes out of one HTML start tag and writing an edited
// attribute list back into the tag's text, keeping what was not edited.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::markup {

inline constexpr int32_t kAttrText = 1;  // tag_AttrType AT_TEXT
inline constexpr int32_t kAttrBool = 2;  // tag_AttrType AT_BOOL

// One attribute as written in the tag; the views point into the parsed text.
struct AttrSpan {
    std::u16string_view name;
    std::u16string_view value;  // "true" for an attribute written without a value
    int32_t type = kAttrText;
};

// The attributes of a start tag whose name (after "<") is nameLength units long.
// Only double quotes delimit values; the last character is taken to be ">".
void parseAttributes(std::u16string_view text, size_t nameLength, std::vector<AttrSpan>& out);

// What regenerating reads from the tag's attribute list.
struct AttrValue {
    std::u16string value;  // a null value reads as empty
    int32_t type = kAttrText;
};

class AttrList {
public:
    virtual ~AttrList() = default;
    virtual size_t count() = 0;
    // The item at index in list order; false for an item that is no attribute.
    virtual bool item(size_t index, std::u16string& name, AttrValue& out) = 0;
};

// The tag's text rebuilt from its stored text and the (edited) list. What was
// not edited is copied as it stands, so an unedited list gives the text back
// byte for byte; the n-th attribute of a name in the text is the n-th item of
// that name in the list. Values written into the text are escaped, so an edited
// value cannot end the tag or add attributes, and no edit moves where the tag
// ends or whether it closes itself.
std::u16string regenerateTag(std::u16string_view text, std::u16string_view name, AttrList& attrs);

// A value as it may stand between double quotes ("&quot;" for each '"').
void appendQuotedValue(std::u16string& out, std::u16string_view value);
// Whether a name can be written into a tag as an attribute name.
bool isWritableAttrName(std::u16string_view name);

// The first position from `from` up to `end` holding a letter after white space.
size_t findAttributeStart(std::u16string_view text, size_t from, size_t end);

}  // namespace zv::markup
