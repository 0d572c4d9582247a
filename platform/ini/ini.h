#pragma once
// The profile functions with their documented Windows semantics: section and
// key names compare without case, values are trimmed and lose one pair of
// surrounding quotes, and the buffer-size rules callers rely on. Files are
// cached by their change time and re-read when they change.

#include <optional>
#include <string>
#include <vector>

#include "platform/com/types.h"

// Copies into buffer of size characters (bytes; UTF-8). With section or key null,
// lists the section names or the keys of the section, each NUL-terminated, ending
// with an extra NUL. Returns the number of characters copied (without the final NUL),
// size-1 when a value was cut (size-2 for a cut list), as Windows does. Cuts fall on
// character boundaries; the bytes after the cut are NULs.
// Sections of the same name count as one (in file order); the first key found wins;
// lines starting with ";" are comments; a UTF-8 BOM, CR LF and lines of any length are read.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const std::string& file);
// The value's leading decimal digits with an optional sign; a missing or empty value
// gives defaultValue, a value without digits 0 (as Windows).
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const std::string& file);
// "key=value\0key=value\0\0" (blanks around "=" dropped; a line without "=" as it
// stands); returns characters copied, size-2 when cut.
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const std::string& file);
DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const std::string& file);
// value null deletes the key; key null deletes the section (every copy of either).
// A new key goes after the last line of the section; the rest of the file stays as it
// is. Writes whole files atomically and keeps their mode, line ends and BOM. Names
// and values that would change the file's shape (line breaks, "]" in a section, "="
// in a key) are refused with FALSE.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file);

namespace zv::ini {

// The C++ layer used by most code: no buffer limits.
std::optional<std::string> get(const std::string& file, const std::string& section, const std::string& key);
std::string get(const std::string& file, const std::string& section, const std::string& key,
                const std::string& defaultValue);
std::vector<std::string> sectionNames(const std::string& file);
std::vector<std::string> keys(const std::string& file, const std::string& section);
// key=value pairs of a section, in file order, values as GetPrivateProfileSection gives
// them (quotes kept); lines without "=" are left out.
std::vector<std::pair<std::string, std::string>> section(const std::string& file, const std::string& section);
bool write(const std::string& file, const std::string& section, const std::string& key, const std::string& value);

}  // namespace zv::ini
