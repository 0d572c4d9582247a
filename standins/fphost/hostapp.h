#pragma once
// The stand-in host application: webs on disk folders, one main window per web
// window, page windows with their documents, the application's events, the
// command bars, and add-ins loaded from the registry. Tests drive it through the
// C++ side of these classes as a user would drive the host.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/zvfphost.h"
#include "commandbars.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

class QWidget;

namespace zv::fphost {

class CHostApp;
class CHostWeb;
class CHostWebWindow;
class CHostPageWindow;
class HostUi;

// An element of a document's selection tree, built by tests.
class CHostElement : public ComObject<CHostElement, IHostElement> {
public:
    CHostElement(std::u16string tag, std::u16string outerHtml, bool coversSelection = false)
        : tag_(std::move(tag)), outer_(std::move(outerHtml)), covers_(coversSelection)
    {}
    HRESULT get_TagName(Bstr* pVal) override;
    HRESULT get_OuterHtml(Bstr* pVal) override;
    HRESULT get_ParentElement(IHostElement** pVal) override;
    HRESULT get_ChildCount(LONG* pVal) override;
    HRESULT get_Child(LONG index, IHostElement** pVal) override;
    HRESULT Contains(IHostElement* element, VARIANT_BOOL* pVal) override;
    HRESULT get_CoversSelection(VARIANT_BOOL* pVal) override;

    // Adds a child; answers it.
    CHostElement* append(ComPtr<CHostElement> child);

private:
    std::u16string tag_, outer_;
    bool covers_;
    CHostElement* parent_ = nullptr;
    std::vector<ComPtr<CHostElement>> children_;
};

// The source view: the text is kept with one CR per line break, as the edit
// control keeps it; its window text gives CR LF.
class CHostSourceView : public ComObject<CHostSourceView, IHostSourceView, ConnectionPointContainerImpl> {
public:
    explicit CHostSourceView(const std::u16string& text);
    HRESULT get_Alive(VARIANT_BOOL* pVal) override;
    HRESULT get_Text(Bstr* pVal) override;
    HRESULT put_Text(const Bstr& newVal) override;
    HRESULT ReplaceSelection(const Bstr& text, VARIANT_BOOL canUndo) override;
    HRESULT GetSelection(LONG* start, LONG* end) override;
    HRESULT LineFromChar(LONG index, LONG* line) override;

    // The window text (CR LF line breaks).
    std::u16string text() const;
    // A user's selection, in the control's character indices; key and button releases.
    void setSelection(LONG start, LONG end);
    std::pair<LONG, LONG> selection() const { return {start_, end_}; }
    // A user's edit in the view: its whole text and selection.
    void userEdit(const std::u16string& text, LONG start, LONG end);
    void keyUp(LONG keyCode);
    void buttonUp(LONG button);
    void destroy();
    bool alive() const { return alive_; }
    int undoableReplacements() const { return undoable_; }
    // Called when a caller changed the text.
    std::function<void()> changed;

private:
    std::u16string content_;
    LONG start_ = 0, end_ = 0;
    bool alive_ = true;
    int undoable_ = 0;
};

class CHostPageDocument : public ComObject<CHostPageDocument, IHostPageDocument, ConnectionPointContainerImpl> {
public:
    CHostPageDocument(std::u16string location, std::u16string html);
    HRESULT get_Location(Bstr* pVal) override;
    HRESULT get_Html(Bstr* pVal) override;
    HRESULT put_Html(const Bstr& newVal) override;
    HRESULT get_LastKeyCode(LONG* pVal) override;
    HRESULT BeginTransaction(const Bstr& name, LONG* transaction) override;
    HRESULT RollbackTransaction(LONG transaction) override;
    HRESULT get_Caret(LONG* pVal) override;
    HRESULT get_SelectedTagName(Bstr* pVal) override;
    HRESULT PasteAtCaret(const Bstr& html) override;
    HRESULT get_SelectionParent(IHostElement** pVal) override;
    HRESULT get_ActiveElement(IHostElement** pVal) override;
    HRESULT get_SelectionHtml(Bstr* pVal) override;
    HRESULT NarrowSelection(LONG leading, LONG trailing) override;

    // A user's selection of [start, end) in the HTML text; the caret is its start.
    void setSelection(LONG start, LONG end, std::u16string tag)
    {
        selStart_ = caret_ = start;
        selEnd_ = end;
        tag_ = std::move(tag);
    }
    std::pair<LONG, LONG> selection() const { return {selStart_, selEnd_}; }

