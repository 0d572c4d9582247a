/*
 * Builds the log window's text with the newest entry first, cut at kMaxWindowText, and places the
 * edit and three buttons from the client size.
 */
#include "windowtext.h"

namespace zv::logger {

QString withWindowEntry(const QString& previous, const QString& text, const QString& module)
{
    QString all = text + QStringLiteral("\r\nModule ") + module + QStringLiteral("\r\n\r\n") + previous;
    if (all.size() <= kMaxWindowText) return all;
    qsizetype keep = kMaxWindowText;
    // If the cut falls between a high and a low surrogate, one fewer unit is kept, so no lone high
    // surrogate remains.
    if (all.at(keep - 1).isHighSurrogate()) --keep;
    all.truncate(keep);
    return all;
}

LogWindowGeometry logWindowGeometry(QSize client, double scale)
{
    const int w = client.width();
    const int h = client.height();
    auto px = [scale](int n) { return static_cast<int>(n * scale + 0.5); };
    LogWindowGeometry g;
    g.edit = QRect(px(5), px(5), w - px(10), h - px(34));
    g.mailButton = QRect(w - px(375), h - px(27), px(120), px(24));
    g.copyButton = QRect(w - px(250), h - px(27), px(120), px(24));
    g.closeButton = QRect(w - px(125), h - px(27), px(120), px(24));
    return g;
}

}  // namespace zv::logger
