#pragma once
// ZVShellStyle: the frame's look where it differs from the platform's:
// 4-pixel splitters between the panes, drawn as a button-face bar with a 3-D
// edge along its lower (or right) side, and toolbar buttons 5 pixels taller
// than their images.

#include <QProxyStyle>

namespace zv::shell {

inline constexpr int kSplitterThickness = 4;
inline constexpr int kToolButtonExtra = 5;

class ZVShellStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

// Makes the shell's style the application's (over Fusion, the same on every desktop).
void installShellStyle();

}  // namespace zv::shell
