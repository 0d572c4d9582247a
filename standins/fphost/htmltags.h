#pragma once
// The tags of a page's HTML as the host's editing sees them: their names and ends,
// and where an edit may go without breaking an element apart.

#include <string>

namespace zv::fphost {

bool isNameChar(char16_t c);
std::u16string lowered(std::u16string s);
// The end of the tag or comment that starts at i ('<'); quoted attribute values may hold '>'.
size_t tagEnd(const std::u16string& html, size_t i);
// The element name of the tag at i, as written; closing says whether it is an end tag.
std::u16string tagName(const std::u16string& html, size_t i, bool* closing);
bool isVoidElement(const std::u16string& lower);

// Where a page's shown content begins: right after its body's start tag (0 without one).
size_t bodyContentStart(const std::u16string& html);
// Where a component's markup goes for a caret at offset: a caret at the inner edge of a
// component's element (its marker, zvid) stands just outside that element.
size_t outsideMarkedEdges(const std::u16string& html, size_t offset);
// The tags in html[from, to) whose partner lies outside that range, in order: what deleting
// the range must keep so that no element loses only one of its tags.
std::u16string unpairedTags(const std::u16string& html, size_t from, size_t to);

}  // namespace zv::fphost
