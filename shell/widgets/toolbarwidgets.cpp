/*
 * Builds the widget for each special toolbar command and wires it to the command router. Combo
 * boxes and the address box are remembered by slot and handed to the router whenever one is
 * created or destroyed, so the router's set of boxes follows their lifetime. Split buttons only
 * call back into the router with commands and colours.
 */
#include "toolbarwidgets.h"

#include <QAction>
#include <QFontDatabase>
#include <QSet>

#include "buttonmap.h"
#include "cmbbtn.h"
#include "editbtn.h"
#include "twopartbtn.h"
#include "twopartmnubtn.h"
#include "shell/commandids.h"
#include "shell/commands/commandrouter.h"

namespace zv::shell {

// Turns the font database's family list into unique names: a trailing " [...]" part is cut off,
// blanks are trimmed, and names that differ only in case are kept once, with the first spelling
// winning. For example, "Arial [Monotype]" followed by "arial" yields just "Arial".
std::vector<std::string> fontFamilyNames(const QStringList& families)
{
    std::vector<std::string> names;
    QSet<QString> seen;
    for (QString family : families) {
        // maker is where the last " [" starts in a name ending in "]"; when that is index 0, or
        // there is none, the name is kept whole.
        const int maker = family.endsWith(QLatin1Char(']')) ? int(family.lastIndexOf(QLatin1String(" ["))) : -1;
        if (maker > 0) family.truncate(maker);
        family = family.trimmed();
        if (family.isEmpty() || seen.contains(family.toCaseFolded())) continue;
        seen.insert(family.toCaseFolded());
        names.push_back(family.toStdString());
    }
    return names;
}

CToolbarWidgets::CToolbarWidgets(CCommandRouter& router, CInterfaceTexts& texts, QObject* parent)
    : QObject(parent), router_(router), texts_(texts)
{
    // Passes a function rather than a list, so the font database is read each time the router
    // calls it.
    router_.setFontFamilies([] { return fontFamilyNames(QFontDatabase::families()); });
}

void CToolbarWidgets::registerControls()
{
    // Null slots are passed as well, so the router also learns that a box is gone.
    router_.setControls(combos_[Style], combos_[Font], combos_[Size], address_);
}

void CToolbarWidgets::keep(Box box, QObject* object, IComboView* combo, IEditView* edit)
{
    objects_[box] = object;
    if (box == Address)
        address_ = edit;
    else
        combos_[box] = combo;
    registerControls();
    // When the widget is destroyed, its slot is cleared and the router is updated.
    connect(object, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
}

void CToolbarWidgets::forget(QObject* gone)
{
    for (int box = 0; box < Boxes; ++box) {
        // The pointer is only compared; the object is being destroyed and is not dereferenced.
        if (objects_[box] != gone) continue;
        objects_[box] = nullptr;
        if (box == Address)
            address_ = nullptr;
        else
            combos_[box] = nullptr;
    }
    registerControls();
}

QWidget* CToolbarWidgets::create(int command, QAction* action, QWidget* parent)
{
    const ButtonMapEntry* entry = findButton(command);
    if (!entry) return nullptr;
    switch (entry->kind) {
    case ButtonKind::Combo: {
        auto* combo = new CCmbBtn(entry->control, entry->width, parent);
        connect(combo, &CCmbBtn::notify, this, [this](int c, int n) { router_.onControlNotify(c, n); });
        connect(combo, &CCmbBtn::selected, this, [this](int c) { router_.onComboSelected(c); });
        if (action) combo->setToolTip(action->toolTip());
        // A combo control that is neither Style nor Font goes to the Size slot.
        Box box = entry->control == control::Style ? Style : entry->control == control::Font ? Font : Size;
        keep(box, combo, combo, nullptr);
        return combo;
    }
    case ButtonKind::Edit: {
        auto* edit = new ZVEditBtn(entry->control, entry->width, parent);
        connect(edit, &ZVEditBtn::notify, this, [this](int c, int n) { router_.onControlNotify(c, n); });
        if (action) edit->setToolTip(action->toolTip());
        keep(Address, edit, nullptr, edit);
        return edit;
    }
    // Menu and colour split buttons are not kept in a slot; they only call back into the router.
    case ButtonKind::MenuSplit:
        return new CTwoPartMnuBtn(
            command, action, texts_, [this](int id) { router_.execute(id); }, parent);
    case ButtonKind::ColorSplit: {
        auto* button = new CTwoPartBtn(
            command, entry->automatic, action, [this] { return router_.showColorDialog(); }, parent);
        connect(button, &CTwoPartBtn::colorChosen, this, [this](int id, COLORREF c) { router_.onColor(id, c); });
        return button;
    }
    }
    return nullptr;
}

}  // namespace zv::shell
