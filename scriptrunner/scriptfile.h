#pragma once
// Script files: only files whose real path lies inside the components folder
// are read, so that nothing else on the disk runs with the bridge.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv::scriptrunner {

// Script text as it is stored: UTF-8 (a byte order mark is dropped), else the
// Windows-1252 code page older files were written in.
std::u16string decodeScriptText(std::string_view bytes);

// Whether path, with every link followed, names something inside folder.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Reads a script file named by an absolute path, or by a path relative to
// the components folder. nullopt, with the reason in *why, when the file is
// outside the components folder, missing, not a regular file, too large or
// unreadable.
std::optional<std::u16string> readScriptFile(std::string_view fileName, const std::filesystem::path& components,
                                             std::string* why);

}  // namespace zv::scriptrunner
