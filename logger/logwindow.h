#pragma once
// The log window: the entries, newest first, above the system-information
// header, with Copy to Clipboard, Close and Send e-mail to support.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace zv::logger {

class CLogWindow : public QDialog {
    Q_OBJECT

public:
    CLogWindow(const QString& header, const QString& supportAddress, QWidget* parent = nullptr);

    void addEntry(const QString& text, const QString& module);
    // The window text, lines separated by CR LF as entries are built.
    const QString& text() const { return text_; }
    // Shows the window centred on its screen, on top and in the foreground.
    void showCentred();

    void copyToClipboard();
    void sendMail();

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape: the copy button holds the cancel command.
    void reject() override;

private:
    void placeControls();

    QString text_;
    QString supportAddress_;
    QPlainTextEdit* edit_;
    QPushButton* close_;
    QPushButton* copy_;
    QPushButton* mail_;
    double scale_ = 1.0;
};

// Dialog units of the system's dialogs (8-point text) in pixels for widget's font.
QSize dialogUnitsToPixels(const QWidget* widget, int dluX, int dluY);

}  // namespace zv::logger
