#pragma once
// CMainFrame: the program's one window. Menu bar, five toolbars, status bar,
// the page view in the middle and four docking panes around it; it connects
// to the engine's events, shows the idle prompt, keeps its title, and saves
// its bars, panes and placement when it closes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QTimer>

#include "commandrouter.h"
#include "eventsinks.h"
#include "panedialog.h"

namespace zv::shell {

class CZVFrameworkApp;
class CZVViewHelper;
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

    // Starts the engine and builds the frame; false when any step fails (the
    // frame must then not be shown).
    bool create();
    // The saved placement (maximised on the first run), shown and laid out.
    void showFrame();

    // The title with a project name ("" for none).
    void UpdateTitle(const std::string& projectName);

    // Commands: the frame's own are handled here; others ask the routers added.
    void addRouter(ICommandRouter* router);
    void removeRouter(ICommandRouter* router);
    void OnCommand(int command);
    CommandState commandState(int command);
    // Brings every command's enabled and checked state up to date (idle time).
    void updateCommands();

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
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool frameCommand(int command);
    bool frameCommandState(int command, CommandState& state);
    void createToolBars();
    void createStatusBar();
    void showIdlePrompt();
    void applyPendingBars();
    void setEngineStatusText(const char* text);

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
    QTimer idleTimer_;    // timer 1004: the idle prompt
    QTimer updateTimer_;  // command states in idle time
    std::optional<bool> pendingWebBar_;
    bool created_ = false;
    bool closed_ = false;
    bool placementSaved_ = false;
    bool laidOut_ = false;
};

}  // namespace zv::shell
