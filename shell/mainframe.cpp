#include "mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

#include "commandactions.h"
#include "commandids.h"
#include "customizedialog.h"
#include "dockingfeature.h"
#include "framerules.h"
#include "frameworkapp.h"
#include "gripperdock.h"
#include "menubar.h"
#include "menuresource.h"
#include "shellcodes.h"
#include "statusbar.h"
#include "texts.h"
#include "toolbarmanager.h"
#include "zvviewhelper.h"

namespace zv::shell {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The View menu's pane and toolbar commands.
struct Toggle {
    int command;
    int target;
};
constexpr Toggle kPaneToggles[] = {
    {ID_VIEW_PROJECTEXPLORER, kPaneProjectExplorer},
    {ID_VIEW_PROPERTIES, kPaneProperties},
    {ID_VIEW_TOOLBOX, kPaneToolbox},
    {ID_VIEW_MESSAGES, kPaneMessages},
};
constexpr Toggle kBarToggles[] = {
    {ID_VIEW_TB_STANDARD, kBarStandard},     {ID_VIEW_TB_TABLE, kBarTable},   {ID_VIEW_TB_FORMATTING, kBarFormatting},
    {ID_VIEW_TB_POSITIONING, kBarPositioning}, {ID_VIEW_TB_WEBBAR, kBarWebBar},
};

std::optional<int> toggleTarget(const Toggle* begin, const Toggle* end, int command)
{
    for (const Toggle* t = begin; t != end; ++t)
        if (t->command == command) return t->target;
    return std::nullopt;
}

}  // namespace

CMainFrame::CMainFrame(CZVFrameworkApp& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        setGeometry(avail.adjusted(avail.width() / 16, avail.height() / 16, -avail.width() / 16, -avail.height() / 16));
    }
    idleTimer_.setInterval(kIdlePromptMs);
    connect(&idleTimer_, &QTimer::timeout, this, &CMainFrame::showIdlePrompt);
    updateTimer_.setInterval(200);
    connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::updateCommands);
}

CMainFrame::~CMainFrame()
{
    idleTimer_.stop();
    updateTimer_.stop();
    // The panes are hidden while the base classes delete them: nothing of this class may run then.
    for (QDockWidget* dock : findChildren<QDockWidget*>()) dock->disconnect(this);
    sinks_.DisconnectSinks();
    if (view_) view_->Destroy();
}

QString CMainFrame::text(std::string_view key, std::string_view english) const
{
    try {
        return QString::fromStdString(textOr(app_.translations(), key, english));
    } catch (const ComError&) {
        return qs(english);
    }
}

void CMainFrame::setEngineStatusText(const char* text)
{
    if (IZVApplication* engine = app_.application()) engine->put_StatusText(Bstr(text));
}

bool CMainFrame::create()
{
    // 1. The engine and its sub-objects.
    if (!app_.StartEngine()) return false;

    // 2-3. The frame, its commands and the menu bar.
    actions_ = new CommandActions(this);
    connect(actions_, &CommandActions::triggered, this, &CMainFrame::OnCommand);
    for (const Accelerator& a : acceleratorTable()) actions_->action(a.command);
    menuBar_ = new ZVMenuBar(actions_, this);
    setMenuBar(menuBar_);
    connect(menuBar_, &ZVMenuBar::popupAboutToShow, this, [this](QMenu* menu) {
        updateCommands();
        emit popupAboutToShow(menu);
    });

    // 4. The page view in the middle.
    view_ = new CZVViewHelper(this);
    setCentralWidget(view_);
    if (view_->Create(app_) == CZVViewHelper::Created::No) return false;

    // 5-7. Toolbars, status bar and its mode.
    createToolBars();
    createStatusBar();
    setStatusMode();

    // 8. The engine's and the view's events.
    if (!sinks_.ConnectSinks(app_, view_->hasView() ? view_->view() : nullptr, this)) return false;

    // 9. The panes.
    setEngineStatusText("Creating docking windows ...");
    docking_ = new ZVFrameDockingFeature(this, [this](int code) { app_.TraceCode(0, code); });
    docking_->CreatePanes([this](int pane) { return CreatePane(pane); });
    setEngineStatusText("Restoring docking windows state ...");

    // 10. The menu bar's captions in the user's language.
    menuBar_->translateCaptions(app_.translations(),
                                [this](const ComError& e, int code) { app_.ReportComError(e, code); });

    // 11-13.
    UpdateTitle("");
    setEngineStatusText("Done");
    setEngineStatusText("");
    idleTimer_.start();
    updateTimer_.start();
    updateCommands();
    created_ = true;
    return true;
}

