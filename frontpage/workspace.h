#pragma once
// One web of the host with its own engine, its project, five tool windows that
// host the system's panes, and the layout of those windows.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/zvfphost.h"
#include "common/zvedax.h"
#include "common/zvom.h"
#include "placement.h"
#include "sourceview.h"
#include "platform/com/sink.h"
#include "toolwindow.h"

namespace zv {
class ControlHost;
}

namespace zv::frontpage {

class IWorkspaceHost;

class CWebWorkspace : public IToolWindowOwner {
public:
    CWebWorkspace(IHostApplication* frontPage, std::u16string webUrl, IWorkspaceHost* host);
    virtual ~CWebWorkspace();

    enum State { NotCreated = 0, Created = 1, Failed = 2 };

    HRESULT Create();
    void ShowToolWindows(bool show);
    HRESULT EnsureProjectLoaded();
    HRESULT OpenProject(const std::u16string& path);
    HRESULT CreateNewProject(const std::u16string& name, const std::u16string& language, const std::u16string& script);
    // hostAsked: the host has asked about each of its changed page windows already (its web is
    // closing); a window still dirty was answered No, and its page goes back to its files unasked.
    HRESULT CloseProject(VARIANT_BOOL* cancel, bool hostAsked = false);
    HRESULT SaveAllPages();
    HRESULT ShowDialog(const std::string& relativePath);
    HRESULT RunToolboxScript(const std::u16string& script);

    // Tool windows by tag, and the layout.
    HRESULT ShowToolWindow(const std::string& tag, bool show);
    HRESULT SetToolButtonState(const std::string& tag, bool pressed);
    HRESULT ToggleToolWindow(const std::string& tag);
    HRESULT DockMessagesWindow(bool show);
    HRESULT RestoreLayout(const std::string& key);
    HRESULT DefaultLayout();
    HRESULT SaveLayout(const std::string& key);
    void OnToolWindowClose(CToolWindow* frame) override;
    void OnToolWindowShow(CToolWindow* frame, bool shown) override;

    HRESULT LoadPendingProject();

    // Host page documents bound to engine pages, and the page commands.
    bool IsPageDocument(IHostPageDocument* document) const;
    // pageWindow: given when the host shows the document; a new unsaved page is
    // then saved under its engine page's name.
    ComPtr<IZVPage> BindDocument(IHostPageDocument* document, IHostPageWindow* pageWindow = nullptr);
    ComPtr<IZVPage> PageOfDocument(IUnknown* document) const;
    // The host's active page window and its document, when the window belongs to this web.
    bool ActiveDocumentOfWeb(ComPtr<IHostPageWindow>* pw, ComPtr<IHostPageDocument>* doc) const;
    // Puts the page's own text into a document not yet bound to it.
    void FillDocument(IHostPageDocument* document, IZVPage* page);
    ComPtr<IHostPageDocument> DocumentOfPage(IUnknown* page) const;
    HRESULT PageWindowOpened(IHostPageWindow* pageWindow);
    HRESULT PageWindowClosing(IHostPageWindow* pageWindow, VARIANT_BOOL* cancel);
    // Before the host writes a page's document: the page is saved whole or not at all, so the engine checks its
    // other files and writes them beside their targets first; a file that cannot be written (a full disk too;
    // said in a box) or a No to one another program changed cancels the host's save, and nothing of the page is
    // written. After the host's write they go in place (PageSaved), or go (PageNotSaved: the host said why).
    // A Save As (target: the file the host writes) takes the page to the target's name first; a name the engine
    // refuses is said in one box and cancels the save, and a save the host then does not write takes it back.
    HRESULT PageSaving(IHostPageWindow* pageWindow, bool saveAs, const std::u16string& target, VARIANT_BOOL* cancel);
    HRESULT PageSaved(IHostPageWindow* pageWindow, bool wasSaveAs);
    HRESULT PageNotSaved(IHostPageWindow* pageWindow);
    // The host closes a page window only after asking about its unsaved text: one still dirty
    // then was answered No.
    static bool HostAnsweredNo(IHostPageWindow* pageWindow);
    // Takes back, without a question, the engine pages whose windows the host was told No about.
    void TakeBackDeclinedPages();
    // Closes the bound pages' windows, each asked about by the host; false when its user cancelled one.
    bool ClosePageWindows();
    HRESULT ReloadProjectExplorer();
    // The page's path and extension made those of a document file (a failure is the engine's, said by ShowError),
    // and the file a document shows.
    HRESULT FollowDocument(IZVPage* page, const std::u16string& documentPath);
    std::optional<std::u16string> DocumentPathOf(IHostPageDocument* document) const;
    HRESULT ShowLivePage(bool inPreview);
    HRESULT SyncActivePage();
    HRESULT PublishActivePage();
    HRESULT TrackSelection();
    // Pastes the engine's copied component into the component at the caret of the active page.
    HRESULT PasteComponent();
    // The engine's clipboard holds a component (any page of the project could take it).
    bool ClipboardHasComponent() const;
    // The view mode of the host's active page window; 0 without one.
    LONG ViewMode() const;
    // The view mode of the page window that shows a document (not necessarily the active one); 0 without one.
    LONG ViewModeOf(IUnknown* document) const;
    // The source view of a document, made and attached on first use; null when
    // the host does not show it.
    CSourceViewWindow* SourceViewOf(IHostPageDocument* document);
    HRESULT DropSourceView(IUnknown* document);
    void DropAllSourceViews();
    // The engine moved, renamed or deleted a page (or a folder: page null).
    HRESULT PageFileOperation(LONG mode, IUnknown* page, const std::u16string& file, VARIANT_BOOL* handled);
    // The engine inserts markup at the user's place in the page.
    HRESULT InsertContent(IUnknown* page, const std::u16string& html);
    // The text of a document and the caret's place in it, found with the caret marker.
    // outerStep: a text-only selected element stands for its parent.
    bool TextAndCaret(IHostPageDocument* document, std::u16string* text, long* position, bool outerStep);
    // The component the engine finds at the caret of the active page of this web; trim: a selection
    // that ends in generated block comments is narrowed first.
    ComPtr<IZVComponent> ComponentAtCaret(bool trim);
    HRESULT CodeWindowShown();
    // 0 back, 1 forward, 2 refresh in the host's preview.
    HRESULT NavigatePreview(int action);
    size_t boundPages() const { return documentPages_.size(); }

