#pragma once
// Path rules of the file-system object. Pages were written with "\" as the
// separator, so both "\" and "/" separate; paths built here use "/".

#include <string>
#include <string_view>

namespace zv::shellobjects::fso {

bool isSeparator(char c);
std::string buildPath(std::string_view path, std::string_view name);
std::string parentFolderName(std::string_view path);
std::string fileName(std::string_view path);
std::string baseName(std::string_view path);
std::string extensionName(std::string_view path);
// Absolute and without "." or ".." parts; "" is the current folder. Links are not followed.
std::string absolutePathName(std::string_view path);
// A page's path as the system's: every "\" becomes "/".
std::string nativePath(std::string_view path);
// Whether a name holds "*" or "?" (wildcards in the last part of a path).
bool hasWildcards(std::string_view name);

}  // namespace zv::shellobjects::fso
