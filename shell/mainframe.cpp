#include "mainframe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <utility>

#include "commandactions.h"
#include "commandids.h"
#include "customizedialog.h"
#include "floatablegrippernode.h"
#include "framedockingfeature.h"
#include "frameports.h"
#include "framerules.h"
#include "frameworkapp.h"
#include "menubar.h"
#include "menuresource.h"
#include "shellcodes.h"
#include "statusbar.h"
#include "toolbarmanager.h"
#include "zvviewhelper.h"
#include "shell/commands/commandrouter.h"
#include "shell/commands/zvviewport.h"
#include "shell/texts/interfacetexts.h"
#include "shell/texts/languagemenu.h"
#include "shell/texts/menutexts.h"
#include "shell/texts/qttexts.h"
#include "shell/texts/recentprojects.h"
#include "shell/update/updatecheck.h"
#include "shell/update/urlopener.h"
#include "shell/widgets/toolbarwidgets.h"
#include "platform/ui/activation.h"
#include "qtext.h"

namespace zv::shell {

namespace {}  // namespace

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
    connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::refreshCommands);
    activity_.start();
    refreshed_.start();
}

CMainFrame::~CMainFrame()
{
    idleTimer_.stop();
    updateTimer_.stop();
    updateCheck_.reset();
    if (router_) removeRouter(router_.get());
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
    // Qt's buttons (message boxes, dialogs) and the page view built from here on speak the interface language.
    qtTexts_ = std::make_unique<QtTexts>([this](std::string_view key) -> std::optional<std::string> {
        try {
            return lookupText(app_.translations(), key);
        } catch (const ComError&) {
            return std::nullopt;
        }
    });
    QCoreApplication::installTranslator(qtTexts_.get());
    staleKeys_ = std::make_unique<zv::ui::StaleKeysForwarder>();
    // A box over a floating pane hands the keys straight back to the pane as it goes, while the display still gives
    // them to the box: a window manager gives a closed box's keys to the main window rather than to a tool window,
    // and the return's own request after that would come later than another program the user activated meanwhile.
    staleKeys_->setHandsBackTo([this](const QWindow* back) {
        QWidget* window = keysReturn_ && !keysReturn_->servedTo ? keysReturn_->window.data() : nullptr;
        return window && window != this && window->isVisible() && isOwnWindow(window) && window->windowHandle() == back;
    });
    // Another program activated with none of the program's boxes up ends the return from a box: the user
    // comes back later by a way of their own, which the window activated then answers.
    activeWatch_ = std::make_unique<zv::ui::ActiveWindowWatch>([this](bool anotherProgram) {
        if (anotherProgram && !QApplication::activeModalWidget()) endKeysReturn();
    });

    // The command router, the interface texts and the other parts the frame's widgets use.
    createParts();

    // 2-3. The frame, its commands and the menu bar.
    actions_ = new CommandActions(this);
    actions_->setToolTipSource(
        [this](int command) { return QString::fromStdString(texts_->tooltip(std::string(commandString(command)))); });
    connect(actions_, &CommandActions::triggered, this, &CMainFrame::OnCommand);
    connect(actions_, &CommandActions::hovered, this, &CMainFrame::showPrompt);
    for (const Accelerator& a : acceleratorTable()) actions_->action(a.command);
    // Every help request of the frame opens the help (the command of Help Topics).
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("HelpKey"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [this] { OnCommand(ID_HELP_FINDER); });
    addAction(help);
    menuBar_ = new ZVMenuBar(actions_, this);
    setMenuBar(menuBar_);
    connect(menuBar_, &ZVMenuBar::popupAboutToShow, this, [this](QMenu* menu) {
        updateCommands();
        // A submenu is translated with its parent popup: its keys name the item that opens it.
        for (int i = 0; i < menuBar_->popupCount(); ++i)
            if (menuBar_->popup(i) == menu) translatePopup(menu, *texts_);
        emit popupAboutToShow(menu);
    });
    attachMenus();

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
    translateMenuBar(menuBar_, *texts_);

    // 11-13.
    UpdateTitle("");
    setEngineStatusText("Done");
    setEngineStatusText("");
    idleTimer_.start();
    updateTimer_.start();
    qApp->installEventFilter(this);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { noteActivity(); });
    updateCommands();
    created_ = true;
    return true;
}

