/*
 * Implements the host application that add-ins drive over COM: the application holds webs opened
 * from absolute folder paths, each with one web window that lists page windows. A page window owns
 * a page document and, while in HTML view, a source view whose text uses a single CR per line
 * break. Documents, source views and view changes report to the application's pageChanged, which
 * forwards to the attached UI only when one is set and the page still has an owner. Closing and
 * saving go through the application: changed pages are settled with the user first, then add-ins
 * get events that can cancel. Top-level windows are kept by handle with optional widgets, and
 * add-ins load from registry entries and disconnect in reverse order.
 */
#include "hostapp.h"
#include "htmltags.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <QRect>
#include <QWidget>

#include "platform/com/classregistry.h"
#include "platform/paths/files.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/ui/monitors.h"
#include "platform/com/u16.h"
#include "platform/com/outparam.h"

namespace fs = std::filesystem;

namespace zv::fphost {

namespace {

using zv::u16;

// The largest page file the host opens.
constexpr std::uintmax_t kMaxPageFile = 64u << 20;

// The text of a page file (UTF-8, a leading byte-order mark dropped); false when
// it cannot be read or is too large.
bool readPageFile(const std::string& path, std::u16string* text)
{
    std::error_code ec;
    // With an error code, file_size yields the largest uintmax_t, which also fails the 64 << 20 =
    // 67,108,864 byte limit.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxPageFile || ec) return false;
    std::string bytes;
    // The size is checked again after reading, because the file can change between the two steps.
    if (zv::paths::readWholeFile(path, bytes) != 0 || bytes.size() > kMaxPageFile) return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    *text = Bstr(bytes).str();
    return true;
}

// The text of a new page.
constexpr char16_t kNewPageText[] = u"<html>\r\n<head>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n";

}  // namespace

std::u16string webUrlOfFolder(const std::string& folder)
{
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (!f.empty() && f.front() == '/') f.erase(0, 1);
    return u16("file:///" + f);
}

// --- elements and the source view ------------------------------------------------

HRESULT CHostElement::get_TagName(Bstr* pVal) { return zv::copyOut(Bstr(tag_), pVal); }
HRESULT CHostElement::get_OuterHtml(Bstr* pVal) { return zv::copyOut(Bstr(outer_), pVal); }
HRESULT CHostElement::get_ParentElement(IHostElement** pVal) { return zv::handOut(parent_, pVal); }
HRESULT CHostElement::get_ChildCount(LONG* pVal) { return zv::copyOut(static_cast<LONG>(children_.size()), pVal); }
// Child indexes are 0-based.
HRESULT CHostElement::get_Child(LONG index, IHostElement** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (index < 0 || index >= static_cast<LONG>(children_.size())) return DISP_E_BADINDEX;
    return zv::handOut(children_[static_cast<size_t>(index)].get(), pVal);
}
// Walks up from element through its parents, so the result is true when this is element itself or
// any of its ancestors.
HRESULT CHostElement::Contains(IHostElement* element, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    for (const CHostElement* e = static_cast<CHostElement*>(element); e; e = e->parent_)
        if (IsSameObject(static_cast<IHostElement*>(const_cast<CHostElement*>(e)), static_cast<IHostElement*>(this)))
            *pVal = VARIANT_TRUE;
    return S_OK;
}
HRESULT CHostElement::get_CoversSelection(VARIANT_BOOL* pVal)
{
    return zv::copyOut(covers_ ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}
// The parent link is a raw back pointer; the parent owns its children.
CHostElement* CHostElement::append(ComPtr<CHostElement> child)
{
    child->parent_ = this;
    children_.push_back(child);
    return child.get();
}

namespace {

// The control's own form of a text: one CR per line break.
std::u16string controlText(std::u16string_view text)
{
    std::u16string r;
    r.reserve(text.size());
    // A CR LF pair and a lone LF both become one CR: "a\r\nb\nc" becomes "a\rb\rc".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        r.push_back(text[i] == u'\n' ? u'\r' : text[i]);
    }
    return r;
}

}  // namespace

// The text is stored in the control's form; text() turns each CR back into CR LF.
CHostSourceView::CHostSourceView(const std::u16string& text) : content_(controlText(text))
{
    addConnectionPoint(uuidof<IHostSourceViewEvents>());
}
std::u16string CHostSourceView::text() const
{
    std::u16string r;
    for (char16_t c : content_) {
        r.push_back(c);
        if (c == u'\r') r.push_back(u'\n');
    }
    return r;
}
HRESULT CHostSourceView::get_Alive(VARIANT_BOOL* pVal)
{
    return zv::copyOut(alive_ ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}
HRESULT CHostSourceView::get_Text(Bstr* pVal)
{
    // A destroyed view hands out an empty string and fails.
    if (!alive_) return zv::copyOut(Bstr(), pVal), E_FAIL;
    return zv::copyOut(Bstr(text()), pVal);
}
// Replacing all text collapses the selection to the start.
HRESULT CHostSourceView::put_Text(const Bstr& v)
{
    if (!alive_) return E_FAIL;
    content_ = controlText(v.str());
    start_ = end_ = 0;
    if (changed) changed();
    return S_OK;
}
HRESULT CHostSourceView::ReplaceSelection(const Bstr& text, VARIANT_BOOL canUndo)
{
    if (!alive_) return E_FAIL;
    std::u16string t = controlText(text.str());
    // setSelection keeps 0 <= start_ <= end_ <= size, which keeps this replace in range.
    content_.replace(static_cast<size_t>(start_), static_cast<size_t>(end_ - start_), t);
    // The selection collapses after the inserted text: "abcdef" with 2..4 selected and "XY\r\nZ"
    // pasted becomes "abXY\rZef" with both ends at 6.
    start_ = end_ = start_ + static_cast<LONG>(t.size());
    if (canUndo) ++undoable_;
    if (changed) changed();
    return S_OK;
}
HRESULT CHostSourceView::GetSelection(LONG* start, LONG* end)
{
    if (!start || !end) return E_POINTER;
    if (!alive_) return E_FAIL;
    *start = start_, *end = end_;
    return S_OK;
}
HRESULT CHostSourceView::LineFromChar(LONG index, LONG* line)
{
    if (!line) return E_POINTER;
    if (!alive_) return E_FAIL;
    size_t upTo = std::min(content_.size(), static_cast<size_t>(std::max<LONG>(index, 0)));
    *line =
        static_cast<LONG>(std::count(content_.begin(), content_.begin() + static_cast<std::ptrdiff_t>(upTo), u'\r'));
    return S_OK;
}
// Orders and clamps the ends: (9, 3) on 5 characters gives 3..5.
void CHostSourceView::setSelection(LONG start, LONG end)
{
    LONG n = static_cast<LONG>(content_.size());
    start_ = std::clamp<LONG>(std::min(start, end), 0, n);
    end_ = std::clamp<LONG>(std::max(start, end), 0, n);
}
// Stands for an edit typed by the user; unlike put_Text it calls no changed callback.
void CHostSourceView::userEdit(const std::u16string& text, LONG start, LONG end)
{
    content_ = controlText(text);
    setSelection(start, end);
}
void CHostSourceView::keyUp(LONG keyCode)
{
    fire(uuidof<IHostSourceViewEvents>(), hostSvKeyUp, {Variant(int32_t(keyCode))});
}
void CHostSourceView::buttonUp(LONG button)
{
    fire(uuidof<IHostSourceViewEvents>(), hostSvButtonUp, {Variant(int32_t(button))});
}
void CHostSourceView::destroy()
{
    if (!alive_) return;
    // A Destroyed handler may release the last reference to the view.
    ComPtr<CHostSourceView> keep(this);
    // The event fires while the view is still alive, so handlers can still read its text.
    fire(uuidof<IHostSourceViewEvents>(), hostSvDestroyed);
    alive_ = false;
    // Dropping the callback and the sinks keeps a dead view from reaching its window or its
    // add-ins again; a second destroy returns at once.
    changed = nullptr;
    disconnectAll();
}

// --- documents and page windows ------------------------------------------------

CHostPageDocument::CHostPageDocument(std::u16string location, std::u16string html)
    : location_(std::move(location)), html_(std::move(html))
{
    addConnectionPoint(uuidof<HTMLDocumentEvents>());
}
HRESULT CHostPageDocument::get_Location(Bstr* pVal) { return zv::copyOut(Bstr(location_), pVal); }
HRESULT CHostPageDocument::get_Html(Bstr* pVal) { return zv::copyOut(Bstr(html_), pVal); }
HRESULT CHostPageDocument::put_Html(const Bstr& v)
{
    html_ = v.str();
    if (changed) changed();
    return S_OK;
}
HRESULT CHostPageDocument::get_LastKeyCode(LONG* pVal) { return zv::copyOut(keyCode_, pVal); }
// Saves the HTML, caret and selection under a new id; with transactions refused the id stays 0.
HRESULT CHostPageDocument::BeginTransaction(const Bstr&, LONG* transaction)
{
    if (!transaction) return E_POINTER;
    *transaction = 0;
    if (refuseTransactions_) return E_NOTIMPL;
    *transaction = nextTransaction_++;
    transactions_[*transaction] = Saved{html_, caret_, selStart_, selEnd_};
    return S_OK;
}
// Each snapshot can be restored once; an unknown or already used id is refused.
HRESULT CHostPageDocument::RollbackTransaction(LONG transaction)
{
    auto it = transactions_.find(transaction);
    if (it == transactions_.end()) return E_INVALIDARG;
    html_ = it->second.html;
    caret_ = it->second.caret;
    selStart_ = it->second.selStart;
    selEnd_ = it->second.selEnd;
    transactions_.erase(it);
    if (changed) changed();
    return S_OK;
}
HRESULT CHostPageDocument::get_Caret(LONG* pVal) { return zv::copyOut(caret_, pVal); }
HRESULT CHostPageDocument::get_SelectedTagName(Bstr* pVal) { return zv::copyOut(Bstr(tag_), pVal); }
HRESULT CHostPageDocument::PasteAtCaret(const Bstr& html)
{
    // Markup goes into the body, never before it (the caret of a page not clicked into yet).
    size_t at =
        std::clamp<size_t>(static_cast<size_t>(std::max<LONG>(caret_, 0)), bodyContentStart(html_), html_.size());
    const std::u16string markup = html.str();
    // A component goes beside the one at whose edge the caret is, not into it.
    if (lowered(markup).find(u"zvid") != std::u16string::npos) at = outsideMarkedEdges(html_, at);
    html_.insert(at, markup);
    // The caret follows what was put in.
    caret_ = selStart_ = selEnd_ = static_cast<LONG>(at + markup.size());
    if (changed) changed();
    return S_OK;
}
HRESULT CHostPageDocument::get_SelectionParent(IHostElement** pVal)
{
    return zv::handOut(selectionParent_.get(), pVal);
}
HRESULT CHostPageDocument::get_ActiveElement(IHostElement** pVal) { return zv::handOut(activeElement_.get(), pVal); }
// Clamps both ends into the HTML with end not before start: start 5 and end 2 give an empty
// string.
HRESULT CHostPageDocument::get_SelectionHtml(Bstr* pVal)
{
    size_t n = html_.size();
    size_t from = std::min(n, static_cast<size_t>(std::max<LONG>(selStart_, 0)));
    size_t to = std::clamp(static_cast<size_t>(std::max<LONG>(selEnd_, 0)), from, n);
    return zv::copyOut(Bstr(html_.substr(from, to - from)), pVal);
}

namespace {

// Tab, LF, CR and space.
bool blankChar(char16_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// The length of the unit that starts at i (0 for a tag or blank, which are passed without counting).
size_t unitAt(const std::u16string& s, size_t i, bool* counts)
{
    *counts = true;
    // A comment counts as one unit; without "-->" it runs to the end.
    if (s.compare(i, 4, u"<!--") == 0) {
        size_t end = s.find(u"-->", i + 4);
        return end == std::u16string::npos ? s.size() - i : end + 3 - i;
    }
    // A tag is skipped without counting; without '>' it runs to the end.
    if (s[i] == u'<') {
        *counts = false;
        size_t end = s.find(u'>', i);
        return end == std::u16string::npos ? s.size() - i : end + 1 - i;
    }
    if (blankChar(s[i])) {
        *counts = false;
        return 1;
    }
    // An entity counts as one unit when its ';' is at most 10 past '&': "&amp;" is 5 characters;
    // otherwise '&' counts alone.
    if (s[i] == u'&') {
        size_t end = s.find(u';', i);
        if (end != std::u16string::npos && end - i <= 10) return end + 1 - i;
    }
    return 1;
}

// The start of the unit that ends at j (exclusive).
size_t unitBefore(const std::u16string& s, size_t j, bool* counts)
{
    *counts = true;
    // Needs j >= 1; NarrowSelection only calls it with to > from.
    char16_t c = s[j - 1];
    if (c == u'>') {
        // Seven is the length of the shortest comment, "<!---->"; with no "<!--" before it the end
        // is taken as a plain tag.
        if (j >= 7 && s.compare(j - 3, 3, u"-->") == 0) {
            size_t open = s.rfind(u"<!--", j - 3);
            if (open != std::u16string::npos) return open;
        }
        size_t open = s.rfind(u'<', j - 1);
        *counts = false;
        return open == std::u16string::npos ? 0 : open;
    }
    if (blankChar(c)) {
        *counts = false;
        return j - 1;
    }
    if (c == u';') {
        size_t amp = s.rfind(u'&', j - 1);
        // Mirrors unitAt's limit: ';' at j - 1 at most 10 past '&' means j - amp <= 11.
        if (amp != std::u16string::npos && j - amp <= 11) return amp;
    }
    return j - 1;
}

}  // namespace

// Moves the start forward past leading counted units and the end back past trailing ones; tags and
// blanks are passed free, and the ends never cross.
HRESULT CHostPageDocument::NarrowSelection(LONG leading, LONG trailing)
{
    if (leading < 0 || trailing < 0) return E_INVALIDARG;
    size_t n = html_.size();
    size_t from = std::min(n, static_cast<size_t>(std::max<LONG>(selStart_, 0)));
    size_t to = std::clamp(static_cast<size_t>(std::max<LONG>(selEnd_, 0)), from, n);
    // With "<b>&amp;x</b>" selected and leading 1, the tag is passed free and "&amp;" counts, so
    // the start lands before "x".
    for (LONG moved = 0; moved < leading && from < to;) {
        bool counts = false;
        from += unitAt(html_, from, &counts);
        if (counts) ++moved;
    }
    for (LONG moved = 0; moved < trailing && to > from;) {
        bool counts = false;
        to = std::max(from, unitBefore(html_, to, &counts));
        if (counts) ++moved;
    }
    // The caret goes to the new start; unlike other edits, no changed callback runs.
    selStart_ = caret_ = static_cast<LONG>(from);
    selEnd_ = static_cast<LONG>(to);
    return S_OK;
}

void CHostPageDocument::mouseUp() { fire(uuidof<HTMLDocumentEvents>(), DISPID_HTMLDOCUMENTEVENTS_ONMOUSEUP); }
void CHostPageDocument::keyUp(LONG keyCode)
{
    // Stored before the event so handlers can read it through get_LastKeyCode.
    keyCode_ = keyCode;
    fire(uuidof<HTMLDocumentEvents>(), DISPID_HTMLDOCUMENTEVENTS_ONKEYUP);
}

CHostPageWindow::CHostPageWindow(CHostApp* app, CHostWebWindow* owner, std::u16string file, std::u16string html)
    : app_(app), owner_(owner), file_(std::move(file))
{
    // An unsaved page gets a fixed placeholder location.
    std::u16string loc = file_.empty() ? u"unsaved:///new_page_1.htm" : u"file://" + file_;
    // The text as last read or written, used to tell whether the page or its file changed.
    onDisk_ = html;
    document_ = CHostPageDocument::create(loc, std::move(html));
    // The callback captures this window, so the destructor clears it.
    document_->changed = [this] { app_->pageChanged(this); };
}
CHostPageWindow::~CHostPageWindow()
{
    // The document and the source view may outlive their window.
    document_->changed = nullptr;
    if (sourceView_) sourceView_->changed = nullptr;
}
std::u16string CHostPageWindow::text() const
{
    if (viewMode_ != hostViewHtml || !sourceView_) return document_->html();
    // The view breaks lines with CR LF; a document that breaks them with LF alone keeps doing so.
    std::u16string text = sourceView_->text();
    const std::u16string& html = document_->html();
    // Text that differs from the document only in how its lines break is the document's own:
    // showing a page's HTML is no change to it.
    auto unbroken = [](const std::u16string& t) {
        std::u16string r;
        for (size_t i = 0; i < t.size(); ++i)
            if (!(t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')) r.push_back(t[i] == u'\r' ? u'\n' : t[i]);
        return r;
    };
    // A document "a\nb" shown as "a\r\nb" gives the same text both ways, so the document's own
    // text comes back unchanged.
    if (unbroken(text) == unbroken(html)) return html;
    // If the user then made it "a\r\nbc", the CRs are dropped and "a\nbc" is returned.
    if (html.find(u'\n') != std::u16string::npos && html.find(u'\r') == std::u16string::npos) std::erase(text, u'\r');
    return text;
}
HRESULT CHostPageWindow::get_Document(IHostPageDocument** pVal) { return zv::handOut(document_.get(), pVal); }
HRESULT CHostPageWindow::get_Web(IHostWeb** pVal) { return zv::handOut(owner_ ? owner_->web() : nullptr, pVal); }
HRESULT CHostPageWindow::get_File(Bstr* pVal) { return zv::copyOut(Bstr(file_), pVal); }
HRESULT CHostPageWindow::get_ViewMode(LONG* pVal) { return zv::copyOut(viewMode_, pVal); }
HRESULT CHostPageWindow::put_ViewMode(LONG v)
{
    if (v != hostViewNormal && v != hostViewHtml && v != hostViewPreview) return E_INVALIDARG;
    // The source view edits the document's text; leaving it writes the text back.
    if (viewMode_ == hostViewHtml && v != hostViewHtml && sourceView_) {
        // The text is written back before the view goes, because text() reads from the view.
        document_->put_Html(Bstr(text()));
        // sourceView_ is cleared before destroy, so handlers of the Destroyed event no longer find
        // the view on the window.
        ComPtr<CHostSourceView> view = std::exchange(sourceView_, nullptr);
        view->destroy();
    }
    // Each entry into preview records the HTML shown, after any write-back from the source view.
    if (v == hostViewPreview && viewMode_ != v) previews.push_back(document_->html());
    if (v == hostViewHtml && viewMode_ != hostViewHtml) {
        sourceView_ = CHostSourceView::create(document_->html());
        sourceView_->changed = [this] { app_->pageChanged(this); };
    }
    // The UI hears of a view change only when the mode really changed.
    bool changedMode = viewMode_ != v;
    viewMode_ = v;
    if (changedMode) app_->pageChanged(this);
    return S_OK;
}
HRESULT CHostPageWindow::get_SourceView(IHostSourceView** pVal) { return zv::handOut(sourceView_.get(), pVal); }

// Needs an absolute target, a folder that exists, and overwrite for an existing file; the write
// and the events run through savePage.
HRESULT CHostPageWindow::SaveAs(const Bstr& name, VARIANT_BOOL overwrite)
{
    if (!owner_) return E_FAIL;
    std::string target = name.toUtf8();
    if (target.empty() || target.front() != '/') return E_INVALIDARG;
    std::error_code ec;
    if (fs::exists(target, ec) && !overwrite) return E_FAIL;
    if (!fs::is_directory(fs::path(target).parent_path(), ec)) return E_FAIL;
    return app_->savePage(this, true, target) ? S_OK : E_FAIL;
}

HRESULT CHostPageWindow::MoveFile(const Bstr& destination, VARIANT_BOOL, VARIANT_BOOL overwrite)
{
    if (!owner_ || file_.empty()) return E_FAIL;
    std::string from = Bstr(file_).toUtf8(), to = destination.toUtf8();
    if (to.empty() || to.front() != '/') return E_INVALIDARG;
    std::error_code ec;
    if (!fs::exists(from, ec)) return E_FAIL;
    // A move onto the same file is allowed without overwrite.
    bool same = fs::exists(to, ec) && fs::equivalent(from, to, ec);
    if (fs::exists(to, ec) && !same && !overwrite) return E_FAIL;
    // The rename fails, with E_FAIL, where the file system cannot rename, such as across devices.
    fs::rename(from, to, ec);
    if (ec) return E_FAIL;
    file_ = destination.str();
    document_->setLocation(u"file://" + file_);
    app_->pageChanged(this);
    return S_OK;
}
// Needs a file already; new unsaved pages go through SaveAs.
HRESULT CHostPageWindow::Save(VARIANT_BOOL)
{
    if (!owner_ || file_.empty()) return E_FAIL;
    return app_->savePage(this, false) ? S_OK : E_FAIL;
}
HRESULT CHostPageWindow::get_IsDirty(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    // Without a display nobody is asked before a window closes, so its text stays the add-ins' to ask about:
    // it is not reported dirty, which would say its user declined it.
    *pVal = modified() && app_->ui() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT CHostPageWindow::Close(VARIANT_BOOL)
{
    if (!owner_) return E_FAIL;
    // S_FALSE when the user or an add-in kept the page open.
    return app_->closePage(this) ? S_OK : S_FALSE;
}
HRESULT CHostPageWindow::Activate()
{
    if (!owner_) return E_FAIL;
    owner_->setActivePage(this);
    app_->pageChanged(this);
    return S_OK;
}

HRESULT CHostPageWindow::PreviewCommand(LONG command)
{
    if (!owner_ || viewMode_ != hostViewPreview) return E_FAIL;
    // Only these three command ids are accepted, and only in preview; each is recorded in
    // previewCommands.
    if (command != 2282 && command != 2283 && command != 6042) return E_INVALIDARG;
    previewCommands.push_back(command);
    return S_OK;
}

// --- web windows and webs ---------------------------------------------------------

CHostWebWindow::CHostWebWindow(CHostApp* app, CHostWeb* web, LONG handle) : app_(app), web_(web), handle_(handle) {}
HRESULT CHostWebWindow::get_Web(IHostWeb** pVal) { return zv::handOut(web_, pVal); }
// The web window is its own page window collection.
HRESULT CHostWebWindow::get_PageWindows(IHostPageWindows** pVal)
{
    return zv::handOut(static_cast<IHostPageWindows*>(this), pVal);
}
HRESULT CHostWebWindow::get_Handle(LONG* pVal) { return zv::copyOut(handle_, pVal); }
HRESULT CHostWebWindow::Activate()
{
    if (!web_) return E_FAIL;
    app_->activate(this);
    return S_OK;
}
HRESULT CHostWebWindow::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(pages_.size()), pVal); }
HRESULT CHostWebWindow::get_Item(LONG index, IHostPageWindow** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Page window indexes are 0-based, unlike command bar indexes.
    if (index < 0 || index >= static_cast<LONG>(pages_.size())) return DISP_E_BADINDEX;
    return zv::handOut(pages_[index].get(), pVal);
}
HRESULT CHostWebWindow::Add(const Bstr& file, IHostPageWindow** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!web_) return E_FAIL;
    // A file that is not there is refused; an empty name opens a new unsaved page.
    CHostPageWindow* page = app_->openPage(this, file.toUtf8());
    if (!page) return E_FAIL;
    return zv::handOut(page, pVal);
}
// When the active page goes, the last remaining page becomes active.
void CHostWebWindow::removePage(CHostPageWindow* p)
{
    if (active_ == p) active_ = nullptr;
    std::erase_if(pages_, [p](const ComPtr<CHostPageWindow>& x) { return x.get() == p; });
    if (!active_ && !pages_.empty()) active_ = pages_.back().get();
}

CHostWeb::CHostWeb(CHostApp* app, std::u16string url, std::string folder)
    : app_(app), url_(std::move(url)), folder_(std::move(folder))
{}
HRESULT CHostWeb::get_Url(Bstr* pVal) { return zv::copyOut(Bstr(url_), pVal); }
HRESULT CHostWeb::get_WebWindow(IHostWebWindow** pVal) { return zv::handOut(window_.get(), pVal); }
HRESULT CHostWeb::Activate()
{
    if (!window_) return E_FAIL;
    app_->activate(window_.get());
    return S_OK;
}
HRESULT CHostWeb::Close()
{
    if (!window_) return E_FAIL;
    return app_->closeWeb(this) ? S_OK : S_FALSE;
}
HRESULT CHostWeb::Refresh()
{
    if (!window_) return E_FAIL;
    // Only counts the calls in refreshes.
    ++refreshes;
    return S_OK;
}
// Pages and window lose their back links first; afterwards Activate, Close and Refresh fail.
void CHostWeb::detach()
{
    if (window_) {
        for (const auto& p : window_->pages()) p->detach();
        window_->detach();
    }
    window_ = nullptr;
}

// --- the application -----------------------------------------------------------------

CHostApp::CHostApp(std::u16string version) : version_(std::move(version)), bars_(CCommandBarsImpl::create())
{
    addConnectionPoint(uuidof<IHostApplicationEvents>());
    // Handle 1 is the program's main window, listed before any web window.
    windows_.push_back(HostWindow{1, u"Web Host", 0, 0, 1024, 768, false, nullptr});
    // The host's own menus: a menu bar with more than five popups, and built-in
    // commands the add-in calls (4180 closes the web, 749 saves everything).
    CCommandBarImpl* menu = bars_->addBuiltIn(u"Menu Bar", msoBarTypeMenuBar, true);
    for (const char16_t* caption : {u"&File", u"&Edit", u"&View", u"&Insert", u"F&ormat", u"&Tools", u"T&able",
                                    u"&Frames", u"&Window", u"&Help"}) {
        ComPtr<CommandBarControl> popup;
        // The ten popups share id 30000; the items added below them use the host's own command
        // ids.
        menu->Add(msoControlPopup, 30000, 0, VARIANT_FALSE, popup.put());
        popup->put_Caption(caption);
    }
    ComPtr<CommandBarControl> file;
    // Item 1 is the File popup, the first one added.
    menu->get_Item(1, file.put());
    ComPtr<CommandBarControls> fileItems;
    file->get_Controls(fileItems.put());
    // Works on any CommandBarControls, so a popup's item list and the Standard bar itself can both
    // be passed.
    auto add = [](CommandBarControls* items, LONG id, const char16_t* caption, bool group = false) {
        ComPtr<CommandBarControl> item;
        items->Add(msoControlButton, id, 0, VARIANT_FALSE, item.put());
        item->put_Caption(caption);
        if (group) item->put_BeginGroup(VARIANT_TRUE);
    };
    add(fileItems.get(), hostCmdOpenPage, u"&Open...");
    add(fileItems.get(), hostCmdOpenWeb, u"Open &Web...");
    add(fileItems.get(), hostCmdCloseWeb, u"Close We&b");
    add(fileItems.get(), hostCmdSave, u"&Save", true);
    add(fileItems.get(), hostCmdSaveAs, u"Save &As...");
    add(fileItems.get(), hostCmdSaveAll, u"Save A&ll");
    add(fileItems.get(), hostCmdExit, u"E&xit", true);
    CCommandBarImpl* standard = bars_->addBuiltIn(u"Standard", msoBarTypeNormal, true);
    standard->put_Position(msoBarTop);
    add(standard, hostCmdOpenWeb, u"Open Web");
    add(standard, hostCmdSave, u"Save");
    // Built-in command ids from Execute come back here.
    bars_->onBuiltIn = [this](LONG id) { return runBuiltIn(id); };
}

CHostApp::~CHostApp()
{
    // The command bars can outlive the app through add-in references, so the callback into this
    // object is cleared first.
    bars_->onBuiltIn = nullptr;
    for (auto& web : webs_) web->detach();
    for (auto& w : windows_) delete w.widget;
}

// With no UI every widget goes; with one, the main window gets a widget once, titled like its
// entry.
void CHostApp::setUi(HostUi* ui)
{
    ui_ = ui;
    if (!ui_) {
        // The program's windows go with it.
        for (auto& w : windows_) delete std::exchange(w.widget, nullptr);
        return;
    }
    HostWindow* own = window(mainWindowHandle());
    if (own && !own->widget) {
        own->widget = ui_->createMainWindow(own->handle, nullptr);
        if (own->widget) own->widget->setWindowTitle(QString::fromStdU16String(own->title));
    }
}

void CHostApp::pageChanged(CHostPageWindow* page)
{
    // Detached pages and pages of a program without UI produce no UI call.
    if (ui_ && page && page->owner()) ui_->pageChanged(page);
}

bool CHostApp::runBuiltIn(LONG id)
{
    // The UI gets first say; the fallbacks below run only when it does not handle the id and their
    // flags allow.
    if (ui_ && ui_->runCommand(id)) {
        builtInRuns.push_back(id);
        return true;
    }
    if (id == 4180 && builtInCloseAvailable) {
        builtInRuns.push_back(id);
        if (activeWindow_ && activeWindow_->web()) closeWeb(activeWindow_->web());
        return true;
    }
    if (id == 749 && builtInSaveAllAvailable) {
        builtInRuns.push_back(id);
        // The pages are copied, because save events may close pages and change the window's list.
        if (activeWindow_)
            for (const auto& p : std::vector<ComPtr<CHostPageWindow>>(activeWindow_->pages()))
                if (!p->file().empty()) savePage(p.get(), false);
        return true;
    }
    return false;
}

HRESULT CHostApp::get_Version(Bstr* pVal) { return zv::copyOut(Bstr(version_), pVal); }
HRESULT CHostApp::get_CommandBars(CommandBars** pVal) { return zv::handOut(bars_.get(), pVal); }
HRESULT CHostApp::get_Webs(IHostWebs** pVal) { return zv::handOut(static_cast<IHostWebs*>(this), pVal); }
HRESULT CHostApp::get_WebWindows(IHostWebWindows** pVal)
{
    return zv::handOut(static_cast<IHostWebWindows*>(this), pVal);
}
HRESULT CHostApp::get_ActiveWeb(IHostWeb** pVal)
{
    return zv::handOut(activeWindow_ ? activeWindow_->web() : nullptr, pVal);
}
HRESULT CHostApp::get_ActiveWebWindow(IHostWebWindow** pVal) { return zv::handOut(activeWindow_, pVal); }
HRESULT CHostApp::get_ActivePageWindow(IHostPageWindow** pVal)
{
    return zv::handOut(activeWindow_ ? activeWindow_->activePage() : nullptr, pVal);
}
HRESULT CHostApp::get_MainWindowCount(LONG* pVal) { return zv::copyOut(static_cast<LONG>(windows_.size()), pVal); }
// 0-based over the main window and one window per open web.
HRESULT CHostApp::get_MainWindow(LONG index, LONG* handle)
{
    if (!handle) return E_POINTER;
    *handle = 0;
    if (index < 0 || index >= static_cast<LONG>(windows_.size())) return DISP_E_BADINDEX;
    *handle = windows_[index].handle;
    return S_OK;
}
HRESULT CHostApp::get_ActiveWindowHandle(LONG* pVal)
{
    // With no active web window, the main window's handle is given.
    return zv::copyOut(activeWindow_ ? activeWindow_->handle() : mainWindowHandle(), pVal);
}

HostWindow* CHostApp::window(LONG handle)
{
    for (auto& w : windows_)
        if (w.handle == handle) return &w;
    return nullptr;
}

HRESULT CHostApp::IsWindow(LONG handle, VARIANT_BOOL* pVal)
{
    return zv::copyOut(window(handle) ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}
HRESULT CHostApp::GetWindowTitle(LONG handle, Bstr* pVal)
{
    HostWindow* w = window(handle);
    if (!w) return zv::copyOut(Bstr(), pVal), E_INVALIDARG;
    return zv::copyOut(Bstr(w->title), pVal);
}
// With a widget, the stored rectangle is first refreshed from its frame, with right = left + width
// and bottom = top + height.
bool CHostApp::windowRect(LONG handle, LONG* l, LONG* t, LONG* r, LONG* b)
{
    HostWindow* w = window(handle);
    if (!w) return false;
    if (w->widget) {
        // The window's own rectangle, frame included.
        QRect g = w->widget->frameGeometry();
        w->left = g.left(), w->top = g.top(), w->right = g.left() + g.width(), w->bottom = g.top() + g.height();
    }
    *l = w->left, *t = w->top, *r = w->right, *b = w->bottom;
    return true;
}
HRESULT CHostApp::GetWindowRect(LONG handle, LONG* l, LONG* t, LONG* r, LONG* b)
{
    if (!l || !t || !r || !b) return E_POINTER;
    return windowRect(handle, l, t, r, b) ? S_OK : E_INVALIDARG;
}
HRESULT CHostApp::MoveWindow(LONG handle, LONG left, LONG top, LONG width, LONG height)
{
    HostWindow* w = window(handle);
    if (!w) return E_INVALIDARG;
    // Width and height become right and bottom: (10, 20, 300, 200) is stored as 10, 20, 310, 220.
    w->left = left, w->top = top, w->right = left + width, w->bottom = top + height;
    // The rectangle is the frame's; the widget's geometry is inside it.
    if (w->widget) zv::ui::setFrameGeometry(w->widget, QRect(left, top, width, height));
    return S_OK;
}
HRESULT CHostApp::IsZoomed(LONG handle, VARIANT_BOOL* pVal)
{
    HostWindow* w = window(handle);
    // An unknown handle is not zoomed; otherwise the stored flag or the widget's own state makes
    // it so.
    bool zoomed = w && (w->maximized || (w->widget && w->widget->isMaximized()));
    return zv::copyOut(zoomed ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}
HRESULT CHostApp::RestoreWindow(LONG handle)
{
    HostWindow* w = window(handle);
    if (!w) return E_INVALIDARG;
    w->maximized = false;
    if (w->widget && w->widget->isMaximized()) w->widget->showNormal();
    return S_OK;
}
void CHostApp::setMaximized(LONG handle, bool m)
{
    if (HostWindow* w = window(handle)) w->maximized = m;
}
// Creates a bare widget on first use, placed at the stored rectangle; the window entry keeps it,
// and it is deleted with the entry or the UI.
HRESULT CHostApp::GetWindowWidget(LONG handle, void** widget)
{
    if (!widget) return E_POINTER;
    *widget = nullptr;
    HostWindow* w = window(handle);
    if (!w) return E_INVALIDARG;
    if (!w->widget) {
        w->widget = new QWidget;
        w->widget->setWindowTitle(QString::fromStdU16String(w->title));
        w->widget->setGeometry(w->left, w->top, w->right - w->left, w->bottom - w->top);
    }
    *widget = w->widget;
    return S_OK;
}
HRESULT CHostApp::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(webs_.size()), pVal); }
HRESULT CHostApp::get_Item(LONG index, IHostWeb** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (index < 0 || index >= static_cast<LONG>(webs_.size())) return DISP_E_BADINDEX;
    return zv::handOut(webs_[index].get(), pVal);
}
// Web windows are indexed through webs_, so item i here is the window of web i.
HRESULT CHostApp::get_Item(LONG index, IHostWebWindow** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (index < 0 || index >= static_cast<LONG>(webs_.size())) return DISP_E_BADINDEX;
    return zv::handOut(webs_[index]->window(), pVal);
}
HRESULT CHostApp::Open(const Bstr& folder, const Bstr&, const Bstr&, IHostWeb** pVal)
{
    return openOrAdd(folder, false, pVal);
}
HRESULT CHostApp::Add(const Bstr& folder, const Bstr&, const Bstr&, IHostWeb** pVal)
{
    return openOrAdd(folder, true, pVal);
}

HRESULT CHostApp::openOrAdd(const Bstr& folder, bool create, IHostWeb** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    bool& fail = create ? failAdd_ : failOpen_;
    // A queued failure is used up by one call of its kind.
    if (std::exchange(fail, false)) return E_FAIL;
    std::string f = folder.toUtf8();
    if (f.empty() || f.front() != '/') return E_INVALIDARG;
    std::error_code ec;
    // Folder creation errors are not reported themselves; the directory test decides.
    if (create) fs::create_directories(f, ec);
    if (!fs::is_directory(f, ec)) return E_FAIL;
    return zv::handOut(openWeb(f), pVal);
}

// URLs are compared ignoring case.
CHostWeb* CHostApp::webOfUrl(std::u16string_view url) const
{
    for (const auto& w : webs_)
        if (zv::text::equalsNoCase(w->url(), url)) return w.get();
    return nullptr;
}

CHostWeb* CHostApp::openWeb(const std::string& folder)
{
    std::u16string url = webUrlOfFolder(folder);
    // An already open web is returned as it is, without being activated again.
    if (CHostWeb* existing = webOfUrl(url)) return existing;
    auto web = CHostWeb::create(this, url, folder);
    // Each new web window gets a fresh handle and its own window entry.
    LONG handle = nextHandle_++;
    windows_.push_back(HostWindow{handle, u"Web Host - " + u16(folder), 0, 0, 1024, 768, false, nullptr});
    web->setWindow(CHostWebWindow::create(this, web.get(), handle));
    webs_.push_back(web);
    if (ui_) {
        QWidget* widget = ui_->createMainWindow(handle, web->window());
        if (HostWindow* w = window(handle); w && widget) {
            widget->setWindowTitle(QString::fromStdU16String(w->title));
            w->widget = widget;
        }
    }
    activate(web->window());
    return web.get();
}

void CHostApp::activate(CHostWebWindow* w)
{
    // A null window leaves no web window active and shows the main window.
    activeWindow_ = w;
    // The window shows; where the focus goes is the window manager's and the user's.
    if (HostWindow* hw = ui_ ? window(w ? w->handle() : mainWindowHandle()) : nullptr; hw && hw->widget)
        hw->widget->show();
    IDispatch* arg = static_cast<IHostWebWindow*>(w);
    // The event carries the window, which may be null.
    fire(uuidof<IHostApplicationEvents>(), hostEvWindowActivate, {Variant::byRef(VT_DISPATCH, &arg)});
}

bool CHostApp::settleChanges(const std::vector<ComPtr<CHostPageWindow>>& pages)
{
    // Without a UI nobody is asked, and closing goes on.
    if (!ui_) return true;
    for (const auto& page : pages) {
        // Detached, already answered and unchanged pages are skipped.
        if (!page->owner() || page->letGo || !page->modified()) continue;
        if (!ui_->settleChanges(page.get())) return false;
        // Once answered, a page is not asked about again while it closes.
        page->letGo = page->modified();
    }
    return true;
}

bool CHostApp::closeWeb(CHostWeb* web)
{
    if (!web || !web->window()) return false;
    // Event handlers may release the last reference to the web.
    ComPtr<CHostWeb> keep(web);
    // The user settles each changed page before anyone else hears of the close.
    const std::vector<ComPtr<CHostPageWindow>> pages = web->window()->pages();
    // A refusal by the user cancels at once, and the add-ins are then not told of the close.
    VARIANT_BOOL cancel = settleChanges(pages) ? VARIANT_FALSE : VARIANT_TRUE;
    IDispatch* arg = web;
    if (!cancel)
        fire(uuidof<IHostApplicationEvents>(), hostEvWebClose,
             {Variant::byRef(VT_DISPATCH, &arg), Variant::byRef(VT_BOOL, &cancel)});
    if (cancel) {
        // A web that stays open asks again next time.
        for (const auto& page : pages) page->letGo = false;
        return false;
    }
    // The handle is read before detach clears the web's window.
    LONG handle = web->window()->handle();
    if (activeWindow_ == web->window()) activeWindow_ = nullptr;
    web->detach();
    std::erase_if(webs_, [web](const ComPtr<CHostWeb>& p) { return p.get() == web; });
    std::erase_if(windows_, [handle](const HostWindow& w) {
        if (w.handle != handle) return false;
        // The window may be the one whose menu closed the web: it goes once the event is done.
        if (w.widget) w.widget->deleteLater();
        return true;
    });
    return true;
}

void CHostApp::firePageEvent(DISPID id, CHostPageWindow* page, VARIANT_BOOL* flag1, VARIANT_BOOL* flag2,
                             const std::u16string* file)
{
    IDispatch* arg = page;
    std::vector<Variant> args{Variant::byRef(VT_DISPATCH, &arg)};
    if (flag1) args.push_back(Variant::byRef(VT_BOOL, flag1));
    if (flag2) args.push_back(Variant::byRef(VT_BOOL, flag2));
    if (file) args.push_back(Variant(Bstr(*file)));
    fire(uuidof<IHostApplicationEvents>(), id, std::move(args));
}

CHostPageWindow* CHostApp::openPage(CHostWebWindow* window, const std::string& file)
{
    if (!window) return nullptr;
    // A file already open in the window is not opened twice: its window comes forward with
    // what the user did in it.
    std::error_code ec;
    if (!file.empty())
        for (const auto& open : window->pages())
            if (!open->file().empty() && fs::equivalent(Bstr(open->file()).toUtf8(), file, ec)) {
                open->Activate();
                return open.get();
            }
    std::u16string text = kNewPageText;
    // An empty name gives the new page text; a file that cannot be read gives no page.
    if (!file.empty() && !readPageFile(file, &text)) return nullptr;
    auto page = CHostPageWindow::create(this, window, u16(file), std::move(text));
    const_cast<std::vector<ComPtr<CHostPageWindow>>&>(window->pages()).push_back(page);
    window->setActivePage(page.get());
    if (ui_) ui_->pageOpened(page.get());
    // Both events fire for every page opened here, whether new or read from a file.
    firePageEvent(hostEvPageNew, page.get());
    firePageEvent(hostEvPageOpen, page.get());
    return page.get();
}

// True only when the file's text differs both from what was last read or written and from the
// current document.
bool CHostApp::changedOnDisk(CHostPageWindow* page) const
{
    std::u16string text;
    if (!page || page->file().empty() || !readPageFile(Bstr(page->file()).toUtf8(), &text)) return false;
    return text != page->onDisk() && text != page->document()->html();
}

bool CHostApp::closePage(CHostPageWindow* page)
{
    if (!page || !page->owner()) return false;
    ComPtr<CHostPageWindow> keep(page);
    // The user is asked before the add-ins hear of the close.
    if (!settleChanges({keep})) return false;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    firePageEvent(hostEvPageClose, page, &cancel);
    if (cancel) {
        page->letGo = false;
        return false;
    }
    CHostWebWindow* owner = page->owner();
    if (ui_) ui_->pageClosing(page);
    page->put_ViewMode(hostViewNormal);  // a source view goes with its window
    // The page is detached before removal, so its later calls fail or report nothing.
    page->detach();
    owner->removePage(page);
    return true;
}

bool CHostApp::savePage(CHostPageWindow* page, bool saveAs, const std::string& newFile)
{
    if (!page || !page->owner()) return false;
    ComPtr<CHostPageWindow> keep(page);
    VARIANT_BOOL asFlag = saveAs ? VARIANT_TRUE : VARIANT_FALSE, cancel = VARIANT_FALSE;
    // Reset first, so a save cancelled by an add-in leaves 0.
    lastSaveError_ = 0;
    // A Save As without a name falls back to the page's current file.
    const std::string target = saveAs && !newFile.empty() ? newFile : Bstr(page->file()).toUtf8();
    // The add-ins are told the file the save writes: a Save As they cannot follow is refused before it writes.
    const std::u16string targetName = u16(target);
    firePageEvent(hostEvBeforePageSave, page, &asFlag, &cancel, &targetName);
    if (cancel) return false;
    // Checked after the event, so add-ins hear even of a save with no file to write.
    if (target.empty()) return false;
    // What the user sees is what is written: the source view's text while it shows.
    if (page->viewMode() == hostViewHtml && page->sourceView()) page->document()->put_Html(Bstr(page->text()));
    // A file read-only by its mode, or in such a folder, is not written over (also by the superuser).
    const std::string folder = std::filesystem::path(target).parent_path().string();
    // EACCES is reported for a read-only file or folder without trying to write.
    if (zv::paths::isReadOnlyFile(target) || (!folder.empty() && zv::paths::isReadOnlyFile(folder)))
        lastSaveError_ = EACCES;
    else
        lastSaveError_ = zv::paths::writeFileAtomically(target, Bstr(page->document()->html()).toUtf8(), 0644);
    // Success is a write result of 0.
    VARIANT_BOOL success = lastSaveError_ == 0 ? VARIANT_TRUE : VARIANT_FALSE;
    // Only a successful Save As moves the page to its new file and location.
    if (success && saveAs && !newFile.empty()) {
        page->setFile(u16(newFile));
        page->document()->setLocation(u"file://" + u16(newFile));
    }
    // The written text becomes the page's disk text, which clears its modified state.
    if (success) page->saved(page->document()->html());
    // Handlers can read success but changing it has no effect on the return value.
    firePageEvent(hostEvAfterPageSave, page, &success);
    pageChanged(page);
    return success != VARIANT_FALSE;
}

// --- add-ins ---------------------------------------------------------------------------

HRESULT CComAddIn::get_ProgId(Bstr* pVal) { return zv::copyOut(Bstr(progId_), pVal); }
HRESULT CComAddIn::get_Object(IDispatch** pVal) { return zv::handOut(object_.get(), pVal); }
HRESULT CComAddIn::put_Object(IDispatch* v)
{
    object_ = v;
    return S_OK;
}

int AddInManager::loadRegistered()
{
    int n = 0;
    // Only entries under the current user's add-in key with LoadBehavior 3 are loaded; the return
    // counts those that connect.
    for (const std::string& progId : zv::reg::subKeys(HKEY_CURRENT_USER, kHostAddinsKey)) {
        auto behavior =
            zv::reg::getDword(HKEY_CURRENT_USER, std::string(kHostAddinsKey) + "\\" + progId, "LoadBehavior");
        if (behavior && *behavior == 3 && SUCCEEDED(load(progId))) ++n;
    }
    return n;
}

HRESULT AddInManager::load(const std::string& progId)
{
    ComPtr<IDTExtensibility2> addIn;
    HRESULT hr = zv::createInstance(progId, &addIn);
    if (FAILED(hr)) return hr;
    auto record = CComAddIn::create(u16(progId));
    Variant custom;
    // The app, mode 0, and a record naming the add-in are passed; an add-in may keep its object in
    // the record.
    hr = addIn->OnConnection(static_cast<IHostApplication*>(app_), 0, record.get(), &custom);
    // An add-in whose connection fails is not kept and is released here.
    if (FAILED(hr)) return hr;
    loaded_.push_back(Loaded{progId, addIn, record});
    return hr;
}

void AddInManager::unloadAll()
{
    while (!loaded_.empty()) {
        // Add-ins disconnect in reverse load order, each removed from the list before its call, so
        // a call that reenters sees a consistent list.
        Loaded l = std::move(loaded_.back());
        loaded_.pop_back();
        Variant custom;
        l.addIn->OnDisconnection(1, &custom);
        // The record's object is cleared so it holds nothing of the add-in after disconnection.
        l.record->put_Object(nullptr);
    }
}

}  // namespace zv::fphost
