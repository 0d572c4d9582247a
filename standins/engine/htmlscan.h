#pragma once
// A small scanner for the page HTML: finds the elements that carry a zvid
// attribute (a component's marker) with their extents, so that the engine can
// find the component at a character position, remove a component's markup and
// insert markup. Positions count UTF-16 code units, as the hosts count them.
// Comments, script and style contents, and quoted attribute values are skipped;
// an element that is never closed ends where the text ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::engine {

struct MarkedElement {
    std::u16string zvid;
    size_t start = 0;       // the "<" of the start tag
    size_t openEnd = 0;     // just after the start tag's ">"
    size_t closeStart = 0;  // the "<" of the end tag (openEnd for an empty element)
    size_t end = 0;         // just after the end tag
};

std::vector<MarkedElement> markedElements(std::u16string_view html);
std::optional<MarkedElement> findMarked(std::u16string_view html, std::u16string_view zvid);
// The zvid of the innermost marked element that holds position; empty when none.
std::u16string markedAt(std::u16string_view html, size_t position);
// Where markup goes by default: before "</body>" (any case), else the end.
size_t defaultInsertPosition(std::u16string_view html);
// Replaces every zvid="old" value found in map (pairs old -> new).
std::u16string rewriteMarkers(std::u16string_view html,
                              const std::vector<std::pair<std::u16string, std::u16string>>& map);

}  // namespace zv::engine
