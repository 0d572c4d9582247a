#pragma once
// The block formats of the design sheet: the names the style list shows and
// DECMD_GETBLOCKFMT answers, and the elements they stand for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::views {

struct BlockFormat {
    const char* name;  // "Heading 1"
    const char* tag;   // "h1"; "ol" and "ul" are the two lists
};

// In the order the style list shows them.
const std::vector<BlockFormat>& blockFormats();
// The name of a block element ("" is the body's own text: "Normal"); empty when the element has none.
std::string blockFormatName(std::string_view tag);
// The element of a name, compared without case; none for an unknown name.
std::optional<std::string> blockFormatTag(std::string_view name);

}  // namespace zv::views
