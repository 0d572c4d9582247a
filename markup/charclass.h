#pragma once
// Character classes of the tag scanners, per UTF-16 code unit: Unicode letters,
// decimal digits and white space of the Basic Multilingual Plane.

namespace zv::markup {

bool isLetterSlow(char16_t c);
bool isDigitSlow(char16_t c);
bool isSpaceSlow(char16_t c);

inline bool isLetter(char16_t c)
{
    if (c < 0x80) return static_cast<char16_t>((c | 0x20) - 'a') < 26;
    return isLetterSlow(c);
}
inline bool isDigit(char16_t c)
{
    if (c < 0x80) return static_cast<char16_t>(c - '0') < 10;
    return isDigitSlow(c);
}
inline bool isSpace(char16_t c)
{
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return isSpaceSlow(c);
}
// Letters, digits, "_" and "-": what an attribute name is made of.
inline bool isNameChar(char16_t c) { return isLetter(c) || isDigit(c) || c == '_' || c == '-'; }

}  // namespace zv::markup