void CMainFrame::createToolBars()
{
    setEngineStatusText("Creating toolbars ...");
    toolBars_ = new ZVToolBarManager(this, actions_, [this](int index) { return menuBar_->popup(index); });
    toolBars_->createToolBars();
    setEngineStatusText("Restoring toolbars state ...");
    toolBars_->loadState();
}

void CMainFrame::createStatusBar()
{
    statusBar_ = new ZVStatusBar(this);
    setStatusBar(statusBar_);
}

ZVFloatableGripperNode* CMainFrame::CreatePane(int pane)
{
    const PaneInfo* info = paneInfo(pane);
    if (!info) {
        app_.TraceCode(0, kCodeUnknownPane);
        return nullptr;
    }
    QString caption = qs(info->caption);
    try {
        if (auto t = lookupText(app_.translations(), info->captionKey)) caption = QString::fromStdString(*t);
    } catch (const ComError& e) {
        app_.ReportComError(e, kCodeTranslation);
    }
    auto* dialog = new CPaneDialog(*info, this);
    dialog->createControl(app_.application());
    auto* node = new ZVFloatableGripperNode(pane, caption, this);
    node->setWidget(dialog);
    connect(node, &ZVFloatableGripperNode::closeRequested, this, [this](int p) { docking_->showPane(p, false); });
    connect(node, &QDockWidget::visibilityChanged, this, [this] { updateCommands(); });
    panes_[pane] = dialog;
    return node;
}

CPaneDialog* CMainFrame::paneDialog(int pane) const
{
    auto it = panes_.find(pane);
    return it == panes_.end() ? nullptr : it->second;
}

void CMainFrame::showFrame()
{
    const bool maximised = docking_ && docking_->restorePlacement();
    if (maximised) showMaximized();
    else showNormal();
    raise();
    activateWindow();
    // The preferred pane sizes need the frame's own size first.
    QTimer::singleShot(0, this, [this] {
        if (docking_ && !laidOut_) {
            laidOut_ = true;
            docking_->applyPreferredRects();
        }
    });
}

void CMainFrame::UpdateTitle(const std::string& projectName)
{
    setWindowTitle(QString::fromStdString(frameTitle(projectName, kAppTitle)));
}

// --- status bar -----------------------------------------------------------------

void CMainFrame::setStatusMode()
{
    if (statusBar_) statusBar_->setShowPanes(statusShowsPanes(app_.pages()));
}

void CMainFrame::setIdleInterval(int milliseconds)
{
    idleTimer_.setInterval(milliseconds);
    if (idleTimer_.isActive()) idleTimer_.start();
}

void CMainFrame::showIdlePrompt()
{
    if (statusBar_) statusBar_->setPaneText(kStatusMessage, text(kIdlePromptKey, kIdlePromptText));
}

void CMainFrame::setMessageText(const std::string& text)
{
    idleTimer_.start();
    if (statusBar_) statusBar_->setPaneText(kStatusMessage, QString::fromStdString(text));
}

void CMainFrame::setStatusPaneText(int pane, const std::string& text)
{
    // The bar has panes 0 to 2; any other number names nothing.
    if (statusBar_ && pane > kStatusMessage && pane <= kStatusOvertype)
        statusBar_->setPaneText(pane, QString::fromStdString(text));
}

// --- event reactions ------------------------------------------------------------

void CMainFrame::activatePageView()
{
    if (!view_ || !view_->hasView()) return;
    setFocus();
    view_->setFocus();
    view_->Activate();
}

void CMainFrame::showPane(int pane)
{
    if (docking_) docking_->showPane(pane, true);
}

void CMainFrame::showWebBar(bool webBar)
{
    // Swapped at the next layout pass, once the events of this change are done.
    const bool first = !pendingWebBar_;
    pendingWebBar_ = webBar;
    if (first) QTimer::singleShot(0, this, &CMainFrame::applyPendingBars);
}

void CMainFrame::applyPendingBars()
{
    if (!pendingWebBar_ || !toolBars_) return;
    const bool webBar = *pendingWebBar_;
    pendingWebBar_.reset();
    toolBars_->showBar(kBarWebBar, webBar);
    toolBars_->showBar(kBarFormatting, !webBar);
}

void CMainFrame::refreshAddress()
{
    if (!view_) return;
    const Variant url = view_->Exec(VIEWCMD_GETURL);
    address_ = QString::fromStdU16String(url.vt() == VT_BSTR ? url.bstrVal().str() : url.toString());
    addressChanged_ = true;
}

