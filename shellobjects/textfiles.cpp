#include "textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
        if (ascii_)
            ascii_ =
                std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
        // Plain ASCII is taken as the text it reads as, not as ideographs.
        if (unicodeAsked && utf16_ && plausible_ && !ascii_) return {Kind::Unknown};
        if (utf8_) return {Kind::Text, FileTextEncoding::Utf8};
        return {Kind::Text, FileTextEncoding::Windows1252};
    }

private:
    std::string carry_;
    uint64_t size_ = 0;
    bool nul_ = false, ascii_ = true, utf8_ = true, utf16_ = true, plausible_ = true, highPending_ = false;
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

int writeAllOrNothing(int fd, std::string_view bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    const off_t start = (::fcntl(fd, F_GETFL) & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            // The file's old length, and the offset the next write starts from.
            if (done > 0 && ::ftruncate(fd, std::max(start, st.st_size)) == 0) ::lseek(fd, start, SEEK_SET);
            return err;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

int reserveRoom(int fd, size_t size)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
    return errno == ENOSPC || errno == EDQUOT ? errno : EOPNOTSUPP;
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
    return [bytes](int out, off_t offset, size_t count) { return writeAt(out, bytes.data() + offset, count, offset); };
}

NewBytes bytesOfFile(int in)
{
    return [in](int out, off_t offset, size_t count) {
        std::string buf(std::min(count, size_t(1) << 16), '\0');
        for (size_t done = 0; done < count;) {
            const off_t at = offset + static_cast<off_t>(done);
            const ssize_t n = readPiece(in, buf.data(), std::min(buf.size(), count - done), at);
            if (n < 0) return errno;
            if (n == 0) return EIO;  // the file got shorter meanwhile
            if (const int err = writeAt(out, buf.data(), static_cast<size_t>(n), at); err != 0) return err;
            done += static_cast<size_t>(n);
        }
        return 0;
    };
}

InPlaceReplacement::~InPlaceReplacement()
{
    // Cutting the file also frees blocks reserved past its end, which a file system keeps until the
    // file is cut; a file another writer made longer meanwhile keeps what they wrote.
    struct stat st {};
    if (held_ == Held::Grown || (held_ == Held::Reserved && ::fstat(fd_, &st) == 0 && st.st_size == oldSize_))
        (void)::ftruncate(fd_, oldSize_);
}

int InPlaceReplacement::claim()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    oldSize_ = st.st_size;
    const int err = reserveRoom(fd_, size_);
    if (err != EOPNOTSUPP) {
        reserved_ = err == 0;
        // A reservation the disk could hold only in part may keep what it got.
        if (err == 0 || err == ENOSPC || err == EDQUOT) held_ = Held::Reserved;
        return err;
    }
    // No room can be reserved here: the blocks are claimed by writing what changes no byte the
    // file has, its holes' zeros and the new bytes past its end.
    const off_t size = static_cast<off_t>(size_);
    if (const int e = fillHoles(fd_, std::min(oldSize_, size)); e != 0) return e;
    if (size <= oldSize_) return 0;
    held_ = Held::Grown;
    if (const int e = bytes_(fd_, oldSize_, static_cast<size_t>(size - oldSize_)); e != 0) return e;
    return 0;
}

int InPlaceReplacement::put()
{
    const off_t size = static_cast<off_t>(size_);
    const off_t over = reserved_ ? size : std::min(oldSize_, size);
    int err = over > 0 ? bytes_(fd_, 0, static_cast<size_t>(over)) : 0;
    if (err == 0 && size < oldSize_ && ::ftruncate(fd_, size) != 0) err = errno;
    if (err == 0 && ::lseek(fd_, size, SEEK_SET) < 0) err = errno;
    if (err == 0) held_ = Held::None;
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
