#pragma once
// The log window's text and geometry rules: newest entry on top, a bounded
// text, and the placement of the edit and the three buttons.

#include <QRect>
#include <QSize>
#include <QString>

namespace zv::logger {

inline constexpr int kMaxWindowText = 10239;

// "text\r\nModule module\r\n\r\nprevious", cut to kMaxWindowText characters
// by dropping the oldest text at the end (never half a surrogate pair).
QString withWindowEntry(const QString& previous, const QString& text, const QString& module);

struct LogWindowGeometry {
    QRect edit;
    QRect closeButton;  // id 1
    QRect copyButton;   // id 2
    QRect mailButton;   // id 3
};
// Positions in the client area of the given size. scale enlarges every
// distance and size alike, for fonts whose button texts need more room than
// 120 pixels (scale 1 is the window's own layout).
LogWindowGeometry logWindowGeometry(QSize client, double scale = 1.0);

}  // namespace zv::logger
