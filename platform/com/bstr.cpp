/*
 * Converts Bstr content between UTF-16 and UTF-8 through the shared text helpers.
 */
#include "platform/com/bstr.h"

#include "platform/text/utf.h"

Bstr Bstr::fromUtf8(std::string_view utf8) { return Bstr(zv::text::utf8ToUtf16(utf8)); }

std::string Bstr::toUtf8() const { return zv::text::utf16ToUtf8(s_); }
