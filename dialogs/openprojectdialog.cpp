#include "openprojectdialog.h"

#include <filesystem>
#include <system_error>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtuiservices.h"
#include "qtext.h"

namespace fs = std::filesystem;

namespace zv::dialogs {

namespace {

QLabel* iconLabel(QStyle::StandardPixmap which, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    return label;
}

}  // namespace

COpenProjectDialog::COpenProjectDialog(const DialogContext& context, _DialogChoice choice, QWidget* parent)
    : QDialog(parent), context_(context), choice_(choice), recent_(context.option("recentprojects", ""))
{
    const CTranslator& tr = context_.translator;
    setObjectName("OpenProjectDialog");
    setWindowTitle(q(tr.text("ZVDialog_OpenProject_Title", "Open Project")));
    resize(375, 368);

    auto* group = new QGroupBox(q(tr.text("ZVDialog_OpenProject_Group", "Create a new Zorvane project using")), this);
    blank_ = new QRadioButton(q(tr.text("ZVDialog_OpenProject_Blank", "New project")), group);
    blank_->setObjectName("blankRadio");
    existing_ = new QRadioButton(q(tr.text("ZVDialog_OpenProject_Existing", "Open an existing")), group);
    existing_->setObjectName("existingRadio");
    list_ = new QListWidget(group);
    list_->setObjectName("recentList");
    QFont font("Tahoma");
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    list_->setFont(font);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* groupLayout = new QVBoxLayout(group);
    auto* blankRow = new QHBoxLayout;
    blankRow->addWidget(iconLabel(QStyle::SP_FileIcon, this));
    blankRow->addWidget(blank_, 1);
    auto* existingRow = new QHBoxLayout;
    existingRow->addWidget(iconLabel(QStyle::SP_DirOpenIcon, this));
    existingRow->addWidget(existing_, 1);
    groupLayout->addLayout(blankRow);
    groupLayout->addLayout(existingRow);
    groupLayout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(q(tr.text("Button_OK", "OK")), QDialogButtonBox::AcceptRole);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(q(tr.text("Button_Cancel", "Cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &COpenProjectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COpenProjectDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);

    recent_.load();
    fillList();
    list_->setEnabled(false);
    if (choice_ == DC_BLANK) {
        blank_->setChecked(true);
    } else if (choice_ == DC_EXISTING) {
        existing_->setChecked(true);
        list_->setEnabled(true);
    }
    connect(blank_, &QRadioButton::clicked, this, [this] { list_->setEnabled(false); });
    connect(existing_, &QRadioButton::clicked, this, [this] { list_->setEnabled(true); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &COpenProjectDialog::onDoubleClick);
    centreOnWorkArea(this);
}

void COpenProjectDialog::fillList()
{
    list_->clear();
    list_->addItem(q(context_.translator.text("ZVDialog_MoreFiles", "More Files...")));
    for (const std::string& entry : recent_.newestFirst()) list_->addItem(q(entry));
    list_->setCurrentRow(0);
}

void COpenProjectDialog::onDoubleClick(QListWidgetItem* item)
{
    if (!item) return;
    if (list_->row(item) != 0) {
        list_->setCurrentItem(item);  // OK opens the row that was double-clicked
        accept();
        return;
    }
    if (moreFiles()) {
        choice_ = DC_EXISTING;
        QDialog::accept();
    }
}

bool COpenProjectDialog::moreFiles()
{
    zv::ui::FileDialogOptions options;
    options.filter = "Zorvane Studio Project (*.zvs)|*.zvs|All Files (*.*)|*.*|";
    if (!recent_.empty()) options.folder = fs::path(recent_.entries().back()).parent_path().string();
    auto chosen = zv::ui::getOpenFileName(nullptr, options);
    if (!chosen) return false;
    path_ = *chosen;
    recent_.add(path_);
    recent_.save();
    return true;
}

void COpenProjectDialog::accept()
{
    if (blank_->isChecked()) {
        choice_ = DC_BLANK;
        QDialog::accept();
        return;
    }
    if (!existing_->isChecked()) {
        QDialog::accept();  // the choice stays the caller's
        return;
    }
    const int row = list_->currentRow();
    if (row <= 0) {
        if (moreFiles()) {
            choice_ = DC_EXISTING;
            QDialog::accept();
        }
        return;
    }
    const std::string path = list_->item(row)->text().toStdString();
    choice_ = DC_EXISTING;
    path_ = path;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        MessageBox(zv::ui::windowHandle(this),
                   context_.translator.text("ZVDialog_FileDoesNotExists", "The file \"%s\" does not exist.", path),
                   "Error", MB_OK | MB_ICONSTOP);
        recent_.remove(path);
        recent_.save();
        fillList();
        return;
    }
    recent_.add(path);
    recent_.save();
    QDialog::accept();
}

void COpenProjectDialog::reject()
{
    choice_ = DC_NONE;
    QDialog::reject();
}

}  // namespace zv::dialogs
