#pragma once
// CToolbarWidgets: makes the widget of each button of the button map for the
// toolbars, and connects it to the command router: combo selections and Enter
// in the boxes, colours from the colour buttons, the split buttons' items.
// The frame asks create() for every button it puts on a toolbar; a null
// answer means a plain button.

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace zv::shell {

class CCommandRouter;
class CInterfaceTexts;
class CCmbBtn;
class ZVEditBtn;

class CToolbarWidgets : public QObject {
    Q_OBJECT
public:
    CToolbarWidgets(CCommandRouter& router, CInterfaceTexts& texts, QObject* parent = nullptr);

    // The widget for command (its toolbar action gives icon, tooltip and state); null for plain buttons.
    QWidget* create(int command, QAction* action, QWidget* parent);

private:
    void registerControls();

    CCommandRouter& router_;
    CInterfaceTexts& texts_;
    QPointer<CCmbBtn> style_, font_, size_;
    QPointer<ZVEditBtn> address_;
};

}  // namespace zv::shell