void CMainFrame::createParts()
{
    shellPort_ = std::make_unique<CAppShellPort>(app_);
    framePort_ = std::make_unique<CFramePort>(*this);
    viewPort_ = std::make_unique<CZVViewPort>(
        [this]() -> IZVView* { return view_ && view_->hasView() ? view_->view() : nullptr; },
        [this] { return view_ && view_->isAncestorOf(QApplication::focusWidget()); });
    viewCalls_ = std::make_unique<CViewCalls>(*shellPort_, *viewPort_);
    if (!opener_) {
        ownOpener_ = std::make_unique<CXdgUrlOpener>();
        opener_ = ownOpener_.get();
    }
    texts_ = std::make_unique<CInterfaceTexts>(*shellPort_);
    router_ = std::make_unique<CCommandRouter>(*shellPort_, *framePort_, *viewPort_, *opener_);
    router_->setProgramPath(QCoreApplication::applicationFilePath().toStdString());
    addRouter(router_.get());
    widgets_ = std::make_unique<CToolbarWidgets>(*router_, *texts_);
    updateCheck_ = std::make_unique<CUpdateCheck>(*shellPort_, *opener_);
}

void CMainFrame::attachMenus()
{
    languageMenu_ = std::make_unique<CLanguageMenu>(*shellPort_, *texts_);
    languageMenu_->attach(menuBar_->submenu("&Language"));
    languageMenu_->onChosen([this] { translateMenuBar(menuBar_, *texts_); });
    recentMenu_ = std::make_unique<CRecentProjectsMenu>(*shellPort_, *router_);
    recentMenu_->attach(menuBar_->submenu("Recent &Projects"));
}

void CMainFrame::showPrompt(int command)
{
    if (closed_ || !texts_) return;
    const CInterfaceTexts::Prompt prompt = texts_->prompt(std::string(commandString(command)));
    if (prompt.restartIdleTimer) idleTimer_.start();
    if (statusBar_) statusBar_->setPaneText(kStatusMessage, QString::fromStdString(prompt.text));
}

void CMainFrame::createToolBars()
{
    setEngineStatusText("Creating toolbars ...");
    toolBars_ = new ZVToolBarManager(this, actions_, [this](int index) { return menuBar_->popup(index); });
    // The boxes and split buttons stand in place of their plain buttons.
    toolBars_->setWidgetFactory(
        [this](int command, QAction* action, QWidget* parent) { return widgets_->create(command, action, parent); });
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
    if (maximised)
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
    if (updateCheck_) updateCheck_->start();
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

namespace {
// How long after the last box closed the keys wait to go back where they were: the window manager answers the
// close by activating one of the program's windows long before; with none running, no return is served later.
constexpr int kKeysReturnBound = 2000;
}  // namespace

void CMainFrame::activatePageView()
{
    noteActivity();
    if (!view_ || !view_->hasView()) return;
    QWidget* active = QApplication::activeWindow();
    if (keysReturn_) {
        // A page shown from a box or dialog, or just after one closed: the return of the keys takes them there.
        keysReturn_->kept.assign(1, view_);
        keysReturn_->window = this;
        if (keysReturn_->servedTo) {
            keysReturn_->servedTo = this;
            if (active != this && isOwnWindow(active)) handActivation(this);
        }
    } else if (active != this && isOwnWindow(active)) {
        // Shown from a floating pane, the frame takes the activation from it (and its window's keys are the page
        // view's: those typed before the frame is active are held for it by a return served to it at once). With
        // no window of the program active there is nothing to answer: the window activated later takes the keys
        // its own way.
        handActivation(this);
        if (handedTo_ == this) {
            keysReturn_ = makeKeysReturn(this);
            keysReturn_->kept.assign(1, view_);
            keysReturn_->servedTo = this;
            keysReturn_->closed = true;
            keysReturn_->bound.start();
        }
    }
    setFocus();
    view_->setFocus();
    viewCalls_->activate();
}

bool CMainFrame::isOwnWindow(const QWidget* w) const
{
    if (!w || !w->isWindow() || w->isModal()) return false;
    if (w == this) return true;
    // Panes and bars floating off the frame; boxes, dialogs and menus are not among them.
    if (w->windowType() != Qt::Tool) return false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == this) return true;
    return false;
}

