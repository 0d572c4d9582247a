/*
 * Builds the Add Action dialog around an ActionCatalog. The combo box holds an all-categories
 * entry followed by the catalog's categories, so combo index k names the same category as number k
 * from allActions. Each change of the combo refills the list through listActions, which tags every
 * item with its category number. accept turns the selected item and that number back into a
 * category name and an action name, stores them in choice_, and closes only when both are
 * non-empty.
 */
#include "addactiondialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/messagebox.h"

namespace zv::properties {

namespace {
// Item data slot for the action's 1-based category number, or 0 when the list shows one category.
constexpr int kCategoryRole = Qt::UserRole;
}

CAddActionDialog::CAddActionDialog(const std::filesystem::path& components, const std::string& side,
                                   const std::function<std::string(const char*)>& tr, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(tr("PW_ACTIONSDLG_TITLE")));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(tr("PW_ACTIONSDLG_CATEGORY")), this), 0, 0);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("categories"));
    layout->addWidget(combo_, 0, 1);
    std::string actionsText = tr("PW_ACTIONSDLG_ACTIONS");
    // Falls back to a fixed label when tr has no text for this key.
    layout->addWidget(new QLabel(QString::fromStdString(actionsText.empty() ? "Actions" : actionsText), this), 1, 0, 1,
                      2);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("actions"));
    layout->addWidget(list_, 2, 0, 1, 2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromStdString(tr("Button_OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromStdString(tr("Button_Cancel")), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons, 4, 0, 1, 2);
    // OK goes through the overridden accept, which may refuse to close. A double-click takes the
    // same path, so it only chooses an item that is selected.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddActionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(380, 340);

    combo_->addItem(QString::fromStdString(tr("PW_ACTIONSDLG_ALLCATEGORIES")));
    // On a failed load only the all-categories entry remains and the list stays empty. The warning
    // shows base(), the path that was looked for.
    if (!catalog_.load(components, side)) {
        MessageBox(this, catalog_.base().string(), "Invalid path", MB_OK | MB_ICONWARNING);
    } else {
        for (const std::string& c : catalog_.categories()) combo_->addItem(QString::fromStdString(c));
    }
    combo_->setCurrentIndex(0);
    listActions();
    // Connected only after filling and the first listing, so the addItem and setCurrentIndex calls
    // above trigger no extra refills.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { listActions(); });
}

void CAddActionDialog::listActions()
{
    list_->clear();
    int index = combo_->currentIndex();
    // Index 0, or -1 on an empty combo, lists every category. Any other index lists the folder
    // named by the entry's text, and those items carry 0.
    std::vector<CatalogAction> actions =
        index <= 0 ? catalog_.allActions() : catalog_.actionsOf(combo_->currentText().toStdString());
    for (const CatalogAction& a : actions) {
        auto* item = new QListWidgetItem(QString::fromStdString(a.name), list_);
        item->setData(kCategoryRole, a.category);
    }
}

void CAddActionDialog::accept()
{
    // The chosen action is the selected one: the list's current row alone (set when the
    // list takes the focus by Tab) chooses nothing.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.front();
    // With one category chosen, the combo index is the category number. Under all categories the
    // item's stored number is used instead: an action tagged 2 maps to combo entry 2, which is
    // categories()[1].
    int number = combo_->currentIndex();
    if (number == 0) number = item ? item->data(kCategoryRole).toInt() : 0;
    // No selection, or a number of 0, leaves the dialog open with no choice.
    if (number <= 0 || !item) return;
    // Both names are cut to 127 characters. A name that is empty after that also keeps the dialog
    // open.
    std::string category = combo_->itemText(number).left(127).toStdString();
    std::string action = item->text().left(127).toStdString();
    if (category.empty() || action.empty()) return;
    choice_ = ActionChoice{category, action};
    QDialog::accept();
}

}  // namespace zv::properties
