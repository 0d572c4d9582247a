#pragma once
// One run of a script: a new engine with the bridge and the caller's object
// as "zvPage", the script's global code, then the engine closed and released.
// A script error shows the "Source/Description" box, as the engine's site did.

#include <QString>
#include <chrono>
#include <string>

#include "platform/com/unknown.h"

namespace zv::scriptrunner {

// The logger codes of the failing steps.
enum ScriptStepCode : int {
    kStepFileNotOpened = 98,
    kStepNoEngine = 101,
    kStepSiteRefused = 103,
    kStepItemNotAdded = 105,
    kStepScriptRefused = 106,  // the text does not compile
    kStepNotConnected = 107,   // the global code failed (or ran out of time)
};

struct ScriptRunOptions {
    std::chrono::milliseconds timeLimit{0};  // script time; 0: none
    QString fileName;                        // where the text came from, for the engine's messages
};

struct ScriptOutcome {
    HRESULT hr = S_OK;
    int code = 0;  // the failing step's code; 0 when the script ran
    QString source;
    QString description;
};

ScriptOutcome runScript(IUnknown* page, const QString& script, const ScriptRunOptions& options);

}  // namespace zv::scriptrunner
