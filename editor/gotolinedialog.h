#pragma once
// The "Go To Line" dialog: the caret's line in an edit that takes digits. OK
// with an empty edit does nothing; text that is not a number (pasted) is
// refused with the translated message and the dialog stays open.

#include <functional>

#include <QDialog>

class QLineEdit;

namespace zv::editor {

class GoToLineDialog : public QDialog {
    Q_OBJECT

public:
    // message shows the refusal of text that is not a line number.
    GoToLineDialog(int line, std::function<void()> message, QWidget* parent = nullptr);
    int line() const { return line_; }
    QLineEdit* edit() const { return edit_; }

    void accept() override;

protected:
    // Typing takes digits only; pasting is left to accept()'s check.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    std::function<void()> message_;
    int line_;
};

}  // namespace zv::editor
