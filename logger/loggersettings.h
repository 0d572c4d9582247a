#pragma once
// The logger's settings and their place in HKEY_LOCAL_MACHINE.

#include <cstdint>
#include <string>

namespace zv::logger {

inline constexpr char kSettingsKey[] = "SOFTWARE\\Brenvale\\ZorvaneStudio\\Logger";
// The log folder as the options dialog edits it.
inline constexpr int kMaxLogPath = 259;

struct LoggerSettings {
    bool toFile = false;
    bool toWindow = true;
    std::string logPath;  // the folder of logger.log
    int32_t debugLevel = 0;
    friend bool operator==(const LoggerSettings&, const LoggerSettings&) = default;
};

// The defaults: window only, errors only, the log folder in the user's state
// folder (the installation root may be read-only).
LoggerSettings defaultSettings();
// Each value present in the registry replaces its default; a value of the wrong
// type is ignored.
LoggerSettings loadSettings();
// Creates the key and sets all four values; false (nothing written) when the
// key cannot be created.
bool saveSettings(const LoggerSettings& settings);

}  // namespace zv::logger
