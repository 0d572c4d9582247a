#include "textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/paths/errors.h"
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

}  // namespace

FileTextShape shapeOfFile(int fd, bool unicodeAsked)
{
    using Kind = FileTextShape::Kind;
    constexpr size_t kPiece = size_t(1) << 20;  // even, so that UTF-16 units stay whole
    std::string buf(kPiece, '\0');
    ShapeScan scan;
    for (off_t offset = 0;;) {
        const ssize_t n = zv::paths::readAt(fd, buf.data(), kPiece, offset);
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

std::string writeFailureText(int err, bool partStays, bool nothingWritten)
{
    if ((err == ENOSPC || err == EDQUOT) && (nothingWritten || partStays)) return std::string(diskFullText(partStays));
    std::string text(zv::paths::systemErrorText(err));
    if (partStays)
        return text + " Part of the text was written and stays, as another program wrote to the file after it.";
    // A failure told at an fsync or a close comes after the bytes were handed over.
    return text + (nothingWritten ? " Nothing was written." : " What was written may not be stored.");
}

}  // namespace zv::shellobjects
