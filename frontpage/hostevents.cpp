// What the add-in does for the host's application and document events and for
// the ticks of its timer.

#include <utility>

#include "fpaddin.h"
#include "workspace.h"

namespace zv::frontpage {

namespace {

// Null when the argument is missing, is not an object, or does not support I.
template <class I> ComPtr<I> objectArg(const std::vector<Variant>& args, size_t i)
{
    ComPtr<I> p;
    if (i >= args.size()) return p;
    Variant v = args[i].isByRef() ? args[i].dereferenced() : args[i];
    if ((v.vt() == VT_DISPATCH || v.vt() == VT_UNKNOWN) && v.punkVal())
        v.punkVal()->QueryInterface(uuidof<I>(), p.putVoid());
    return p;
}

// Accepts only a boolean passed by reference, so writing through the result changes the host's own
// variable. A flag passed by value gives null.
VARIANT_BOOL* flagArg(const std::vector<Variant>& args, size_t i)
{
    if (i >= args.size() || args[i].vt() != (VT_BOOL | VT_BYREF)) return nullptr;
    return static_cast<VARIANT_BOOL*>(args[i].byRefPtr());
}

std::u16string stringArg(const std::vector<Variant>& args, size_t i)
{
    if (i >= args.size()) return {};
    Variant v = args[i].isByRef() ? args[i].dereferenced() : args[i];
    return v.vt() == VT_BSTR ? v.toString() : std::u16string();
}

// Empty when there is no web or the host gives no URL.
std::u16string urlOf(IHostWeb* web)
{
    Bstr url;
    if (web) web->get_Url(&url);
    return url.str();
}

}  // namespace

void CFPAddIn3::RefreshProjectCommands(bool enabled)
{
    if (frontPageVersion_ == 0) return;  // the periodic refresh catches up
    SetProjectCommandsEnabled(enabled);
}

void CFPAddIn3::OnApplicationEvent(DISPID id, std::vector<Variant>& args)
{
    // The before-save event is handled even before start so that a save-as document's identity is
    // recorded; its workspace call is still gated by started_ below.
    if (!started_ && id != hostEvBeforePageSave) return;
    switch (id) {
    case hostEvWebClose: {
        auto web = objectArg<IHostWeb>(args, 0);
        VARIANT_BOOL* cancel = flagArg(args, 1);
        std::u16string url = urlOf(web.get());
        CWebWorkspace* ws = WorkspaceOfUrl(url);
        if (!ws) return;
        // Toolbar positions and the recent-projects menu are updated before the project closes,
        // while the workspace still exists.
        SaveToolbarPositions();
        BuildRecentProjectsMenu(kRecentDocumentListKey);
        VARIANT_BOOL cancelled = VARIANT_FALSE;
        ws->CloseProject(&cancelled, true);
        // A refusal to close is passed back to the host's cancel flag, and the workspace is kept.
        if (cancelled) {
            if (cancel) *cancel = VARIANT_TRUE;
            return;
        }
        DisconnectWebDocuments(url);
        // Documents are disconnected before the erase, which destroys the workspace.
        workspaces_.erase(url);
        RefreshProjectCommands(false);
        return;
    }
    case hostEvPageNew: {
        auto pw = objectArg<IHostPageWindow>(args, 0);
        ComPtr<IHostPageDocument> doc;
        if (pw && SUCCEEDED(pw->get_Document(doc.put()))) ConnectDocument(doc.get());
        return;
    }
    case hostEvPageOpen: {
        auto pw = objectArg<IHostPageWindow>(args, 0);
        ComPtr<IHostPageDocument> doc;
        if (pw && SUCCEEDED(pw->get_Document(doc.put()))) ConnectDocument(doc.get());
        ComPtr<IHostWeb> web;
        if (pw && SUCCEEDED(pw->get_Web(web.put())) && web)
            if (CWebWorkspace* ws = WorkspaceOfUrl(urlOf(web.get()))) ws->PageWindowOpened(pw.get());
        return;
    }
    case hostEvPageClose: {
        auto pw = objectArg<IHostPageWindow>(args, 0);
        VARIANT_BOOL* cancel = flagArg(args, 1);
        ComPtr<IHostWeb> web;
        if (pw && SUCCEEDED(pw->get_Web(web.put())) && web)
            if (CWebWorkspace* ws = WorkspaceOfUrl(urlOf(web.get()))) ws->PageWindowClosing(pw.get(), cancel);
        ComPtr<IHostPageDocument> doc;
        // The document stays connected when the workspace or another handler cancelled the close.
        if (pw && SUCCEEDED(pw->get_Document(doc.put())) && !(cancel && *cancel)) DisconnectDocument(doc.get());
        return;
    }
    case hostEvBeforePageSave: {
        auto pw = objectArg<IHostPageWindow>(args, 0);
        VARIANT_BOOL* saveAs = flagArg(args, 1);
        ComPtr<IHostPageDocument> doc;
        if (pw) pw->get_Document(doc.put());
        savingAsDocument_ = nullptr;
        // The IUnknown identity is stored so that the after-save event can compare it with the
        // document it receives.
        if (saveAs && *saveAs && doc) doc->QueryInterface(IID_IUnknown, savingAsDocument_.putVoid());
        VARIANT_BOOL* cancel = flagArg(args, 2);
        ComPtr<IHostWeb> web;
        if (started_ && pw && SUCCEEDED(pw->get_Web(web.put())) && web)
            if (CWebWorkspace* ws = WorkspaceOfUrl(urlOf(web.get())))
                ws->PageSaving(pw.get(), saveAs && *saveAs, stringArg(args, 3), cancel);
        if (cancel && *cancel) savingAsDocument_ = nullptr;
        return;
    }
    case hostEvAfterPageSave: {
        auto pw = objectArg<IHostPageWindow>(args, 0);
        ComPtr<IHostWeb> web;
        ComPtr<IHostPageDocument> doc;
        if (!pw || FAILED(pw->get_Web(web.put())) || !web) return;
        pw->get_Document(doc.put());
        // A match means this save began as a save-as.
        bool wasSaveAs = doc && savingAsDocument_ && IsSameObject(savingAsDocument_.get(), doc.get());
        savingAsDocument_ = nullptr;
        CWebWorkspace* ws = WorkspaceOfUrl(urlOf(web.get()));
        // The document was not written: the page's other files are not either.
        if (VARIANT_BOOL* success = flagArg(args, 1); success && !*success) {
            if (ws) ws->PageNotSaved(pw.get());
            return;
        }
        if (ws) ws->PageSaved(pw.get(), wasSaveAs);
        return;
    }
    case hostEvWindowActivate: {
        // Keeps RefreshTick out while tool windows and command states change.
        busy_ = true;
        auto window = objectArg<IHostWebWindow>(args, 0);
        ComPtr<IHostWeb> web;
        if (window) window->get_Web(web.put());
        CWebWorkspace* ws = web ? WorkspaceOfUrl(urlOf(web.get())) : nullptr;
        if (ws) {
            // The web window is looked up once and then kept in the workspace.
            if (!ws->webWindow()) ws->setWebWindow(FindWebWindow(ws->GetWebUrl()));
            for (auto& [url, other] : workspaces_)
                if (other.get() != ws) other->ShowToolWindows(false);
            ws->ShowToolWindows(true);
            // A failed workspace first sets the project commands from its state and is then
            // dropped.
            if (ws->state() == CWebWorkspace::Failed || (ws->state() == CWebWorkspace::Created && ws->projectLoaded()))
                RefreshProjectCommands(ws->projectLoaded());
            if (ws->state() == CWebWorkspace::Failed) DropFailedWorkspace(ws);
        } else {
            for (auto& [url, other] : workspaces_) other->ShowToolWindows(false);
            RefreshProjectCommands(false);
        }
        busy_ = false;
        return;
    }
    default: return;
    }
}

void CFPAddIn3::OnDocumentEvent(DISPID id)
{
    if (id == DISPID_HTMLDOCUMENTEVENTS_ONMOUSEUP) {
        SelectionChanged();
    } else if (id == DISPID_HTMLDOCUMENTEVENTS_ONKEYUP) {
        ComPtr<IHostPageWindow> pw;
        ComPtr<IHostPageDocument> doc;
        LONG key = 0;
        if (app_ && SUCCEEDED(app_->get_ActivePageWindow(pw.put())) && pw && SUCCEEDED(pw->get_Document(doc.put())) &&
            doc)
            doc->get_LastKeyCode(&key);
        // Only the arrow keys, codes 37 to 40, move the caret enough to count as a selection
        // change.
        if (key >= 37 && key <= 40) SelectionChanged();
    }
}

void CFPAddIn3::SelectionTick()
{
    if (selectionTicker_.tick())
        if (CWebWorkspace* ws = WorkspaceOfActiveWeb()) ws->TrackSelection();
}

void CFPAddIn3::RefreshTick()
{
    if (busy_) return;
    // The flag is cleared and the menu rebuilt on every call, even when the ticker does not fire.
    if (std::exchange(recentStale_, false)) BuildRecentProjectsMenu(kRecentDocumentListKey);
    if (!refreshTicker_.tick()) return;
    busy_ = true;
    CWebWorkspace* ws = WorkspaceOfActiveWeb();
    if (!ws) {
        SetBrowserCommandsEnabled(false);
        // Set when any workspace is not yet created, or is created but has no project loaded.
        bool unready = false;
        for (auto& [url, w] : workspaces_)
            if (w->state() == CWebWorkspace::NotCreated ||
                (w->state() == CWebWorkspace::Created && !w->projectLoaded()))
                unready = true;
        if (refreshTicker_.countdown(unready, projectCommandsEnabled_)) {
            SetProjectCommandsEnabled(false);
            UpdatePasteCommand();
        }
    } else if (ws->projectLoaded()) {
        ComPtr<IHostPageWindow> pw;
        LONG mode = 0;
        if (SUCCEEDED(app_->get_ActivePageWindow(pw.put())) && pw) pw->get_ViewMode(&mode);
        // Browser commands are enabled only in preview view. mode stays 0 when there is no active
        // page window.
        SetBrowserCommandsEnabled(mode == hostViewPreview);
        SetProjectCommandsEnabled(true);
        UpdatePasteCommand();
    }
    busy_ = false;
}

}  // namespace zv::frontpage
