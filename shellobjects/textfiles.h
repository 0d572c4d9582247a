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

// The bytes one writer put into a file as one run, [start, end), as its own writes placed them;
// start is -1 while there are none.
struct OwnBytes {
    off_t start = -1;
    off_t end = -1;
    bool earlier = false;  // bytes of the writer's lie before start too, another writer's after them
};

// Writes all of bytes at fd's offset (its end, for a file opened to append), noting in run where
// they went: 0 or an errno value, with what was written in run.
int writeRun(int fd, std::string_view bytes, OwnBytes& run);

// Cuts run off the file while the file still ends where run ends, so that what another writer
// appended after it stays; run is empty after. Whether the file holds none of run's bytes: false
// where another writer's bytes came after them, and they stay.
bool takeBack(int fd, OwnBytes& run);

// Writes bytes at fd's offset (its end, for a file opened to append) once the room for them is
// proven (takeRoomProof), so that a full disk refuses them without a byte written. A write that
// fails all the same takes back its own bytes (takeBack), never another writer's; 0 or an errno value,
// and in partStays whether some of them stay, after another writer's bytes came after them.
int writeAllOrNothing(int fd, std::string_view bytes, bool* partStays = nullptr);

// Whether the file system that holds fd has room for size more bytes at the file's end (the rest
// of its last block holds some), asked without changing the file: of a file of its own beside it,
// unnamed, given the room and removed. Where no such file may be made, the file system's count of
// free blocks (those this user may take) answers: no room where the bytes need more blocks than
// are free. 0 where the room is there or cannot be told, else ENOSPC or EDQUOT.
int takeRoomProof(int fd, size_t size);

// A file's new bytes, by range: fills into with count of them from offset; 0 or an errno value.
using NewBytes = std::function<int(off_t offset, size_t count, std::string& into)>;
NewBytes bytesOf(std::string_view bytes);  // bytes must outlive the answer
NewBytes bytesOfFile(int in);              // the file open as in, which must stay open

// A file's bytes replaced in place, so that it keeps its identity and every name, and a
// replacement that cannot finish leaves every byte as it was. claim() makes every block the
// new bytes need the file's without changing a byte it had or another writer adds: its holes
// reserved or filled with the zeros they read as, the room for its growth proven, and the new
// bytes past its old length appended at its end, an own run. put() then writes the rest over the
// old bytes and only then cuts the file to its new length; the file's offset ends after the new
// bytes. A claim never put takes back its run (takeBack) when given back or when the replacement ends.
class InPlaceReplacement {
public:
    InPlaceReplacement(int fd, size_t size, NewBytes bytes) : fd_(fd), size_(size), bytes_(std::move(bytes)) {}
    ~InPlaceReplacement();
    InPlaceReplacement(const InPlaceReplacement&) = delete;
    InPlaceReplacement& operator=(const InPlaceReplacement&) = delete;
    int claim();  // 0, ENOSPC or EDQUOT, or another errno value
    int put();
    // A claim not put taken back now; whatever stays of it is told by partStays.
    void giveBack();
    // Whether a claim that failed or was given back left some of its bytes, after another writer's
    // bytes came after them.
    bool partStays() const { return partStays_; }

private:
    int fd_;
    size_t size_;
    NewBytes bytes_;
    off_t oldSize_ = -1;  // known once claimed
    OwnBytes tail_;       // the new bytes past the old length, appended by the claim until put
    bool partStays_ = false;
};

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
// What a page is told when a path names a pipe, a device or a socket.
inline constexpr std::string_view kNotAFile =
    "The path names a pipe, a device or a socket, not a file. It was not opened.";

}  // namespace zv::shellobjects
