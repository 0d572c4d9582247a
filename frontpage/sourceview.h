#pragma once
// The host's HTML source view of one page document: found below the host's web
// windows (the page window that shows the document in its source view), watched
// for key and button releases, read and written as text with its caret.

#include <memory>
#include <string>

#include "common/zvfphost.h"
#include "platform/com/comptr.h"
#include "platform/com/sink.h"

namespace zv::frontpage {

class IWorkspaceHost;

class CSourceViewWindow {
public:
    // version: the host's version index (0 or 1); any other never attaches.
    CSourceViewWindow(IHostApplication* root, IUnknown* document, LONG version, IWorkspaceHost* host);
    ~CSourceViewWindow();
    CSourceViewWindow(const CSourceViewWindow&) = delete;
    CSourceViewWindow& operator=(const CSourceViewWindow&) = delete;

    // Attaches to the document's source view (again, after the host left and
    // re-entered the view); force lets go first. Null when no view is shown.
    IHostSourceView* Subclass(bool force);
    void Unsubclass();
    bool attached() const { return attached_; }

    bool ReadText(std::u16string* text);
    bool WriteText(const std::u16string& text);
    bool ReplaceSelection(const std::u16string& text);
    // The caret as an index into the text, whose line breaks are CR LF while the
    // view counts each as one character. An empty view answers true and leaves
    // text and position as they were.
    bool ReadTextAndCaret(std::u16string* text, long* position);

private:
    bool live() const;
    ComPtr<IHostSourceView> find() const;

    ComPtr<IHostApplication> root_;
    ComPtr<IUnknown> document_;
    LONG version_;
    IWorkspaceHost* host_;
    ComPtr<IHostSourceView> view_;
    zv::EventConnection events_;
    bool attached_ = false;
};

}  // namespace zv::frontpage
