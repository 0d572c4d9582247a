#include "logwindow.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "supportmail.h"
#include "windowtext.h"

namespace zv::logger {

namespace {

QString forDisplay(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

QSize dialogUnitsToPixels(const QWidget* widget, int dluX, int dluY)
{
    QFontMetrics fm(widget->font());
    // The average width of the letters, as dialog units are defined.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    const int baseY = fm.height();
    return QSize(dluX * baseX / 4, dluY * baseY / 8);
}

CLogWindow::CLogWindow(const QString& header, const QString& supportAddress, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      text_(header.left(kMaxWindowText)),
      supportAddress_(supportAddress)
{
    setWindowTitle(QStringLiteral("Zorvane Studio"));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    setModal(false);
    setSizeGripEnabled(true);

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("log"));
    edit_->setReadOnly(true);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setPlainText(forDisplay(text_));

    mail_ = new QPushButton(QStringLiteral("Send e-mail to support"), this);
    mail_->setObjectName(QStringLiteral("mail"));
    copy_ = new QPushButton(QStringLiteral("Copy to Clipboard"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    // Enter closes the window: the close button is the default one.
    close_->setDefault(true);
    close_->setAutoDefault(true);
    copy_->setAutoDefault(false);
    mail_->setAutoDefault(false);

    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(copy_, &QPushButton::clicked, this, &CLogWindow::copyToClipboard);
    connect(mail_, &QPushButton::clicked, this, &CLogWindow::sendMail);

    // Buttons grow with the font when their texts would not fit 120 pixels.
    int needed = 0;
    for (QPushButton* b : {mail_, copy_, close_}) needed = std::max(needed, b->sizeHint().width());
    scale_ = std::max(1.0, needed / 120.0);
    // Small enough to fit any screen, large enough that the buttons never overlap.
    setMinimumSize(static_cast<int>(390 * scale_), static_cast<int>(100 * scale_));
    resize(dialogUnitsToPixels(this, 277, 129).expandedTo(minimumSize()));
    placeControls();
}

void CLogWindow::addEntry(const QString& text, const QString& module)
{
    text_ = withWindowEntry(text_, text, module);
    edit_->setPlainText(forDisplay(text_));
}

void CLogWindow::showCentred()
{
    if (QScreen* s = screen()) {
        QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    // Where windows are not really shown there is no foreground to bring it to.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        raise();
        activateWindow();
    }
}

void CLogWindow::copyToClipboard()
{
    edit_->selectAll();
    edit_->copy();
}

void CLogWindow::sendMail() { sendSupportMail(forDisplay(text_), supportAddress_); }

void CLogWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void CLogWindow::closeEvent(QCloseEvent* event)
{
    // Not QDialog's: that one would call reject(), which copies here.
    event->accept();
    emit closed();
}

void CLogWindow::reject() { copyToClipboard(); }

void CLogWindow::placeControls()
{
    LogWindowGeometry g = logWindowGeometry(size(), scale_);
    edit_->setGeometry(g.edit);
    close_->setGeometry(g.closeButton);
    copy_->setGeometry(g.copyButton);
    mail_->setGeometry(g.mailButton);
}

}  // namespace zv::logger
