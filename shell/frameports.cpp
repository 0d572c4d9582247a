#include "frameports.h"

#include <QApplication>

#include "framedockingfeature.h"
#include "frameworkapp.h"
#include "mainframe.h"
#include "statusbar.h"
#include "toolbarmanager.h"

namespace zv::shell {

IZVApplication* CAppShellPort::application() { return app_.application(); }
IZVProject* CAppShellPort::project() { return app_.project(); }
IZVPages* CAppShellPort::pages() { return app_.pages(); }
IOptionsData* CAppShellPort::options() { return app_.options(); }
IZVTranslations* CAppShellPort::translations() { return app_.translations(); }

void CAppShellPort::reportComError(const ComError& error, int code) { app_.ReportComError(error, code); }

void CAppShellPort::traceCode(int level, int code) { app_.TraceCode(level, code); }

Variant CAppShellPort::showDialogPage(const std::string& relativePath, const Variant& arg1, const Variant& arg2)
{
    // An empty second argument is one the caller did not give.
    return app_.ShowDialogPage(relativePath, arg1, arg2.isEmpty() ? Variant::missing() : arg2);
}

void CFramePort::updateTitle(const std::string& projectName) { frame_.UpdateTitle(projectName); }

bool CFramePort::paneShown(int pane) { return frame_.docking() && frame_.docking()->isPaneShown(pane); }

void CFramePort::showPane(int pane, bool show)
{
    if (frame_.docking()) frame_.docking()->showPane(pane, show);
}

bool CFramePort::toolBarShown(int toolBar)
{
    return frame_.toolBarManager() && frame_.toolBarManager()->isBarShown(toolBar);
}

void CFramePort::showToolBar(int toolBar, bool show)
{
    if (frame_.toolBarManager()) frame_.toolBarManager()->showBar(toolBar, show);
}

bool CFramePort::statusBarShown() { return frame_.statusBarWidget() && !frame_.statusBarWidget()->isHidden(); }

void CFramePort::showStatusBar(bool show)
{
    if (frame_.statusBarWidget()) frame_.statusBarWidget()->setVisible(show);
}

void CFramePort::customizeToolBars() { frame_.customizeToolBars(); }

void CFramePort::closeFrame() { frame_.close(); }

void CFramePort::setWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::string CFramePort::keptAddress() { return frame_.keptAddress().toStdString(); }

bool CFramePort::addressChanged() { return frame_.addressChanged(); }

void CFramePort::takeAddress() { frame_.takeAddress(); }

}  // namespace zv::shell