    // The selection's element tree: its parent element and the active element.
    void setSelectionElements(ComPtr<CHostElement> parent, ComPtr<CHostElement> active)
    {
        selectionParent_ = std::move(parent);
        activeElement_ = std::move(active);
    }
    // No transactions, as a document of a host without undo units.
    void refuseTransactions() { refuseTransactions_ = true; }
    // A user's click at offset in the HTML text, inside an element of that tag name.
    void setCaret(LONG offset, std::u16string tag)
    {
        caret_ = selStart_ = selEnd_ = offset;
        tag_ = std::move(tag);
    }
    void setLocation(std::u16string l) { location_ = std::move(l); }
    const std::u16string& html() const { return html_; }
    // Called when the text changed.
    std::function<void()> changed;
    // A user's mouse or key release in the page.
    void mouseUp();
    void keyUp(LONG keyCode);

private:
    std::u16string location_, html_;
    LONG keyCode_ = 0;
    LONG caret_ = 0, selStart_ = 0, selEnd_ = 0;
    std::u16string tag_ = u"body";
    // What a rollback puts back: the text, the caret and the selection.
    struct Saved {
        std::u16string html;
        LONG caret, selStart, selEnd;
    };
    std::map<LONG, Saved> transactions_;
    LONG nextTransaction_ = 1;
    ComPtr<CHostElement> selectionParent_, activeElement_;
    bool refuseTransactions_ = false;
};

class CHostPageWindow : public ComObject<CHostPageWindow, IHostPageWindow> {
public:
    // A window showing html, the text of file (empty: a new page).
    CHostPageWindow(CHostApp* app, CHostWebWindow* owner, std::u16string file, std::u16string html);
    ~CHostPageWindow() override;
    HRESULT get_Document(IHostPageDocument** pVal) override;
    HRESULT get_Web(IHostWeb** pVal) override;
    HRESULT get_File(Bstr* pVal) override;
    HRESULT get_ViewMode(LONG* pVal) override;
    HRESULT put_ViewMode(LONG newVal) override;
    HRESULT Save(VARIANT_BOOL force) override;
    HRESULT Close(VARIANT_BOOL force) override;
    HRESULT Activate() override;
    HRESULT PreviewCommand(LONG command) override;
    HRESULT SaveAs(const Bstr& name, VARIANT_BOOL overwrite) override;
    HRESULT MoveFile(const Bstr& destination, VARIANT_BOOL updateLinks, VARIANT_BOOL overwrite) override;
    HRESULT get_SourceView(IHostSourceView** pVal) override;
    HRESULT get_IsDirty(VARIANT_BOOL* pVal) override;

    CHostPageDocument* document() const { return document_.get(); }
    CHostSourceView* sourceView() const { return sourceView_.get(); }
    const std::u16string& file() const { return file_; }
    CHostWebWindow* owner() const { return owner_; }
    LONG viewMode() const { return viewMode_; }
    int saves() const { return saves_; }
    // What the preview showed each time the window switched to it.
    std::vector<std::u16string> previews;
    std::vector<LONG> previewCommands;
    void detach() { owner_ = nullptr; }
    // A save wrote text to the file.
    void saved(std::u16string text)
    {
        ++saves_;
        onDisk_ = std::move(text);
    }
    // The file's text as the window last read or wrote it (a new page: the text it began with).
    const std::u16string& onDisk() const { return onDisk_; }
    // The window shows text that its file does not hold.
    bool modified() const { return text() != onDisk_; }
    // The user chose to close the window without saving what it shows.
    bool letGo = false;
    void setFile(std::u16string file) { file_ = std::move(file); }
    // The text a save writes: the source view's while the window shows it.
    std::u16string text() const;

private:
    CHostApp* app_;
    CHostWebWindow* owner_;
    std::u16string file_;
    LONG viewMode_ = hostViewNormal;
    int saves_ = 0;
    std::u16string onDisk_;
    ComPtr<CHostPageDocument> document_;
    ComPtr<CHostSourceView> sourceView_;
};

class CHostWebWindow : public ComObject<CHostWebWindow, IHostWebWindow, IHostPageWindows> {
public:
    CHostWebWindow(CHostApp* app, CHostWeb* web, LONG handle);
    HRESULT get_Web(IHostWeb** pVal) override;
    HRESULT get_PageWindows(IHostPageWindows** pVal) override;
    HRESULT get_Handle(LONG* pVal) override;
    HRESULT Activate() override;
    // IHostPageWindows
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(LONG index, IHostPageWindow** pVal) override;
    HRESULT Add(const Bstr& file, IHostPageWindow** pVal) override;

