#pragma once
// CTwoPartMnuBtn: the split New and Open buttons. The main part is the
// button's own command; the arrow offers the page and the project command.

#include <QToolButton>
#include <functional>

class QAction;

namespace zv::shell {

class CInterfaceTexts;

class CTwoPartMnuBtn : public QToolButton {
    Q_OBJECT
public:
    // command: 57600 (New) or 57601 (Open); run executes a chosen command.
    CTwoPartMnuBtn(int command, QAction* action, CInterfaceTexts& texts, std::function<void(int)> run,
                   QWidget* parent = nullptr);

    // The two commands of the drop-down part and the keys of their texts.
    struct Item {
        int command;
        const char* key;
        const char* english;
    };
    static std::pair<Item, Item> itemsFor(int command);
};

}  // namespace zv::shell
