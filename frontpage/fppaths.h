#pragma once
// Path normal forms for comparing and joining the paths the add-in meets (web
// URLs, document locations, the engine's page and project paths). The Windows
// style keeps drive letters, backslashes, case-insensitive folders and the
// 259-character limit; the host style is the one of this system's file system
// ("/" separators, case kept). Every function answers nullopt for what it
// cannot handle.

#include <optional>
#include <string>
#include <string_view>

namespace zv::frontpage {

enum class PathStyle { Windows, Posix };
// The style of the paths on the machine the add-in runs on.
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;

using OptPath = std::optional<std::u16string>;

OptPath NormalizePath(std::u16string_view path, bool lowerCase, PathStyle style = kHostPathStyle);
// The folder part with its trailing separator.
OptPath DirectoryOf(std::u16string_view path, bool lowerCase, PathStyle style = kHostPathStyle);
OptPath StripExtension(std::u16string_view path, PathStyle style = kHostPathStyle);
OptPath FileNameOf(std::u16string_view path, PathStyle style = kHostPathStyle);
// path relative to the folder of the file base, or path unchanged; nullopt when
// either cannot be normalised.
OptPath RelativePath(std::u16string_view path, std::u16string_view base, PathStyle style = kHostPathStyle);

// "file:///" at the start, without regard to case.
bool IsFileUrl(std::u16string_view url);
// The folder of a disk web's URL: the text after "file:///" (Windows style), or
// that text behind a "/" (host style). Empty for other URLs.
std::u16string WebFolderOfUrl(std::u16string_view url, PathStyle style = kHostPathStyle);

}  // namespace zv::frontpage
