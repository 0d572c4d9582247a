#pragma once
// Paths that callers hand the engine: "\" is taken as a separator (callers
// written for Windows send them), and every path the engine works with is
// absolute and lexically normal. Paths from project data must stay inside the
// project folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"

namespace zv::engine {

namespace fs = std::filesystem;

// "\" to "/", absolute (against the current folder), lexically normal, no trailing "/".
fs::path normalPath(std::string_view path);
fs::path normalPath(const Bstr& path);
inline fs::path normalPath(const std::string& path) { return normalPath(std::string_view(path)); }
inline fs::path normalPath(const char* path) { return normalPath(std::string_view(path)); }
// True when p is folder or lies below it, after resolving symbolic links of
// what exists (a link that leads out does not count as inside).
bool isInside(const fs::path& folder, const fs::path& p);
// The path of p relative to folder with "/" separators; nullopt when outside.
std::optional<std::string> relativeInside(const fs::path& folder, const fs::path& p);
// Case-insensitive comparison of two normal paths (exact match preferred by callers).
bool samePathNoCase(const fs::path& a, const fs::path& b);
// A file or folder name without separators, not "." or "..", without control characters.
bool isPlainFileName(std::string_view name);
// name of a path without its extension.
std::string baseName(const fs::path& p);

}  // namespace zv::engine
