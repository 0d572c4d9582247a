#include "textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/text/utf.h"

namespace zv::shellobjects {

int openRegularFile(const std::string& path, int flags, mode_t mode, int* err)
{
    // A pipe, a device or a socket is refused before it is opened: opening an end of a pipe
    // would let a program waiting on its other end go on.
    if (struct stat before{}; !path.empty() && ::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        *err = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Non-blocking, should one appear at the path meanwhile: opening a pipe nobody reads or
    // writes would wait for good.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        // ENXIO: a pipe with no reader, opened to write.
        *err = path.empty() ? ENOENT : errno == ENXIO ? EINVAL : errno;
        return -1;
    }
    struct stat st {};
    *err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (*err == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) *err = errno;
    if (*err != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// The bytes at the end of s that begin a UTF-8 sequence the next piece may complete.
size_t unfinishedTail(std::string_view s)
{
    for (size_t k = 1; k <= 3 && k <= s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[s.size() - k]);
        if ((b & 0xC0) == 0x80) continue;
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return len > k ? k : 0;
    }
    return 0;
}

// What the bytes seen so far say, piece by piece.
class ShapeScan {
public:
    void add(std::string_view piece, bool last)
    {
        if (!nul_ && std::memchr(piece.data(), 0, piece.size())) nul_ = true;
        if (utf8_) {
            carry_.append(piece);
            const size_t keep = last ? 0 : unfinishedTail(carry_);
            utf8_ = zv::text::isValidUtf8(std::string_view(carry_).substr(0, carry_.size() - keep));
            carry_.erase(0, carry_.size() - keep);
        }
        size_ += piece.size();
        // Every piece but the last has an even length, so units never straddle two.
        for (size_t i = 0; utf16_ && i + 1 < piece.size(); i += 2) {
            const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(piece[i]) |
                                                     (static_cast<unsigned char>(piece[i + 1]) << 8));
            const bool low = u >= 0xDC00 && u <= 0xDFFF;
            if (u == 0 || low != highPending_) utf16_ = false;  // a NUL character, or a surrogate alone
            highPending_ = u >= 0xD800 && u <= 0xDBFF;
            // Private use and non-characters: what 8-bit text read as UTF-16 gives, not what text holds.
            if ((u >= 0xE000 && u <= 0xF8FF) || u >= 0xFFFE) plausible_ = false;
        }
        if (last && (highPending_ || size_ % 2 != 0)) utf16_ = false;
    }
    FileTextShape shape(bool unicodeAsked) const
    {
        using Kind = FileTextShape::Kind;
        if (nul_) return utf16_ ? FileTextShape{Kind::Text, FileTextEncoding::Utf16} : FileTextShape{Kind::Unknown};
        // Valid UTF-8 (plain ASCII included) is the text it reads as: read as UTF-16, bytes
        // without a NUL give a text with no space, digit or line break.
        if (utf8_) return {Kind::Text, FileTextEncoding::Utf8};
        if (unicodeAsked && utf16_ && plausible_) return {Kind::Unknown};
        return {Kind::Text, FileTextEncoding::Windows1252};
    }

private:
    std::string carry_;
    uint64_t size_ = 0;
    bool nul_ = false, utf8_ = true, utf16_ = true, plausible_ = true, highPending_ = false;
};

// Fills buf from offset as far as the file goes; the bytes read, or -1 (errno set).
ssize_t readPiece(int fd, char* buf, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

FileTextShape shapeOfFile(int fd, bool unicodeAsked)
{
    using Kind = FileTextShape::Kind;
    constexpr size_t kPiece = size_t(1) << 20;  // even, so that UTF-16 units stay whole
    std::string buf(kPiece, '\0');
    ShapeScan scan;
    for (off_t offset = 0;;) {
        const ssize_t n = readPiece(fd, buf.data(), kPiece, offset);
        if (n < 0) {
            struct stat st {};
            return ::fstat(fd, &st) == 0 && st.st_size == 0 ? FileTextShape{} : FileTextShape{Kind::Unreadable};
        }
        const std::string_view piece(buf.data(), static_cast<size_t>(n));
        if (offset == 0) {
            if (piece.empty()) return {};
            // UTF-32 little-endian first: its mark starts as UTF-16's does.
            using namespace std::string_view_literals;
            if (piece.starts_with("\xFF\xFE\0\0"sv) || piece.starts_with("\xFE\xFF"sv) ||
                piece.starts_with("\0\0\xFE\xFF"sv))
                return {Kind::Foreign};
            if (piece.starts_with("\xFF\xFE")) return {Kind::Text, FileTextEncoding::Utf16, true};
            if (piece.starts_with("\xEF\xBB\xBF")) return {Kind::Text, FileTextEncoding::Utf8, true};
        }
        const bool last = static_cast<size_t>(n) < kPiece;
        scan.add(piece, last);
        if (last) return scan.shape(unicodeAsked);
        offset += n;
    }
}

int writeRun(int fd, std::string_view bytes, OwnBytes& run)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        // Where the bytes went, told by the write itself: with O_APPEND, the end as it was at that
        // moment, after whatever another writer appended before.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end < 0) return errno;
        const off_t start = end - static_cast<off_t>(n);
        // Another writer's bytes between two writes of ours leave only the later run at the end.
        if (run.start >= 0 && start != run.end) run.earlier = true;
        if (run.start < 0 || start != run.end) run.start = start;
        run.end = end;
        done += static_cast<size_t>(n);
    }
    return 0;
}

