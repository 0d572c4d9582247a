#pragma once
// Writes a parsed pattern as a PCRE2 pattern for the 16-bit library in non-UTF
// mode with PCRE2_DOTALL: every code unit is one character, "." matches any.
// Match group N becomes capture N + 1.

#include <string>

#include "patternparser.h"

namespace zv::regexp {

// With ignoreCase the pattern is meant for a text lowered by lowerText:
// literals are lowered and sets take in the lower case of their members.
std::u16string toPcre2(const Pattern& pattern, bool ignoreCase);

// The capture that is the whole pattern (match group 0, with nothing around it
// and no back-reference to it), else null: its text is the match's own.
const Node* wholeCapture(const Pattern& pattern);

// The text as the matcher compares it without regard to case: each code unit
// in lower case (lengths and positions unchanged).
char16_t lowerUnit(char16_t c);
void lowerText(std::u16string_view text, std::u16string& out);

}  // namespace zv::regexp
