#pragma once
// CMainFrame: the program's one window. Menu bar, five toolbars, status bar,
// the page view in the middle and four docking panes around it; it connects
// to the engine's events, shows the idle prompt, keeps its title, and saves
// its bars, panes and placement when it closes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QKeyEvent>
#include <QWindow>

#include "commands/icommandrouter.h"
#include "eventsinks.h"
#include "panedialog.h"
#include "platform/ui/activation.h"
#include "platform/ui/stalekeys.h"

namespace zv::shell {

class QtTexts;

class CAppShellPort;
class CCommandRouter;
class CFramePort;
class CInterfaceTexts;
class CLanguageMenu;
class CRecentProjectsMenu;
class CToolbarWidgets;
class CUpdateCheck;
class CZVFrameworkApp;
class CZVViewHelper;
class CZVViewPort;
class CViewCalls;
class IUrlOpener;
class CommandActions;
class ZVFloatableGripperNode;
class ZVFrameDockingFeature;
class ZVMenuBar;
class ZVStatusBar;
class ZVToolBarManager;

class CMainFrame : public QMainWindow, public IFrameEventTarget, public IPaneKeyTarget {
    Q_OBJECT

public:
    explicit CMainFrame(CZVFrameworkApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Where addresses and the help file are opened (the user's browser unless a
    // test gives its own); set before create().
    void setUrlOpener(IUrlOpener* opener) { opener_ = opener; }

    // Starts the engine and builds the frame; false when any step fails (the
    // frame must then not be shown).
    bool create();
    // The saved placement (maximised on the first run), shown and laid out;
    // then the daily update check starts (before the start-up project opens).
    void showFrame();
    // The panes have had their first sizes (after the frame was shown and sized).
    bool laidOut() const { return laidOut_; }
    // Whether the keys wait to go back where they were when one of the program's boxes showed.
    bool returningKeys() const { return keysReturn_ != nullptr; }

    // The title with a project name ("" for none).
    void UpdateTitle(const std::string& projectName);

    // Commands go to the routers added, in order (the command router of the
    // shell's parts first; it reaches the frame's own actions through CFramePort).
    void addRouter(ICommandRouter* router);
    void removeRouter(ICommandRouter* router);
    void OnCommand(int command);
    CommandState commandState(int command);
    // Brings every command's enabled and checked state up to date (idle time).
    void updateCommands();
    // The toolbar customising dialog (Customize Toolbars).
    void customizeToolBars();

    // The status bar's mode from the active page.
    void setStatusMode();
    // The idle prompt's period (5 seconds; tests shorten it).
    void setIdleInterval(int milliseconds);

    CZVFrameworkApp& app() const { return app_; }
    CZVViewHelper* viewHelper() const { return view_; }
    ZVStatusBar* statusBarWidget() const { return statusBar_; }
    ZVFrameDockingFeature* docking() const { return docking_; }
    ZVToolBarManager* toolBarManager() const { return toolBars_; }
    ZVMenuBar* menuBarWidget() const { return menuBar_; }
    CommandActions* commandActions() const { return actions_; }
    // The router of the commands that the frame does not handle itself; null before create().
    CCommandRouter* router() const { return router_.get(); }
    CInterfaceTexts* interfaceTexts() const { return texts_.get(); }
    CUpdateCheck* updateCheck() const { return updateCheck_.get(); }
    // The status-bar prompt of a command (the pointer rests on its item or button).
    void showPrompt(int command);
    CPaneDialog* paneDialog(int pane) const;
    ZVFloatableGripperNode* CreatePane(int pane);
    const CEventSinks& sinks() const { return sinks_; }
    // The current page address and whether it changed since the address box took it.
    const QString& keptAddress() const { return address_; }
    bool addressChanged() const { return addressChanged_; }
    void takeAddress() { addressChanged_ = false; }
    // A translated text, or the English one when the translation has none.
    QString text(std::string_view key, std::string_view english) const;

    // IFrameEventTarget
    void activatePageView() override;
    void updateTitle(const std::string& projectName) override { UpdateTitle(projectName); }
    void showPane(int pane) override;
    void setStatusPaneText(int pane, const std::string& text) override;
    void setMessageText(const std::string& text) override;
    void showWebBar(bool webBar) override;
    void refreshAddress() override;

    // IPaneKeyTarget
    bool translateFrameAccelerator(const QKeyEvent& event) override;
    bool translateViewAccelerator(const QKeyEvent& event) override;

signals:
    // A menu popup is about to drop (its texts and lists are filled then).
    void popupAboutToShow(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createToolBars();
    void createStatusBar();
    void showIdlePrompt();
    void applyPendingBars();
    void setEngineStatusText(const char* text);
    void createParts();
    void attachMenus();
    // Something happened that may change what the commands may do (input, the engine, the clipboard).
    void noteActivity() { activity_.restart(); }
    void refreshCommands();
    // One command's enabled and checked state copied into its action.
    void applyState(int command, QAction* action);
    // The state of the command whose shortcut key is, brought up to date before the shortcut map is asked.
    void refreshCommandOf(const QKeyEvent& key);
    // The keys' return after the program's own boxes and dialogs (see KeysReturn below).
    bool isOwnWindow(const QWidget* w) const;
    void activationMoved();
    void boxShown();
    void boxClosed(QWidget* box);
    void serveKeysReturn(QWidget* activated);
    void keysReturnBoundReached();
    struct KeysReturn;
    // A return of the keys to window, bounded from when its bound is started.
    std::unique_ptr<KeysReturn> makeKeysReturn(QWidget* window);
    void endKeysReturn();
    // A key for window held by the pending return (true: the event goes no further now).
    bool holdForTheReturn(QWindow* window, QEvent* event);
    // Asks for the activation of one of the program's windows; a click elsewhere overrules the request.
    void handActivation(QWidget* window);
    // A mouse button pressed on widget: the user's choice of where the keys go.
    void clickedIn(QWidget* widget);
    // A mouse button released: a floating bar whose button was pressed gives the activation back.
    void barButtonReleased();
    // The same asked for as the user's own act (a bar's button released, a floating pane docked or closed).
    void handActivationAsTheUser(QWidget* window);

    CZVFrameworkApp& app_;
    CZVViewHelper* view_ = nullptr;
    ZVStatusBar* statusBar_ = nullptr;
    ZVFrameDockingFeature* docking_ = nullptr;
    std::map<int, CPaneDialog*> panes_;
    CEventSinks sinks_;
    QString address_;
    bool addressChanged_ = false;
    ZVToolBarManager* toolBars_ = nullptr;
    ZVMenuBar* menuBar_ = nullptr;
    CommandActions* actions_ = nullptr;
    std::vector<ICommandRouter*> routers_;
    QTimer idleTimer_;         // timer 1004: the idle prompt
    QTimer updateTimer_;       // command states in idle time
    QElapsedTimer activity_;   // since the last input or engine event
    QElapsedTimer refreshed_;  // since the command states were last brought up to date
    std::optional<bool> pendingWebBar_;
    bool created_ = false;
    bool closed_ = false;
    bool placementSaved_ = false;
    bool laidOut_ = false;
    // The return of the keys after the program's own boxes and dialogs: where the keys were (the widget
    // that had them and its parents up to its window, the frame or a pane floating off it) when a box showed
    // over one of the program's windows; or, served to the frame at once, when a page shown from a floating pane
    // takes the activation from it (the keys typed in the pane meanwhile are the page's). It is served once, as the
    // immediate answer to the close of the last box up: the first activation of one of the program's windows after that
    // close chooses the window that takes the keys (servedTo) and asks for its activation. It ends when that window is
    // active; unserved, when the window manager names another program's window with no box up, when the user presses a
    // mouse button, or kKeysReturnBound after the close, whichever comes first (once more that long where the display
    // named one of the program's windows active by then, whose activation the program had not read yet); served or not
    // at the bound, the press, or another program's activation. Invariant: while it lives and the last box up has
    // closed, every key the display hands to a shown window of the program other than the return's window (servedTo
    // once served), every key passed on to that window while it is not active yet (a closed box's: its shortcuts would
    // not be asked), and any key behind one held, is held here in typed order (keys the stale-keys
    // forwarder holds for a closed box come through here when it passes them on); at its end they go, as if typed then,
    // to the return's window (servedTo once served) while it is shown, else each to the window it was addressed to;
    // where another program's window is active at the end, nowhere. Nothing else holds or passes on a key for a shown
    // window.
    struct KeysReturn {
        std::vector<QPointer<QWidget>> kept;
        QPointer<QWidget> window;
        QTimer bound;              // runs from the close of the last box up
        bool waitedAgain = false;  // the bound was reached once with the manager's answer unread
        bool closed = false;       // the last box up has closed: keys for the other windows are held
        QPointer<QWidget> servedTo;
        struct Held {
            QPointer<QWindow> addressed;
            std::unique_ptr<QKeyEvent> key;
        };
        std::vector<Held> held;
    };
    std::unique_ptr<KeysReturn> keysReturn_;
    // The program's own window (not a modal one) that has the activation, if any.
    QPointer<QWidget> activeOwn_;
    // The window the program asked to activate, until it is active.
    QPointer<QWidget> handedTo_;
    // The window that had the activation before a floating bar took it.
    QPointer<QWidget> barReturn_;
    // A floating bar whose button the user pressed, until it gave the activation back to barReturn_.
    QPointer<QWidget> barClick_;
    // When the last press and release seen happened: they reach the filter again for each parent they go up to.
    quint64 lastPress_ = 0;
    quint64 lastRelease_ = 0;

    // The shell's parts: command routing, interface texts, toolbar widgets, the
    // Language and Recent Projects menus and the update check. Released before
    // the widgets they serve (the base class deletes those after this class's members).
    std::unique_ptr<IUrlOpener> ownOpener_;
    IUrlOpener* opener_ = nullptr;
    std::unique_ptr<CAppShellPort> shellPort_;
    std::unique_ptr<CFramePort> framePort_;
    std::unique_ptr<CZVViewPort> viewPort_;
    std::unique_ptr<CViewCalls> viewCalls_;  // the frame's own calls of the page view
    std::unique_ptr<CInterfaceTexts> texts_;
    // The texts of Qt's own buttons and of the page view in the interface language.
    std::unique_ptr<QtTexts> qtTexts_;
    // Keys typed right after a dialog or box closed go where the user returns, not into the closed window.
    std::unique_ptr<zv::ui::StaleKeysForwarder> staleKeys_;
    // Ends the return from a box when the window manager activates another program after it closed.
    std::unique_ptr<zv::ui::ActiveWindowWatch> activeWatch_;
    std::unique_ptr<CCommandRouter> router_;
    std::unique_ptr<CToolbarWidgets> widgets_;
    std::unique_ptr<CLanguageMenu> languageMenu_;
    std::unique_ptr<CRecentProjectsMenu> recentMenu_;
    std::unique_ptr<CUpdateCheck> updateCheck_;
};

}  // namespace zv::shell
