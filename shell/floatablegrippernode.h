#pragma once
// ZVFloatableGripperNode: a docking pane of the frame. Its caption bar is an
// active small caption with a colour gradient and a close box that hides the
// pane, also while it floats; it carries the pane's number and the rectangle
// the layout prefers for it.

#include <QDockWidget>

#include "layoutrecord.h"

namespace zv::shell {

class ZVGripperCaption : public QWidget {
    Q_OBJECT

public:
    explicit ZVGripperCaption(QDockWidget* dock);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The close box, 1 pixel left of the caption's right end.
    QRect closeBoxRect() const;

signals:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QDockWidget* dock_;
    bool pressedClose_ = false;
};

class ZVFloatableGripperNode : public QDockWidget {
    Q_OBJECT

public:
    ZVFloatableGripperNode(int pane, const QString& caption, QWidget* parent);

    int paneNumber() const { return pane_; }
    const LayoutRect& preferredRect() const { return preferred_; }
    void setPreferredRect(const LayoutRect& r) { preferred_ = r; }
    ZVGripperCaption* caption() const { return caption_; }

signals:
    // The caption's close box was clicked: the frame hides the pane.
    void closeRequested(int pane);

private:
    int pane_;
    LayoutRect preferred_;
    ZVGripperCaption* caption_;
};

}  // namespace zv::shell
