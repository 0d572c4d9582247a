#pragma once
// What the edit helper does with one edited attribute when it writes a tag back
// into the live element.

#include <cstdint>
#include <string_view>

namespace zv::markup {

enum class WriteBack {
    ClassName,     // the element's class
    Title,         // the element's title
    Style,         // the cssText of the element's style
    Checked,       // the checked state of an input
    SetAttribute,  // setAttribute(name, value)
    ReplaceOuter,  // the element's outer HTML becomes the regenerated tag; the write-back ends
    Remove,        // removeAttribute(name)
};

// name and tagName are lower-cased; type is tag_AttrType.
WriteBack writeBackAction(std::u16string_view name, int32_t type, std::u16string_view value,
                          std::u16string_view tagName);

}  // namespace zv::markup
