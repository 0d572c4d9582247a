/*
 * Draws a pane's caption bar and handles its close box. ZVGripperCaption paints a gradient strip
 * with the pane's elided title and a close box. It keeps presses that start in the box and passes
 * every other press, move and release on, so the dock widget can drag, float and dock the pane. A
 * click counts only if the release also falls in the box; the node then turns closeClicked into
 * closeRequested with its pane number.
 */
#include "floatablegrippernode.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace zv::shell {

namespace {

constexpr int kCaptionMargin = 2;  // above and below the caption
constexpr int kCaptionHeight = 14;
constexpr int kCloseBox = 12;

}  // namespace

ZVGripperCaption::ZVGripperCaption(QDockWidget* dock) : QWidget(dock), dock_(dock)
{
    setMouseTracking(false);
    // Repaints whenever the pane's title changes.
    connect(dock, &QDockWidget::windowTitleChanged, this, qOverload<>(&QWidget::update));
}

QSize ZVGripperCaption::sizeHint() const { return {80, kCaptionHeight + 2 * kCaptionMargin}; }
// The minimum width keeps the close box and a small margin: 12 + 8 = 20; both hints are 2 + 14 + 2
// = 18 high.
QSize ZVGripperCaption::minimumSizeHint() const { return {kCloseBox + 8, kCaptionHeight + 2 * kCaptionMargin}; }

QRect ZVGripperCaption::closeBoxRect() const
{
    // The box is centred in the caption strip: top = 2 + (14 - 12) / 2 = 3; with width 80 the box
    // is QRect(65, 3, 12, 12).
    const int top = kCaptionMargin + (kCaptionHeight - kCloseBox) / 2;
    return QRect(width() - kCloseBox - 2 - 1, top, kCloseBox, kCloseBox);
}

void ZVGripperCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect caption(0, kCaptionMargin, width(), kCaptionHeight);
    const QColor start = palette().color(QPalette::Active, QPalette::Highlight);
    QLinearGradient gradient(caption.topLeft(), caption.topRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, start.lighter(160));
    p.fillRect(caption, gradient);

    QFont f = font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    // The text stops 12 + 6 = 18 pixels short of the right end, so it never runs under the close
    // box.
    const QRect textRect = caption.adjusted(4, 0, -(kCloseBox + 6), 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(dock_->windowTitle(), Qt::ElideRight, textRect.width()));

    const QRect box = closeBoxRect();
    // The box is drawn sunken while a press on it is held.
    qDrawShadePanel(&p, box, palette(), pressedClose_, 1, &palette().brush(QPalette::Button));
    p.setPen(QPen(palette().color(QPalette::ButtonText), 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF x = QRectF(box).adjusted(3.5, 3.5, -3.5, -3.5);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void ZVGripperCaption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && closeBoxRect().contains(event->position().toPoint())) {
        pressedClose_ = true;
        update();
        event->accept();
        return;
    }
    // The dock widget moves, floats and docks the pane by its caption.
    event->ignore();
}

void ZVGripperCaption::mouseMoveEvent(QMouseEvent* event)
{
    // Swallowing moves during a close-box press keeps the dock widget from dragging the pane.
    if (pressedClose_) {
        event->accept();
        return;
    }
    event->ignore();
}

void ZVGripperCaption::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedClose_) {
        event->ignore();
        return;
    }
    // The pressed state ends on any release, so a press dragged out of the box and let go there
    // closes nothing.
    pressedClose_ = false;
    update();
    event->accept();
    if (closeBoxRect().contains(event->position().toPoint())) emit closeClicked();
}

ZVFloatableGripperNode::ZVFloatableGripperNode(int pane, const QString& caption, QWidget* parent)
    : QDockWidget(caption, parent), pane_(pane), caption_(new ZVGripperCaption(this))
{
    // Each pane gets a name from its number, e.g. pane 3 gives "Pane3".
    setObjectName(QStringLiteral("Pane%1").arg(pane));
    // DockWidgetClosable is not set; closing goes through the caption's closeRequested instead.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setTitleBarWidget(caption_);
    connect(caption_, &ZVGripperCaption::closeClicked, this, [this] { emit closeRequested(pane_); });
}

}  // namespace zv::shell
