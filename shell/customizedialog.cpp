/*
 * Builds the Customize dialog. Its Toolbars tab shows, hides and resets the toolbars of
 * ZVToolBarManager, and its Command tab edits a chosen toolbar's button list. A button list is a
 * vector of ints: kSeparator is a separator, a negative number -(i + 1) is menu-bar popup i, and
 * any other number is a command of CommandActions. Every edit reads the toolbar's list, changes a
 * copy, hands the whole list to setButtons and rebuilds the shown list from it, so the manager
 * holds the state.
 */
#include "customizedialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "commandactions.h"
#include "menubar.h"
#include "menuresource.h"
#include "toolbaricons.h"
#include "toolbarmanager.h"
#include "qtext.h"

namespace zv::shell {

namespace {

// The user data of the Menu entry in the categories list; showGroup tests for it before it looks
// for a toolbar definition.
constexpr int kMenuGroup = -1;  // the group of menu-bar popups

}  // namespace

ZVToolBarsPage::ZVToolBarsPage(ZVToolBarManager* bars, const TextLookup& text, QWidget* parent)
    : QWidget(parent), bars_(bars), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("ToolBarsPage"));
    list_->setObjectName(QStringLiteral("ToolBarList"));
    auto* reset = new QPushButton(text("ZVS_CustomizeReset", "&Reset"), this);
    reset->setObjectName(QStringLiteral("Reset"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(text("ZVS_CustomizeToolbarsLabel", "Toolbars:"), this), 0, 0);
    layout->addWidget(list_, 1, 0, 3, 1);
    layout->addWidget(reset, 1, 1);
    layout->setRowStretch(3, 1);
    refresh();
    // Checking or unchecking an item shows or hides the toolbar whose id the item holds. refresh
    // blocks signals, so only the user's toggles reach here.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        bars_->showBar(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        QListWidgetItem* item = list_->currentItem();
        // Reset needs a selected toolbar, and only a toolbar with a definition gets its defined
        // buttons back; in every other case the click does nothing.
        if (!item) return;
        const int id = item->data(Qt::UserRole).toInt();
        if (const ToolBarDef* def = toolBarDef(id)) bars_->setButtons(id, def->buttons);
    });
    // Every barsChanged rebuilds the list, so the check marks follow the manager.
    connect(bars_, &ZVToolBarManager::barsChanged, this, &ZVToolBarsPage::refresh);
}

void ZVToolBarsPage::refresh()
{
    // Blocked so that setting each item's check state fires no itemChanged, which would call
    // showBar again while the list is rebuilt.
    const QSignalBlocker block(list_);
    const int current = list_->currentRow();
    list_->clear();
    for (ZVCustomToolBar* bar : bars_->bars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), list_);
        item->setData(Qt::UserRole, bar->id());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(bars_->isBarShown(bar->id()) ? Qt::Checked : Qt::Unchecked);
    }
    // Keeps the row that was current; when no row was current yet, it picks the first.
    list_->setCurrentRow(current >= 0 ? current : 0);
}

