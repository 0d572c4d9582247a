#pragma once
// Writes the engine's project and page documents the same way every time:
// elements and attributes in document order, two blanks of indent per level,
// an element whose line would pass 100 columns gets one attribute per line
// after its first, text elements that hold markup (Html) as CDATA, no timestamps.
// Two writes of the same tree give the same bytes, so projects diff and merge
// cleanly under version control.

#include <string>
#include <string_view>

#include "platform/xml/node.h"

namespace zv::engine {

std::string writeDocument(const zv::xml::Node& root);

// True when the text can be stored in an XML document (no control characters
// other than tab, line feed and carriage return, valid UTF-8).
bool isStorableText(std::string_view utf8);

}  // namespace zv::engine
