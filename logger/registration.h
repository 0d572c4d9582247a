#pragma once
// The logger's registration: its AppID, the class LoggerCtrl served by the
// program (LocalServer32) and its type library.

#include <string>

#include "platform/com/module.h"

namespace zv::logger {

// The class as the server registers and serves it.
const ClassInfo& loggerClassInfo();

HRESULT registerServer(const std::string& programPath);
HRESULT unregisterServer(const std::string& programPath);

}  // namespace zv::logger
