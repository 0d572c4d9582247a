#pragma once
// The Data Links dialog: a provider page and a connection page over a
// DataLinkForm, which holds every rule; the widgets only show and forward.

#include <QDialog>

#include "platform/oledb/datalinkform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace zv::oledb {

class DataLinksDialog : public QDialog {
    Q_OBJECT
public:
    DataLinksDialog(const DataLinkSettings& settings, QWidget* parent = nullptr);

    DataLinkForm& form() { return form_; }
    DataLinkSettings chosenSettings() const { return form_.result(); }
    // The message of the last connection test or check ("" when none).
    QString lastMessage() const { return lastMessage_; }

public slots:
    void accept() override;
    void testConnection();

signals:
    // Also shown in a message box while the dialog is on screen.
    void message(const QString& text, bool isError);

private:
    void pullFromWidgets();
    void updateEnabled();
    void showMessage(const QString& text, bool isError);

    DataLinkForm form_;
    QListWidget* providers_;
    QRadioButton* useDsn_;
    QRadioButton* useString_;
    QComboBox* dsn_;
    QLineEdit* connectionString_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* blankPassword_;
    QCheckBox* savePassword_;
    QLineEdit* catalog_;
    QSpinBox* timeout_;
    QPushButton* test_;
    QString lastMessage_;
};

}  // namespace zv::oledb
