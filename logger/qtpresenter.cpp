/*
 * Shows log entries in one log window that is created when it is first needed, and runs the
 * options dialog modally over the active window. The first entry builds the window with a
 * system-information header and the support address from Logger.ini, adds the entry, and only then
 * shows the window and emits windowOpened. The window's closed signal clears window_ and emits
 * windowClosed, so the next entry builds a new window with a freshly collected header.
 */
#include "qtpresenter.h"

#include "logwindow.h"
#include "optionsdialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtuiservices.h"
#include "systeminfo.h"

namespace zv::logger {

CQtLogPresenter::CQtLogPresenter(std::filesystem::path programDir, QObject* parent)
    : QObject(parent), programDir_(std::move(programDir))
{}

// The QPointer reads null once the window has deleted itself on close, so only a window that is
// still open is deleted here.
CQtLogPresenter::~CQtLogPresenter() { delete window_.data(); }

void CQtLogPresenter::addWindowEntry(const std::string& text, const std::string& module)
{
    bool opened = false;
    if (!window_) {
        const std::string header = formatSystemHeader(collectSystemInfo(programDir_));
        const std::string address = ini::get((programDir_ / "Logger.ini").string(), "Support", "Address", "");
        window_ = new CLogWindow(QString::fromStdString(header), QString::fromStdString(address));
        window_->setAttribute(Qt::WA_DeleteOnClose);
        connect(window_, &CLogWindow::closed, this, [this] {
            // The window deletes itself; a later entry opens a new one.
            window_ = nullptr;
            emit windowClosed();
        });
        opened = true;
    }
    window_->addEntry(QString::fromStdString(text), QString::fromStdString(module));
    if (opened) {
        window_->showCentred();
        emit windowOpened();
    }
}

void CQtLogPresenter::editOptions(LoggerSettings& settings)
{
    CLoggerOptionsDialog dialog(ui::widgetOf(ui::activeWindow()));
    dialog.setChoice(choiceFromSettings(settings));
    if (dialog.exec() == QDialog::Accepted) settings = settingsFromChoice(settings, dialog.choice());
}

}  // namespace zv::logger