    const std::u16string& GetWebUrl() const { return webUrl_; }
    std::u16string GetProjectPath() const { return projectPath_; }
    int state() const { return state_; }
    bool projectLoaded() const { return projectLoaded_; }
    bool toolWindowsShown() const { return toolWindowsShown_; }
    LONG webWindow() const { return webWindow_; }
    void setWebWindow(LONG w) { webWindow_ = w; }
    void setNewProject(bool n) { newProject_ = n; }
    bool newProject() const { return newProject_; }
    IZVApplication* engine() const { return engine_.get(); }
    IZVProject* project() const { return project_.get(); }
    CToolWindow* toolWindow(const std::string& tag) const;
    zv::ControlHost* paneHost(const std::string& tag) const;

    static constexpr const char* kCaption = "Zorvane Studio Add-In for Microsoft FrontPage";
    static constexpr const char* kProjectLoadText = "Error occurred while loading the Project";

    // The "FP_E_ProjLoad" message box, owned by the web's window.
    void showLoadError();

private:
    // Loads a project (or creates one) here, after the one shown here closes.
    HRESULT LoadProject(const std::u16string& path, const std::u16string& language, const std::u16string& script,
                        bool create);
    void Teardown();
    HRESULT createPanes();
    HRESULT handEngine(const std::string& tag, zv::ControlHost* host);
    void RestoreLayoutOnce();
    Rect windowRect(LONG handle) const;
    bool workAreaOf(const Rect& r, Rect* out) const;
    void applyPlacement(QWidget* w, int left, int top, int width, int height);
    void moveHostWindow(const Rect& r);

    ComPtr<IHostApplication> frontPage_;
    std::u16string webUrl_;
    IWorkspaceHost* host_;
    int state_ = NotCreated;
    bool projectLoaded_ = false, loadPending_ = false, toolWindowsShown_ = false, suppressCodeSelect_ = false;
    bool closeHostWindowOnPageClose_ = true;
    // The page whose window closes because the page is being deleted.
    ComPtr<IZVPage> deletingPage_;
    LONG webWindow_ = 0;
    std::u16string projectPath_, webFolder_, createLanguage_, createScript_;
    bool createMode_ = false, layoutRestored_ = false, newProject_ = false;
    std::map<std::string, std::unique_ptr<CToolWindow>> toolWindows_;
    std::map<std::string, zv::ControlHost*> panes_;
    ComPtr<IZVApplication> engine_;
    ComPtr<IZVProject> project_;
    ComPtr<IZVMessagesWindow> messagesWindow_;
    ComPtr<IZVPropertiesWindow> propertiesWindow_;
    ComPtr<IDispatch> editObject_;
    struct Binding {
        ComPtr<IUnknown> document;  // identity
        ComPtr<IZVPage> page;
        std::unique_ptr<zv::EventConnection> events;
    };
    std::vector<Binding> documentPages_;
    void Unbind(IUnknown* page);
    void UnbindAll();
    struct SourceView {
        ComPtr<IUnknown> document;  // identity
        std::unique_ptr<CSourceViewWindow> view;
    };
    std::vector<SourceView> sourceViews_;
    // The files of a page: its document, its page file and its code files.
    std::vector<std::u16string> pageFiles(IZVPage* page, const std::u16string& oldBase,
                                          const std::u16string& extension) const;
    std::u16string componentsFolder() const;
    HRESULT OnPageEvent(DISPID id, std::vector<Variant>& args);
    HRESULT OnPagesEvent(DISPID id, std::vector<Variant>& args);
    HRESULT OnProjectEvent(DISPID id, std::vector<Variant>& args);
    HRESULT OnApplicationEvent(DISPID id, std::vector<Variant>& args);
    HRESULT OnPageOpen(IZVPage* page);
    HRESULT OnPageClose(IZVPage* page);
    ComPtr<IHostPageWindow> FindPageWindow(IUnknown* document) const;
    ComPtr<IHostWebWindow> WebWindowOf() const;
    ComPtr<ICodeEditContainer> codeContainer() const;
    ComPtr<IZVPage> ActivePage() const;
    zv::EventConnection projectEvents_, pagesEvents_, applicationEvents_, messagesEvents_, propertiesEvents_;
};

}  // namespace zv::frontpage
