#include "windowtext.h"

namespace zv::logger {

QString withWindowEntry(const QString& previous, const QString& text, const QString& module)
{
    QString all = text + QStringLiteral("\r\nModule ") + module + QStringLiteral("\r\n\r\n") + previous;
    if (all.size() <= kMaxWindowText) return all;
    qsizetype keep = kMaxWindowText;
    if (all.at(keep - 1).isHighSurrogate()) --keep;
    all.truncate(keep);
    return all;
}

LogWindowGeometry logWindowGeometry(QSize client)
{
    const int w = client.width();
    const int h = client.height();
    LogWindowGeometry g;
    g.edit = QRect(5, 5, w - 10, h - 34);
    g.mailButton = QRect(w - 375, h - 27, 120, 24);
    g.copyButton = QRect(w - 250, h - 27, 120, 24);
    g.closeButton = QRect(w - 125, h - 27, 120, 24);
    return g;
}

}  // namespace zv::logger
