#include "menus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "basewnd.h"

namespace zv::joindesigner {

const std::vector<MenuItem>& canvasMenu()
{
    static const std::vector<MenuItem> items = {{cmdAddTable, "Add Table"}};
    return items;
}

const std::vector<MenuItem>& linkMenu()
{
    static const std::vector<MenuItem> items = {
        {cmdDeleteLink, "Delete Link"}, {cmdEditLink, "Edit Link"}, {0, nullptr},
        {cmdInnerJoin, "Inner Join"},   {cmdLeftJoin, "Left Join"}, {cmdRightJoin, "Right Join"},
    };
    return items;
}

const std::vector<MenuItem>& tableMenu()
{
    static const std::vector<MenuItem> items = {
        {cmdTableAlias, "Table Alias"}, {cmdRemoveTable, "Remove Table"}, {0, nullptr},
        {cmdSelectAll, "Select all"},   {cmdUnselectAll, "Unselect all"},
    };
    return items;
}

const std::vector<MenuItem>& fieldListMenu()
{
    static const std::vector<MenuItem> items = {
        {cmdTableAlias, "Table Alias"}, {cmdRemoveTable, "Remove Table"}, {0, nullptr},
        {cmdSelectAll, "Select all"},   {cmdUnselectAll, "Unselect all"}, {0, nullptr},
        {cmdFieldAlias, "Field Alias"},
    };
    return items;
}

int execMenu(const std::vector<MenuItem>& items, const QPoint& globalPos, QWidget* parent, int checkedCommand)
{
    QMenu menu(parent);
    for (const MenuItem& item : items) {
        if (!item.command) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(item.text));
        action->setData(item.command);
        if (item.command == checkedCommand) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    const QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace zv::joindesigner
