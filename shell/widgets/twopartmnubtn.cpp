/*
 * Builds the split New and Open buttons. The main part runs the action given as the default
 * action. The drop-down menu holds the two items that itemsFor picks, and each item hands its
 * command to run. Each time the menu opens, its labels are read again from the interface texts,
 * with the English text as the fallback.
 */
#include "twopartmnubtn.h"

#include <QMenu>

#include "shell/commandids.h"
#include "shell/texts/interfacetexts.h"

namespace zv::shell {

std::pair<CTwoPartMnuBtn::Item, CTwoPartMnuBtn::Item> CTwoPartMnuBtn::itemsFor(int command)
{
    // Every command other than ID_FILE_OPEN gets the New pair.
    if (command == ID_FILE_OPEN)
        return {{ID_FILE_OPEN, "IDE_MU_Open_Page", "Page..."},
                {ID_FILE_OPEN_PROJECT, "IDE_MU_Open_Project", "Project..."}};
    return {{ID_FILE_NEW, "IDE_MU_New_Page", "Page..."}, {ID_FILE_NEW_PROJECT, "IDE_MU_New_Project", "Project..."}};
}

CTwoPartMnuBtn::CTwoPartMnuBtn(int command, QAction* action, CInterfaceTexts& texts, std::function<void(int)> run,
                               QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    if (action) setDefaultAction(action);
    setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(this);
    auto [first, second] = itemsFor(command);
    for (const Item& item : {first, second}) {
        QAction* a = menu->addAction(QString::fromUtf8(item.english));
        int id = item.command;
        // run and id are captured by value; if run is empty, the item does nothing.
        connect(a, &QAction::triggered, this, [run, id] {
            if (run) run(id);
        });
    }
    // The texts follow the translation service each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [menu, &texts, first, second] {
        const QList<QAction*> actions = menu->actions();
        actions[0]->setText(QString::fromStdString(texts.text(first.key, first.english)));
        actions[1]->setText(QString::fromStdString(texts.text(second.key, second.english)));
    });
    setMenu(menu);
}

}  // namespace zv::shell
