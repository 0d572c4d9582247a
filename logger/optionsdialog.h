#pragma once
// The Logger Options dialog.

#include <QDialog>

#include "optionsmodel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zv::logger {

class CLoggerOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit CLoggerOptionsDialog(QWidget* owner = nullptr);

    void setChoice(const OptionsChoice& choice);
    OptionsChoice choice() const;

    // "...": the folder browser replaces the path when the user picks a folder.
    void browseForFolder();

private:
    QCheckBox* showInWindow_;
    QCheckBox* writeToFile_;
    QComboBox* level_;
    QLineEdit* path_;
};

}  // namespace zv::logger
