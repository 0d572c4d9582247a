/*
 * Turns the static menu tree from mainMenu() into Qt menus. Each top entry becomes a popup on the
 * bar, nested popups are built by recursion, and command items reuse the action CommandActions
 * keeps for that command. Every popup at any depth re-emits aboutToShow as popupAboutToShow.
 */
#include "menubar.h"

#include <QAction>
#include <QMenu>

#include "commandactions.h"
#include "qtext.h"

namespace zv::shell {

ZVMenuBar::ZVMenuBar(CommandActions* actions, QWidget* parent) : QMenuBar(parent), actions_(actions)
{
    setObjectName(QStringLiteral("MenuBar128"));
    for (const MenuEntry& top : mainMenu()) {
        QMenu* menu = build(top, this);
        addMenu(menu);
        popups_.push_back(menu);
    }
}

QMenu* ZVMenuBar::build(const MenuEntry& entry, QWidget* parent)
{
    auto* menu = new QMenu(qs(entry.text), parent);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { emit popupAboutToShow(menu); });
    for (const MenuEntry& item : entry.items) {
        if (item.isSeparator()) {
            menu->addSeparator();
        } else if (item.isPopup()) {
            QMenu* sub = build(item, menu);
            menu->addMenu(sub);
            // The key is a view into the static menu tree, so it stays valid for the program's
            // whole run.
            submenus_.emplace_back(item.text, sub);
        } else {
            QAction* a = actions_->action(item.command);
            // The menu's text (with its key) names the command in the menu.
            a->setText(qs(item.text));
            menu->addAction(a);
        }
    }
    return menu;
}

QMenu* ZVMenuBar::popup(int index) const
{
    return index >= 0 && index < static_cast<int>(popups_.size()) ? popups_[index] : nullptr;
}

QMenu* ZVMenuBar::submenu(std::string_view text) const
{
    for (const auto& [t, menu] : submenus_)
        if (t == text) return menu;
    return nullptr;
}

}  // namespace zv::shell
