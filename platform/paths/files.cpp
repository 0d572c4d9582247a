/*
 * File access for the program's own reads and writes. readWholeFile loads a regular file with size
 * limits and a stamp. FileVersion reduces content to its size plus a hash. A per-path record of
 * this program's own writes lets changedSince tell outside edits from its own. writeTextBack reads
 * the old bytes, encodes the text in their encoding, replaces the file through replaceFile and
 * notes the before and after versions, so a later changedSince on that path does not report this
 * write.
 */
#include "platform/paths/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/replace.h"
#include "platform/text/utf.h"

namespace zv::paths {

namespace {

// Times are flattened to nanoseconds; 2 seconds and 5 nanoseconds give 2000000005.
FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// Closes the descriptor on every return path of readWholeFile, including the early error returns.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// stat follows symbolic links, so the stamp is that of the file they lead to; any stat failure
// gives nullopt.
std::optional<FileStamp> fileStamp(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0) return std::nullopt;
    return stampOf(st);
}

// Returns 0 or an errno value. content is cleared only after the checks pass, so an early failure
// leaves the caller's string untouched, while a later read error can leave part of the file in it.
int readWholeFile(const std::string& path, std::string& content, FileStamp* stamp, size_t maxBytes)
{
    // A pipe is refused before it is opened: opening its reading end would let a program
    // waiting to write to it go on. Non-blocking still, should one appear at the path meanwhile.
    struct stat before;
    // When stat fails, the open below reports the reason, for example ENOENT.
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        return S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return errno;
    struct stat st;
    // The opened file is checked again, since the path may now name something else than what stat
    // saw.
    if (::fstat(f.fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // With maxBytes 1000, a file of 1001 bytes is refused before any read.
    if (uint64_t(st.st_size) > maxBytes) return EFBIG;
    content.clear();
    if (st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        content.append(buf, static_cast<size_t>(n));
        if (content.size() > maxBytes) return EFBIG;  // grew while being read
    }
    // The stamp comes from fstat before the reads, so for a file that grew meanwhile its size can
    // differ from content.size().
    if (stamp) *stamp = stampOf(st);
    return 0;
}

FileVersion FileVersion::ofBytes(std::string_view bytes)
{
    // Equal bytes always give equal versions; different bytes differ in size or, apart from hash
    // collisions, in hash.
    return FileVersion{true, int64_t(bytes.size()), std::hash<std::string_view>{}(bytes)};
}

FileVersion fileVersion(const std::string& path)
{
    std::string bytes;
    // Any read failure, a missing file included, gives the default FileVersion{}.
    if (readWholeFile(path, bytes) != 0) return {};
    return FileVersion::ofBytes(bytes);
}

namespace {

// The last writes of this program per file, oldest first: what the file held before and after each.
struct OwnWrites {
    // Only the newest 32 before-and-after pairs per path are kept; the 33rd write pushes out the
    // oldest.
    static constexpr size_t kPerFile = 32;
    std::mutex lock;
    std::map<std::string, std::deque<std::pair<FileVersion, FileVersion>>> byPath;
};

OwnWrites& ownWrites()
{
    // Never deleted, so writers that run while statics are being destroyed still find the record.
    static OwnWrites* writes = new OwnWrites;  // used by writers until the process ends
    return *writes;
}

// Whether a chain of this program's own writes leads from noted to now.
bool ownWritesLead(const std::string& path, const FileVersion& noted, const FileVersion& now)
{
    OwnWrites& w = ownWrites();
    std::lock_guard<std::mutex> hold(w.lock);
    auto it = w.byPath.find(path);
    if (it == w.byPath.end()) return false;
    // A breadth-first walk over the noted pairs. For noted A with pairs (A,B) and (B,C), reached
    // grows to A, B, C and matches now = C. The find check stops cycles such as (A,B),(B,A).
    std::vector<FileVersion> reached{noted};
    for (size_t i = 0; i < reached.size(); ++i) {
        if (reached[i] == now) return true;
        for (const auto& [before, after] : it->second)
            if (before == reached[i] && std::find(reached.begin(), reached.end(), after) == reached.end())
                reached.push_back(after);
    }
    return false;
}

}  // namespace

void noteOwnWrite(const std::string& path, const FileVersion& before, const FileVersion& after)
{
    // A write that left the bytes as they were adds nothing to follow.
    if (before == after) return;
    OwnWrites& w = ownWrites();
    std::lock_guard<std::mutex> hold(w.lock);
    auto& list = w.byPath[path];
    list.emplace_back(before, after);
    if (list.size() > OwnWrites::kPerFile) list.pop_front();
}

bool changedSince(const std::string& path, const FileVersion& noted)
{
    struct stat st;
    // A file that is gone counts as unchanged, whatever was noted; any other stat failure counts
    // as changed.
    if (::stat(path.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
    const FileVersion now = fileVersion(path);
    if (!now.known) return true;  // there, but it cannot be read
    if (now == noted) return false;
    // A difference counts as a change unless this program's own recorded writes explain it.
    return !ownWritesLead(path, noted, now);
}

int writeFileAtomically(const std::string& path, std::string_view content, mode_t newMode)
{
    // Returns replaceFile's result unchanged: 0, or an error number.
    return replaceFile(path, content, newMode);
}

bool isReadOnlyFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // access checks the real user's rights, so a file with write bits that this user still cannot
    // write counts as read-only; a missing file does not.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// error must not be null; it is set to 0 first and holds an errno value only when Failed is
// returned.
TextWrite writeTextBack(const std::string& path, std::u16string_view text, int* error)
{
    *error = 0;
    if (isReadOnlyFile(path)) return TextWrite::ReadOnly;
    std::string old;
    int err = readWholeFile(path, old);
    // A missing file is not an error here: old stays empty and the text is written as a new file.
    if (err != 0 && err != ENOENT) {
        *error = err;
        return TextWrite::Failed;
    }
    std::optional<std::string> bytes = zv::text::encodeText(text, zv::text::encodingOf(old));
    if (!bytes) return TextWrite::NotInEncoding;
    const bool existed = err == 0;
    if ((err = writeFileAtomically(path, *bytes, 0644)) != 0) {
        *error = err;
        return TextWrite::Failed;
    }
    // A new file is noted as coming from FileVersion{}, the same value fileVersion gives for a
    // file it cannot read.
    noteOwnWrite(path, existed ? FileVersion::ofBytes(old) : FileVersion{}, FileVersion::ofBytes(*bytes));
    return TextWrite::Written;
}

}  // namespace zv::paths
