#pragma once
// Files the page objects open to write or append text: only regular files,
// opened without ever waiting on a pipe or a device, and text written in the
// encoding the file is already in, so that no byte of it changes meaning.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/paths/replace.h"

namespace zv::shellobjects {

// Opens path (open(2) flags, mode for a new file) and keeps it only when it is a
// regular file. -1 with *err: errno, EISDIR for a folder, EINVAL for anything
// else (a pipe, a device, a socket), which is never waited on.
int openRegularFile(const std::string& path, int flags, mode_t mode, int* err);

// The encodings text goes into a file in: UTF-8, the Windows-1252 code page of
// older files, and UTF-16 (little-endian, as Unicode files are written).
enum class FileTextEncoding { Utf8, Windows1252, Utf16 };

// What the bytes of a file show about the encoding its text is in.
struct FileTextShape {
    // Empty: no bytes yet. Text: the encoding (and mark) below. Unknown: the bytes do not
    // tell one encoding (a binary file, or bytes that read as UTF-16 as well as Windows-1252
    // where Unicode was asked for). Unreadable: there are bytes, but this user may not read
    // them. Foreign: the text starts with the mark of UTF-16 big-endian or UTF-32, which no text
    // is written in here.
    enum class Kind { Empty, Text, Unknown, Unreadable, Foreign };
    Kind kind = Kind::Empty;
    FileTextEncoding encoding = FileTextEncoding::Utf8;
    bool marked = false;  // the text starts with its byte-order mark
};

// The shape of the file open as fd, read from its start in pieces, so that
// memory stays bounded whatever its size. A byte-order mark decides; without
// one, NUL bytes in a text that reads as UTF-16 show UTF-16 (files written
// without a mark), and bytes without a NUL are UTF-8 when they are valid UTF-8,
// else Windows-1252. unicodeAsked: the caller says the text is UTF-16; bytes
// without a NUL that read as UTF-16 as well as Windows-1252 are then Unknown. Valid
// UTF-8 stays UTF-8: read as UTF-16 without a NUL byte, it would be a text with no
// space, digit or line break.
FileTextShape shapeOfFile(int fd, bool unicodeAsked);

// What a page is told when appending to a file of shape Unknown, Unreadable or Foreign.
std::string_view refusalFor(const FileTextShape& shape);

// The bytes of text in encoding; none when a character has no byte in Windows-1252.
std::optional<std::string> encodeFileText(std::u16string_view text, FileTextEncoding encoding);

// The writes that take back only their own bytes and the in-place replacement are the platform's.
using zv::paths::bytesOf;
using zv::paths::bytesOfFile;
using zv::paths::InPlaceReplacement;
using zv::paths::NewBytes;
using zv::paths::OwnBytes;
using zv::paths::takeBack;
using zv::paths::takeRoomProof;
using zv::paths::writeAllOrNothing;
using zv::paths::writeRun;

// What a page is told when its text does not fit the file's code page.
inline constexpr std::string_view kNotInCodePage =
    "The file is in the Windows-1252 code page, which cannot hold every character of the text. Nothing was written.";
// What a page is told when the disk has no room for its text.
inline constexpr std::string_view kDiskFullNothingWritten =
    "The disk is full: there is no room for the text. Nothing was written.";
// ... when part of the text could not be taken back, as another program wrote to the file after it.
inline constexpr std::string_view kDiskFullPartStays =
    "The disk is full: there is no room for the text. Part of it was written and stays, as another program "
    "wrote to the file after it.";
// Which of the two a page is told: whether part of its text stays.
inline std::string_view diskFullText(bool partStays)
{
    return partStays ? kDiskFullPartStays : kDiskFullNothingWritten;
}
// What a page is told when text added to a file could not be written in the file's own encoding.
inline constexpr std::string_view kEncodingUnknown =
    "The encoding of the file's text cannot be told from its bytes, so text added to it could mix two encodings. "
    "Nothing was written.";
inline constexpr std::string_view kEncodingUnreadable =
    "The file cannot be read, so the encoding of its text cannot be told. Nothing was written.";
inline constexpr std::string_view kEncodingForeign =
    "The file's text is in UTF-16 big-endian or UTF-32, as its byte-order mark says; text is not written in "
    "that encoding here. Nothing was written.";
// What a page is told when a write it asked for failed with err: the disk-full texts above for
// ENOSPC and EDQUOT, else the system's words, and then whether part of it stays or none of it
// does (nothingWritten: the failure came before a byte was left in the file).
std::string writeFailureText(int err, bool partStays, bool nothingWritten);

// What a page is told when a path names a pipe, a device or a socket.
inline constexpr std::string_view kNotAFile =
    "The path names a pipe, a device or a socket, not a file. It was not opened.";

}  // namespace zv::shellobjects
