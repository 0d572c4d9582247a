/*
 * Maps the block format names shown in the style list to their element tags through one table that
 * is built once, on first use. Both lookups scan the table in order and compare without case, so
 * the first matching row answers.
 */
#include "blockformats.h"

#include "platform/text/text.h"

namespace zv::views {

const std::vector<BlockFormat>& blockFormats()
{
    // clang-format off
    static const std::vector<BlockFormat> formats = {
        {"Normal", "p"},
        {"Formatted", "pre"},
        {"Address", "address"},
        {"Heading 1", "h1"},
        {"Heading 2", "h2"},
        {"Heading 3", "h3"},
        {"Heading 4", "h4"},
        {"Heading 5", "h5"},
        {"Heading 6", "h6"},
        {"Numbered List", "ol"},
        {"Bulleted List", "ul"},
        {"Definition Term", "dt"},
        {"Definition", "dd"},
        {"Normal (DIV)", "div"},
    };
    // clang-format on
    return formats;
}

std::string blockFormatName(std::string_view tag)
{
    // The body's own text has no element; it is named before the table is searched.
    if (tag.empty()) return "Normal";
    for (const BlockFormat& f : blockFormats())
        if (zv::text::equalsNoCase(tag, f.tag)) return f.name;
    // A tag with no row, e.g. "span", gives an empty name rather than a fallback.
    return {};
}

std::optional<std::string> blockFormatTag(std::string_view name)
{
    // E.g. "heading 1" matches the row {"Heading 1", "h1"} and gives "h1"; an unknown name gives
    // nullopt.
    for (const BlockFormat& f : blockFormats())
        if (zv::text::equalsNoCase(name, f.name)) return std::string(f.tag);
    return std::nullopt;
}

}  // namespace zv::views