void CMainFrame::activationMoved()
{
    if (closed_ || !created_) return;
    QWidget* active = QApplication::activeWindow();
    QWidget* own = isOwnWindow(active) ? active : nullptr;
    if (own && own == handedTo_) handedTo_ = nullptr;
    // A floating bar activated by a press on one of its buttons after the button was released.
    if (own && own == barClick_ && !QApplication::mouseButtons()) {
        barClick_ = nullptr;
        QWidget* back = barReturn_;
        if (back && back->isVisible() && isOwnWindow(back)) handActivationAsTheUser(back);
    } else if (own && own != barClick_) {
        barClick_ = nullptr;
    }
    QWidget* left = activeOwn_;
    // The window the return was served to is active: the keys held for it go there now.
    if (own && keysReturn_ && keysReturn_->servedTo == own) endKeysReturn();
    if (own == left) return;
    activeOwn_ = own;
    // A bar floating off the frame takes the activation with a click on it; a button of it gives it back.
    if (own && qobject_cast<QToolBar*>(own) && left && !qobject_cast<QToolBar*>(left)) barReturn_ = left;
    // A floating pane docked or closed while it had the activation (it is lost as the pane hides): the window
    // manager gives it to the window active before, maybe another program's, or to none; the frame takes it, as
    // when the pane shows a page.
    if (left && left != this && own != this && (left->isHidden() || !left->isWindow()) && isVisible() &&
        !isMinimized()) {
        handActivationAsTheUser(this);
        return;
    }
    // Lost to a box of the program or to another program; from one of the program's windows to another the
    // keys follow the user.
    if (!own || left) return;
    // Back from a box or dialog of the program's own the keys go where the user was typing; activated from
    // outside the program the page view takes them.
    if (keysReturn_) {
        if (!keysReturn_->servedTo) serveKeysReturn(own);
    } else if (own == this) {
        activatePageView();
    }
}

void CMainFrame::boxShown()
{
    // A box shown once the return was served ends it (its keys go where it was served); a box over another,
    // or shown before the return from the last one was served, answers to the same return.
    if (keysReturn_ && keysReturn_->servedTo) endKeysReturn();
    if (keysReturn_) {
        keysReturn_->bound.stop();
        keysReturn_->closed = false;
        return;
    }
    QWidget* window = activeOwn_;
    if (!window || !window->isVisible() || !isOwnWindow(window)) return;
    auto made = makeKeysReturn(window);
    for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget()) made->kept.emplace_back(w);
    if (made->kept.empty()) return;
    keysReturn_ = std::move(made);
}

std::unique_ptr<CMainFrame::KeysReturn> CMainFrame::makeKeysReturn(QWidget* window)
{
    auto made = std::make_unique<KeysReturn>();
    made->window = window;
    made->bound.setSingleShot(true);
    made->bound.setInterval(kKeysReturnBound);
    connect(&made->bound, &QTimer::timeout, this, &CMainFrame::keysReturnBoundReached);
    return made;
}

void CMainFrame::boxClosed(QWidget* box)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!keysReturn_ || (modal && modal != box)) return;
    // Closed while another program has the activation, the box has no return: the user comes back their own way.
    if (zv::ui::anotherProgramActive()) {
        endKeysReturn();
        return;
    }
    keysReturn_->closed = true;
    keysReturn_->bound.start();
}

void CMainFrame::keysReturnBoundReached()
{
    // The program may have read nothing for the while (a loaded machine): where the window manager answered the
    // close already, naming one of the program's windows whose activation is still unread, the return waits for
    // that activation once more.
    QWidget* named = zv::ui::shownWindowNamedActive();
    if (keysReturn_ && !keysReturn_->waitedAgain && isOwnWindow(named) && named != QApplication::activeWindow()) {
        keysReturn_->waitedAgain = true;
        keysReturn_->bound.start();
        return;
    }
    endKeysReturn();
}

void CMainFrame::endKeysReturn()
{
    const std::unique_ptr<KeysReturn> ended = std::move(keysReturn_);
    if (!ended) return;
    // Served or not, the keys go where the user was going back to: a window the display gave them to meanwhile
    // (the one under the pointer, a pane the window manager activated) is not the one they were typed for.
    QWidget* to = ended->servedTo ? ended->servedTo.data() : ended->window.data();
    QWindow* toWindow = to && to->isVisible() && isOwnWindow(to) ? to->windowHandle() : nullptr;
    // Ended with another program's window active (the user went there, whatever ended the return), the keys the
    // display handed the program meanwhile were typed for that program, not for one of the program's windows: the
    // window manager had not moved the keys there yet. They go nowhere.
    if (!ended->held.empty() && zv::ui::anotherProgramActive()) return;
    for (KeysReturn::Held& h : ended->held) {
        QWindow* window = toWindow ? toWindow : h.addressed.data();
        // Nowhere to go (the window it was typed for closed meanwhile): the key is dropped.
        if (window && window->isVisible()) zv::ui::passOnKey(window, *h.key);
    }
}

