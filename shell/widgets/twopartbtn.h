#pragma once
// CTwoPartBtn: a split colour button. The main part sends its current colour;
// the arrow opens the colour popup, and the colour picked there becomes the
// current one and is sent at once.

#include <QPointer>
#include <QToolButton>
#include <functional>

#include "colorweel.h"

class QAction;

namespace zv::shell {

class CTwoPartBtn : public QToolButton {
    Q_OBJECT
public:
    // action: the toolbar's action for the command (icon, tooltip, enabled state).
    CTwoPartBtn(int command, COLORREF automatic, QAction* action, std::function<Variant()> moreColors,
                QWidget* parent = nullptr);

    COLORREF color() const { return color_; }
    COLORREF automaticColor() const { return automatic_; }
    // The popup while it exists (created on first use).
    CColorWeel* popupWidget() const { return popup_; }
    // Opens the popup below the button, inside the screen.
    void openPopup();

signals:
    // The toolbar's owner sends the colour to the view (the command router's onColor).
    void colorChosen(int command, COLORREF color);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void syncFromAction();
    void setColor(COLORREF color);
    void updateIcon();

    int command_;
    COLORREF automatic_;
    COLORREF color_;
    QPointer<QAction> action_;
    std::function<Variant()> moreColors_;
    CColorWeel* popup_ = nullptr;
};

}  // namespace zv::shell
