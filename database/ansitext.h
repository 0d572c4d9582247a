#pragma once
// Text as the database library handles it: "ANSI" text is UTF-8, compared
// without case through the platform's one comparison, sorted in the user's
// locale, and cut to byte limits at character boundaries.

#include <string>
#include <string_view>

#include "platform/com/bstr.h"

namespace zv::database {

inline std::string utf8(const Bstr& b) { return b.toUtf8(); }
inline Bstr bstr(std::string_view s) { return Bstr::fromUtf8(s); }

bool sameNoCase(std::string_view a, std::string_view b);
// lstrcmpA: the user locale's order, case-sensitive (ICU, tertiary strength).
int compareLocale(std::string_view a, std::string_view b);
// At most maxBytes bytes, never splitting a character.
std::string cutText(std::string_view s, size_t maxBytes);
std::string trimmed(std::string_view s);
// Blanks only (" "), as the quoting rules trim.
std::string trimBlanks(std::string_view s);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Replaces every occurrence of from by to.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// printf into a buffer of limit bytes, cut at a character boundary.
std::string formatLimited(size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zv::database
