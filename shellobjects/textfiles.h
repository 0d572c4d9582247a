#pragma once
// Files the page objects open to write or append text: only regular files,
// opened without ever waiting on a pipe or a device, and text written in the
// encoding the file is already in, so that no byte of it changes meaning.

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace zv::shellobjects {

// Opens path (open(2) flags, mode for a new file) and keeps it only when it is a
// regular file. -1 with *err: errno, EISDIR for a folder, EINVAL for anything
// else (a pipe, a device, a socket), which is never waited on.
int openRegularFile(const std::string& path, int flags, mode_t mode, int* err);

// The encodings text goes into a file in: UTF-8, the Windows-1252 code page of
// older files, and UTF-16 (little-endian, as Unicode files are written).
enum class FileTextEncoding { Utf8, Windows1252, Utf16 };

// The encoding the bytes at path are in: UTF-16 after its byte-order mark, else
// UTF-8 or Windows-1252 as zv::text::encodingOf reads them; none for a file that
// is empty or cannot be read.
std::optional<FileTextEncoding> encodingOfFile(const std::string& path);

// The bytes of text in encoding; none when a character has no byte in Windows-1252.
std::optional<std::string> encodeFileText(std::u16string_view text, FileTextEncoding encoding);

// What a page is told when its text does not fit the file's code page.
inline constexpr std::string_view kNotInCodePage =
    "The file is in the Windows-1252 code page, which cannot hold every character of the text. Nothing was written.";
// What a page is told when a path names a pipe, a device or a socket.
inline constexpr std::string_view kNotAFile =
    "The path names a pipe, a device or a socket, not a file. It was not opened.";

}  // namespace zv::shellobjects