bool takeBack(int fd, OwnBytes& run)
{
    struct stat st {};
    const bool cut =
        run.start < 0 || (::fstat(fd, &st) == 0 && st.st_size == run.end && ::ftruncate(fd, run.start) == 0);
    if (run.start >= 0 && cut) ::lseek(fd, run.start, SEEK_SET);
    const bool none = cut && !run.earlier;
    run = {};
    return none;
}

int writeAllOrNothing(int fd, std::string_view bytes, bool* partStays)
{
    if (partStays) *partStays = false;
    if (const int err = takeRoomProof(fd, bytes.size()); err != 0) return err;
    OwnBytes run;
    const int err = writeRun(fd, bytes, run);
    if (err != 0 && !takeBack(fd, run) && partStays) *partStays = true;
    return err;
}

namespace {

// A new file of this user's on the file system that holds fd, in the file's folder, named by
// no name; -1 where none may be made there.
int scratchBeside(int fd)
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (n <= 0) return -1;
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    if (folder.front() != '/' || slash == std::string::npos) return -1;  // a removed file's, or none's
    folder.resize(std::max<size_t>(slash, 1));
    int scratch = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (scratch < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a name for a moment.
        std::string name = (folder == "/" ? folder : folder + "/") + ".zvroom-XXXXXX";
        scratch = ::mkostemp(name.data(), O_CLOEXEC);
        if (scratch >= 0) ::unlink(name.c_str());
    }
    struct stat mine {};
    struct stat theirs {};
    if (scratch >= 0 && (::fstat(scratch, &mine) != 0 || ::fstat(fd, &theirs) != 0 || mine.st_dev != theirs.st_dev)) {
        ::close(scratch);
        return -1;
    }
    return scratch;
}

}  // namespace

