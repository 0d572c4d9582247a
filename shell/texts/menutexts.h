#pragma once
// Translating the shell's menus with CInterfaceTexts: the menu-bar captions
// once, and the items of a popup every time it opens. Keys come from the
// English texts, which each action keeps in a property so that a popup can be
// translated again after the language service changed its answers.

class QAction;
class QMenu;
class QMenuBar;

namespace zv::shell {

class CInterfaceTexts;

// Gives every top-level menu of bar the translation of its caption.
void translateMenuBar(QMenuBar* bar, CInterfaceTexts& texts);
// Translates the items of menu (submenus first, their items keyed under the submenu's item).
void translatePopup(QMenu* menu, CInterfaceTexts& texts);
// Translates each popup of bar (and their submenus) whenever it is about to be shown.
void translatePopupsOnShow(QMenuBar* bar, CInterfaceTexts& texts);
// Marks an action whose text is data (a path, a language name) rather than an interface text.
void keepUntranslated(QAction* action);

}  // namespace zv::shell
