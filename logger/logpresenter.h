#pragma once
// What the logger shows: entries of the log window and the options dialog.
// The program's implementation is Qt (qtpresenter.h).

#include <string>

#include "loggersettings.h"

namespace zv::logger {

class LogPresenter {
public:
    virtual ~LogPresenter() = default;
    // Adds an entry on top of the log window, opening the window when none is open.
    virtual void addWindowEntry(const std::string& text, const std::string& module) = 0;
    // Shows the options dialog over settings; OK takes the user's choices into
    // settings, Cancel leaves them as they are.
    virtual void editOptions(LoggerSettings& settings) = 0;
};

}  // namespace zv::logger
