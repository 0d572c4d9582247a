#pragma once
// ZVMenuBar: the frame's menu bar, built from menu 128 with the commands'
// actions. The frame translates its captions at creation; each popup announces
// that it drops, for the texts and lists filled in at that time.

#include <vector>

#include <QMenuBar>

#include "menuresource.h"

class QMenu;

namespace zv::shell {

class CommandActions;

class ZVMenuBar : public QMenuBar {
    Q_OBJECT

public:
    ZVMenuBar(CommandActions* actions, QWidget* parent);

    // The popup of the menu bar's button at index; null past the end.
    QMenu* popup(int index) const;
    int popupCount() const { return static_cast<int>(popups_.size()); }
    // The popup that the item with this text opens, searched through every
    // level (texts as the menu resource writes them: "&Language").
    QMenu* submenu(std::string_view text) const;

signals:
    // A popup (or submenu) is about to drop.
    void popupAboutToShow(QMenu* menu);

private:
    QMenu* build(const MenuEntry& entry, QWidget* parent);

    CommandActions* actions_;
    std::vector<QMenu*> popups_;
    std::vector<std::pair<std::string_view, QMenu*>> submenus_;
};

}  // namespace zv::shell
