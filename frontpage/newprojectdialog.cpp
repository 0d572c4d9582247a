/*
 * Holds the string logic of the new-project dialog and the dialog built on it. The caller fills
 * the public fields, calls initialise, and runs the dialog; each edit of the name refreshes the
 * read-only location preview. OK runs tryAccept, which on success writes projectName with its
 * extension and selectedLanguage back into the fields and ends the dialog as Accepted.
 */
#include "newprojectdialog.h"

#include <algorithm>
#include <filesystem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/com/bstr.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::frontpage {

namespace {

bool hasProjectExtension(const std::u16string& name)
{
    // Only the text after the last dot counts, case ignored: "Site.ZVS" stays as it is, while
    // "a.zvs.bak" becomes "a.zvs.bak.zvs".
    size_t dot = name.rfind(u'.');
    return dot != std::u16string::npos && zv::text::equalsNoCase(std::u16string_view(name).substr(dot), u".zvs");
}

}  // namespace

std::u16string ProjectFileName(const std::u16string& typed)
{
    return hasProjectExtension(typed) ? typed : typed + u".zvs";
}

std::u16string LocationPreview(const std::u16string& folder, const std::u16string& typed)
{
    // With no name yet, the preview shows only the folder and a slash, e.g. "C:/web/".
    if (typed.empty()) return folder + u"/";
    return folder + u"/" + ProjectFileName(typed);
}

int PreselectedLanguage(const std::vector<std::u16string>& sorted, const std::u16string& selected)
{
    if (selected.empty()) return 0;
    // Sizes are compared first, so only names of equal length reach the case-insensitive
    // comparison.
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].size() == selected.size() && zv::text::equalsNoCase(sorted[i], selected))
            return static_cast<int>(i);
    return 0;
}

CNewProjectDialog::CNewProjectDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle("Zorvane Wizard");
    auto* form = new QFormLayout(this);
    nameEdit_ = new QLineEdit(this);
    languageCombo_ = new QComboBox(this);
    locationEdit_ = new QLineEdit(this);
    locationEdit_->setReadOnly(true);
    form->addRow("Project name:", nameEdit_);
    form->addRow("Language:", languageCombo_);
    form->addRow("Project location path:", locationEdit_);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(nameEdit_, &QLineEdit::textChanged, this, [this] { updateLocation(); });
}

void CNewProjectDialog::initialise()
{
    nameEdit_->setText(QString::fromStdU16String(projectName));
    updateLocation();
    // A sorted copy is used; languageNames keeps its own order.
    std::vector<std::u16string> sorted = languageNames;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::u16string& a, const std::u16string& b) { return zv::text::compareNoCase(a, b) < 0; });
    languageCombo_->clear();
    for (const std::u16string& name : sorted) languageCombo_->addItem(QString::fromStdU16String(name));
    // An empty list selects nothing, and the combo's index stays -1, which tryAccept refuses.
    if (!sorted.empty()) languageCombo_->setCurrentIndex(PreselectedLanguage(sorted, selectedLanguage));
}

void CNewProjectDialog::updateLocation()
{
    // Capped at 259 characters, the same cap tryAccept uses, so the preview shows the file that OK
    // would check.
    std::u16string typed = nameEdit_->text().left(259).toStdU16String();
    locationEdit_->setText(QString::fromStdU16String(LocationPreview(projectFolder, typed)));
}

bool CNewProjectDialog::tryAccept()
{
    const char* const title = "Project name is empty";
    std::u16string typed = nameEdit_->text().left(259).toStdU16String();
    if (typed.empty()) {
        MessageBox(this, "Please set project name!", title, MB_OK | MB_ICONEXCLAMATION);
        nameEdit_->setFocus();
        return false;
    }
    std::u16string file = projectFolder + u"/" + ProjectFileName(typed);
    std::error_code ec;
    // With an error_code, a failing existence check gives false and counts as no file, so no
    // replace question is asked.
    if (std::filesystem::exists(Bstr(file).toUtf8(), ec) &&
        MessageBox(this, "Do you want to replace project with the same name?", "Project name already exists",
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        nameEdit_->setFocus();
        return false;
    }
    // projectName is written before the language checks, so a refusal below still leaves it
    // changed.
    projectName = ProjectFileName(typed);
    int index = languageCombo_->currentIndex();
    // The index is -1 when the combo is empty or nothing is selected.
    if (index < 0) {
        MessageBox(this, "Please select language!", "Language is not selected", MB_OK | MB_ICONEXCLAMATION);
        languageCombo_->setFocus();
        return false;
    }
    QString language = languageCombo_->itemText(index);
    if (language.isEmpty()) {
        MessageBox(this, "Please select language!", "Language is not selected", MB_OK);
        languageCombo_->setFocus();
        return false;
    }
    selectedLanguage = language.toStdU16String();
    done(QDialog::Accepted);
    return true;
}

}  // namespace zv::frontpage
