/*
 * Chooses how the edit helper writes one edited attribute back into the live element. Class,
 * title, style and a boolean checked use their own properties, and a boolean whose value is
 * "false" is removed.
 */
#include "writeback.h"

#include "tagparser.h"

namespace zv::markup {

WriteBack writeBackAction(std::u16string_view name, int32_t type, std::u16string_view value,
                          std::u16string_view tagName)
{
    if (name == u"class") return WriteBack::ClassName;
    if (name == u"title") return WriteBack::Title;
    if (name == u"style") return WriteBack::Style;
    if (name == u"checked" && type == kAttrBool) return WriteBack::Checked;
    if (name == u"enctype") return WriteBack::SetAttribute;
    // An input cannot change its type in place: the element is rebuilt.
    if (name == u"type" && tagName == u"input") return WriteBack::ReplaceOuter;
    // Order matters here. A boolean checked has already returned Checked above, so checked="false"
    // never reaches this removal.
    if (type == kAttrBool && value == u"false") return WriteBack::Remove;
    return WriteBack::SetAttribute;
}

}  // namespace zv::markup