    CHostWeb* web() const { return web_; }
    LONG handle() const { return handle_; }
    const std::vector<ComPtr<CHostPageWindow>>& pages() const { return pages_; }
    CHostPageWindow* activePage() const { return active_; }
    void setActivePage(CHostPageWindow* p) { active_ = p; }
    void removePage(CHostPageWindow* p);
    void detach() { web_ = nullptr; }

private:
    CHostApp* app_;
    CHostWeb* web_;
    LONG handle_;
    std::vector<ComPtr<CHostPageWindow>> pages_;
    CHostPageWindow* active_ = nullptr;
};

class CHostWeb : public ComObject<CHostWeb, IHostWeb> {
public:
    CHostWeb(CHostApp* app, std::u16string url, std::string folder);
    HRESULT get_Url(Bstr* pVal) override;
    HRESULT get_WebWindow(IHostWebWindow** pVal) override;
    HRESULT Activate() override;
    HRESULT Close() override;
    HRESULT Refresh() override;

    const std::u16string& url() const { return url_; }
    const std::string& folder() const { return folder_; }
    CHostWebWindow* window() const { return window_.get(); }
    void setWindow(ComPtr<CHostWebWindow> w) { window_ = std::move(w); }
    void detach();
    int refreshes = 0;

private:
    CHostApp* app_;
    std::u16string url_;
    std::string folder_;
    ComPtr<CHostWebWindow> window_;
};

// A window of the host: its title, rectangle and state, and a widget made on demand.
struct HostWindow {
    LONG handle = 0;
    std::u16string title;
    LONG left = 0, top = 0, right = 800, bottom = 600;
    bool maximized = false;
    QWidget* widget = nullptr;
};

// What the program's windows do with the host; tests run without.
class HostUi {
public:
    virtual ~HostUi() = default;
    // The main window of a web window (null: the host's own, handle 1).
    virtual QWidget* createMainWindow(LONG handle, CHostWebWindow* webWindow) = 0;
    virtual void pageOpened(CHostPageWindow* page) = 0;
    virtual void pageClosing(CHostPageWindow* page) = 0;
    // Text, file, view or activation of a page window changed.
    virtual void pageChanged(CHostPageWindow* page) = 0;
    // Runs a built-in command that needs the user (open a web or a page, save, exit); false when unknown.
    virtual bool runCommand(LONG id) = 0;
    // Asks whether to save a page window that shows text its file does not hold, and saves it
    // when the user says so; false when the user cancelled or the save did not happen.
    virtual bool settleChanges(CHostPageWindow* page) = 0;
};

// The host's own commands: the ids of its built-in buttons.
enum HostCommand : LONG {
    hostCmdSave = 3,
    hostCmdOpenPage = 23,
    hostCmdSaveAs = 748,
    hostCmdSaveAll = 749,
    hostCmdExit = 752,
    hostCmdOpenWeb = 2245,
    hostCmdCloseWeb = 4180,
};

class CHostApp
    : public ComObject<CHostApp, IHostApplication, IHostWebs, IHostWebWindows, ConnectionPointContainerImpl> {
public:
    explicit CHostApp(std::u16string version = u"5.0");
    ~CHostApp() override;

    // IHostApplication
    HRESULT get_Version(Bstr* pVal) override;
    HRESULT get_CommandBars(CommandBars** pVal) override;
    HRESULT get_Webs(IHostWebs** pVal) override;
    HRESULT get_WebWindows(IHostWebWindows** pVal) override;
    HRESULT get_ActiveWeb(IHostWeb** pVal) override;
    HRESULT get_ActiveWebWindow(IHostWebWindow** pVal) override;
    HRESULT get_ActivePageWindow(IHostPageWindow** pVal) override;
    HRESULT get_MainWindowCount(LONG* pVal) override;
    HRESULT get_MainWindow(LONG index, LONG* handle) override;
    HRESULT get_ActiveWindowHandle(LONG* pVal) override;
    HRESULT IsWindow(LONG handle, VARIANT_BOOL* pVal) override;
    HRESULT GetWindowTitle(LONG handle, Bstr* pVal) override;
    HRESULT GetWindowRect(LONG handle, LONG* left, LONG* top, LONG* right, LONG* bottom) override;
    HRESULT MoveWindow(LONG handle, LONG left, LONG top, LONG width, LONG height) override;
    HRESULT IsZoomed(LONG handle, VARIANT_BOOL* pVal) override;
    HRESULT RestoreWindow(LONG handle) override;
    HRESULT GetWindowWidget(LONG handle, void** widget) override;
    // IHostWebs (Count and Item are shared with IHostWebWindows: see get_Count)
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(LONG index, IHostWeb** pVal) override;
    HRESULT Open(const Bstr& folder, const Bstr& user, const Bstr& password, IHostWeb** pVal) override;
    HRESULT Add(const Bstr& folder, const Bstr& user, const Bstr& password, IHostWeb** pVal) override;
    // IHostWebWindows
    HRESULT get_Item(LONG index, IHostWebWindow** pVal) override;

    // --- the host and test side ---
    CCommandBarsImpl* commandBars() const { return bars_.get(); }
    const std::vector<ComPtr<CHostWeb>>& webs() const { return webs_; }
    CHostWeb* webOfUrl(std::u16string_view url) const;
    // Opens the disk web at folder (as File > Open Web): its window becomes active.
    CHostWeb* openWeb(const std::string& folder);
    // Activates a web window (event 11), or the host's own main window with null.
    void activate(CHostWebWindow* window);
    CHostWebWindow* activeWebWindow() const { return activeWindow_; }
    // Closes a web as the user does (event 3, which may cancel); true when closed.
    bool closeWeb(CHostWeb* web);
    // Opens a page file in a web window (events 6 then 7) with the file's text and
    // makes it active; null when the file cannot be read. An empty name is a new page.
    CHostPageWindow* openPage(CHostWebWindow* window, const std::string& file);
    // Closes (event 8, may cancel) a page window.
    bool closePage(CHostPageWindow* page);
    // Saves a page window (events 9 and 10), writing its text to its file, or to
    // newFile for a save under a new name; false when cancelled or not written.
    bool savePage(CHostPageWindow* page, bool saveAs, const std::string& newFile = {});
    // Whether another program changed the page's file since the window read or wrote it.
    bool changedOnDisk(CHostPageWindow* page) const;
    // Why the last save did not write its file (an errno; 0 when it did or was cancelled).
    int lastSaveError() const { return lastSaveError_; }
    HostWindow* window(LONG handle);
    LONG mainWindowHandle() const { return 1; }
    // The window's rectangle, frame included, as GetWindowRect gives it.
    bool windowRect(LONG handle, LONG* left, LONG* top, LONG* right, LONG* bottom);
    void setMaximized(LONG handle, bool m);
    // The program's windows follow the host from here on; its own main window is made at once.
    void setUi(HostUi* ui);
    HostUi* ui() const { return ui_; }
    // A page window's text, file, view or activation changed.
    void pageChanged(CHostPageWindow* page);
    // Makes the next Webs.Open (or Add) fail, as the host does for a folder it refuses.
    void failNextOpen() { failOpen_ = true; }
    void failNextAdd() { failAdd_ = true; }
    // What the host's built-in commands did (4180 close web, 749 save all).
    std::vector<LONG> builtInRuns;
    bool builtInCloseAvailable = true;
    bool builtInSaveAllAvailable = true;

    void firePageEvent(DISPID id, CHostPageWindow* page, VARIANT_BOOL* flag1 = nullptr, VARIANT_BOOL* flag2 = nullptr,
                       const std::u16string* file = nullptr);

private:
    HRESULT openOrAdd(const Bstr& folder, bool create, IHostWeb** pVal);
    // Lets the user save or let go each changed page before they close; false when one is kept.
    bool settleChanges(const std::vector<ComPtr<CHostPageWindow>>& pages);
    bool runBuiltIn(LONG id);

    std::u16string version_;
    ComPtr<CCommandBarsImpl> bars_;
    std::vector<ComPtr<CHostWeb>> webs_;
    std::vector<HostWindow> windows_;
    LONG nextHandle_ = 2;
    CHostWebWindow* activeWindow_ = nullptr;
    HostUi* ui_ = nullptr;
    bool failOpen_ = false, failAdd_ = false;
    int lastSaveError_ = 0;
};

// The host's record of a loaded add-in.
class CComAddIn : public ComObject<CComAddIn, COMAddIn> {
public:
    explicit CComAddIn(std::u16string progId) : progId_(std::move(progId)) {}
    HRESULT get_ProgId(Bstr* pVal) override;
    HRESULT get_Object(IDispatch** pVal) override;
    HRESULT put_Object(IDispatch* newVal) override;
    IDispatch* object() const { return object_.get(); }

private:
    std::u16string progId_;
    ComPtr<IDispatch> object_;
};

// Loads the add-ins registered under kHostAddinsKey with LoadBehavior 3, as the host does at start.
class AddInManager {
public:
    explicit AddInManager(CHostApp* app) : app_(app) {}
    ~AddInManager() { unloadAll(); }
    // Every registered add-in; answers how many connected.
    int loadRegistered();
    // One add-in by ProgID; the OnConnection result.
    HRESULT load(const std::string& progId);
    void unloadAll();
    struct Loaded {
        std::string progId;
        ComPtr<IDTExtensibility2> addIn;
        ComPtr<CComAddIn> record;
    };
    const std::vector<Loaded>& loaded() const { return loaded_; }

private:
    CHostApp* app_;
    std::vector<Loaded> loaded_;
};

// "file:///" followed by the absolute folder without its leading "/".
std::u16string webUrlOfFolder(const std::string& folder);

}  // namespace zv::fphost
