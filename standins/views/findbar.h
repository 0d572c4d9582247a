#pragma once
// The bar under the design and browse sheets for finding text (the HTML and
// code sheets' editor has its own Find, Replace and Go To Line dialogs).

#include <QWidget>

class QLabel;
class QLineEdit;

namespace zv::views {

class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    void open();
    QString findText() const;
    // A word on the last search ("Not found"); empty clears it.
    void setNote(const QString& note);

signals:
    void findRequested(const QString& text, bool forward);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* find_;
    QLabel* note_;
};

}  // namespace zv::views
