#include "newpagedialog.h"

#include <filesystem>
#include <system_error>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "newpagerules.h"
#include "templateview.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtuiservices.h"
#include "qtext.h"

namespace fs = std::filesystem;

namespace zv::dialogs {

namespace {

bool pathExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

CNewPageDialog::CNewPageDialog(const DialogContext& context, std::string folder, const std::string& proposedName,
                               QWidget* parent)
    : QDialog(parent), context_(context), folder_(std::move(folder))
{
    const CTranslator& tr = context_.translator;
    setObjectName("NewPageDialog");
    setWindowTitle(q(tr.text("ZVDialog_NewPage_Title", "Add New Page")));
    resize(460, 272);

    list_ = makeTemplateView("templateList", this);
    name_ = new QLineEdit(this);
    name_->setObjectName("nameEdit");
    name_->setMaxLength(pageNameLimit(folder_));
    name_->setText(q(proposedName));
    auto* nameLabel = new QLabel(q(tr.text("ZVDialog_NewPage_PageName", "&Name")), this);
    nameLabel->setBuddy(name_);
    ok_ = new QPushButton(q(tr.text("Button_OK", "OK")), this);
    ok_->setObjectName("okButton");
    ok_->setDefault(true);
    auto* cancel = new QPushButton(q(tr.text("Button_Cancel", "Cancel")), this);
    cancel->setObjectName("cancelButton");

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    pages_.load(context_.application.get(), CTemplateList::Pages);
    fillTemplateView(list_, pages_);
    onSelectionChanged();

    connect(list_, &QListWidget::itemSelectionChanged, this, &CNewPageDialog::onSelectionChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(ok_, &QPushButton::clicked, this, &CNewPageDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CNewPageDialog::reject);
    centreOnWorkArea(this);
}

std::string CNewPageDialog::name() const { return name_->text().toStdString(); }

void CNewPageDialog::onSelectionChanged()
{
    const bool selected = !list_->selectedItems().isEmpty();
    name_->setEnabled(selected);
    ok_->setEnabled(selected);
}

void CNewPageDialog::accept()
{
    const CTranslator& tr = context_.translator;
    if (list_->selectedItems().isEmpty()) return;
    const TemplateEntry* chosen = pages_.chosen(list_->row(list_->selectedItems().front()));
    if (!chosen) return;
    const std::string name = this->name();
    if (!isIdentifier(name)) {
        // The name stays as typed; the box says what a page name may hold.
        MessageBox(zv::ui::windowHandle(this),
                   tr.text("OM_NAME_INVALID", "The name is not valid.") + "\n" +
                       tr.text("ZVDialog_NewPage_NameRule",
                               "A page name starts with a letter (A to Z, a to z) and holds only these letters, "
                               "digits (0 to 9) and underscores (_)."),
                   tr.text("OM_ERROR_TITLE", "Error"), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string caption = tr.text("ZVDialog_NewPage_FileExistsCaption", "Add New Page");
    const std::string page = (fs::path(folder_) / (name + ".zvp")).string();
    if (pathExists(page)) {
        MessageBox(zv::ui::windowHandle(this),
                   tr.text("ZVDialog_NewPage_FileExists", "The page \"%s\" already exists.", page), caption,
                   MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string html = (fs::path(folder_) / (name + ".html")).string();
    if (pathExists(html)) {
        const int answer = MessageBox(zv::ui::windowHandle(this),
                                      tr.text("ZVDialog_NewPage_FileExists_Reuse",
                                              "The file \"%s\" already exists. Do you want to use it?", html),
                                      caption, MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) return;
    }
    templatePath_ = chosen->path;
    choice_ = DC_EXISTING;
    QDialog::accept();
}

}  // namespace zv::dialogs
