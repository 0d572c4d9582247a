#pragma once
// The text form of a hive: regedit's export format, UTF-8.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Brenvale]
//   @="default value"
//   "Name"="text with \\ and \""
//   "Count"=dword:0000000a
//   "Blob"=hex:01,02,ff
//   "Other"=hex(2):41,00
//
// A hive holds only its own root. Strings that cannot be written as a quoted
// line (no terminating NUL, inner NULs, line breaks, invalid UTF-8) are kept
// exactly as hex(1), so that every value survives a round trip.

#include <memory>
#include <string>
#include <string_view>

#include "platform/registry/regkey_p.h"

namespace zv::reg::detail {

inline constexpr std::string_view kHiveHeader = "Windows Registry Editor Version 5.00";

// Parses a hive's text. On failure answers null and sets error to "<line>: <reason>".
std::unique_ptr<RegKey> parseHive(std::string_view text, std::string_view rootName, std::string& error);

// The text of a hive: every key a section (ancestors included), in creation order.
std::string serializeHive(const RegKey& root);

}  // namespace zv::reg::detail
