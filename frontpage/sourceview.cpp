/*
 * Tracks the host's HTML source view of one page document. find reaches the view through the page
 * window that shows the document; Subclass connects an event sink to it and keeps it in view_.
 * Each read or write first checks live(), which also asks the view whether it is still alive. The
 * sink tells the workspace host about key and button releases and drops the connection when the
 * view reports that it was destroyed. The text methods can only succeed after a Subclass call has
 * attached.
 */
#include "sourceview.h"

#include "hostwalk.h"

#include "workspacehost.h"

namespace zv::frontpage {

CSourceViewWindow::CSourceViewWindow(IHostApplication* root, IUnknown* document, LONG version, IWorkspaceHost* host)
    : root_(root), version_(version), host_(host)
{
    // Only the document's IUnknown identity is kept, and find hands it on to look up the page
    // window.
    if (document) document->QueryInterface(IID_IUnknown, document_.putVoid());
}

// Disconnecting here keeps the sink's lambda, which captures this, from being called on a
// destroyed object.
CSourceViewWindow::~CSourceViewWindow() { Unsubclass(); }

ComPtr<IHostSourceView> CSourceViewWindow::find() const
{
    if (!root_ || !document_) return nullptr;
    ComPtr<IHostPageWindow> pw = PageWindowOfDocument(root_.get(), nullptr, document_.get());
    ComPtr<IHostSourceView> view;
    if (!pw || FAILED(pw->get_SourceView(view.put()))) return nullptr;
    return view;
}

IHostSourceView* CSourceViewWindow::Subclass(bool force)
{
    // When attached and still live, the stored view is returned as is; anything else clears stale
    // state and looks the view up again.
    if (force) Unsubclass();
    if (attached_ && live()) return view_.get();
    Unsubclass();
    // Host version indexes other than 0 and 1 never attach.
    if (version_ != 0 && version_ != 1) return nullptr;
    ComPtr<IHostSourceView> view = find();
    if (!view) return nullptr;
    // The lambda runs for every event the view raises; any event id it does not handle is answered
    // with S_OK and ignored.
    HRESULT hr = events_.connect(view.get(), uuidof<IHostSourceViewEvents>(),
                                 [this](DISPID id, std::vector<Variant>&) -> HRESULT {
                                     if (id == hostSvDestroyed) {
                                         Unsubclass();
                                     } else if ((id == hostSvKeyUp || id == hostSvButtonUp) && host_) {
                                         host_->SelectionChanged();
                                     }
                                     return S_OK;
                                 });
    if (FAILED(hr)) return nullptr;
    // The view is stored only after the connection succeeded, so attached_ being true means a sink
    // is connected.
    view_ = view;
    attached_ = true;
    return view_.get();
}

void CSourceViewWindow::Unsubclass()
{
    events_.disconnect();
    view_ = nullptr;
    attached_ = false;
}

bool CSourceViewWindow::live() const
{
    VARIANT_BOOL alive = VARIANT_FALSE;
    return attached_ && view_ && SUCCEEDED(view_->get_Alive(&alive)) && alive;
}

bool CSourceViewWindow::ReadText(std::u16string* text)
{
    Bstr t;
    // An empty text counts as failure, just like a failed read.
    if (!live() || FAILED(view_->get_Text(&t)) || t.str().empty()) return false;
    *text = t.str();
    return true;
}

bool CSourceViewWindow::WriteText(const std::u16string& text)
{
    return live() && SUCCEEDED(view_->put_Text(Bstr(text)));
}

bool CSourceViewWindow::ReplaceSelection(const std::u16string& text)
{
    return live() && SUCCEEDED(view_->ReplaceSelection(Bstr(text), VARIANT_TRUE));
}

bool CSourceViewWindow::ReadTextAndCaret(std::u16string* text, long* position)
{
    if (!live()) return false;
    std::u16string t;
    // Only a view that is not live gives false; an empty text or an unreadable selection gives
    // true with text and position left as they were.
    if (!ReadText(&t)) return true;
    LONG start = 0, end = 0, line = 0;
    if (FAILED(view_->GetSelection(&start, &end)) || FAILED(view_->LineFromChar(start, &line))) return true;
    *text = std::move(t);
    *position = start + line;
    return true;
}

}  // namespace zv::frontpage
