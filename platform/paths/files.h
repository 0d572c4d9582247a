#pragma once
// Whole-file reads and writes for the files several processes share (hives,
// profile files): a stamp that tells whether a file changed, and writes that
// leave either the old or the new file, never a torn one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace zv::paths {

// What stat tells about one version of a file. Our own writes give every
// version a distinct modification time, so equal stamps mean equal content.
struct FileStamp {
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path; nullopt (errno set) when it cannot be stat'ed.
std::optional<FileStamp> fileStamp(const char* path);

// The largest file readWholeFile reads unless told otherwise.
constexpr size_t kMaxWholeFile = size_t(256) << 20;

// A file as this program last read or wrote it, to tell later whether another
// program changed it since. Only the bytes count: a chmod, a chown, a new link,
// a touch or a rewrite with the same bytes is no change (the stamp's change time
// and inode would say otherwise).
struct FileVersion {
    bool known = false;  // false: there was no file (or it could not be read)
    int64_t size = 0;
    uint64_t digest = 0;  // of the bytes, compared with size within this process
    static FileVersion ofBytes(std::string_view bytes);
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// The version of the file at path now; not known when it is missing or cannot be read.
FileVersion fileVersion(const std::string& path);

// Whether another program changed the file at path since noted: it holds other
// bytes, cannot be read any more, or is there although there was none. A file
// that is gone now counts as unchanged: writing it loses nothing. This program's
// own writes since (noteOwnWrite) are no change: where a chain of them leads from
// noted to the bytes there now, nobody else wrote in between.
bool changedSince(const std::string& path, const FileVersion& noted);

// Notes a write of this program: the file at path went from before to after.
// writeTextBack notes its own; a caller that writes otherwise notes it itself.
void noteOwnWrite(const std::string& path, const FileVersion& before, const FileVersion& after);

// Reads a whole file and the stamp of exactly what was read. Returns 0 or an
// errno value: EISDIR for a folder, EINVAL for anything else that is not a
// regular file (a pipe, a device, a socket: refused without waiting on it),
// EFBIG for a file larger than maxBytes.
int readWholeFile(const std::string& path, std::string& content, FileStamp* stamp = nullptr,
                  size_t maxBytes = kMaxWholeFile);

// content written over the file at path by replaceFile (platform/paths/replace.h), which keeps
// what the file is: a file this user owns alone is replaced by a rename of a new file, stored
// first, so a reader sees the old or the new bytes, never a torn file; the existing file's mode,
// group and attributes are kept (newMode for a new file); a symbolic link is followed, so the file
// it names is replaced. The new modification time is later than the old one's, even within one
// clock tick. Returns 0 or an errno value. Callers serialize writes to one path.
int writeFileAtomically(const std::string& path, std::string_view content, mode_t newMode);

// Whether the existing file at path is read-only: no write bit in its mode
// (which binds the superuser too, whom access() lets write anything) or not
// writable by this user. A missing file is not.
bool isReadOnlyFile(const std::string& path);

// Project text written over a file (atomically, as writeFileAtomically) in the
// encoding the file is in (zv::text::encodingOf its bytes; UTF-8 for a new
// file), so that no byte the user did not touch changes. Nothing is written to
// a read-only file or when the file's encoding cannot hold every character of
// text. *error is the errno value of Failed.
enum class TextWrite { Written, ReadOnly, NotInEncoding, Failed };
TextWrite writeTextBack(const std::string& path, std::u16string_view text, int* error);

}  // namespace zv::paths
