#pragma once
// What the Logger Options dialog shows for a set of settings, and the settings
// its OK button makes of the user's choices.

#include <array>
#include <string>

#include "loggersettings.h"

namespace zv::logger {

// The debug-level list: the index is the level.
inline constexpr std::array<const char*, 4> kLevelNames = {"Critical error", "Debug Level 1", "Debug Level 2",
                                                           "Debug Level 3"};

struct OptionsChoice {
    bool showInWindow = false;
    bool writeToFile = false;
    std::string path;
    int levelIndex = -1;  // -1: nothing selected
    friend bool operator==(const OptionsChoice&, const OptionsChoice&) = default;
};

// A level outside the list selects nothing.
OptionsChoice choiceFromSettings(const LoggerSettings& settings);
// OK: the choices over the loaded settings. With no level selected the loaded
// level stays (storing -1 would silently drop every later message).
LoggerSettings settingsFromChoice(const LoggerSettings& loaded, const OptionsChoice& choice);

}  // namespace zv::logger
