// A workspace's page windows and the engine's pages: opening, closing, saving,
// renaming and deleting them, and the code window's pages.

#include <filesystem>

#include "common/browserscriptrunner.h"
#include "common/zvedax.h"
#include "fppaths.h"
#include "helpers.h"
#include "hostwalk.h"
#include "livepage.h"
#include "pagefiles.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/control/controlhost.h"
#include "workspace.h"
#include "workspacehost.h"

namespace zv::frontpage {

std::vector<std::u16string> CWebWorkspace::pageFiles(IZVPage* page, const std::u16string& base,
                                                     const std::u16string& extension) const
{
    std::vector<std::u16string> files{base + u"." + extension, base + u".zvp"};
    Bstr path;
    page->get_Path(&path);
    OptPath folder = DirectoryOf(path.str(), false);
    ComPtr<IZVDocument> code;
    if (!folder || folder->empty() || FAILED(page->get_Document(code.put())) || !code) return files;
    ComPtr<IZVCollection> items = code.as<IZVCollection>();
    LONG n = 0;
    if (!items || FAILED(items->get_Count(&n))) return files;
    for (LONG i = 1; i <= n; ++i) {
        Variant item;
        if (FAILED(items->get_Item(Variant(int32_t(i)), &item))) continue;
        ComPtr<IZVContextObject> file;
        if (IUnknown* o = objectOf(item)) o->QueryInterface(uuidof<IZVContextObject>(), file.putVoid());
        Bstr text, name;
        if (file && SUCCEEDED(file->get_Text(&text)) && SUCCEEDED(file->get_Name(&name)))
            files.push_back(*folder + text.str() + name.str());
    }
    return files;
}

HRESULT CWebWorkspace::PageFileOperation(LONG mode, IUnknown* pageUnknown, const std::u16string& file,
                                         VARIANT_BOOL* handled)
{
    auto refreshWeb = [this]() -> HRESULT {
        ComPtr<IHostWebWindow> w = WebWindowOf();
        ComPtr<IHostWeb> web;
        if (!w || FAILED(w->get_Web(web.put())) || !web) return E_FAIL;
        return web->Refresh();
    };
    if (!pageUnknown) {
        // A folder changed: the host lists the web's files again.
        if (mode == 2 || ((mode == 0 || mode == 1) && host_ && host_->FrontPageVersion() == 0)) return refreshWeb();
        return S_OK;
    }
    ComPtr<IZVPage> page;
    pageUnknown->QueryInterface(uuidof<IZVPage>(), page.putVoid());
    if (!page) return E_INVALIDARG;
    ComPtr<IHostPageDocument> document = DocumentOfPage(page.get());
    ComPtr<IHostPageWindow> pw = document ? FindPageWindow(document.get()) : nullptr;
    if (!pw) return S_OK;
    Bstr path, extension;
    page->get_Path(&path);
    page->get_Extension(&extension);
    OptPath oldBase = StripExtension(path.str());
    if (!oldBase) return E_FAIL;
    if (mode < 0 || mode > 2) return E_INVALIDARG;
    ComPtr<ICodeEditContainer> code = codeContainer();
    if (mode == 0 || mode == 1) {
        if (file.empty()) return E_INVALIDARG;
        OptPath newBase = StripExtension(file);
        if (!newBase || newBase->empty() || newBase->back() == u'/') return E_FAIL;
        std::u16string newDocument = *newBase + u"." + extension.str();
        std::vector<std::u16string> doomed = pageFiles(page.get(), *oldBase, extension.str());
        HRESULT hr = pw->MoveFile(Bstr(newDocument), VARIANT_TRUE, VARIANT_TRUE);
        if (FAILED(hr)) return hr;
        // The engine writes the whole page at its new path (page file, code file, the project's list) and takes
        // its old files away, or writes nothing: then the document and the page go back where they were, and
        // no old file is deleted.
        hr = page->put_Path(Bstr(file));
        if (SUCCEEDED(hr)) hr = page->Update(1);
        if (hr != S_OK) {
            page->put_Path(path);
            pw->MoveFile(Bstr(*oldBase + u"." + extension.str()), VARIANT_TRUE, VARIANT_FALSE);
            if (handled) *handled = VARIANT_TRUE;
            return FAILED(hr) ? hr : S_FALSE;
        }
        page->Update(3);
        pw->Activate();
        if (code) code->UpdatePage(page.get());
        // A rename onto a name the file system takes for the old one must not delete the moved files.
        RemoveFilesNotInUse(doomed, pageFiles(page.get(), *newBase, extension.str()));
    } else {
        std::vector<std::u16string> doomed = pageFiles(page.get(), *oldBase, extension.str());
        // The host asks about its window first, while it is still bound; the page being deleted is not asked
        // about. A Cancel there keeps the window, its page and every file.
        deletingPage_ = page;
        const HRESULT closed = pw->Close(VARIANT_TRUE);
        deletingPage_ = nullptr;
        if (closed != S_OK) {
            if (handled) *handled = VARIANT_TRUE;
            return S_OK;
        }
        if (code) code->RemovePage(page.get());
        Unbind(page.get());
        RemoveFilesNotInUse(doomed, {}, true);
        ComPtr<IZVPages> pages;
        if (project_ && SUCCEEDED(project_->get_Pages(pages.put())) && pages) pages->Remove(page.get());
    }
    refreshWeb();
    if (handled) *handled = VARIANT_TRUE;
    return S_OK;
}

ComPtr<ICodeEditContainer> CWebWorkspace::codeContainer() const
{
    zv::ControlHost* code = paneHost("zv_code_window");
    return code ? code->queryControl<ICodeEditContainer>() : nullptr;
}

ComPtr<IHostWebWindow> CWebWorkspace::WebWindowOf() const { return WebWindowOfUrl(frontPage_.get(), webUrl_); }

ComPtr<IHostPageWindow> CWebWorkspace::FindPageWindow(IUnknown* document) const
{
    ComPtr<IHostWebWindow> window = WebWindowOf();
    return window ? PageWindowOfDocument(frontPage_.get(), window.get(), document) : nullptr;
}

HRESULT CWebWorkspace::OnPageOpen(IZVPage* page)
{
    Bstr path, extension;
    page->get_Path(&path);
    page->get_Extension(&extension);
    OptPath base = StripExtension(path.str());
    if (!base || base->empty()) return S_OK;
    std::u16string document = *base + u"." + extension.str();
    ComPtr<IHostWebWindow> window = WebWindowOf();
    ComPtr<IHostPageWindows> windows;
    if (!window || FAILED(window->get_PageWindows(windows.put()))) return E_FAIL;
    ComPtr<IHostPageWindow> pw;
    if (FAILED(windows->Add(Bstr(document), pw.put())) || !pw) {
        // No document file yet: a new page with the page's text, saved at once under its name.
        if (FAILED(windows->Add(Bstr(), pw.put())) || !pw) return E_FAIL;
        ComPtr<IHostPageDocument> fresh;
        if (SUCCEEDED(pw->get_Document(fresh.put())) && fresh) FillDocument(fresh.get(), page);
        if (FAILED(pw->SaveAs(Bstr(document), VARIANT_TRUE))) return E_FAIL;
    }
    ComPtr<IHostWeb> web;
    Bstr url;
    ComPtr<IZVPage> bound;
    if (SUCCEEDED(pw->get_Web(web.put())) && web && SUCCEEDED(web->get_Url(&url)) && url.str() == webUrl_) {
        ComPtr<IHostPageDocument> doc;
        if (SUCCEEDED(pw->get_Document(doc.put())) && doc) bound = BindDocument(doc.get());
    }
    pw->Activate();
    if (bound) {
        if (ComPtr<ICodeEditContainer> code = codeContainer()) {
            code->AddPage(bound.get());
            CToolWindow* w = toolWindow("zv_code_window");
            if (w && w->isVisible()) code->SelectPage(bound.get());
        }
    }
    return S_OK;
}

HRESULT CWebWorkspace::OnPageClose(IZVPage* page)
{
    ComPtr<IHostPageDocument> doc = DocumentOfPage(page);
    if (!doc) return E_INVALIDARG;
    ComPtr<IHostPageWindow> pw = FindPageWindow(doc.get());
    LONG state = 0;
    // A closing project has had its question; its pages' windows just close.
    if (closeHostWindowOnPageClose_ && SUCCEEDED(project_->get_State(&state)) && state != zvStateClosing) {
        // The page's window closes first, still bound: the host's one question covers both of its files and a
        // Cancel keeps the window, the page and their binding (shown again, so the engine keeps it open).
        const bool kept =
            pw ? pw->Close(VARIANT_TRUE) != S_OK : engine_->QueryClosePage(page, zvQueryCloseHostSettled) == S_FALSE;
        if (kept) {
            page->put_Mode(2);
            return S_OK;
        }
        pw = nullptr;
    }
    if (ComPtr<ICodeEditContainer> code = codeContainer()) code->RemovePage(page);
    Unbind(page);
    if (closeHostWindowOnPageClose_ && pw) pw->Close(VARIANT_TRUE);
    return S_OK;
}

HRESULT CWebWorkspace::PageWindowOpened(IHostPageWindow* pageWindow)
{
    ComPtr<IHostPageDocument> document;
    if (!pageWindow || FAILED(pageWindow->get_Document(document.put())) || !document) return E_FAIL;
    if (IsPageDocument(document.get())) BindDocument(document.get());
    return S_OK;
}

HRESULT CWebWorkspace::PageWindowClosing(IHostPageWindow* pageWindow, VARIANT_BOOL* cancel)
{
    ComPtr<IHostPageDocument> document;
    if (!pageWindow || FAILED(pageWindow->get_Document(document.put()))) return E_FAIL;
    ComPtr<IZVPage> page = PageOfDocument(document.get());
    // A page being deleted is not asked about: the delete goes on once its window has closed.
    if (!page || (deletingPage_ && IsSameObject(page.get(), deletingPage_.get()))) return S_OK;
    // After the host's No the page's model goes back unasked; what is left (code a sheet holds) is asked about.
    if (HostAnsweredNo(pageWindow)) engine_->QueryClosePage(page.get(), zvQueryCloseDiscard);
    if (engine_->QueryClosePage(page.get(), zvQueryCloseHostSettled) == S_FALSE) {
        if (cancel) *cancel = VARIANT_TRUE;
        return S_OK;
    }
    closeHostWindowOnPageClose_ = false;
    ComPtr<IZVPages> pages;
    if (SUCCEEDED(project_->get_Pages(pages.put())) && pages) pages->Close(page.get());
    Unbind(page.get());
    closeHostWindowOnPageClose_ = true;
    return S_OK;
}

bool CWebWorkspace::HostAnsweredNo(IHostPageWindow* pageWindow)
{
    VARIANT_BOOL dirty = VARIANT_FALSE;
    return pageWindow && SUCCEEDED(pageWindow->get_IsDirty(&dirty)) && dirty != VARIANT_FALSE;
}

void CWebWorkspace::TakeBackDeclinedPages()
{
    // Copies: a revert refreshes the documents, and nothing here may change the map while it is walked.
    std::vector<std::pair<ComPtr<IUnknown>, ComPtr<IZVPage>>> bound;
    for (const Binding& b : documentPages_) bound.emplace_back(b.document, b.page);
    for (const auto& [document, page] : bound) {
        ComPtr<IHostPageWindow> pw = FindPageWindow(document.get());
        // The page stays open: only its model goes back to its file, with no question.
        if (pw && HostAnsweredNo(pw.get())) engine_->QueryClosePage(page.get(), zvQueryCloseDiscard);
    }
}

bool CWebWorkspace::ClosePageWindows()
{
    // Copies: each close unbinds its page.
    std::vector<ComPtr<IUnknown>> documents;
    for (const Binding& b : documentPages_) documents.push_back(b.document);
    for (const ComPtr<IUnknown>& document : documents) {
        ComPtr<IHostPageWindow> pw = FindPageWindow(document.get());
        if (pw && pw->Close(VARIANT_TRUE) != S_OK) return false;
    }
    return true;
}

HRESULT CWebWorkspace::FollowDocument(IZVPage* page, const std::u16string& documentPath)
{
    OptPath base = StripExtension(documentPath);
    if (!base || base->empty() || base->back() == u'/') return E_INVALIDARG;
    // A name the engine refuses (another page's, one outside the project) leaves the page as it was.
    if (HRESULT hr = page->put_Path(Bstr(*base + u".zvp")); FAILED(hr)) return hr;
    // The Code window names the page by its file, there or back.
    if (ComPtr<ICodeEditContainer> code = codeContainer()) code->UpdatePage(page);
    std::u16string extension =
        documentPath.size() > base->size() ? documentPath.substr(base->size() + 1) : std::u16string();
    // An extension the page already answers is not written into its file again.
    Bstr current;
    if (FAILED(page->get_Extension(&current)) || current.str() != extension)
        return page->put_Extension(Bstr(extension));
    return S_OK;
}

std::optional<std::u16string> CWebWorkspace::DocumentPathOf(IHostPageDocument* document) const
{
    Bstr location;
    document->get_Location(&location);
    if (location.str().rfind(u"file:", 0) != 0) return std::nullopt;
    return DocumentKey(location.str(), webFolder_);
}

HRESULT CWebWorkspace::PageSaving(IHostPageWindow* pageWindow, bool saveAs, const std::u16string& target,
                                  VARIANT_BOOL* cancel)
{
    ComPtr<IHostPageDocument> document;
    if (!pageWindow || FAILED(pageWindow->get_Document(document.put())) || !document) return E_FAIL;
    ComPtr<IZVPage> page = PageOfDocument(document.get());
    if (!page) return S_OK;
    // A save under another name takes the page there before the host writes: a name the engine refuses (another
    // page's, one outside the project, one where a file not the page's is) refuses the save with nothing written.
    const std::optional<std::u16string> shown = DocumentPathOf(document.get());
    // (A host that does not name the target has only PageSaved's refusal, after its write.)
    if (saveAs && !target.empty() && FAILED(FollowDocument(page.get(), target))) {
        engine_->ShowError(webWindow_, page.get());
        if (shown) FollowDocument(page.get(), *shown);
        if (cancel) *cancel = VARIANT_TRUE;
        return S_OK;
    }
    // The page's other files are written beside their targets before the host writes the document, so that
    // a full disk refuses the save with every file as it was; PageSaved puts them in place, PageNotSaved drops them.
    page->Update(3);
    const HRESULT hr = page->Update(zvUpdateCheckSave);
    if (hr == S_OK) return S_OK;
    if (FAILED(hr)) engine_->ShowError(webWindow_, page.get());
    if (saveAs && shown) FollowDocument(page.get(), *shown);
    if (cancel) *cancel = VARIANT_TRUE;
    return S_OK;
}

HRESULT CWebWorkspace::PageNotSaved(IHostPageWindow* pageWindow)
{
    ComPtr<IHostPageDocument> document;
    if (!pageWindow || FAILED(pageWindow->get_Document(document.put())) || !document) return E_FAIL;
    ComPtr<IZVPage> page = PageOfDocument(document.get());
    if (!page) return S_OK;
    const HRESULT hr = page->Update(zvUpdateCancelSave);
    // A Save As the host did not write leaves the page with the document where it still is.
    if (const std::optional<std::u16string> shown = DocumentPathOf(document.get())) FollowDocument(page.get(), *shown);
    return hr;
}

HRESULT CWebWorkspace::PageSaved(IHostPageWindow* pageWindow, bool wasSaveAs)
{
    ComPtr<IHostPageDocument> document;
    if (!pageWindow || FAILED(pageWindow->get_Document(document.put())) || !document) return E_FAIL;
    ComPtr<IZVPage> page = PageOfDocument(document.get());
    const std::optional<std::u16string> path = page ? DocumentPathOf(document.get()) : std::nullopt;
    if (!path) return S_OK;
    // The page is where the document is (a Save As took it there before the host wrote). A name the engine refuses
    // leaves the page as it was: saving it now would write the old page's files with the new document's text.
    if (FAILED(FollowDocument(page.get(), *path))) {
        engine_->ShowError(webWindow_, page.get());
        return S_OK;
    }
    // The page follows its file: the document's text into the page, then the page to disk when it changed.
    page->Update(3);
    if (FAILED(page->Update(0))) engine_->ShowError(webWindow_, page.get());
    if (wasSaveAs) ReloadProjectExplorer();
    return S_OK;
}

HRESULT CWebWorkspace::ReloadProjectExplorer()
{
    if (!project_) return E_FAIL;
    Bstr path;
    project_->get_Path(&path);
    OptPath folder = DirectoryOf(path.str(), false);
    if (!folder || folder->empty()) return E_FAIL;
    zv::ControlHost* pex = paneHost("zv_pex_window");
    auto d = pex ? pex->queryControl<IDispatch>() : nullptr;
    if (!d) return S_OK;
    Variant ok;
    if (FAILED(zv::disp::tryInvoke(d.get(), 2, DISPATCH_METHOD, {Variant(Bstr(*folder))}, &ok)) || !ok.toBool())
        return E_FAIL;
    return S_OK;
}

ComPtr<IZVPage> CWebWorkspace::ActivePage() const
{
    ComPtr<IHostPageWindow> pw;
    ComPtr<IHostPageDocument> doc;
    if (FAILED(frontPage_->get_ActivePageWindow(pw.put())) || !pw || FAILED(pw->get_Document(doc.put())))
        return nullptr;
    return PageOfDocument(doc.get());
}

HRESULT CWebWorkspace::SyncActivePage()
{
    if (!projectLoaded_) return E_FAIL;
    ComPtr<IZVPage> page = ActivePage();
    return page ? page->Sync() : S_OK;
}

HRESULT CWebWorkspace::RunToolboxScript(const std::u16string& script)
{
    if (!projectLoaded_) return E_FAIL;
    if (script.empty()) return E_INVALIDARG;
    ComPtr<IHostPageWindow> pw;
    LONG mode = 0;
    if (FAILED(frontPage_->get_ActivePageWindow(pw.put())) || !pw || FAILED(pw->get_ViewMode(&mode)) ||
        (mode != hostViewNormal && mode != hostViewHtml))
        return E_FAIL;
    ComPtr<IZVPage> page;
    project_->get_ActivePage(page.put());
    if (!page) return S_OK;
    ComPtr<IBrowserScriptRunnerCtrl> runner;
    HRESULT hr = zv::createInstance("BrowserScriptRunner.BrowserScriptRunnerCtrl", &runner);
    if (FAILED(hr)) return hr;
    return runner->RunFromFile(page.get(), Bstr(script));
}

HRESULT CWebWorkspace::CodeWindowShown()
{
    if (suppressCodeSelect_) {
        suppressCodeSelect_ = false;
        return S_OK;
    }
    ComPtr<IZVPage> page = ActivePage();
    zv::ControlHost* code = paneHost("zv_code_window");
    if (!page || !code) return S_OK;
    auto container = code->queryControl<ICodeEditContainer>();
    return container ? container->SelectPage(page.get()) : S_OK;
}

}  // namespace zv::frontpage
