/*
 * Decides which addresses may be opened. webAddress accepts only strictly parsed http or https
 * URLs that have a host and contain no blank or control bytes, and answers them fully encoded.
 * pageAddress tries that first, then accepts a hostless file: URL or an absolute path. It accepts
 * these only when they name an existing regular file ending in .html or .htm, and answers a file
 * URL rebuilt from the absolute path.
 */
#include "platform/ui/urlpolicy.h"

#include <QFileInfo>
#include <QUrl>

namespace zv::ui {

namespace {

bool hasControlOrBlank(const std::string& s)
{
    // Catches space, tab, newline and every other byte up to 0x20, plus DEL; bytes above 0x7F, as
    // in UTF-8 text, pass.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

std::optional<std::string> webAddress(const std::string& address)
{
    if (address.empty() || hasControlOrBlank(address)) return std::nullopt;
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> pageAddress(const std::string& address)
{
    if (auto web = webAddress(address)) return web;
    // A NUL byte is refused before the text is treated as a path.
    if (address.empty() || address.find('\0') != std::string::npos) return std::nullopt;
    QString path;
    QString text = QString::fromStdString(address);
    if (text.startsWith(u"file:", Qt::CaseInsensitive)) {
        QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) return std::nullopt;
        path = url.toLocalFile();
    } else if (text.startsWith(u'/')) {
        path = text;
    } else {
        return std::nullopt;
    }
    QFileInfo info(path);
    QString suffix = info.suffix().toLower();
    // Compared lowered, so "Index.HTM" passes; a page without such a suffix is refused even if it
    // exists.
    if (suffix != u"html" && suffix != u"htm") return std::nullopt;
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace zv::ui
