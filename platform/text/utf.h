#pragma once
// UTF-8 <-> UTF-16 conversion. Invalid input (bad sequences, lone surrogates)
// becomes U+FFFD, never an exception.

#include <string>
#include <string_view>

namespace zv::text {

std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);
bool isValidUtf8(std::string_view s);
// Cuts s to at most maxBytes without splitting a character.
std::string_view truncateUtf8(std::string_view s, size_t maxBytes);

}  // namespace zv::text
