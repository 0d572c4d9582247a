#pragma once
// CCmbBtn: a combo box in a toolbar (style, font, size), sorted, with an edit
// field, as the command router sees it (IComboView).

#include <QComboBox>

#include "shell/commands/controlports.h"

namespace zv::shell {

class CCmbBtn : public QComboBox, public IComboView {
    Q_OBJECT
public:
    CCmbBtn(int control, int width, QWidget* parent = nullptr);
    int control() const { return control_; }

    int count() const override { return QComboBox::count(); }
    std::string itemText(int index) const override { return QComboBox::itemText(index).toStdString(); }
    void setItems(const std::vector<std::string>& items) override;
    void clear() override;
    // The item whose text the field shows (selected, or typed and completed); -1 when the user typed
    // something else.
    int currentIndex() const override;
    void setCurrentIndex(int index) override;
    std::string text() const override { return currentText().toStdString(); }
    void setText(const std::string& text) override;
    bool isEnabled() const override { return QComboBox::isEnabled(); }
    void setEnabled(bool enabled) override { QComboBox::setEnabled(enabled); }
    bool isBeingEdited() const override;

signals:
    void notify(int control, int notification);
    void selected(int control);

private:
    // A name wider than the box shows from its start (unless the user is typing).
    void showFromStart();

    int control_;
};

}  // namespace zv::shell
