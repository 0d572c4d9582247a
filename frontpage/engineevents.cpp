// The engine's events in a workspace: its pages', its project's, its pages
// collection's and its application's.

#include "common/zvedax.h"
#include "helpers.h"
#include "selection.h"
#include "workspace.h"
#include "workspacehost.h"

namespace zv::frontpage {

// Handles page events by DISPID, writing byref arguments in place. Every path returns S_OK,
// including short or mistyped argument lists, so the engine never sees a failure from here.
HRESULT CWebWorkspace::OnPageEvent(DISPID id, std::vector<Variant>& args)
{
    // Yields the IZVPage behind the first argument. It is null when args is empty or the object
    // does not expose that interface.
    auto pageOf = [&]() {
        ComPtr<IZVPage> page;
        if (!args.empty())
            if (IUnknown* p = objectOf(args[0])) p->QueryInterface(uuidof<IZVPage>(), page.putVoid());
        return page;
    };
    switch (id) {
    case 1:  // InsertContent(page, html)
        if (args.size() >= 2) {
            // The html argument may come by reference. Only a BSTR is inserted; any other type is
            // dropped silently.
            Variant html = args[1].isByRef() ? args[1].dereferenced() : args[1];
            if (html.vt() == VT_BSTR) InsertContent(objectOf(args[0]), html.bstrVal().str());
        }
        return S_OK;
    case 2:  // GetPageContent(page, html): the engine reads the host's document
        if (args.size() >= 2 && args[1].vt() == (VT_BSTR | VT_BYREF)) {
            ComPtr<IHostPageDocument> doc = DocumentOfPage(objectOf(args[0]));
            Bstr html;
            // With no bound document or a failed read, the caller's byref BSTR is left as it came.
            if (doc && SUCCEEDED(doc->get_Html(&html))) *static_cast<Bstr*>(args[1].byRefPtr()) = html;
        }
        return S_OK;
    case 3:  // RefreshPageView(page, reason): 2 puts the page's text into the document
    case 4:  // UpdatePageContent(page, reason): 2 takes the document's text into the page
        // Only reason 2 moves text; other reasons do nothing. Case 3 copies the page into the
        // document and case 4 copies the document into the page. When the document's own window is
        // in HTML view, its source view stands in for the document.
        if (args.size() >= 2 && args[1].toInt() == 2) {
            ComPtr<IZVPage> page = pageOf();
            ComPtr<IHostPageDocument> doc = page ? DocumentOfPage(page.get()) : nullptr;
            if (!doc) return S_OK;
            Bstr html;
            // The page's own window says where its text is, whichever window is active.
            if (ViewModeOf(doc.get()) == hostViewHtml) {
                // The host shows the source view: its text is the document's.
                CSourceViewWindow* view = SourceViewOf(doc.get());
                std::u16string text;
                // A source view that cannot be created or subclassed ends both directions, with no
                // fallback to the document.
                if (!view) return S_OK;
                if (id == 3 && SUCCEEDED(page->get_Content(0, &html))) view->WriteText(html.str());
                if (id == 4 && view->ReadText(&text)) page->put_Content(0, Bstr(text));
            } else if (id == 3) {
                if (SUCCEEDED(page->get_Content(0, &html))) doc->put_Html(html);
            } else if (SUCCEEDED(doc->get_Html(&html))) {
                page->put_Content(0, html);
            }
        }
        return S_OK;
    case 7:  // GetSelectedComponent(text, position): the caret in the host's active document
        if (args.size() >= 2 && args[0].vt() == (VT_BSTR | VT_BYREF) && args[1].vt() == (VT_I4 | VT_BYREF)) {
            auto* text = static_cast<Bstr*>(args[0].byRefPtr());
            auto* position = static_cast<LONG*>(args[1].byRefPtr());
            *text = Bstr();
            *position = 0;
            ComPtr<IHostPageWindow> pw;
            ComPtr<IHostPageDocument> doc;
            std::u16string html;
            long at = 0;
            if (FAILED(frontPage_->get_ActivePageWindow(pw.put())) || !pw || FAILED(pw->get_Document(doc.put())) ||
                !doc)
                return S_OK;
            // In the normal view a document bound to no page of this workspace has no answer.
            if (ViewMode() == hostViewHtml) {
                CSourceViewWindow* view = SourceViewOf(doc.get());
                if (view && view->ReadTextAndCaret(&html, &at)) {
                    // Empty source text leaves text empty, but the caret position is still
                    // reported.
                    if (!html.empty()) *text = Bstr(html);
                    *position = at;
                }
            } else if (PageOfDocument(doc.get()) && TextAndCaret(doc.get(), &html, &at, false)) {
                *text = Bstr(html);
                *position = at;
            }
        }
        return S_OK;
    case 8:  // GetPageDocument(page, document, handled): never handed out
        if (args.size() >= 2 && args[1].vt() == (VT_DISPATCH | VT_BYREF)) {
            *static_cast<IDispatch**>(args[1].byRefPtr()) = nullptr;
            if (args.size() >= 3 && args[2].vt() == (VT_BOOL | VT_BYREF))
                *static_cast<VARIANT_BOOL*>(args[2].byRefPtr()) = VARIANT_TRUE;
        }
        return S_OK;
    default: return S_OK;
    }
}

// The code container is fetched once for all cases and may be null, in which case the code-window
// steps are skipped.
HRESULT CWebWorkspace::OnProjectEvent(DISPID id, std::vector<Variant>& args)
{
    ComPtr<ICodeEditContainer> code = codeContainer();
    switch (id) {
    case 2: {  // GetActivePage(page, handled)
        if (args.empty() || args[0].vt() != (VT_DISPATCH | VT_BYREF)) return S_OK;
        auto** out = static_cast<IDispatch**>(args[0].byRefPtr());
        // Handled is set before the active document is looked up, so it stays true even when no
        // page comes back.
        if (args.size() > 1 && args[1].vt() == (VT_BOOL | VT_BYREF))
            *static_cast<VARIANT_BOOL*>(args[1].byRefPtr()) = VARIANT_TRUE;
        ComPtr<IHostPageWindow> pw;
        ComPtr<IHostPageDocument> doc;
        // Only the active page window of this workspace's web counts. Its document is bound to an
        // engine page, or its existing binding is reused.
        if (!ActiveDocumentOfWeb(&pw, &doc)) return S_OK;
        ComPtr<IZVPage> page = BindDocument(doc.get(), pw.get());
        // An out pointer that is already filled is kept. Otherwise the page's IDispatch reference
        // is detached to the caller.
        if (page && !*out) *out = ComPtr<IDispatch>(page.get()).detach();
        return S_OK;
    }
    case 5:  // ObjectStateChanged(_, state): 1 is a closed project
        if (args.size() >= 2 && args[1].toInt() == 1) {
            // Code pages are removed first. UnbindAll then clears the properties window, every
            // binding and every source view.
            if (code) code->RemoveAllPages();
            UnbindAll();
        }
        return S_OK;
    case 7:  // ShowCommonFiles
        if (code && project_) {
            code->AddPage(project_.get());
            code->SelectPage(project_.get());
        }
        // The flag is raised only for the duration of ShowToolWindow and lowered right after.
        suppressCodeSelect_ = true;
        ShowToolWindow("zv_code_window", true);
        suppressCodeSelect_ = false;
        return S_OK;
    case 8:  // CloseCommonFiles
        if (code && project_) code->RemovePage(project_.get());
        return S_OK;
    default: return S_OK;
    }
}

// Event 1 with mode 3 opens the code window, but only when the argument really is an IZVPage.
// Event 2 forwards a file operation.
HRESULT CWebWorkspace::OnApplicationEvent(DISPID id, std::vector<Variant>& args)
{
    if (id == 1 && args.size() >= 2 && args[1].toInt() == 3) {  // PageShowMode(page, 3)
        ComPtr<IZVPage> page;
        if (IUnknown* p = objectOf(args[0])) p->QueryInterface(uuidof<IZVPage>(), page.putVoid());
        if (page) ShowToolWindow("zv_code_window", true);
    }
    if (id == 2 && args.size() >= 3) {  // PageFileOperation(mode, page, file, handled)
        // A non-BSTR file becomes an empty path. handled is null unless a fourth argument is a
        // byref bool.
        Variant file = args[2].isByRef() ? args[2].dereferenced() : args[2];
        VARIANT_BOOL* handled = args.size() >= 4 && args[3].vt() == (VT_BOOL | VT_BYREF)
                                    ? static_cast<VARIANT_BOOL*>(args[3].byRefPtr())
                                    : nullptr;
        PageFileOperation(args[0].toInt(), objectOf(args[1]),
                          file.vt() == VT_BSTR ? file.bstrVal().str() : std::u16string(), handled);
    }
    return S_OK;
}

// Events whose first argument resolves to no IZVPage are ignored. Ids 1 and 3 return their
// handler's result; everything else returns S_OK.
HRESULT CWebWorkspace::OnPagesEvent(DISPID id, std::vector<Variant>& args)
{
    if (args.empty()) return S_OK;
    ComPtr<IZVPage> page;
    if (IUnknown* p = objectOf(args[0])) p->QueryInterface(uuidof<IZVPage>(), page.putVoid());
    if (!page) return S_OK;
    if (id == 1) return OnPageOpen(page.get());
    // On event 2, and only when the host version is 0, the workspace's web is refreshed.
    if (id == 2 && host_ && host_->FrontPageVersion() == 0) {
        ComPtr<IHostWebWindow> w = WebWindowOf();
        ComPtr<IHostWeb> web;
        if (w && SUCCEEDED(w->get_Web(web.put())) && web) web->Refresh();
    }
    if (id == 3) return OnPageClose(page.get());
    return S_OK;
}

}  // namespace zv::frontpage
