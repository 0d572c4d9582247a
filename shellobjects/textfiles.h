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
    // tell one encoding (a binary file, or bytes that read as UTF-16 as well as Windows-1252 or
    // UTF-8 where Unicode was asked for). Unreadable: there are bytes, but this user may not read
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
// without a NUL that read as UTF-16 as well as Windows-1252, or as well as UTF-8
// with a byte past ASCII, are then Unknown.
FileTextShape shapeOfFile(int fd, bool unicodeAsked);

// What a page is told when appending to a file of shape Unknown, Unreadable or Foreign.
std::string_view refusalFor(const FileTextShape& shape);

// The bytes of text in encoding; none when a character has no byte in Windows-1252.
std::optional<std::string> encodeFileText(std::u16string_view text, FileTextEncoding encoding);

// Writes bytes at fd's offset (its end, for a file opened to append). A write that
// fails takes back what it wrote, so the file is as it was; 0 or an errno value.
int writeAllOrNothing(int fd, std::string_view bytes);

// Makes sure the file has room for its first size bytes without changing it: 0 when
// reserved, ENOSPC (or EDQUOT) when the disk has not, EOPNOTSUPP where the file system
// cannot reserve room (ext2, many FUSE file systems, NFSv3).
int reserveRoom(int fd, size_t size);

// A file's new bytes, by range: writes count of them from offset at the same offset of out;
// 0 or an errno value.
using NewBytes = std::function<int(int out, off_t offset, size_t count)>;
NewBytes bytesOf(std::string_view bytes);  // bytes must outlive the answer
NewBytes bytesOfFile(int in);              // the file open as in, which must stay open

// A file's bytes replaced in place, so that it keeps its identity and every name, and a
// replacement that cannot finish leaves every byte as it was. claim() makes every block the
// new bytes need the file's without changing a byte it had: reserved, or where room cannot be
// reserved, its holes filled with zeros and the new bytes past its old end written. put() then
// writes the rest over the old bytes and only then cuts the file to its new length; the
// file's offset ends after the new bytes. A claim never put is taken back when the
// replacement ends, which leaves the file at its old length.
class InPlaceReplacement {
public:
    InPlaceReplacement(int fd, size_t size, NewBytes bytes) : fd_(fd), size_(size), bytes_(std::move(bytes)) {}
    ~InPlaceReplacement();
    InPlaceReplacement(const InPlaceReplacement&) = delete;
    InPlaceReplacement& operator=(const InPlaceReplacement&) = delete;
    int claim();  // 0, ENOSPC or EDQUOT, or another errno value
    int put();

private:
    int fd_;
    size_t size_;
    NewBytes bytes_;
    off_t oldSize_ = -1;  // known once claimed
    bool reserved_ = false;
    // Room claimed past the old end and not yet put, given back when the replacement ends.
    enum class Held { None, Reserved, Grown } held_ = Held::None;
};

// What a page is told when its text does not fit the file's code page.
inline constexpr std::string_view kNotInCodePage =
    "The file is in the Windows-1252 code page, which cannot hold every character of the text. Nothing was written.";
// What a page is told when the disk has no room for its text.
inline constexpr std::string_view kDiskFullNothingWritten =
    "The disk is full: there is no room for the text. Nothing was written.";
// What a page is told when text added to a file could not be written in the file's own encoding.
inline constexpr std::string_view kEncodingUnknown =
    "The encoding of the file's text cannot be told from its bytes, so text added to it could mix two encodings. "
    "Nothing was written.";
inline constexpr std::string_view kEncodingUnreadable =
    "The file cannot be read, so the encoding of its text cannot be told. Nothing was written.";
inline constexpr std::string_view kEncodingForeign =
    "The file's text is in UTF-16 big-endian or UTF-32, as its byte-order mark says; text is not written in "
    "that encoding here. Nothing was written.";
// What a page is told when a path names a pipe, a device or a socket.
inline constexpr std::string_view kNotAFile =
    "The path names a pipe, a device or a socket, not a file. It was not opened.";

}  // namespace zv::shellobjects
