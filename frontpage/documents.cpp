// A workspace's host page documents bound to their engine pages: the binding, the
// source views, and markup put into a document.

#include <filesystem>

#include "common/zvoptions.h"
#include "fppaths.h"
#include "helpers.h"
#include "hostwalk.h"
#include "livepage.h"
#include "workspace.h"
#include "workspacehost.h"

namespace zv::frontpage {

bool CWebWorkspace::IsPageDocument(IHostPageDocument* document) const
{
    // A document on disk with its page file beside it.
    Bstr location;
    if (!document || FAILED(document->get_Location(&location))) return false;
    if (location.str().rfind(u"file:", 0) != 0) return false;
    auto path = DocumentKey(location.str(), webFolder_);
    if (!path || path->size() > 259) return false;
    OptPath base = StripExtension(*path);
    if (!base || base->empty()) return false;
    // The page file itself is no page's document: saving it would write the page's HTML over it.
    if (*base + u".zvp" == *path) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(Bstr(*base + u".zvp").toUtf8(), ec);
}

ComPtr<IZVPage> CWebWorkspace::PageOfDocument(IUnknown* document) const
{
    ComPtr<IUnknown> id = identityOf(document);
    for (const Binding& b : documentPages_)
        if (b.document == id) return b.page;
    return nullptr;
}

ComPtr<IHostPageDocument> CWebWorkspace::DocumentOfPage(IUnknown* page) const
{
    for (const Binding& b : documentPages_)
        if (IsSameObject(b.page.get(), page)) return b.document.as<IHostPageDocument>();
    return nullptr;
}

ComPtr<IZVPage> CWebWorkspace::BindDocument(IHostPageDocument* document, IHostPageWindow* pageWindow)
{
    if (!document || !project_) return nullptr;
    if (ComPtr<IZVPage> known = PageOfDocument(document)) return known;
    Bstr location;
    document->get_Location(&location);
    auto key = DocumentKey(location.str(), webFolder_);
    if (!key) return nullptr;
    const std::u16string documentPath = *key;
    // The engine names a page by its page file beside the document.
    if (OptPath base = StripExtension(*key); base && *base != *key) *key = *base + u".zvp";
    // The page file itself is no page's document: saving it would write the page's HTML over it.
    if (*key == documentPath) return nullptr;
    ComPtr<IZVPages> pages;
    if (FAILED(project_->get_Pages(pages.put())) || !pages) return nullptr;
    ComPtr<IZVPage> page;
    HRESULT hr = pages->ItemByPath(Bstr(*key), page.put());
    if (FAILED(hr)) {
        engine_->ShowError(webWindow_, pages.get());
        return nullptr;
    }
    if (!page) return nullptr;
    // A document with nothing in it shows its page's text; one that holds text keeps it (the
    // user's edit goes into the page when the engine reads the document).
    Bstr shown;
    if (SUCCEEDED(document->get_Html(&shown)) && shown.isEmpty()) FillDocument(document, page.get());
    if (pageWindow && location.str().rfind(u"unsaved:", 0) == 0) {
        // A new page the host has not saved yet gets its engine page's name.
        Bstr pagePath;
        page->get_Path(&pagePath);
        OptPath name = StripExtension(pagePath.str());
        OptPath docBase = StripExtension(documentPath);
        if (name && !name->empty() && docBase && docBase->size() < documentPath.size())
            pageWindow->SaveAs(Bstr(*name + documentPath.substr(docBase->size())), VARIANT_TRUE);
    }
    auto events = std::make_unique<zv::EventConnection>();
    if (FAILED(events->connect(page.get(), uuidof<_IPageEvents>(),
                               [this](DISPID id, std::vector<Variant>& args) { return OnPageEvent(id, args); }))) {
        pages->Close(page.get());
        return nullptr;
    }
    page->put_Mode(2);
    documentPages_.push_back(Binding{identityOf(document), page, std::move(events)});
    return page;
}

void CWebWorkspace::FillDocument(IHostPageDocument* document, IZVPage* page)
{
    // Read while the page is bound to no document, so that the engine gives its own text.
    Bstr content, shown;
    if (PageOfDocument(document) || DocumentOfPage(page) || FAILED(page->get_Content(0, &content))) return;
    if (SUCCEEDED(document->get_Html(&shown)) && shown.str() == content.str()) return;
    document->put_Html(content);
}

void CWebWorkspace::Unbind(IUnknown* page)
{
    ComPtr<IHostPageDocument> document = DocumentOfPage(page);
    if (!document) return;
    std::erase_if(documentPages_, [page](const Binding& b) { return IsSameObject(b.page.get(), page); });
    if (propertiesWindow_) propertiesWindow_->ShowProperties(2, Variant(), 0);
    DropSourceView(document.get());
}

void CWebWorkspace::UnbindAll()
{
    if (propertiesWindow_) propertiesWindow_->ShowProperties(2, Variant(), 0);
    documentPages_.clear();
    DropAllSourceViews();
}

bool CWebWorkspace::ActiveDocumentOfWeb(ComPtr<IHostPageWindow>* pw, ComPtr<IHostPageDocument>* doc) const
{
    ComPtr<IHostWeb> web;
    Bstr url;
    return SUCCEEDED(frontPage_->get_ActivePageWindow(pw->put())) && *pw && SUCCEEDED((*pw)->get_Web(web.put())) &&
           web && SUCCEEDED(web->get_Url(&url)) && url.str() == webUrl_ && SUCCEEDED((*pw)->get_Document(doc->put())) &&
           *doc;
}

LONG CWebWorkspace::ViewMode() const
{
    ComPtr<IHostPageWindow> pw;
    LONG mode = 0;
    if (FAILED(frontPage_->get_ActivePageWindow(pw.put())) || !pw || FAILED(pw->get_ViewMode(&mode))) return 0;
    return mode;
}

LONG CWebWorkspace::ViewModeOf(IUnknown* document) const
{
    ComPtr<IHostPageWindow> pw = PageWindowOfDocument(frontPage_.get(), nullptr, document);
    LONG mode = 0;
    if (!pw || FAILED(pw->get_ViewMode(&mode))) return 0;
    return mode;
}

CSourceViewWindow* CWebWorkspace::SourceViewOf(IHostPageDocument* document)
{
    ComPtr<IUnknown> id = identityOf(document);
    if (!id) return nullptr;
    for (SourceView& v : sourceViews_)
        if (v.document == id) return v.view && v.view->Subclass(false) ? v.view.get() : nullptr;
    if (!host_) return nullptr;
    auto view = std::make_unique<CSourceViewWindow>(frontPage_.get(), id.get(), host_->FrontPageVersion(), host_);
    if (!view->Subclass(false)) return nullptr;
    sourceViews_.push_back(SourceView{id, std::move(view)});
    return sourceViews_.back().view.get();
}

HRESULT CWebWorkspace::DropSourceView(IUnknown* document)
{
    ComPtr<IUnknown> id = identityOf(document);
    size_t before = sourceViews_.size();
    std::erase_if(sourceViews_, [&id](const SourceView& v) { return v.document == id; });
    return sourceViews_.size() == before ? E_INVALIDARG : S_OK;
}

void CWebWorkspace::DropAllSourceViews() { sourceViews_.clear(); }

std::u16string CWebWorkspace::componentsFolder() const
{
    ComPtr<IDispatch> optionsDisp;
    Bstr components;
    if (!engine_ || FAILED(engine_->get_Options(optionsDisp.put()))) return {};
    ComPtr<IOptionsData> options = optionsDisp.as<IOptionsData>();
    if (!options || FAILED(options->get_item(u"paths", u"components", &components))) return {};
    return components.str();
}

HRESULT CWebWorkspace::InsertContent(IUnknown* pageUnknown, const std::u16string& html)
{
    ComPtr<IHostPageDocument> document = DocumentOfPage(pageUnknown);
    if (!document) return S_OK;
    if (ViewModeOf(document.get()) == hostViewHtml) {
        // The source view takes the markup as it stands.
        if (CSourceViewWindow* view = SourceViewOf(document.get())) view->ReplaceSelection(html);
        return S_OK;
    }
    std::u16string markup = html;
    Bstr location, projectPath;
    document->get_Location(&location);
    if (project_) project_->get_Path(&projectPath);
    auto documentPath = DocumentKey(location.str(), webFolder_);
    long depth =
        documentPath && location.str().rfind(u"file:", 0) == 0 ? DocumentDepth(*documentPath, projectPath.str()) : -1;
    std::u16string components = componentsFolder();
    if (!components.empty()) {
        if (components.back() != u'/') components.push_back(u'/');
        // A failure (no depth) leaves the markup as it came.
        if (auto relative = MakeIconPathsRelative(markup, depth, components + u"Icons")) markup = *relative;
    }
    return document->PasteAtCaret(Bstr(markup));
}

}  // namespace zv::frontpage