bool CMainFrame::holdForTheReturn(QWindow* window, QEvent* event)
{
    if (!keysReturn_ || !keysReturn_->closed || QApplication::activeModalWidget()) return false;
    QWidget* owner = keysReturn_->servedTo ? keysReturn_->servedTo.data() : keysReturn_->window.data();
    // The keys of the window they return to, and those the stale-keys forwarder takes (a closed box's, and
    // any typed behind them, which it passes on through here in their order), are not held here.
    // Behind a key held already, every key waits its turn, whatever window it was typed for.
    const bool behind = !keysReturn_->held.empty();
    if (!window->isVisible() || staleKeys_->holding()) return false;
    // The return's own window takes the keys the display hands it; a key passed on to it (a closed box's) waits until
    // it is active, as a key typed then would reach it: before, its shortcuts (the frame's Save) are not asked.
    if (!behind && owner && owner->windowHandle() == window && (event->spontaneous() || owner->isActiveWindow()))
        return false;
    // A menu the user pops up takes its own keys.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return false;
    // The key itself is held: no shortcut is asked about it before it goes where the return decides.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    keysReturn_->held.push_back({window, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone()))});
    return true;
}

void CMainFrame::serveKeysReturn(QWidget* activated)
{
    KeysReturn& served = *keysReturn_;
    const std::vector<QPointer<QWidget>>& kept = served.kept;
    QWidget* window = served.window;
    auto takesKeys = [window](QWidget* w) {
        return w && w->window() == window && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    };
    QWidget* target = nullptr;
    // The part the user was in (a pane, the page view): the outermost of the kept ones still there.
    QWidget* part = nullptr;
    for (const QPointer<QWidget>& w : kept)
        if (w) part = w;
    auto inPageView = [this](QWidget* w) { return w && view_ && (w == view_ || view_->isAncestorOf(w)); };
    const bool pageView = window == this && inPageView(part);
    // A pane that was closed or docked meanwhile leaves the keys where the activation went.
    if (window && window->isVisible() && isOwnWindow(window)) {
        // Within that part, the widget that holds its keys now (an editor the part opened again
        // while the box was up); else the nearest of the kept ones that is still there (the list
        // around an editor that closed).
        target = window->focusWidget();
        if (!takesKeys(target) || !part || (part != target && !part->isAncestorOf(target))) {
            target = nullptr;
            for (const QPointer<QWidget>& w : kept) {
                if (takesKeys(w)) {
                    target = w;
                    break;
                }
            }
        }
    }
    // Keys that were in the page view go back there the page view's way, also when none of its
    // widgets takes keys of its own (the page view itself, kept for a page just shown).
    if (pageView || !target || inPageView(target)) {
        served.servedTo = target || pageView || activated == this ? static_cast<QWidget*>(this) : activated;
        if (served.servedTo == this) activatePageView();
        if (keysReturn_ && keysReturn_->servedTo == activated) endKeysReturn();
        return;
    }
    noteActivity();
    target->setFocus(Qt::ActiveWindowFocusReason);
    served.servedTo = window;
    if (window != activated)
        handActivation(window);
    else
        endKeysReturn();
}

void CMainFrame::handActivation(QWidget* window)
{
    // Another program's activation, asked for or made after a box closed, is the user's: none of the program's
    // windows takes it back.
    if (zv::ui::anotherProgramActive()) return;
    handedTo_ = window;
    window->activateWindow();
}

void CMainFrame::clickedIn(QWidget* widget)
{
    QWidget* window = widget->window();
    barClick_ = nullptr;
    if (!isOwnWindow(window)) return;
    // A button of a floating bar leaves the keys where they were: the window manager activates the bar
    // with the press, and the bar gives the activation back once the button is released (a request
    // stamped with the press itself would lose against the press's own activation).
    if (qobject_cast<QToolBar*>(window) && !(widget->focusPolicy() & Qt::ClickFocus)) {
        QWidget* back = activeOwn_ == window ? barReturn_.data() : activeOwn_.data();
        if (back && back != window && back->isVisible() && isOwnWindow(back)) {
            barClick_ = window;
            barReturn_ = back;
        }
        return;
    }
    // The window clicked gets the activation and the keys, whatever was to return or handed before the click.
    endKeysReturn();
    if (handedTo_ != window && (handedTo_ || QApplication::activeWindow() != window)) handActivation(window);
}

void CMainFrame::handActivationAsTheUser(QWidget* window)
{
    // Asked for as the user's act: a bar's activation came from the user's own press, and a request of the
    // program's, stamped no later than that press or its release, would lose against it; the window manager
    // would weigh one after a pane the user closed against the program it activates then.
    handedTo_ = window;
    zv::ui::activateAsTheUser(window);
}

