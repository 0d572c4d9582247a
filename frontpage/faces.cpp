/*
 * Turns PNG files into base64 button faces. faceOf reads at most 1 MiB (1 << 20 bytes) and returns
 * an empty Bstr for unreadable files, larger files or data without the PNG signature. IconFace and
 * PictureFace only choose the file.
 */
#include "faces.h"

#include <QFile>

namespace zv::frontpage {

namespace {

// Icons are small; a larger file is not one.
constexpr qint64 kMaxFace = 1 << 20;

Bstr faceOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFace) return Bstr();
    // Reading one byte past the limit catches a file that grew after the size check.
    QByteArray bytes = f.read(kMaxFace + 1);
    if (bytes.size() > kMaxFace || !bytes.startsWith("\x89PNG\r\n\x1a\n")) return Bstr();
    return Bstr(bytes.toBase64().toStdString());
}

}  // namespace

Bstr IconFace(int id) { return faceOf(QStringLiteral(":/zv4fp3/%1.png").arg(id)); }

Bstr PictureFace(const std::string& path) { return path.empty() ? Bstr() : faceOf(QString::fromStdString(path)); }

}  // namespace zv::frontpage
