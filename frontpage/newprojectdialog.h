#pragma once
// The add-in's own new-project dialog: a project file name with a live preview
// of its location, and a code language.

#include <string>
#include <vector>

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace zv::frontpage {

// The project's file name: the typed name with ".zvs" unless it already ends so.
std::u16string ProjectFileName(const std::u16string& typed);
std::u16string LocationPreview(const std::u16string& folder, const std::u16string& typed);
// The item to select in a sorted list: the first equal to selected without
// regard to case, else 0.
int PreselectedLanguage(const std::vector<std::u16string>& sorted, const std::u16string& selected);

class CNewProjectDialog : public QDialog {
    Q_OBJECT

public:
    explicit CNewProjectDialog(QWidget* owner = nullptr);

    std::u16string projectName, projectFolder, selectedLanguage;
    std::vector<std::u16string> languageNames;

    // Fills the controls from the fields (as the dialog opens).
    void initialise();
    // The OK button's checks; true when the dialog ended with OK.
    bool tryAccept();
    QLineEdit* nameEdit() const { return nameEdit_; }
    QComboBox* languageCombo() const { return languageCombo_; }
    QLineEdit* locationEdit() const { return locationEdit_; }

private:
    void updateLocation();

    QLineEdit* nameEdit_;
    QComboBox* languageCombo_;
    QLineEdit* locationEdit_;
};

}  // namespace zv::frontpage
