#include "textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths/files.h"
#include "platform/text/utf.h"

namespace zv::shellobjects {

int openRegularFile(const std::string& path, int flags, mode_t mode, int* err)
{
    // Non-blocking: opening a pipe nobody reads or writes would wait for good.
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

std::optional<FileTextEncoding> encodingOfFile(const std::string& path)
{
    std::string bytes;
    if (zv::paths::readWholeFile(path, bytes) != 0 || bytes.empty()) return std::nullopt;
    if (bytes.starts_with("\xFF\xFE")) return FileTextEncoding::Utf16;
    return zv::text::encodingOf(bytes) == zv::text::TextEncoding::Windows1252 ? FileTextEncoding::Windows1252
                                                                              : FileTextEncoding::Utf8;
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
