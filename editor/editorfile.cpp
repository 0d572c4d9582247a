#include "editorfile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Qsci/qsciscintilla.h>

#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/paths/replace.h"
#include "platform/text/utf.h"

namespace zv::editor {

FileText decodeFileText(QByteArray bytes)
{
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    if (zv::text::encodingOf(view) == FileEncoding::Utf8) return {std::move(bytes), FileEncoding::Utf8};
    const std::u16string text = zv::text::windows1252ToUtf16(view);
    return {QString::fromStdU16String(text).toUtf8(), FileEncoding::Windows1252};
}

std::optional<QByteArray> encodeFileText(const QByteArray& utf8, FileEncoding encoding)
{
    if (encoding == FileEncoding::Utf8) return utf8;
    std::optional<std::string> bytes =
        zv::text::encodeText(QString::fromUtf8(utf8).toStdU16String(), FileEncoding::Windows1252);
    if (!bytes) return std::nullopt;
    return QByteArray(bytes->data(), qsizetype(bytes->size()));
}

std::optional<FileText> readTextFile(const QString& path, QString* why)
{
    const QByteArray native = path.toLocal8Bit();
    // Opened without blocking: a pipe with no writer must not hold the editor.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why->clear();  // the caller's answer says it
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = QStringLiteral("'%1' is not a regular file and cannot be opened.").arg(path);
        return std::nullopt;
    }
    const QString tooLarge = QStringLiteral("The file '%1' is larger than %2 MB and cannot be opened.")
                                 .arg(path)
                                 .arg(kMaxFileBytes / (1024 * 1024));
    if (st.st_size > kMaxFileBytes) {
        *why = tooLarge;
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    std::vector<char> buffer(512000);  // the kit's piece size
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            *why = QStringLiteral("The file '%1' cannot be read: %2.")
                       .arg(path, QString::fromStdString(zv::paths::systemErrorWords(errno)));
            return std::nullopt;
        }
        // The file may grow while it is read.
        if (bytes.size() + n > kMaxFileBytes) {
            *why = tooLarge;
            return std::nullopt;
        }
        bytes.append(buffer.data(), n);
    }
    return decodeFileText(std::move(bytes));
}

SaveResult writeTextFile(const QString& path, const QByteArray& bytes, QString* why)
{
    const QByteArray native = path.toLocal8Bit();
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            *why = QStringLiteral("'%1' is not a regular file and cannot be saved.").arg(path);
            return SaveResult::Failed;
        }
        if (zv::paths::isReadOnlyFile(native.toStdString())) return SaveResult::ReadOnly;
    }
    // The file stays the file it was (owner, group, mode, ACL, attributes, other names, a link's
    // target), as every writer here replaces one.
    if (const int err = zv::paths::replaceFile(native.toStdString(),
                                               std::string_view(bytes.constData(), size_t(bytes.size())), 0666);
        err != 0) {
        if (err == EACCES && exists) return SaveResult::ReadOnly;
        *why = QStringLiteral("The file '%1' cannot be saved: %2.")
                   .arg(path, QString::fromStdString(zv::paths::systemErrorWords(err)));
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

std::optional<int> eolModeOf(const QByteArray& utf8)
{
    const qsizetype n = utf8.indexOf('\n');
    // A CR before the first LF, if any.
    const qsizetype r = QByteArrayView(utf8).first(n < 0 ? utf8.size() : n).indexOf('\r');
    if (n < 0 && r < 0) return std::nullopt;
    if (r < 0 || (n >= 0 && n < r)) return QsciScintilla::EolUnix;
    return r + 1 < utf8.size() && utf8[r + 1] == '\n' ? QsciScintilla::EolWindows : QsciScintilla::EolMac;
}

std::optional<int> eolModeOf(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) return QsciScintilla::EolUnix;
        if (text[i] == QLatin1Char('\r'))
            return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? QsciScintilla::EolWindows
                                                                           : QsciScintilla::EolMac;
    }
    return std::nullopt;
}

}  // namespace zv::editor
