#pragma once
// Paths written the Windows way ("Translations\IDE\English.txt") joined onto
// real folders, lookups inside the components folder without regard to case,
// and the folders the system keeps its state in.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv::paths {

namespace fs = std::filesystem;

// Joins a relative Windows-style path ("\" or "/" separators) onto base. No
// checks: for names that come from the program itself.
fs::path join(const fs::path& base, std::string_view relative);

// A name that comes from data (a file, a page, a project): nullopt when it is
// absolute or would leave base (".." segments, a drive or root prefix, NUL).
std::optional<fs::path> joinInside(const fs::path& base, std::string_view relative);
// Like joinInside, then resolves each segment without regard to case (an exact
// match first); nullopt when a segment is missing or the result would leave base
// (symbolic links included).
std::optional<fs::path> resolveInside(const fs::path& base, std::string_view relative);
// True when a single name (no separators, not "." or "..") is safe to join.
bool isPlainName(std::string_view name);

// The file of the module that holds addr (GetModuleFileName), via dladdr.
fs::path moduleFile(const void* addr);
// The installation root: the folder of libzvplatform.so.
fs::path installRoot();
// $XDG_STATE_HOME/zorvane (~/.local/state/zorvane), created on demand.
fs::path stateDir();
// $XDG_CONFIG_HOME/zorvane (~/.config/zorvane).
fs::path configDir();
// $XDG_RUNTIME_DIR/zorvane (mode 0700), else /tmp/zorvane-<uid>; created on demand.
fs::path runtimeDir();

// Hidden means a name starting with "."; nothing is "temporary" here.
bool isHidden(const fs::path& p);

}  // namespace zv::paths
