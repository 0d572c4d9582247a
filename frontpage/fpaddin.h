/*
 * Holds the state that the add-in's event handlers, timer ticks and command handlers share.
 * Workspaces are stored by web URL. Each host event finds its workspace through WorkspaceOfUrl,
 * using the URL its web reports, and a workspace is erased when its web closes. Until started_ is
 * set, every application event except the before-save is ignored. busy_ is raised while a window
 * activation or a refresh tick runs, and a refresh tick returns at once while it is set.
 * savingAsDocument_ carries the identity of a save-as document from the before-save event to the
 * after-save event.
 */
#pragma once
// FPAddIn3: the add-in object the host loads. It builds its menu at connection,
// starts the engine, toolbars, timer and event connections at first use, owns
// one workspace per web with a project, and dispatches its command-bar clicks.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addinlog.h"
#include "common/zv4fp3.h"
#include "common/zvfphost.h"
#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "multisink.h"
#include "placement.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/sink.h"
#include "workspacehost.h"

class QWidget;

namespace zv::xml {
class Document;
}

namespace zv::frontpage {

struct GenerateContext;

class CWebWorkspace;
class CAuxWindow;

// Implements the host's add-in interfaces through ComObject and is also the IWorkspaceHost that
// its workspaces call back into for panes, dialogs, refreshes, translated texts and logging.
class CFPAddIn3
    : public ComObject<CFPAddIn3, ISupportErrorInfo, ConnectionPointContainerImpl, IFPAddIn3, IDTExtensibility2>,
      public IWorkspaceHost {
public:
    CFPAddIn3();
    ~CFPAddIn3() override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
    // IDTExtensibility2
    HRESULT OnConnection(IDispatch* application, LONG connectMode, IDispatch* addInInst, Variant* custom) override;
    HRESULT OnDisconnection(LONG removeMode, Variant* custom) override;
    // The host's add-ins-update, startup-complete and begin-shutdown notices need no work here, so
    // each of them reports success.
    HRESULT OnAddInsUpdate(Variant*) override { return S_OK; }
    HRESULT OnStartupComplete(Variant*) override { return S_OK; }
    HRESULT OnBeginShutdown(Variant*) override { return S_OK; }

    // IWorkspaceHost
    void OnTimer() override;
    void RegisterPane(QWidget* toolWindow, IUnknown* control) override;
    void UnregisterPane(QWidget* toolWindow) override;
    void SetActivePane(QWidget* toolWindow, bool active) override;
    LONG OnWizardHandover(uint16_t crc) override;
    HRESULT ShowHTMLDialog(const std::string& relativePath, Variant* argument) override;
    void ProjectLoaded(bool loaded) override;
    void RequestRefresh(LONG refresh) override;
    void SelectionChanged() override;
    LONG FrontPageVersion() override { return frontPageVersion_; }
    std::u16string GetText(const std::string& key, std::u16string_view defaultText) override;
    // The format attribute lets the compiler check the arguments against the printf-style format;
    // index 2 names format because the implicit this counts as the first argument.
    void Log(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    HRESULT InitLang();
    HRESULT InitMenu(zv::xml::Document* unused = nullptr);
    HRESULT EnsureStarted();
    void Teardown();
    HRESULT ConnectDocument(IUnknown* document);
    HRESULT DisconnectDocument(IUnknown* document);
    HRESULT ConnectWebDocuments(const std::u16string& webUrl);
    HRESULT DisconnectWebDocuments(const std::u16string& webUrl);

    // Command bars (generation, state, recent projects and languages).
    HRESULT InitTB();
    HRESULT FindMainMenu(ComPtr<CommandBar>* bar);
    HRESULT FindPopup(const char16_t* tag, ComPtr<CommandBarControl>* popup);
    HRESULT EnableControlsByTag(const std::u16string& tag, bool enable);
    void SetProjectCommandsEnabled(bool enable);
    void SetBrowserCommandsEnabled(bool enable);
    HRESULT EnableToolbars(bool enable);
    HRESULT UpdatePasteCommand();
    HRESULT RestoreToolbarPosition(CommandBar* bar, const std::string& keyPath);
    HRESULT SaveToolbarPosition(CommandBar* bar, const std::string& keyPath);
    void SaveToolbarPositions();
    HRESULT PlaceToolbarByDefault(CommandBar* bar, const std::u16string& previousBarName, bool newRow);
    HRESULT BuildRecentProjectsMenu(const std::string& keyPath);
    std::u16string MostRecentProject(const std::string& keyPath);
    HRESULT BuildLanguageMenu();

    // Commands.
    void OnCommandClick(IDispatch* button);
    void OnRecentProjectClick(IDispatch* button);
    void OnLanguageClick(IDispatch* button);
    HRESULT RunCommand(const std::u16string& tag);

    // Projects and webs.
    HRESULT OnOpenProject();
    HRESULT OpenRecentProject(const std::u16string& path);
    std::u16string GuessProjectFile();
    LONG FindFrontPageWindow();
    LONG FindWebWindow(const std::u16string& webUrl);
    CWebWorkspace* WorkspaceOfActiveWeb();
    CWebWorkspace* WorkspaceOfUrl(const std::u16string& url);
    HRESULT DropFailedWorkspace(CWebWorkspace* ws);
    HRESULT NewProjectCommand();
    HRESULT OpenProjectForWeb(const std::u16string& webUrl, const std::u16string& projectFileName);
    HRESULT NewProjectInWeb(const std::u16string& webUrl, LONG ownerWindow, const std::u16string& script);

    // Host events.
    void OnApplicationEvent(DISPID id, std::vector<Variant>& args);
    void OnDocumentEvent(DISPID id);
    void RefreshProjectCommands(bool enabled);
    void SelectionTick();
    void RefreshTick();

    // For tests and the module.
    bool started() const { return started_; }
    // Hands out the engine without taking a reference, so the caller must not keep it past the
    // add-in's own ComPtr.
    IZVApplication* engine() const { return engine_.get(); }
    const std::vector<std::u16string>& commandBarNames() const { return commandBarNames_; }
    const std::map<std::u16string, std::u16string>& recentProjects() const { return recentProjects_; }
    const std::map<std::u16string, std::u16string>& toolboxScripts() const { return toolboxScripts_; }
    size_t workspaceCount() const { return workspaces_.size(); }
    bool projectCommandsEnabled() const { return projectCommandsEnabled_; }
    bool browserCommandsEnabled() const { return browserCommandsEnabled_; }
    CAddInLog& log() { return log_; }
    CAuxWindow* auxWindow() const { return auxWindow_.get(); }
    // The clipboard offers a component (set by the tests; else the engine's clipboard is asked).
    std::function<bool()> clipboardHasComponent;

private:
    HRESULT startSteps();
    HRESULT GenerateToolboxToolbars(IZVToolBoxData* data, std::u16string& previous);
    // How menus and toolbars are made: translated, connected to the command sink, with the add-in's faces.
    GenerateContext generateContext();
    HRESULT openWebAt(const std::u16string& folder, ComPtr<IHostWeb>* web, bool* usedFallback);
    void dropWorkspace(const std::u16string& url);
    bool isWindow(LONG h);

    // Starts at -1. When it is 0, RefreshProjectCommands does nothing and leaves the project
    // commands to the next refresh tick.
    LONG frontPageVersion_ = -1;
    ComPtr<IHostApplication> app_;
    ComPtr<IZVApplication> engine_;
    bool dialogTried_ = false;
    ComPtr<IDispatch> htmlDialog_;
    bool started_ = false;
    std::vector<std::u16string> commandBarNames_;
    std::u16string pendingProjectFile_;
    // Keyed by the web's URL as the host reports it, because the event handlers find a workspace
    // only by that URL. Erasing an entry destroys its workspace, so its documents are disconnected
    // first.
    std::map<std::u16string, std::unique_ptr<CWebWorkspace>> workspaces_;
    bool selectionChanged_ = false;
    // While set, RefreshTick does nothing, so a tick cannot run in the middle of a window
    // activation.
    bool busy_ = false;
    // A project was loaded since the recent projects were listed: the next tick lists them again.
    bool recentStale_ = false;
    std::unique_ptr<CAuxWindow> auxWindow_;
    // Keeps a reference to each registered pane's control, keyed by its tool window.
    std::map<QWidget*, ComPtr<IUnknown>> panes_;
    QWidget* activePane_ = nullptr;
    // Read back through the accessors. RefreshTick also passes the project flag to its countdown
    // as the current state.
    bool projectCommandsEnabled_ = false, browserCommandsEnabled_ = false;
    bool creatingWeb_ = false;
    ComPtr<IOptionsData> options_;
    ComPtr<IZVTranslations> trans_;
    bool languageReady_ = false;
    std::map<std::u16string, std::u16string> toolboxScripts_;
    std::map<std::u16string, std::u16string> recentProjects_;
    std::u16string menuBarName_;
    bool componentFormat_ = false;
    bool pasteEnabled_ = false;
    // Cleared at the start of every before-save, when that save is cancelled, and after every
    // after-save, so an identity never outlives one save.
    ComPtr<IUnknown> savingAsDocument_;  // the identity of the document being saved under a new name
    // SelectionTick asks the active web's workspace to track the selection only when
    // selectionTicker_ fires. RefreshTick works only when refreshTicker_ fires and, with no active
    // web, disables the project commands only if its countdown agrees.
    SelectionTicker selectionTicker_;
    RefreshTicker refreshTicker_;
    zv::EventConnection applicationSink_;
    std::unique_ptr<CMultiEventSink> commandSink_, documentSink_, recentSink_, languageSink_;
    CAddInLog log_;
};

}  // namespace zv::frontpage
