#pragma once
// CColorWeel: the popup of a colour button: "Automatic", sixteen standard
// colours and "More colors...". It only draws and reports; the geometry is in
// colorwheelgeometry.h.

#include <QWidget>
#include <functional>

#include "platform/com/variant.h"
#include "platform/ui/dialogs.h"

namespace zv::shell {

class CColorWeel : public QWidget {
    Q_OBJECT
public:
    // moreColors shows the colour dialog page and answers its result.
    CColorWeel(COLORREF automatic, std::function<Variant()> moreColors, QWidget* parent = nullptr);

    int hotCell() const { return hot_; }
    // Shows the popup with its top-left corner at the screen point topLeft, no cell hot.
    void popup(const QPoint& topLeft);

signals:
    void picked(COLORREF color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHot(int cell);
    void choose(int cell);

    COLORREF automatic_;
    std::function<Variant()> moreColors_;
    int hot_ = -1;
    // Opened by a button press: the release of that same click is not a choice.
    bool openingClick_ = false;
};

}  // namespace zv::shell
