#pragma once
// Text helpers: the one case-insensitive comparison every component uses, and
// small string utilities. Narrow strings are UTF-8 ("ANSI" is UTF-8 here).

#include <string>
#include <string_view>
#include <vector>

namespace zv::text {

// Compares without regard to case (simple Unicode case folding); <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b);
int compareNoCase(std::u16string_view a, std::u16string_view b);
inline bool equalsNoCase(std::string_view a, std::string_view b) { return compareNoCase(a, b) == 0; }
inline bool equalsNoCase(std::u16string_view a, std::u16string_view b) { return compareNoCase(a, b) == 0; }
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
std::u16string toLower(std::u16string_view s);
std::u16string toUpper(std::u16string_view s);
bool startsWithNoCase(std::string_view s, std::string_view prefix);
// A key that is equal for two strings exactly when compareNoCase says so (for hash maps).
std::string foldCase(std::string_view s);
void appendFoldCase(std::string& out, std::string_view s);
// Simple case mappings of one code point.
char32_t foldCodePoint(char32_t c);
char32_t lowerCodePoint(char32_t c);
char32_t upperCodePoint(char32_t c);

std::string_view trim(std::string_view s);  // blanks, tabs, CR, LF
std::vector<std::string> split(std::string_view s, char sep);

// For std containers keyed without case.
struct LessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareNoCase(a, b) < 0; }
};

}  // namespace zv::text
