#pragma once
// Icon handles: the engine hands panes small numbers for picture files, as the
// system hands out icon handles. A handle stays valid for the process's life
// and names the same file in every engine instance; 0 is "no icon". Panes copy
// the picture (IZVApplication::IconFile) and never free a handle.

#include <filesystem>
#include <string>

#include "platform/com/types.h"

namespace zv::engine {

LONG iconHandle(const std::filesystem::path& file);  // 0 when the file does not exist
std::string iconFile(LONG handle);                   // empty for an unknown handle

}  // namespace zv::engine
