#pragma once
// ZVEditBtn: the address box of the Web Bar (IEditView for the command router).

#include <QLineEdit>

#include "shell/commands/controlports.h"

namespace zv::shell {

class ZVEditBtn : public QLineEdit, public IEditView {
    Q_OBJECT
public:
    ZVEditBtn(int control, int width, QWidget* parent = nullptr);
    int control() const { return control_; }

    std::string text() const override { return QLineEdit::text().toStdString(); }
    void setText(const std::string& text) override;
    bool isEnabled() const override { return QLineEdit::isEnabled(); }
    void setEnabled(bool enabled) override { QLineEdit::setEnabled(enabled); }

signals:
    void notify(int control, int notification);

private:
    int control_;
};

}  // namespace zv::shell