int takeRoomProof(int fd, size_t size)
{
    struct statvfs vfs {};
    const bool counted = ::fstatvfs(fd, &vfs) == 0 && vfs.f_frsize > 0;
    // The bytes that go into the rest of the file's last block need no new room: a full disk
    // still takes a line that fits there.
    if (struct stat st{}; counted && ::fstat(fd, &st) == 0 && st.st_size % vfs.f_frsize != 0) {
        const auto rest = static_cast<size_t>(vfs.f_frsize - st.st_size % vfs.f_frsize);
        // The block is there, unless the file ends in a hole.
        if (static_cast<uintmax_t>(st.st_blocks) * 512 >= static_cast<uintmax_t>(st.st_size))
            size -= std::min(size, rest);
    }
    // Blocks kept for the superuser are no room for another user.
    const fsblkcnt_t usable = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    // Room plainly there is not asked for: the proof only spares a refused write its bytes.
    if (size == 0 || (counted && vfs.f_bavail / 2 > size / vfs.f_frsize + 256)) return 0;
    const int scratch = scratchBeside(fd);
    int err = scratch < 0 ? EOPNOTSUPP : ::fallocate(scratch, 0, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
    if (err != 0 && err != ENOSPC && err != EDQUOT) {
        // No room reserved here (ext2, or no file may be made beside this one). The bytes fill at
        // least size / f_frsize new blocks wherever they start: more than this user may take is no
        // room, refused before a byte is written, as bytes taken back from a file other programs
        // append to can take theirs with them.
        if (counted && size / vfs.f_frsize > usable) {
            err = ENOSPC;
        } else if (scratch >= 0) {
            // Else the room is written, in the scratch file.
            const std::string zeros(size_t(1) << 20, '\0');
            OwnBytes run;
            err = 0;
            for (size_t done = 0; err == 0 && done < size; done += zeros.size())
                err = writeRun(scratch, std::string_view(zeros).substr(0, std::min(zeros.size(), size - done)), run);
        }
    }
    if (scratch >= 0) ::close(scratch);  // its room goes back with it
    return err == ENOSPC || err == EDQUOT ? err : 0;
}

namespace {

// Writes count bytes from data at offset; 0 or an errno value.
int writeAt(int fd, const char* data, size_t count, off_t offset)
{
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The holes of the file's first limit bytes filled with the zeros they read as, so that writing
// over them needs no more room.
int fillHoles(int fd, off_t limit)
{
    const std::string zeros(size_t(1) << 16, '\0');
    for (off_t at = 0; at < limit;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= limit) return 0;  // no holes, or none the file system tells of
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        data = data < 0 ? limit : std::min(data, limit);
        for (off_t pos = hole; pos < data;) {
            const size_t n = static_cast<size_t>(std::min<off_t>(data - pos, static_cast<off_t>(zeros.size())));
            if (const int err = writeAt(fd, zeros.data(), n, pos); err != 0) return err;
            pos += static_cast<off_t>(n);
        }
        at = data;
    }
    return 0;
}

}  // namespace

NewBytes bytesOf(std::string_view bytes)
{
    return [bytes](off_t offset, size_t count, std::string& into) {
        into.assign(bytes.substr(static_cast<size_t>(offset), count));
        return 0;
    };
}

NewBytes bytesOfFile(int in)
{
    return [in](off_t offset, size_t count, std::string& into) {
        into.resize(count);
        const ssize_t n = readPiece(in, into.data(), count, offset);
        if (n < 0) return errno;
        return static_cast<size_t>(n) == count ? 0 : EIO;  // the file got shorter meanwhile
    };
}

namespace {

constexpr size_t kBytesPiece = size_t(1) << 20;

}  // namespace

InPlaceReplacement::~InPlaceReplacement() { giveBack(); }

void InPlaceReplacement::giveBack()
{
    if (!takeBack(fd_, tail_)) partStays_ = true;
}

int InPlaceReplacement::claim()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    oldSize_ = st.st_size;
    const off_t size = static_cast<off_t>(size_);
    // The blocks of the old bytes that the new ones go over: reserved where they are holes, or
    // where the file system reserves none (ext2), the holes filled with the zeros they read as.
    if (const off_t inside = std::min(oldSize_, size);
        inside > 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, inside) != 0) {
        if (errno == ENOSPC || errno == EDQUOT) return errno;
        if (const int err = fillHoles(fd_, inside); err != 0) return err;
    }
    if (size <= oldSize_) return 0;
    const size_t growth = static_cast<size_t>(size - oldSize_);
    if (const int err = takeRoomProof(fd_, growth); err != 0) return err;
    // The new bytes past the old length appended, at the end wherever another writer has moved it
    // meanwhile: never over their bytes, and taken back only while the file ends with these.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) return errno;
    int err = 0;
    std::string piece;
    for (size_t done = 0; err == 0 && done < growth; done += piece.size()) {
        err = bytes_(oldSize_ + static_cast<off_t>(done), std::min(kBytesPiece, growth - done), piece);
        if (err == 0) err = writeRun(fd_, piece, tail_);
    }
    if (::fcntl(fd_, F_SETFL, flags) != 0 && err == 0) err = errno;
    if (err != 0) giveBack();
    return err;
}

int InPlaceReplacement::put()
{
    const off_t size = static_cast<off_t>(size_);
    // The claim's bytes stand where they belong when they went right after the old ones; else
    // another writer's bytes came between, and the new bytes go whole over the file's.
    const bool moved = tail_.start >= 0 && (tail_.start != oldSize_ || tail_.end != size);
    const off_t over = moved ? size : std::min(oldSize_, size);
    int err = 0;
    std::string piece;
    for (off_t done = 0; err == 0 && done < over; done += static_cast<off_t>(piece.size())) {
        err = bytes_(done, static_cast<size_t>(std::min<off_t>(kBytesPiece, over - done)), piece);
        if (err == 0) err = writeAt(fd_, piece.data(), piece.size(), done);
    }
    if (err == 0 && (size < oldSize_ || moved) && ::ftruncate(fd_, size) != 0) err = errno;
    if (err == 0 && ::lseek(fd_, size, SEEK_SET) < 0) err = errno;
    if (err == 0) tail_ = {};
    return err;
}

std::string_view refusalFor(const FileTextShape& shape)
{
    if (shape.kind == FileTextShape::Kind::Foreign) return kEncodingForeign;
    return shape.kind == FileTextShape::Kind::Unreadable ? kEncodingUnreadable : kEncodingUnknown;
}

std::optional<std::string> encodeFileText(std::u16string_view text, FileTextEncoding encoding)
{
    switch (encoding) {
    case FileTextEncoding::Utf8: return zv::text::encodeText(text, zv::text::TextEncoding::Utf8);
    case FileTextEncoding::Windows1252: return zv::text::encodeText(text, zv::text::TextEncoding::Windows1252);
    case FileTextEncoding::Utf16: break;
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

}  // namespace zv::shellobjects