void CMainFrame::barButtonReleased()
{
    // Given back once the bar has the activation; else when it arrives (activationMoved).
    if (!barClick_ || QApplication::activeWindow() != barClick_) return;
    barClick_ = nullptr;
    if (barReturn_ && barReturn_->isVisible() && isOwnWindow(barReturn_)) handActivationAsTheUser(barReturn_);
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
    if (!view_ || !viewCalls_) return;
    const Variant url = viewCalls_->exec(VIEWCMD_GETURL, Variant::missing());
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
    for (ICommandRouter* r : routers_) {
        if (r->onCommand(command)) {
            // The menus and bars show at once what the command changed (a pane, a bar, the view's state).
            if (!closed_) updateCommands();
            return;
        }
    }
}

CommandState CMainFrame::commandState(int command)
{
    CommandState state;
    if (closed_) return state;
    for (ICommandRouter* r : routers_)
        if (r->onUpdateCommand(command, state)) return state;
    return CommandState{};  // nobody handles it yet
}

namespace {
// After input or an engine event the states follow for a while (what it started may
// finish later: a page loading); otherwise they are checked now and then only, so that
// an idle program costs nothing.
constexpr qint64 kBusyMs = 1500;
constexpr qint64 kIdleRefreshMs = 2000;
}  // namespace

void CMainFrame::refreshCommands()
{
    if (activity_.elapsed() < kBusyMs || refreshed_.elapsed() >= kIdleRefreshMs) updateCommands();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) &&
        watched->isWindowType()) {
        if (holdForTheReturn(static_cast<QWindow*>(watched), event)) return true;
        // The shortcut map, asked next, skips a disabled action: the one the key names is brought up to date now
        // (the idle refresh may not have run since a project or page opened).
        if (type == QEvent::ShortcutOverride) refreshCommandOf(*static_cast<QKeyEvent*>(event));
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Drop:
    case QEvent::ShortcutOverride: noteActivity(); break;
    default: break;
    }
    // The user's clicks, once each (not again as a press goes up to the parents of the widget pressed).
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        watched->isWidgetType() && event->spontaneous()) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const quint64 at = static_cast<QInputEvent*>(event)->timestamp();
        if (std::exchange(press ? lastPress_ : lastRelease_, at) != at) {
            if (press)
                clickedIn(static_cast<QWidget*>(watched));
            else
                barButtonReleased();
        }
    }
    // The program's boxes and dialogs make and bound the return of the keys.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && static_cast<QWidget*>(watched)->isModal()) {
        if (event->type() == QEvent::Show)
            boxShown();
        else
            boxClosed(static_cast<QWidget*>(watched));
    }
    // The activation moves between the frame, the panes floating off it and the program's boxes.
    if (event->type() == QEvent::ActivationChange && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        activationMoved();
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::updateCommands()
{
    if (closed_ || !actions_) return;
    refreshed_.restart();
    for (const auto& [command, action] : actions_->actions()) applyState(command, action);
    setStatusMode();
    if (router_) {
        router_->updateControls();
        if (statusBar_) statusBar_->setOvertype(router_->overtypeLit());
    }
}

void CMainFrame::applyState(int command, QAction* action)
{
    const CommandState state = commandState(command);
    action->setEnabled(state.enabled);
    if (action->isCheckable()) action->setChecked(state.checked);
}

void CMainFrame::refreshCommandOf(const QKeyEvent& key)
{
    if (closed_ || !actions_) return;
    const std::optional<int> command = CommandActions::acceleratorCommand(QKeySequence(key.keyCombination()));
    if (!command) return;
    const auto& actions = actions_->actions();
    if (auto it = actions.find(*command); it != actions.end()) applyState(it->first, it->second);
}

void CMainFrame::customizeToolBars()
{
    ZVCustomizeDialog dialog(
        toolBars_, actions_, menuBar_,
        [this](std::string_view key, std::string_view english) { return text(key, english); }, this);
    dialog.exec();
    updateCommands();
}

// --- window events ------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (closed_ || !created_) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (view_ && viewCalls_ && !viewCalls_->canClose()) {
        event->ignore();
        return;
    }
    // The project closes first, so that Cancel in its save question keeps the program open
    // (the engine would ask once more when it quits). So does a save that could not write a file, or
    // kept one as another program left it: the changes stay, and a failure says why, once.
    if (IZVProject* project = app_.project()) {
        const HRESULT hr = project->Close();
        if (FAILED(hr)) app_.ReportComError(ComError(hr), 0);
        if (hr != S_OK) {
            event->ignore();
            return;
        }
    }
    closed_ = true;
    idleTimer_.stop();
    updateTimer_.stop();
    if (recentMenu_) recentMenu_->drop();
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
    if (event->type() == QEvent::WindowStateChange && docking_) {
        docking_->windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState(), windowState());
    }
}

}  // namespace zv::shell
