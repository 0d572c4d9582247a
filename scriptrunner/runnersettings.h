#pragma once
// What the runner reads from the options store for each run: the components
// folder (the only place script files may come from) and the time limit.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zv::scriptrunner {

struct RunnerSettings {
    std::filesystem::path components;        // empty when none can be found
    std::chrono::milliseconds timeLimit{0};  // 0: no limit
};

// Option "TimeLimit" of the subfolder "scripts": seconds of script time,
// fractions allowed; "0" turns the limit off.
inline constexpr const char* kTimeLimitSubFolder = "scripts";
inline constexpr const char* kTimeLimitName = "TimeLimit";
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{60000};

// The limit an option value gives; nullopt for a value that is not a number
// of seconds (the default applies then).
std::optional<std::chrono::milliseconds> parseTimeLimit(std::string_view value);

// Reads both through a store of its own; without a store, the installation's
// Components folder and the default limit.
RunnerSettings readRunnerSettings();

}  // namespace zv::scriptrunner