// --- keys -----------------------------------------------------------------------

bool CMainFrame::translateFrameAccelerator(const QKeyEvent& event)
{
    std::optional<int> command = CommandActions::acceleratorCommand(QKeySequence(event.keyCombination()));
    if (!command) return false;
    if (commandState(*command).enabled) OnCommand(*command);
    return true;
}

bool CMainFrame::translateViewAccelerator(const QKeyEvent& event)
{
    return view_ && view_->TranslateAccelerator(event);
}

// --- commands -------------------------------------------------------------------

void CMainFrame::addRouter(ICommandRouter* router) { routers_.push_back(router); }

void CMainFrame::removeRouter(ICommandRouter* router) { std::erase(routers_, router); }

void CMainFrame::OnCommand(int command)
{
    if (closed_) return;
    if (frameCommand(command)) return;
    for (ICommandRouter* r : routers_)
        if (r->onCommand(command)) return;
}

CommandState CMainFrame::commandState(int command)
{
    CommandState state;
    if (closed_) return state;
    if (frameCommandState(command, state)) return state;
    for (ICommandRouter* r : routers_)
        if (r->onUpdateCommand(command, state)) return state;
    return CommandState{};  // nobody handles it yet
}

void CMainFrame::updateCommands()
{
    if (closed_ || !actions_) return;
    for (const auto& [command, action] : actions_->actions()) {
        const CommandState state = commandState(command);
        action->setEnabled(state.enabled);
        if (action->isCheckable()) action->setChecked(state.checked);
    }
    setStatusMode();
}

bool CMainFrame::frameCommand(int command)
{
    if (auto pane = toggleTarget(std::begin(kPaneToggles), std::end(kPaneToggles), command)) {
        if (docking_) docking_->showPane(*pane, !docking_->isPaneShown(*pane));
        updateCommands();
        return true;
    }
    if (auto bar = toggleTarget(std::begin(kBarToggles), std::end(kBarToggles), command)) {
        if (toolBars_) toolBars_->showBar(*bar, !toolBars_->isBarShown(*bar));
        updateCommands();
        return true;
    }
    switch (command) {
    case ID_VIEW_STATUS_BAR:
        if (statusBar_) statusBar_->setVisible(statusBar_->isHidden());
        return true;
    case ID_VIEW_CUSTOMIZE: {
        ZVCustomizeDialog dialog(toolBars_, actions_, menuBar_,
                                 [this](std::string_view key, std::string_view english) { return text(key, english); },
                                 this);
        dialog.exec();
        updateCommands();
        return true;
    }
    case ID_APP_EXIT: close(); return true;
    case ID_APP_ABOUT: app_.ShowAbout(); return true;
    case ID_NEXT_PANE:
    case ID_PREV_PANE: return true;
    default: return false;
    }
}

bool CMainFrame::frameCommandState(int command, CommandState& state)
{
    if (auto pane = toggleTarget(std::begin(kPaneToggles), std::end(kPaneToggles), command)) {
        state.enabled = docking_ != nullptr;
        state.checked = docking_ && docking_->isPaneShown(*pane);
        return true;
    }
    if (auto bar = toggleTarget(std::begin(kBarToggles), std::end(kBarToggles), command)) {
        state.enabled = toolBars_ != nullptr;
        state.checked = toolBars_ && toolBars_->isBarShown(*bar);
        return true;
    }
    switch (command) {
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_CUSTOMIZE:
    case ID_APP_EXIT:
    case ID_APP_ABOUT:
    case ID_NEXT_PANE:
    case ID_PREV_PANE: state.enabled = true; return true;
    default: return false;
    }
}

// --- window events ------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (closed_ || !created_) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (view_ && !view_->CanClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    idleTimer_.stop();
    updateTimer_.stop();
    if (toolBars_) toolBars_->saveState();
    if (docking_) docking_->SaveLayout();
    sinks_.DisconnectSinks();
    app_.StopEngine();
    if (view_) view_->Destroy();
    event->accept();
}

void CMainFrame::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // The first hide of the run (the frame closing) keeps the placement.
    if (!event->spontaneous() && !placementSaved_ && docking_ && closed_) {
        placementSaved_ = true;
        docking_->savePlacement();
    }
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !closed_ && created_) {
        activatePageView();
    } else if (event->type() == QEvent::WindowStateChange && docking_) {
        docking_->windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState(), windowState());
    }
}

}  // namespace zv::shell