ZVCommandsPage::ZVCommandsPage(ZVToolBarManager* bars, CommandActions* actions, ZVMenuBar* menu, const TextLookup& text,
                               QWidget* parent)
    : QWidget(parent),
      bars_(bars),
      actions_(actions),
      menu_(menu),
      text_(text),
      groups_(new QListWidget(this)),
      buttons_(new QListWidget(this)),
      target_(new QComboBox(this)),
      targetButtons_(new QListWidget(this))
{
    setObjectName(QStringLiteral("CommandPage"));
    groups_->setObjectName(QStringLiteral("Groups"));
    buttons_->setObjectName(QStringLiteral("Buttons"));
    target_->setObjectName(QStringLiteral("Target"));
    targetButtons_->setObjectName(QStringLiteral("TargetButtons"));
    // Each customize group is listed under its toolbar definition's name, with the toolbar id as
    // the data showGroup reads.
    for (int id : customizeGroups()) {
        auto* item = new QListWidgetItem(qs(toolBarDef(id)->name), groups_);
        item->setData(Qt::UserRole, id);
    }
    auto* menuItem = new QListWidgetItem(text("ZVS_CustomizeMenu", "Menu"), groups_);
    menuItem->setData(Qt::UserRole, kMenuGroup);
    for (ZVCustomToolBar* bar : bars_->bars()) target_->addItem(bar->windowTitle(), bar->id());

    auto button = [&](const char* name, std::string_view key, std::string_view english) {
        auto* b = new QPushButton(text(key, english), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* add = button("Add", "ZVS_CustomizeAdd", "&Add >>");
    QPushButton* remove = button("Remove", "ZVS_CustomizeRemove", "Re&move");
    QPushButton* up = button("Up", "ZVS_CustomizeUp", "Move &Up");
    QPushButton* down = button("Down", "ZVS_CustomizeDown", "Move &Down");
    QPushButton* separator = button("Separator", "ZVS_CustomizeSeparator", "Add &Separator");

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(text("ZVS_CustomizeCategories", "Categories:"), this), 0, 0);
    layout->addWidget(new QLabel(text("ZVS_CustomizeButtons", "Buttons:"), this), 0, 1);
    layout->addWidget(new QLabel(text("ZVS_CustomizeToolbar", "Toolbar:"), this), 0, 3);
    layout->addWidget(groups_, 1, 0, 6, 1);
    layout->addWidget(buttons_, 1, 1, 6, 1);
    layout->addWidget(add, 2, 2);
    layout->addWidget(target_, 1, 3);
    layout->addWidget(targetButtons_, 2, 3, 5, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(remove);
    side->addWidget(up);
    side->addWidget(down);
    side->addWidget(separator);
    side->addStretch(1);
    layout->addLayout(side, 2, 4, 5, 1);

    connect(groups_, &QListWidget::currentRowChanged, this, &ZVCommandsPage::showGroup);
    connect(target_, &QComboBox::currentIndexChanged, this, &ZVCommandsPage::showTarget);
    connect(add, &QPushButton::clicked, this, &ZVCommandsPage::addSelected);
    connect(buttons_, &QListWidget::itemDoubleClicked, this, &ZVCommandsPage::addSelected);
    connect(remove, &QPushButton::clicked, this, &ZVCommandsPage::removeSelected);
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(separator, &QPushButton::clicked, this, &ZVCommandsPage::addSeparator);
    // Selecting row 0 after the connections lets the signal fill the buttons list. The target
    // combo already picked its first item while it was filled, before showTarget was connected, so
    // that item is shown by a direct call.
    groups_->setCurrentRow(0);
    showTarget();
}

QString ZVCommandsPage::buttonText(int button) const
{
    if (button == kSeparator) return text_("ZVS_CustomizeSeparatorItem", "----------");
    if (button < 0) {
        // A popup number maps back to its index: -1 is popup 0 and -3 is popup 2. The title loses
        // its & mnemonic marks, and a missing menu bar or popup gives an empty text.
        QMenu* popup = menu_ ? menu_->popup(-button - 1) : nullptr;
        return popup ? popup->title().remove(QLatin1Char('&')) : QString();
    }
    return actions_->action(button)->toolTip();
}

void ZVCommandsPage::showGroup(int row)
{
    buttons_->clear();
    QListWidgetItem* group = groups_->item(row);
    if (!group) return;
    const int id = group->data(Qt::UserRole).toInt();
    std::vector<int> list;
    if (id == kMenuGroup) {
        for (int i = 0; menu_ && i < menu_->popupCount(); ++i) list.push_back(-(i + 1));
    } else if (const ToolBarDef* def = toolBarDef(id)) {
        // Separators in the definition are left out of a category; Add Separator supplies them.
        for (int b : def->buttons)
            if (b != kSeparator) list.push_back(b);
    }
    for (int b : list) {
        auto* item = new QListWidgetItem(commandIcon(b), buttonText(b), buttons_);
        item->setData(Qt::UserRole, b);
    }
    buttons_->setCurrentRow(0);
}

// 0 when the combo has no items, as an invalid QVariant converts to 0.
int ZVCommandsPage::targetId() const { return target_->currentData().toInt(); }

std::vector<int> ZVCommandsPage::targetList() const
{
    ZVCustomToolBar* bar = bars_->bar(targetId());
    // A copy, so the edits below change it freely before handing it back; empty for an unknown
    // toolbar.
    return bar ? bar->buttons() : std::vector<int>();
}

void ZVCommandsPage::showTarget() { setTargetList(targetList(), 0); }

void ZVCommandsPage::setTargetList(const std::vector<int>& buttons, int selected)
{
    targetButtons_->clear();
    for (int b : buttons) {
        auto* item = new QListWidgetItem(commandIcon(b), buttonText(b), targetButtons_);
        item->setData(Qt::UserRole, b);
    }
    // The selection is clamped into the list: asking for row 5 in a 3-item list selects row 2, and
    // an empty list asks for row 0.
    targetButtons_->setCurrentRow(std::clamp(selected, 0, std::max(0, targetButtons_->count() - 1)));
}

void ZVCommandsPage::addSelected()
{
    QListWidgetItem* item = buttons_->currentItem();
    if (!item) return;
    std::vector<int> list = targetList();
    // Inserts after the selected row, or at the end when none is selected. With [a, b, c] and b
    // selected, at is 2 and the list becomes [a, b, X, c], with X selected afterwards.
    const int at = targetButtons_->currentRow() < 0 ? static_cast<int>(list.size()) : targetButtons_->currentRow() + 1;
    list.insert(list.begin() + std::min<size_t>(at, list.size()), item->data(Qt::UserRole).toInt());
    bars_->setButtons(targetId(), list);
    setTargetList(list, at);
}

void ZVCommandsPage::addSeparator()
{
    std::vector<int> list = targetList();
    const int at = targetButtons_->currentRow() < 0 ? static_cast<int>(list.size()) : targetButtons_->currentRow() + 1;
    list.insert(list.begin() + std::min<size_t>(at, list.size()), kSeparator);
    bars_->setButtons(targetId(), list);
    setTargetList(list, at);
}

void ZVCommandsPage::removeSelected()
{
    const int row = targetButtons_->currentRow();
    std::vector<int> list = targetList();
    // With nothing selected nothing is removed. After the last of three rows is removed, the
    // selection clamps from 2 to 1.
    if (row < 0 || row >= static_cast<int>(list.size())) return;
    list.erase(list.begin() + row);
    bars_->setButtons(targetId(), list);
    setTargetList(list, row);
}

void ZVCommandsPage::moveSelected(int delta)
{
    const int row = targetButtons_->currentRow();
    std::vector<int> list = targetList();
    const int to = row + delta;
    // Moving the first row up or the last row down is ignored; otherwise the two entries swap and
    // the selection follows the moved one.
    if (row < 0 || row >= static_cast<int>(list.size()) || to < 0 || to >= static_cast<int>(list.size())) return;
    std::swap(list[row], list[to]);
    bars_->setButtons(targetId(), list);
    setTargetList(list, to);
}

ZVCustomizeDialog::ZVCustomizeDialog(ZVToolBarManager* bars, CommandActions* actions, ZVMenuBar* menu,
                                     const TextLookup& text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomizeDialog"));
    setWindowTitle(text("ZVS_Customize", "Customize"));
    auto* tabs = new QTabWidget(this);
    toolBars_ = new ZVToolBarsPage(bars, text, tabs);
    commands_ = new ZVCommandsPage(bars, actions, menu, text, tabs);
    tabs->addTab(toolBars_, text("ZVS_CustomizeToolbars", "Toolbars"));
    tabs->addTab(commands_, text("ZVS_CustomizeCommand", "Command"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(text("ZVS_CustomizeClose", "Close"));
    // The Close button's rejected signal accepts the dialog; every change was already handed to
    // the manager, so there is nothing to apply or undo.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

}  // namespace zv::shell
