#pragma once
// UTF-8 <-> UTF-16 conversion. Invalid input (bad sequences, lone surrogates)
// becomes U+FFFD, never an exception.

#include <optional>
#include <string>
#include <string_view>

namespace zv::text {

std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);
bool isValidUtf8(std::string_view s);
// Bytes of the Windows-1252 code page older files were written in. The five
// bytes the code page leaves undefined keep their own code points (as Windows
// reads them), so no byte is lost.
std::u16string windows1252ToUtf16(std::string_view s);
// The Windows-1252 bytes of a text (the inverse of windows1252ToUtf16); none
// when a character has no byte in that code page.
std::optional<std::string> utf16ToWindows1252(std::u16string_view s);
// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
std::u16string decodeUtf8Or1252(std::string_view s);

// The encodings project text is read in, and written back in: UTF-8, and the
// Windows-1252 code page of older files (what decodeUtf8Or1252 reads).
enum class TextEncoding { Utf8, Windows1252 };
TextEncoding encodingOf(std::string_view bytes);
// The bytes of text in encoding; none when a character has no byte in Windows-1252.
std::optional<std::string> encodeText(std::u16string_view text, TextEncoding encoding);
// The bytes of the character that starts at s[i]: its first byte and the
// continuation bytes after it (0 at the end).
size_t utf8CharLength(std::string_view s, size_t i);
// Cuts s to at most maxBytes without splitting a character.
std::string_view truncateUtf8(std::string_view s, size_t maxBytes);
// The characters of s: its bytes that start one (all but UTF-8 continuation bytes).
size_t utf8CharCount(std::string_view s);
// Decodes the code point that starts at s[i] and moves i past it. A byte that
// starts no valid sequence (a bad or cut one, an overlong form, a surrogate, a
// code point past U+10FFFF) answers false and moves i past that byte only.
bool decodeUtf8At(std::string_view s, size_t& i, char32_t* cp);

}  // namespace zv::text
