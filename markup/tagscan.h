#pragma once
// Finding start tags, their ends and their end tags in HTML text, for the
// source helper (a caret in page source) and the edit helper (an element's
// outer HTML). Positions are UTF-16 indexes.

#include <optional>
#include <string_view>

namespace zv::markup {

inline constexpr size_t npos = std::u16string_view::npos;

// The ">" that ends a start tag: the first one from `from` on that is not inside
// double quotes (each '"' switches). npos when there is none.
size_t findTagClose(std::u16string_view text, size_t from);

struct FoundTag {
    size_t start = 0;          // the "<"
    size_t end = 0;            // just after the ">"
    std::u16string_view name;  // the letters after "<"
};

// The nearest start tag ("<" and a letter) at or before the caret, with its end.
std::optional<FoundTag> findStartTagBefore(std::u16string_view text, size_t caret);

// Where the element's inner text ends: the "<" of the end tag that matches, or
// tagEnd when there is none. Names compare without regard to case; start tags
// of the same name without attributes nest.
size_t findInnerEnd(std::u16string_view text, std::u16string_view name, size_t tagEnd);

// The length of "</name>" when the text holds it at `at` (without regard to case); 0 otherwise.
size_t endTagLengthAt(std::u16string_view text, size_t at, std::u16string_view name);

// The start tag at the beginning of an element's outer HTML: the name (letters
// after the first "<") and the text from "<" to its ">". nullopt when there is
// no "<" or no closing ">" outside quotes.
struct CutTag {
    std::u16string_view name;
    std::u16string_view startTag;
};
std::optional<CutTag> cutStartTag(std::u16string_view outerHTML);

}  // namespace zv::markup
