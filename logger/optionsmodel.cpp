/*
 * Converts between stored logger settings and the options dialog's choices; a debug level counts
 * only when it is a valid index into kLevelNames.
 */
#include "optionsmodel.h"

namespace zv::logger {

OptionsChoice choiceFromSettings(const LoggerSettings& s)
{
    OptionsChoice c;
    c.showInWindow = s.toWindow;
    c.writeToFile = s.toFile;
    c.path = s.logPath;
    // A stored level of 5 or -2 gives levelIndex -1, so the level list shows no selection instead
    // of a row that does not exist.
    c.levelIndex = s.debugLevel >= 0 && s.debugLevel < static_cast<int>(kLevelNames.size()) ? s.debugLevel : -1;
    return c;
}

LoggerSettings settingsFromChoice(const LoggerSettings& loaded, const OptionsChoice& c)
{
    LoggerSettings s = loaded;
    s.toWindow = c.showInWindow;
    s.toFile = c.writeToFile;
    s.logPath = c.path;
    if (c.levelIndex >= 0 && c.levelIndex < static_cast<int>(kLevelNames.size())) s.debugLevel = c.levelIndex;
    return s;
}

}  // namespace zv::logger
