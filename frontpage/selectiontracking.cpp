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

HRESULT CWebWorkspace::TrackSelection()
{
    if (!projectLoaded_) return E_FAIL;
    ComPtr<IHostPageWindow> pw;
    ComPtr<IHostPageDocument> doc;
    if (!ActiveDocumentOfWeb(&pw, &doc)) return S_OK;
    ComPtr<IZVPage> page = PageOfDocument(doc.get());
    std::u16string text;
    long position = -1;
    if (!page) return S_OK;
    if (ViewMode() == hostViewHtml) {
        CSourceViewWindow* view = SourceViewOf(doc.get());
        position = 0;
        if (!view || !view->ReadTextAndCaret(&text, &position)) return S_OK;
    } else {
        // A selection that ends in generated block comments stands for what they enclose.
        Bstr selected;
        long leading = 0, trailing = 0;
        if (SUCCEEDED(doc->get_SelectionHtml(&selected)) && TrimSelectionMarkers(selected.str(), &leading, &trailing))
            doc->NarrowSelection(leading, trailing);
        if (!TextAndCaret(doc.get(), &text, &position, true)) return S_OK;
    }
    ComPtr<IZVComponent> component;
    if (SUCCEEDED(page->Find(Bstr(text), position, component.put())) && component && propertiesWindow_)
        propertiesWindow_->ShowProperties(1, Variant(static_cast<IDispatch*>(component.get())), 0);
    return S_OK;
}

}  // namespace zv::frontpage
