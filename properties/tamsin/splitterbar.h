#pragma once
// tamsin::SplitterBar: a drag bar. A vertical bar is dragged sideways, a
// horizontal one up and down; dropping it tells the owner (splitterMoved) the
// drop point when it moved, and the owner moves its panes.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "properties/tamsin/notices.h"

class QRubberBand;

namespace zv::properties::tamsin {

class SplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget* parent = nullptr);

    void setOwner(SplitterOwner* owner) { owner_ = owner; }
    void SetVertical(bool vertical);
    bool vertical() const { return vertical_; }
    bool dragging() const { return dragging_; }

    // Input entry points, in screen coordinates.
    void pressAt(QPoint global);
    void dragTo(QPoint global);
    void releaseAt(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showDragRect(QPoint global);

    SplitterOwner* owner_ = nullptr;
    bool vertical_ = true;
    bool dragging_ = false;
    QRect start_;     // the bar in screen coordinates when the drag began
    QRect lastDrag_;  // the last drag rectangle shown, screen coordinates
    QRubberBand* band_ = nullptr;
};

}  // namespace zv::properties::tamsin
