#pragma once
// The data source dialogs of the ODBC installer: one data source edited
// (created or configured) and the list of all of them. The rules live in
// DsnEditForm and DsnListForm.

#include <QDialog>

#include "platform/oledb/dsnform.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace zv::odbc {

class DsnEditDialog : public QDialog {
    Q_OBJECT
public:
    DsnEditDialog(DataSourceEntry entry, bool isNew, QWidget* parent = nullptr);
    DsnEditForm& form() { return form_; }
    QString lastMessage() const { return lastMessage_; }

public slots:
    void accept() override;

signals:
    void message(const QString& text);

private:
    void pullFromWidgets();

    DsnEditForm form_;
    QLineEdit* name_;
    QComboBox* driver_;
    QLineEdit* description_;
    QRadioButton* user_;
    QRadioButton* system_;
    QTableWidget* attributes_;
    QString lastMessage_;
};

class DsnManagerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DsnManagerDialog(QWidget* parent = nullptr);
    DsnListForm& form() { return form_; }
    QTableWidget* table() const { return table_; }
    // Opens the editor for a new data source or the selected one; answers whether it was saved.
    bool addDataSource();
    bool configureSelected();
    bool removeSelected();

private:
    void fill();
    bool runEditor(DsnEditDialog& dialog);

    DsnListForm form_;
    QTableWidget* table_;
};

}  // namespace zv::odbc
