// The host's selection and caret as a position in the page's text, and the
// component the engine finds there.

#include "selection.h"
#include "workspace.h"

namespace zv::frontpage {

bool CWebWorkspace::TextAndCaret(IHostPageDocument* document, std::u16string* text, long* position, bool outerStep)
{
    Bstr tag;
    ComPtr<IHostElement> parent, active;
    if (SUCCEEDED(document->get_SelectionParent(parent.put())) && parent) {
        document->get_ActiveElement(active.put());
        ComPtr<IHostElement> selected = SelectedElement(parent.get(), active.get(), outerStep);
        if (selected) selected->get_TagName(&tag);
    } else {
        document->get_SelectedTagName(&tag);
    }
    // The marker is pasted inside a transaction, which is rolled back at once.
    LONG transaction = 0;
    if (FAILED(document->BeginTransaction(u"insremul", &transaction))) return false;
    Bstr marked;
    HRESULT hr = document->PasteAtCaret(Bstr(kCaretMarker));
    if (SUCCEEDED(hr)) hr = document->get_Html(&marked);
    document->RollbackTransaction(transaction);
    if (FAILED(hr)) return false;
    long at = CaretPosition(marked.str(), tag.str());
    if (at < 0) return false;
    Bstr html;
    if (FAILED(document->get_Html(&html))) return false;
    *text = html.str();
    *position = at;
    return true;
}

ComPtr<IZVComponent> CWebWorkspace::ComponentAtCaret(bool trim)
{
    ComPtr<IHostPageWindow> pw;
    ComPtr<IHostPageDocument> doc;
    if (!ActiveDocumentOfWeb(&pw, &doc)) return nullptr;
    ComPtr<IZVPage> page = PageOfDocument(doc.get());
    std::u16string text;
    long position = -1;
    if (!page) return nullptr;
    if (ViewMode() == hostViewHtml) {
        CSourceViewWindow* view = SourceViewOf(doc.get());
        position = 0;
        if (!view || !view->ReadTextAndCaret(&text, &position)) return nullptr;
    } else {
        // A selection that ends in generated block comments stands for what they enclose.
        Bstr selected;
        long leading = 0, trailing = 0;
        if (trim && SUCCEEDED(doc->get_SelectionHtml(&selected)) &&
            TrimSelectionMarkers(selected.str(), &leading, &trailing))
            doc->NarrowSelection(leading, trailing);
        if (!TextAndCaret(doc.get(), &text, &position, true)) return nullptr;
    }
    ComPtr<IZVComponent> component;
    if (FAILED(page->Find(Bstr(text), position, component.put()))) return nullptr;
    return component;
}

HRESULT CWebWorkspace::TrackSelection()
{
    if (!projectLoaded_) return E_FAIL;
    ComPtr<IZVComponent> component = ComponentAtCaret(true);
    if (component && propertiesWindow_)
        propertiesWindow_->ShowProperties(1, Variant(static_cast<IDispatch*>(component.get())), 0);
    return S_OK;
}

HRESULT CWebWorkspace::PasteComponent()
{
    if (!projectLoaded_) return E_FAIL;
    // The component at the caret takes the copy when it can hold it.
    ComPtr<IZVComponent> component = ComponentAtCaret(false);
    Bstr markup;
    if (component && SUCCEEDED(component->get_PasteHTML(&markup)) && !markup.isEmpty()) component->Paste();
    return S_OK;
}

bool CWebWorkspace::ClipboardHasComponent() const
{
    // The engine's clipboard is the process's: a page of the project says whether it holds a component.
    ComPtr<IZVPages> pages;
    LONG count = 0;
    if (!projectLoaded_ || !project_ || FAILED(project_->get_Pages(pages.put())) || !pages ||
        FAILED(pages->get_Count(&count)))
        return false;
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IZVPage> page;
        Bstr markup;
        if (SUCCEEDED(pages->get_Item(Variant(static_cast<int32_t>(i)), page.put())) && page &&
            SUCCEEDED(page->get_PasteHTML(&markup)))
            return !markup.isEmpty();
    }
    return false;
}

}  // namespace zv::frontpage
