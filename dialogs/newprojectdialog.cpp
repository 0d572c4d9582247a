#include "newprojectdialog.h"

#include <filesystem>
#include <system_error>

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QVBoxLayout>

#include "common/zvschema.h"
#include "newprojectrules.h"
#include "templateview.h"
#include "platform/com/classregistry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtuiservices.h"
#include "qtext.h"

namespace fs = std::filesystem;

namespace zv::dialogs {

namespace {

// The code languages of the components folder, as (shown name, stored value).
std::vector<std::pair<std::string, std::string>> codeLanguages()
{
    std::vector<std::pair<std::string, std::string>> out;
    ComPtr<ISchemaObject> schema;
    if (FAILED(zv::createInstance(CLSID_SchemaComponent, &schema, CLSCTX_INPROC_SERVER)) || !schema) return out;
    ComPtr<ISchemaElements> list;
    if (schema->get_List(Bstr("Language"), list.put()) != S_OK || !list) return out;
    LONG count = 0;
    if (FAILED(list->get_Count(&count))) return out;
    for (LONG i = 1; i <= count; ++i) {
        Variant item;
        if (FAILED(list->get_Item(i, &item))) continue;
        IUnknown* unknown = item.vt() == VT_DISPATCH  ? item.pdispVal()
                            : item.vt() == VT_UNKNOWN ? item.punkVal()
                                                      : nullptr;
        ComPtr<ISchemaElement> element;
        if (!unknown || FAILED(unknown->QueryInterface(uuidof<ISchemaElement>(), element.putVoid())) || !element)
            continue;
        Bstr name, value;
        element->get_Name(&name);
        element->get_Value(&value);
        out.emplace_back(name.toUtf8(), value.toUtf8());
    }
    return out;
}

}  // namespace

CNewProjectDialog::CNewProjectDialog(const DialogContext& context, QWidget* parent)
    : QDialog(parent), context_(context), recent_(context.option("recentprojects", ""))
{
    const CTranslator& tr = context_.translator;
    setObjectName("NewProjectDialog");
    setWindowTitle(q(tr.text("ZVDialog_NewProject_Title", "New Project")));
    resize(490, 375);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("tabs");
    templateView_ = makeTemplateView("templateList", this);
    exampleView_ = makeTemplateView("exampleList", this);
    name_ = new QLineEdit(this);
    name_->setObjectName("nameEdit");
    name_->setMaxLength(256);
    location_ = new QComboBox(this);
    location_->setObjectName("locationBox");
    location_->setEditable(true);
    location_->setInsertPolicy(QComboBox::NoInsert);
    location_->lineEdit()->setMaxLength(260);
    browse_ = new QPushButton(q(tr.text("Button_Browse2", "&Browse...")), this);
    browse_->setObjectName("browseButton");
    language_ = new QComboBox(this);
    language_->setObjectName("languageBox");
    pathField_ = new QLineEdit(this);
    pathField_->setObjectName("pathField");
    pathField_->setReadOnly(true);
    ok_ = new QPushButton(q(tr.text("Button_OK", "OK")), this);
    ok_->setObjectName("okButton");
    ok_->setDefault(true);
    auto* cancel = new QPushButton(q(tr.text("Button_Cancel", "Cancel")), this);
    cancel->setObjectName("cancelButton");

    auto* nameLabel = new QLabel(q(tr.text("ZVDialog_NewProject_Name", "&Name")), this);
    nameLabel->setBuddy(name_);
    auto* locationLabel = new QLabel(q(tr.text("ZVDialog_NewProject_Location", "&Location")), this);
    locationLabel->setBuddy(location_);
    auto* languageLabel = new QLabel(q(tr.text("ZVDialog_NewProject_Language", "L&anguage")), this);
    languageLabel->setBuddy(language_);
    auto* info = new QLabel(
        q(tr.text("ZVDialog_NewProject_Info", "You may change the language of the generated code any time")), this);
    info->setWordWrap(true);
    auto* pathLabel = new QLabel(q(tr.text("ZVDialog_NewProject_LocationPath", "Project location path:")), this);

    auto* form = new QGridLayout;
    form->addWidget(nameLabel, 0, 0);
    form->addWidget(name_, 0, 1, 1, 2);
    form->addWidget(locationLabel, 1, 0);
    form->addWidget(location_, 1, 1);
    form->addWidget(browse_, 1, 2);
    form->addWidget(languageLabel, 2, 0);
    form->addWidget(language_, 2, 1);
    form->addWidget(info, 3, 1, 1, 2);
    form->addWidget(pathLabel, 4, 0, 1, 3);
    form->addWidget(pathField_, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(templateView_, 1);
    layout->addWidget(exampleView_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Opening: the two template lists and the tabs.
    templates_.load(context_.application.get(), CTemplateList::Projects);
    examples_.load(context_.application.get(), CTemplateList::Examples);
    fillTemplateView(templateView_, templates_);
    fillTemplateView(exampleView_, examples_);
    exampleView_->hide();
    tabs_->addTab(q(tr.text("ZVDialog_NewProject_Templates", "Templates")));
    tabs_->addTab(q(tr.text("ZVDialog_NewProject_Examples", "Examples")));
    tabs_->setCurrentIndex(0);

    // The recent list keeps as many entries as it now holds (2 to 16).
    recent_.load();
    recent_.setMaximum(openingMaximum(recent_.size()));
    recent_.save();

    connect(name_, &QLineEdit::textChanged, this, &CNewProjectDialog::updatePath);
    connect(location_, &QComboBox::editTextChanged, this, &CNewProjectDialog::updatePath);
    fillLocations();
    name_->setText(q(defaultProjectName(location_->currentText().toStdString())));
    fillLanguages();

    auto* completer = new QCompleter(this);
    QStringList folders;
    for (const std::string& f : folders_) folders << q(f);
    completer->setModel(new QStringListModel(folders, completer));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    location_->setCompleter(completer);

    connect(tabs_, &QTabBar::currentChanged, this, &CNewProjectDialog::onTab);
    for (QListWidget* view : {templateView_, exampleView_}) {
        connect(view, &QListWidget::itemSelectionChanged, this, &CNewProjectDialog::onSelectionChanged);
        connect(view, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    }
    connect(browse_, &QPushButton::clicked, this, &CNewProjectDialog::browse);
    connect(ok_, &QPushButton::clicked, this, &CNewProjectDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CNewProjectDialog::reject);
    onSelectionChanged();
    centreOnWorkArea(this);
}

void CNewProjectDialog::fillLocations()
{
    folders_ = locationFolders(recent_.newestFirst(), context_.option("paths", "root"));
    location_->clear();
    for (const std::string& f : folders_) location_->addItem(q(f));
    location_->setCurrentIndex(0);
    updatePath();
}

void CNewProjectDialog::fillLanguages()
{
    const std::string wanted = context_.option("general", "defaultlanguage");
    for (const auto& [name, value] : codeLanguages()) {
        language_->addItem(q(name), q(value));
        languageValues_.push_back(value);
    }
    const int row = pickLanguage(languageValues_, wanted);
    if (row >= 0) language_->setCurrentIndex(row);
}

void CNewProjectDialog::updatePath()
{
    const ProjectPath p = projectFilePath(location_->currentText().toStdString(), name_->text().toStdString());
    switch (p.state) {
    case PathState::NoLocation:
        projectFile_.clear();
        showPath();
        ok_->setEnabled(false);
        return;
    case PathState::NoName: ok_->setEnabled(true); return;
    case PathState::TooLong:
        ok_->setEnabled(true);
        MessageBox(zv::ui::windowHandle(this), "The path is too long", "Error", MB_OK | MB_ICONSTOP);
        return;
    case PathState::Ready:
        ok_->setEnabled(true);
        projectFile_ = p.file;
        showPath();
        return;
    }
}

void CNewProjectDialog::showPath()
{
    const QString full = q(projectFile_);
    pathField_->setToolTip(full);
    const int room = std::max(pathField_->width() - 8, 40);
    pathField_->setText(pathField_->fontMetrics().elidedText(full, Qt::ElideMiddle, room));
}

void CNewProjectDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showPath();
}

QListWidget* CNewProjectDialog::currentList() const
{
    return tabs_->currentIndex() == 1 ? exampleView_ : templateView_;
}

const CTemplateList& CNewProjectDialog::currentTemplates() const
{
    return tabs_->currentIndex() == 1 ? examples_ : templates_;
}

void CNewProjectDialog::onTab(int index)
{
    if (index == 1) {
        templateView_->hide();
        exampleView_->show();
        if (rememberedExample_ >= 0 && rememberedExample_ < exampleView_->count())
            exampleView_->setCurrentRow(rememberedExample_);
        exampleView_->setFocus();
    } else {
        rememberedExample_ = exampleView_->currentRow();
        exampleView_->hide();
        templateView_->show();
    }
    onSelectionChanged();
}

void CNewProjectDialog::onSelectionChanged()
{
    QListWidget* view = currentList();
    const bool selected = !view->selectedItems().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{name_, ok_, location_, language_, browse_})
        w->setEnabled(selected);
    if (selected && location_->currentText().isEmpty()) ok_->setEnabled(false);
}

void CNewProjectDialog::browse()
{
    auto chosen = zv::ui::browseForFolder(
        zv::ui::windowHandle(this),
        context_.translator.text("ZVDialog_NewProject_SelectFolder", "Select the folder of the new project"),
        location_->currentText().toStdString());
    if (!chosen) return;
    location_->setEditText(q(*chosen));
    updatePath();
}

void CNewProjectDialog::warn(const std::string& text, const std::string& caption)
{
    MessageBox(zv::ui::windowHandle(this), text, caption, MB_OK | MB_ICONWARNING);
}

void CNewProjectDialog::runOk(int& step)
{
    const CTranslator& tr = context_.translator;
    QListWidget* view = currentList();
    const int row = view->selectedItems().isEmpty() ? -1 : view->row(view->selectedItems().front());
    const TemplateEntry* chosen = currentTemplates().chosen(row);
    if (!chosen) return;
    step = 8;
    const std::string location = location_->currentText().toStdString();
    const std::string name = name_->text().toStdString();
    step = 1;
    const std::string enterLocation =
        tr.text("ZVDialog_NewProject_EnterLocation", "Enter the folder where the project is to be created.");
    const std::string warning = tr.text("ZVDialog_MB_TitleWarning", "Warning");
    if (location.empty() || !locationHasRoot(location)) {
        warn(enterLocation, warning);
        return;
    }
    step = 2;
    // The name becomes a folder and a file: separators or ".." would place the project elsewhere.
    if (!isAcceptableProjectName(name)) {
        warn(tr.text("OM_NAME_INVALID", "The name is not valid."), tr.text("OM_ERROR_TITLE", "Error"));
        return;
    }
    const ProjectPath path = projectFilePath(location, name);
    if (path.state != PathState::Ready) {
        MessageBox(zv::ui::windowHandle(this), "The path is too long", "Error", MB_OK | MB_ICONSTOP);
        return;
    }
    projectFile_ = path.file;
    showPath();
    if (!createFolderWithParents(location)) {
        warn(withArgument("The folder \"%s\" cannot be created.", location), "Create New Project");
        return;
    }
    step = 4;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(projectFile_, ec))) {
        warn(withArgument("A Project already exists at \"%s\".", projectFile_), "Zorvane Studio");
        return;
    }
    choice_ = DC_EXISTING;
    result_.location = location;
    result_.name = name;
    result_.templatePath = chosen->path;
    const int languageRow = language_->currentIndex();
    result_.language = languageRow >= 0 && static_cast<size_t>(languageRow) < languageValues_.size()
                           ? languageValues_[static_cast<size_t>(languageRow)]
                           : std::string();
    context_.setOption("general", "defaultlanguage", result_.language);
    step = 6;
    if (!recent_.contains(projectFile_)) {
        recent_.setMaximum(raisedMaximum(recent_.maximum()));
        recent_.add(projectFile_);
        recent_.save();
    }
    step = 7;
    QDialog::accept();
}

void CNewProjectDialog::accept()
{
    int step = 8;
    try {
        runOk(step);
    } catch (...) {
        MessageBox(zv::ui::windowHandle(this), "Unexpected Error \"" + std::to_string(step) + "\".", "ZVDialogs",
                   MB_OK | MB_ICONSTOP);
    }
}

void CNewProjectDialog::reject()
{
    choice_ = DC_NONE;
    QDialog::reject();
}

}  // namespace zv::dialogs
