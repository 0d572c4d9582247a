#pragma once
// Where the options live in the registry and the limits the store keeps.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace zv::options {

inline constexpr std::string_view kProductKey = "Software\\Brenvale\\ZorvaneStudio\\";
inline constexpr std::string_view kOptionsKey = "Software\\Brenvale\\ZorvaneStudio\\Options\\";
// Values, key paths and lines of options.ini are kept to what fits a 260-byte
// buffer with its terminator; longer ones count as missing.
inline constexpr size_t kMaxText = 259;
inline constexpr std::string_view kNoDefault = "~~";

// The Options key followed by a subfolder, without a trailing separator; empty
// when the path would not fit.
std::string optionsKeyOf(std::string_view subFolder);

// A string value of the Options key's subfolder in one hive; nullopt when the
// key or value is missing, is not a string or does not fit.
std::optional<std::string> readOption(HKEY hive, std::string_view subFolder, std::string_view name);
// Writes the user's value, creating the key; false when it cannot be written.
bool writeUserOption(std::string_view subFolder, std::string_view name, std::string_view value);
bool deleteUserOption(std::string_view subFolder, std::string_view name);

}  // namespace zv::options
