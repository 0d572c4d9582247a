#pragma once
// Files the editor loads and saves: bounded reading of regular files only,
// text that is UTF-8 or else Windows-1252 (written back in the encoding it was
// read in), the line ends a text uses, and the checks before a save.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/text/utf.h"

namespace zv::editor {

// Larger files are refused: the editor holds the whole text.
constexpr int64_t kMaxFileBytes = 256 * 1024 * 1024;

using FileEncoding = zv::text::TextEncoding;

// A file's text as UTF-8 (what the editor holds), and the encoding the file was in.
struct FileText {
    QByteArray utf8;
    FileEncoding encoding = FileEncoding::Utf8;
};

// UTF-8 bytes stay as they are; any other bytes are read as Windows-1252 (every byte keeps its value).
FileText decodeFileText(QByteArray bytes);
// The bytes of a UTF-8 text in encoding; none when a character has no byte in it.
std::optional<QByteArray> encodeFileText(const QByteArray& utf8, FileEncoding encoding);

// Reads a regular file of at most kMaxFileBytes without ever blocking on a
// pipe or a device; why tells the user what was refused (empty when the file
// cannot be opened at all).
std::optional<FileText> readTextFile(const QString& path, QString* why);

// Writes bytes over path atomically, keeping an existing file's mode. A file
// that is read-only by its mode (also for the superuser) or that the user may
// not write is refused; why tells the user.
enum class SaveResult { Saved, ReadOnly, Failed };
SaveResult writeTextFile(const QString& path, const QByteArray& bytes, QString* why);

// The end-of-line mode (QsciScintilla::EolMode) of the first line end of text; none without one.
std::optional<int> eolModeOf(const QString& text);
std::optional<int> eolModeOf(const QByteArray& utf8);

}  // namespace zv::editor
