#include "toolbarwidgets.h"

#include <QAction>
#include <QFontDatabase>

#include "buttonmap.h"
#include "combobutton.h"
#include "editbutton.h"
#include "twopartbtn.h"
#include "twopartmnubtn.h"
#include "shell/commands/commandids.h"
#include "shell/commands/commandrouter.h"

namespace zv::shell {

CToolbarWidgets::CToolbarWidgets(CCommandRouter& router, CInterfaceTexts& texts, QObject* parent)
    : QObject(parent), router_(router), texts_(texts)
{
    router_.setFontFamilies([] {
        std::vector<std::string> names;
        for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
        return names;
    });
}

void CToolbarWidgets::registerControls()
{
    router_.setControls(style_.data(), font_.data(), size_.data(), address_.data());
}

QWidget* CToolbarWidgets::create(int command, QAction* action, QWidget* parent)
{
    const ButtonMapEntry* entry = findButton(command);
    if (!entry) return nullptr;
    QWidget* widget = nullptr;
    switch (entry->kind) {
    case ButtonKind::Combo: {
        auto* combo = new CCmbBtn(entry->control, entry->width, parent);
        connect(combo, &CCmbBtn::notify, this, [this](int c, int n) { router_.onControlNotify(c, n); });
        connect(combo, &CCmbBtn::selected, this, [this](int c) { router_.onComboSelected(c); });
        (entry->control == control::Style ? style_ : entry->control == control::Font ? font_ : size_) = combo;
        widget = combo;
        break;
    }
    case ButtonKind::Edit: {
        auto* edit = new ZVEditBtn(entry->control, entry->width, parent);
        connect(edit, &ZVEditBtn::notify, this, [this](int c, int n) { router_.onControlNotify(c, n); });
        address_ = edit;
        widget = edit;
        break;
    }
    case ButtonKind::MenuSplit:
        return new CTwoPartMnuBtn(command, action, texts_, [this](int id) { router_.execute(id); }, parent);
    case ButtonKind::ColorSplit: {
        auto* button = new CTwoPartBtn(command, entry->automatic, action, [this] { return router_.showColorDialog(); },
                                       parent);
        connect(button, &CTwoPartBtn::colorChosen, this, [this](int id, COLORREF c) { router_.onColor(id, c); });
        return button;
    }
    }
    if (action) widget->setToolTip(action->toolTip());
    registerControls();
    // A box that goes away is no longer updated (its QPointer is already null when this runs).
    connect(widget, &QObject::destroyed, this, [this] { registerControls(); });
    return widget;
}

}  // namespace zv::shell
