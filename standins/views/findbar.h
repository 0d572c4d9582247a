#pragma once
// The bar under the sheets for finding, replacing and going to a line.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zv::views {

class FindBar : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Find, Replace, Goto };

    explicit FindBar(QWidget* parent = nullptr);

    void open(Mode mode);
    Mode mode() const { return mode_; }
    QString findText() const;
    QString replaceText() const;
    void setMaximumLine(int lines);
    // A word on the last search ("Not found", "3 replaced"); empty clears it.
    void setNote(const QString& note);

signals:
    void findRequested(const QString& text, bool forward);
    void replaceRequested(const QString& text, const QString& replacement);
    void replaceAllRequested(const QString& text, const QString& replacement);
    void gotoRequested(int line);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Mode mode_ = Mode::Find;
    QLineEdit* find_;
    QLineEdit* replace_;
    QSpinBox* line_;
    QLabel* findLabel_;
    QLabel* replaceLabel_;
    QLabel* lineLabel_;
    QLabel* note_;
    QPushButton* next_;
    QPushButton* previous_;
    QPushButton* replaceOne_;
    QPushButton* replaceAll_;
    QPushButton* go_;
};

}  // namespace zv::views
