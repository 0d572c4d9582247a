#pragma once
// CToolbarWidgets: makes the widget of each button of the button map for the
// toolbars, and connects it to the command router: combo selections and Enter
// in the boxes, colours from the colour buttons, the split buttons' items.
// The frame asks create() for every button it puts on a toolbar; a null
// answer means a plain button.

#include <QObject>
#include <QStringList>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace zv::shell {

class CCommandRouter;
class CInterfaceTexts;
class IComboView;
class IEditView;

// The Font box's names: font families as the font database names them to users, each
// once ("C059 [urw]", which tells two makers' fonts apart, is the family "C059").
std::vector<std::string> fontFamilyNames(const QStringList& families);

class CToolbarWidgets : public QObject {
    Q_OBJECT
public:
    CToolbarWidgets(CCommandRouter& router, CInterfaceTexts& texts, QObject* parent = nullptr);

    // The widget for command (its toolbar action gives icon, tooltip and state); null for plain buttons.
    QWidget* create(int command, QAction* action, QWidget* parent);

private:
    enum Box { Style, Font, Size, Address, Boxes };
    void keep(Box box, QObject* object, IComboView* combo, IEditView* edit);
    void forget(QObject* gone);
    void registerControls();

    CCommandRouter& router_;
    CInterfaceTexts& texts_;
    // The boxes the router updates; a box that goes away is forgotten by its QObject
    // (its QWidget destructor reports it while the derived part is already gone).
    QObject* objects_[Boxes] = {};
    IComboView* combos_[Address] = {};
    IEditView* address_ = nullptr;
};

}  // namespace zv::shell
