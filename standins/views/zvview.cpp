#include "zvview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include "browsesheet.h"
#include "common/zvheldcode.h"
#include "common/zvviews.h"
#include "findbar.h"
#include "htmldom.h"
#include "designsheet.h"
#include "editorsheet.h"
#include "pageview.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/ui/messagebox.h"
#include "viewstatus.h"
#include "platform/com/qtbstr.h"
#include "platform/com/outparam.h"

namespace zv::views {

namespace {

constexpr const char* kSource = "ZVViews.ZVView";
constexpr LONG kPublishFlags = -1;

using zv::bstr;
using zv::qstr;

template <class I> ComPtr<I> queryOf(const Variant& v)
{
    Variant p = v.isByRef() ? v.dereferenced() : v;
    IUnknown* unknown = p.vt() == VT_DISPATCH ? p.pdispVal() : p.vt() == VT_UNKNOWN ? p.punkVal() : nullptr;
    ComPtr<I> out;
    if (unknown) unknown->QueryInterface(uuidof<I>(), out.putVoid());
    return out;
}

int sheetOfMode(LONG mode)
{
    switch (mode) {
    case zvModeDesign:
    case zvModeHTML:
    case zvModeCode:
    case zvModeBrowse: return int(mode);
    case zvModeHidden: return zvSheetNone;
    default: return zvSheetDesign;
    }
}

QString captionOf(IZVPage* page)
{
    Bstr name;
    if (page) page->get_Name(&name);
    return qstr(name);
}

// Counts the engine's events being handled, so that work started by a timer
// while one of them waits for the page does not call back into the engine.
struct Depth {
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
};

}  // namespace

CZVView::CZVView() { addConnectionPoint(uuidof<_IDesignViewEvents>()); }

void CZVView::finalRelease()
{
    DestroyControlWindow();
    detach();
    disconnectAll();
}

// --- the engine --------------------------------------------------------------

HRESULT CZVView::SetApplication(IUnknown* application)
{
    detach();
    if (!application) return S_OK;
    ComPtr<IZVApplication> app;
    if (FAILED(application->QueryInterface(uuidof<IZVApplication>(), app.putVoid())) || !app)
        return zv::reportError(E_INVALIDARG, Bstr(kSource), Bstr("The object is not the engine's application."));
    app_ = app;
    if (view_) view_->setApplication(app_.get());
    app_->get_Project(project_.put());
    if (project_) project_->get_Pages(pages_.put());
    appEvents_.connect(app_.get(), uuidof<_IApplicationEvents>(),
                       [this](DISPID id, std::vector<Variant>& a) { return onApplicationEvent(id, a); });
    if (project_)
        projectEvents_.connect(project_.get(), uuidof<_IZorvaneEvents>(),
                               [this](DISPID id, std::vector<Variant>& a) { return onProjectEvent(id, a); });
    if (pages_)
        pagesEvents_.connect(pages_.get(), uuidof<_IPagesEvents>(),
                             [this](DISPID id, std::vector<Variant>& a) { return onPagesEvent(id, a); });

    // Pages the engine shows already.
    LONG count = 0;
    if (pages_) pages_->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IZVPage> page;
        LONG mode = zvModeHidden;
        if (SUCCEEDED(pages_->get_Item(Variant(int32_t(i)), page.put())) && page && SUCCEEDED(page->get_Mode(&mode)) &&
            mode != zvModeHidden)
            addPage(page.get());
    }
    ComPtr<IZVPage> active;
    if (pages_ && pages_->get_ActivePage(active.put()) == S_OK && active && indexOf(active.get()) >= 0) {
        LONG mode = zvModeDesign;
        active->get_Mode(&mode);
        showPage(active.get(), sheetOfMode(mode));
    }
    return S_OK;
}

void CZVView::detach()
{
    appEvents_.disconnect();
    projectEvents_.disconnect();
    pagesEvents_.disconnect();
    pageEvents_.disconnect();
    documentEvents_.disconnect();
    const bool had = active_ || sheet_ != zvSheetNone;
    active_ = nullptr;
    sheet_ = zvSheetNone;
    if (view_) {
        for (size_t i = open_.size(); i > 0; --i) view_->removePageTab(int(i - 1));
        view_->showNone();
    }
    open_.clear();
    editHelper_ = nullptr;
    shownComponent_ = nullptr;
    pages_ = nullptr;
    project_ = nullptr;
    app_ = nullptr;
    if (had) {
        fire(uuidof<_IDesignViewEvents>(), dispid::PageWindowChanged,
             {Variant(int32_t(0)), Variant(static_cast<IDispatch*>(nullptr))});
        fire(uuidof<_IDesignViewEvents>(), dispid::PageSheetChanged, {Variant(int32_t(zvSheetNone))});
    }
}

int CZVView::indexOf(IUnknown* page) const
{
    if (!page) return -1;
    for (size_t i = 0; i < open_.size(); ++i)
        if (IsSameObject(open_[i].page.get(), page)) return int(i);
    return -1;
}

bool CZVView::isActive(IUnknown* page) const { return active_ && page && IsSameObject(active_.get(), page); }

HRESULT CZVView::onApplicationEvent(DISPID id, std::vector<Variant>& args)
{
    Depth d(engineDepth_);
    if (id == zv::om::dispid::PageShowMode && args.size() >= 2) {
        ComPtr<IZVPage> page = queryOf<IZVPage>(args[0]);
        int sheet = sheetOfMode(args[1].toInt());
        if (!page || sheet == zvSheetNone) return S_OK;
        addPage(page.get());
        showPage(page.get(), sheet);
    }
    return S_OK;
}

HRESULT CZVView::onProjectEvent(DISPID id, std::vector<Variant>& args)
{
    Depth d(engineDepth_);
    // A change of the model: the code the page generates, and whether it is changed.
    if (id == zv::om::dispid::ZVObjectChanged) followEngineSoon(true);
    if (id == zv::om::dispid::ObjectStateChanged && args.size() >= 2 && args[1].toInt() == zvStateClosed) {
        while (!open_.empty()) removePage(open_.back().page.get());
        showNothing();
    } else if (id == zv::om::dispid::ZVObjectChanged && args.size() >= 3) {
        ComPtr<IZVPage> page = queryOf<IZVPage>(args[0]);
        int index = indexOf(page.get());
        if (index < 0) return S_OK;
        LONG change = args[2].toInt();
        if (change == zvChangeRenamed && view_)
            view_->setPageCaption(index, tabCaption(page.get()));
        else if (change == zvChangeDeleted)
            removePage(page.get());
    }
    return S_OK;
}

HRESULT CZVView::onPagesEvent(DISPID id, std::vector<Variant>& args)
{
    Depth d(engineDepth_);
    if (args.empty()) return S_OK;
    ComPtr<IZVPage> page = queryOf<IZVPage>(args[0]);
    if (!page) return S_OK;
    if (id == zv::om::dispid::OnPageOpen)
        addPage(page.get());
    else if (id == zv::om::dispid::OnPageClose)
        removePage(page.get());
    return S_OK;
}

HRESULT CZVView::onPageEvent(DISPID id, std::vector<Variant>& args)
{
    Depth d(engineDepth_);
    switch (id) {
    case zv::om::dispid::RefreshPageView:
        // The engine's text changed; what the sheet wrote itself needs no reload.
        if (!writing_ && view_ && active_ && args.size() >= 2) view_->refresh(active_.get(), args[1].toInt());
        // Code the page holds again (a close cancelled after the sheet's No) marks its tab again.
        followEngineSoon(false);
        break;
    case zv::om::dispid::UpdatePageContent:
        // A sheet whose edits the engine refused is said in a box, as Ctrl+S says it:
        // what follows (saving, publishing) goes on without them.
        if (args.size() >= 2 && args[1].toInt() == zvReasonContent && FAILED(flushShown()))
            MessageBox(nullptr, flushError_.toStdString(), "Zorvane Studio", MB_OK | MB_ICONERROR);
        // Saving or publishing follows: the marks are read once it is done.
        followEngineSoon(false);
        break;
    case zv::om::dispid::GetSelectedComponent: {
        QString text;
        int position = -1;
        if (args.size() >= 2 && view_ && view_->caret(&text, &position) && position >= 0) {
            zv::disp_detail::writeBack(args[0], Variant(bstr(text)));
            zv::disp_detail::writeBack(args[1], Variant(int32_t(position)));
        }
        break;
    }
    case zv::om::dispid::GetPageDocument:
        if (args.size() >= 3 && view_ && sheet_ == zvSheetDesign && view_->designSheet()->isReady()) {
            ComPtr<IZVHtmlDocument> document = makeHtmlDocument(view_->designSheet());
            zv::disp_detail::writeBack(args[1], Variant(static_cast<IDispatch*>(document.get())));
            zv::disp_detail::writeBack(args[2], Variant(true));
        }
        break;
    default: break;
    }
    return S_OK;
}

HRESULT CZVView::onDocumentEvent(DISPID id, std::vector<Variant>& args)
{
    if (id != zv::om::dispid::GotoBlock || args.size() < 3 || !view_ || !active_ || sheet_ == zvSheetNone) return S_OK;
    // The Code sheet holds the page's main code file; a block of another file is the code files view's.
    Bstr codeFile;
    active_->get_CodeFile(&codeFile);
    const QString file = QString::fromStdU16String(args[0].toString());
    if (file.compare(QFileInfo(qstr(codeFile)).fileName(), Qt::CaseInsensitive) != 0) return S_OK;
    const QString block = QString::fromStdU16String(args[1].toString());
    const QString component = QString::fromStdU16String(args[2].toString());
    // A block of the code file shown from another sheet (a client action's, from the HTML sheet): the
    // Code sheet, which holds it, takes over once the engine's call is done.
    if (sheet_ != zvSheetCode) {
        ComPtr<IZVPage> page = active_;
        QTimer::singleShot(0, view_, [this, page, block, component] {
            if (!isActive(page.get())) return;
            requestSheet(zvSheetCode);
            if (sheet_ == zvSheetCode) goToBlock(block, component);
        });
        return S_OK;
    }
    goToBlock(block, component);
    return S_OK;
}

void CZVView::goToBlock(const QString& block, const QString& component)
{
    if (!view_->goToCodeBlock(block, component)) return;
    // The next key goes into the block.
    EditorSheet* code = view_->codeEditor();
    code->activateWindow();
    code->setFocus();
}

// --- pages and sheets ----------------------------------------------------------

void CZVView::addPage(IZVPage* page)
{
    if (!page || indexOf(page) >= 0) return;
    open_.push_back({ComPtr<IZVPage>(page), nextWindow_++});
    if (view_) view_->addPageTab(tabCaption(page));
}

void CZVView::removePage(IUnknown* page)
{
    int index = indexOf(page);
    if (index < 0) return;
    const bool wasActive = isActive(page);
    ComPtr<IZVPage> keep = open_[size_t(index)].page;
    open_.erase(open_.begin() + index);
    if (view_) view_->removePageTab(index);
    if (!wasActive) return;
    // The page is going: what its sheets hold is not written back.
    pageEvents_.disconnect();
    documentEvents_.disconnect();
    active_ = nullptr;
    ComPtr<IZVPage> next;
    if (pages_ && pages_->get_ActivePage(next.put()) == S_OK && next && indexOf(next.get()) >= 0) {
        LONG mode = zvModeDesign;
        next->get_Mode(&mode);
        showPage(next.get(), sheetOfMode(mode) == zvSheetNone ? zvSheetDesign : sheetOfMode(mode));
    } else {
        showNothing();
    }
}

void CZVView::showPage(IZVPage* page, int sheet)
{
    const bool pageChanged = !isActive(page);
    if (!pageChanged && sheet == sheet_) {
        if (view_ && view_->sheet() != sheet) loadSheet(false);
        return;
    }
    // Refused, or kept by the user's No: the page holds the Code sheet's edits until they are written.
    if (active_ && !sheetLeft_) writeShown();
    if (pageChanged) {
        dropFormatElement();
        pageEvents_.disconnect();
        documentEvents_.disconnect();
        active_ = page;
        pageEvents_.connect(page, uuidof<_IPageEvents>(),
                            [this](DISPID id, std::vector<Variant>& a) { return onPageEvent(id, a); });
        ComPtr<IZVDocument> document;
        if (SUCCEEDED(page->get_Document(document.put())) && document)
            documentEvents_.connect(document.get(), uuidof<_IDocumentEvents>(),
                                    [this](DISPID id, std::vector<Variant>& a) { return onDocumentEvent(id, a); });
    } else if (sheet_ == zvSheetDesign) {
        // The other sheets do not show the design sheet's element: the format tab must not edit it.
        dropFormatElement();
    }
    sheet_ = sheet;
    loadSheet(pageChanged);
    // Back in a design sheet that kept its page: the format tab shows what is selected there again.
    if (!pageChanged && sheet == zvSheetDesign && view_) QTimer::singleShot(0, view_, [this] { trackSelection(); });
    if (pageChanged) {
        int index = indexOf(page);
        LONG window = index >= 0 ? open_[size_t(index)].window : 0;
        fire(uuidof<_IDesignViewEvents>(), dispid::PageWindowChanged,
             {Variant(int32_t(window)), Variant(static_cast<IDispatch*>(page))});
    }
    fire(uuidof<_IDesignViewEvents>(), dispid::PageSheetChanged, {Variant(int32_t(sheet))});
}

void CZVView::showNothing()
{
    dropFormatElement();
    pageEvents_.disconnect();
    documentEvents_.disconnect();
    active_ = nullptr;
    const bool had = sheet_ != zvSheetNone;
    sheet_ = zvSheetNone;
    if (view_) {
        view_->showNone();
        view_->selectPageTab(-1);
    }
    if (had) {
        fire(uuidof<_IDesignViewEvents>(), dispid::PageWindowChanged,
             {Variant(int32_t(0)), Variant(static_cast<IDispatch*>(nullptr))});
        fire(uuidof<_IDesignViewEvents>(), dispid::PageSheetChanged, {Variant(int32_t(zvSheetNone))});
    }
}

void CZVView::loadSheet(bool pageChanged)
{
    if (!view_ || !active_) return;
    view_->selectPageTab(indexOf(active_.get()));
    HRESULT hr = view_->showSheet(active_.get(), sheet_, pageChanged);
    if (FAILED(hr)) {
        Bstr why;
        if (app_) app_->get_LastError(&why);
        status(tr("The page could not be shown: %1").arg(qstr(why)));
        return;
    }
    if (sheet_ == zvSheetBrowse) loadBrowse();
}

void CZVView::loadBrowse()
{
    if (!view_ || !active_ || !app_) return;
    Bstr address;
    if (publishedAddress_) {
        address = *std::exchange(publishedAddress_, std::nullopt);
    } else if (FAILED(app_->PublishPage(active_.get(), kPublishFlags, &address))) {
        Bstr why;
        app_->get_LastError(&why);
        view_->browseMessage(tr("The page could not be published: %1").arg(qstr(why)));
        return;
    }
    view_->browseTo(qstr(address));
}

HRESULT CZVView::flushShown()
{
    if (!view_ || !active_ || writing_) return S_OK;
    writing_ = true;
    HRESULT hr = view_->flush(active_.get());
    writing_ = false;
    flushError_.clear();
    if (FAILED(hr)) {
        // The engine says why (a read-only file, a text its code page cannot hold) before any other call.
        Bstr why;
        if (app_) app_->get_LastError(&why);
        flushError_ = why.isEmpty() ? tr("The page's changes could not be read back from the sheet.") : qstr(why);
        status(flushError_);
    }
    followEngineSoon(false);
    return hr;
}

HRESULT CZVView::writeShown()
{
    if (!view_ || !active_ || writing_) return S_OK;
    const bool codeEdited = sheet_ == zvSheetCode && view_->sheetModified();
    HRESULT hr = flushShown();
    if (FAILED(hr) || !codeEdited) return hr;
    ComPtr<IZVPage> page = active_;
    hr = page->Update(zvUpdateWriteCode);
    if (FAILED(hr)) {
        Bstr why;
        if (app_) app_->get_LastError(&why);
        flushError_ = qstr(why);
        status(flushError_);
    }
    return hr;
}

QString CZVView::tabCaption(IZVPage* page) const
{
    // The page counts the code it holds for a sheet as a change, whichever page is shown.
    VARIANT_BOOL modified = VARIANT_FALSE;
    if (page) page->get_Modified(&modified);
    const bool marked = modified != VARIANT_FALSE || (view_ && isActive(page) && view_->sheetModified());
    return marked ? captionOf(page) + QStringLiteral(" *") : captionOf(page);
}

void CZVView::updateMarks()
{
    if (!view_) return;
    for (size_t i = 0; i < open_.size(); ++i) view_->setPageCaption(int(i), tabCaption(open_[i].page.get()));
}

void CZVView::followEngineSoon(bool modelChanged)
{
    modelChanged_ = modelChanged_ || modelChanged;
    if (followPending_ || !view_) return;
    followPending_ = true;
    QTimer::singleShot(0, view_, [this] {
        followPending_ = false;
        if (modelChanged_ && active_ && !writing_ && engineDepth_ == 0) {
            modelChanged_ = false;
            view_->refresh(active_.get(), zvReasonCode);
        }
        updateMarks();
    });
}

void CZVView::requestSheet(int sheet)
{
    if (!active_ || sheet == sheet_) return;
    writeShown();
    ComPtr<IZVPage> page = active_;
    // The engine announces the new mode (PageShowMode), which brings the sheet: the one click asks once.
    sheetLeft_ = true;
    page->put_Mode(sheet);
    if (isActive(page.get()) && sheet_ != sheet) showPage(page.get(), sheet);
    sheetLeft_ = false;
}

void CZVView::requestPage(int index)
{
    if (index < 0 || size_t(index) >= open_.size() || !app_) return;
    ComPtr<IZVPage> page = open_[size_t(index)].page;
    if (isActive(page.get())) return;
    LONG mode = zvModeDesign;
    page->get_Mode(&mode);
    if (mode == zvModeHidden) mode = zvModeDesign;
    app_->ShowPage(page.get(), mode);
    if (!isActive(page.get()) && indexOf(page.get()) >= 0) showPage(page.get(), sheetOfMode(mode));
}

HRESULT CZVView::closePage(IZVPage* page)
{
    if (!page || !app_) return S_FALSE;
    ComPtr<IZVPage> keep(page);
    const bool codeShown = isActive(page) && sheet_ == zvSheetCode;
    // What the sheet shows goes into the page (the Code sheet's text as the code the page holds), unwritten:
    // the page's one question decides about all of it.
    const HRESULT written = isActive(page) ? flushShown() : S_OK;
    if (FAILED(written)) {
        int answer = MessageBox(nullptr, tr("%1 Close the page without the changes?").arg(flushError_).toStdString(),
                                "Zorvane Studio", MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) return S_FALSE;
        if (codeShown) page->Update(zvUpdateDropCode);  // answered: the page's question does not ask again
    }
    // Code the page holds from before (its sheet left without writing) is the page's question's.
    HRESULT hr = app_->QueryClosePage(page, 0);
    if (hr != S_OK) return hr;
    hr = app_->ShowPage(page, zvModeHidden);
    if (FAILED(hr)) return hr;
    removePage(page);
    return S_OK;
}

HRESULT CZVView::save()
{
    if (!active_) return S_FALSE;
    ComPtr<IZVPage> page = active_;
    HRESULT hr = flushShown();
    if (FAILED(hr)) return zv::reportError(E_FAIL, Bstr(kSource), bstr(flushError_));
    if (hr == S_FALSE) return S_FALSE;  // cancelled: nothing is saved
    hr = page->Save();
    followEngineSoon(false);
    return hr;
}

HRESULT CZVView::publishAndBrowse()
{
    if (!active_ || !app_) return S_FALSE;
    ComPtr<IZVPage> page = active_;
    if (writeShown() == S_FALSE) return S_FALSE;  // cancelled: nothing is published
    Bstr address;
    HRESULT hr = app_->PublishPage(page.get(), kPublishFlags, &address);
    if (FAILED(hr)) return hr;
    if (sheet_ == zvSheetBrowse) {
        if (view_) view_->browseTo(qstr(address));
        return S_OK;
    }
    publishedAddress_ = address;
    requestSheet(zvSheetBrowse);
    publishedAddress_.reset();
    return S_OK;
}

// --- IZVView -------------------------------------------------------------------

HRESULT CZVView::Activate(LONG)
{
    if (view_) view_->focusSheet();
    return S_OK;
}

HRESULT CZVView::ClosePage()
{
    if (!active_) return S_FALSE;
    return closePage(active_.get());
}

HRESULT CZVView::CanClose()
{
    if (!active_) return S_OK;
    // The Code sheet's text goes straight into the code file: the user says first whether it may.
    if (sheet_ == zvSheetCode && view_ && view_->sheetModified()) {
        const std::string question =
            tr("Do you want to save the changes to the page \"%1\"?").arg(captionOf(active_.get())).toStdString();
        int answer = MessageBox(nullptr, question, "Zorvane Studio", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return S_FALSE;
        if (answer == IDNO) {
            // Nothing later writes them, and the project's question does not count them; they go only when
            // the close goes on (a Cancel to the project's question keeps them, and the sheet shows them so).
            flushShown();
            active_->Update(zvUpdateDeclineCode);
            view_->codeEditor()->setModified(false);
            return S_OK;
        }
        // Yes is to the page, as its own close asks: the whole page is saved (its design edits with the code),
        // never its code alone with markup from edits its page file would not get.
        HRESULT saved = flushShown();
        if (SUCCEEDED(saved)) {
            saved = active_->Save();
            if (FAILED(saved)) {
                Bstr why;
                if (app_) app_->get_LastError(&why);
                flushError_ = qstr(why);
            } else {
                view_->codeEditor()->setModified(false);
            }
        }
        if (saved == S_FALSE) return S_FALSE;
        if (SUCCEEDED(saved)) return S_OK;
        int dropIt = MessageBox(nullptr, tr("%1 Close without the changes?").arg(flushError_).toStdString(),
                                "Zorvane Studio", MB_YESNO | MB_ICONWARNING);
        if (dropIt != IDYES) return S_FALSE;
        active_->Update(zvUpdateDropCode);
        return S_OK;
    }
    // No to writing over another program's code file keeps the program, and the edits, open. Code other
    // pages hold is the project's question's.
    const bool codeShown = sheet_ == zvSheetCode;
    const HRESULT written = writeShown();
    if (written == S_FALSE) return S_FALSE;
    if (SUCCEEDED(written)) return S_OK;
    int answer = MessageBox(nullptr, tr("%1 Close without the changes?").arg(flushError_).toStdString(),
                            "Zorvane Studio", MB_YESNO | MB_ICONWARNING);
    if (answer != IDYES) return S_FALSE;
    if (codeShown) active_->Update(zvUpdateDropCode);
    return S_OK;
}

HRESULT CZVView::QueryStatus(LONG command, LONG* status)
{
    return zv::copyOut(commandStatus(command, view_ && active_ ? view_->state() : ViewState{}), status);
}

HRESULT CZVView::ExecCommand(LONG command, LONG, const Variant& in, Variant* out)
{
    if (out) out->clear();
    LONG status = DECMDF_NOTSUPPORTED;
    QueryStatus(command, &status);
    if (status == DECMDF_NOTSUPPORTED)
        return zv::reportError(OLECMDERR_E_NOTSUPPORTED, Bstr(kSource),
                               Bstr("The page view has no command " + std::to_string(command) + "."));
    if (command == VIEWCMD_GETURL) {
        if (out)
            *out = Variant(
                bstr(view_ && active_ && sheet_ == zvSheetBrowse ? view_->browseSheet()->address() : QString()));
        return S_OK;
    }
    if (!zvViewStatusEnabled(status))
        return zv::reportError(
            OLECMDERR_E_DISABLED, Bstr(kSource),
            bstr(active_ ? tr("The command cannot be used in this sheet now.") : tr("No page is open.")));
    if (zvViewCommandArg(command) == zvArgStatusOnly) return S_OK;
    zv::clearErrorInfo();
    switch (command) {
    case VIEWCMD_SAVE: return save();
    case VIEWCMD_F10: return publishAndBrowse();
    default: return view_->execute(command, in, out);
    }
}

// --- the window ------------------------------------------------------------------

QWidget* CZVView::createControlWidget(QWidget* parent)
{
    auto* view = new PageView(parent);
    view_ = view;
    view->setApplication(app_.get());
    QObject::connect(view, &PageView::sheetRequested, view, [this](int sheet) { requestSheet(sheet); });
    QObject::connect(view, &PageView::pageRequested, view, [this](int index) { requestPage(index); });
    QObject::connect(view, &PageView::pageCloseRequested, view, [this](int index) {
        if (index >= 0 && size_t(index) < open_.size()) closePage(ComPtr<IZVPage>(open_[size_t(index)].page).get());
    });
    QObject::connect(view, &PageView::addressChanged, view, [this](const QString& address) {
        if (sheet_ == zvSheetBrowse) fire(uuidof<_IDesignViewEvents>(), dispid::URLChanged, {Variant(bstr(address))});
    });
    QObject::connect(view, &PageView::selectionSettled, view, [this] { trackSelection(); });
    QObject::connect(view, &PageView::designLost, view, [this] {
        if (app_) {
            ComPtr<IZVMessagesWindow> messages;
            app_->get_MessagesWindow(messages.put());
            if (messages)
                messages->AddMessage(zvMessageWarning, bstr(tr("The design sheet stopped; its changes since the last "
                                                               "switch or save are lost. The page is shown again.")));
        }
        if (sheet_ == zvSheetDesign && active_) loadSheet(false);
    });
    QObject::connect(view, &PageView::designLoading, view, [this] { dropFormatElement(); });
    QObject::connect(view, &PageView::edited, view, [this] { followEngineSoon(false); });
    QObject::connect(view, &PageView::codeEdited, view, [this] {
        if (!active_ || sheet_ != zvSheetCode || !view_) return;
        // The sheet's text is the code the page holds; undone to what the sheet read, it holds none.
        EditorSheet* code = view_->codeEditor();
        if (code->isModified())
            active_->put_Content(zvContentHeldCode, bstr(code->text()));
        else
            active_->Update(zvUpdateDropCode);
    });
    for (const OpenPage& p : open_) view->addPageTab(tabCaption(p.page.get()));
    if (active_) loadSheet(true);
    return view;
}

bool CZVView::translateKey(const QKeyEvent& event)
{
    if (!view_ || event.type() != QEvent::KeyPress) return false;
    const auto mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event.key() == Qt::Key_Escape && mods == Qt::NoModifier && view_->findBar()->isVisible()) {
        view_->findBar()->hide();
        view_->focusSheet();
        return true;
    }
    if (event.key() == Qt::Key_F3 && mods == Qt::NoModifier) {
        LONG status = DECMDF_NOTSUPPORTED;
        QueryStatus(VIEWCMD_FINDNEXT, &status);
        if (!zvViewStatusEnabled(status)) return false;
        view_->execute(VIEWCMD_FINDNEXT, Variant(), nullptr);
        return true;
    }
    return false;
}

// --- following the selection -----------------------------------------------------

void CZVView::trackSelection()
{
    if (!view_ || !active_ || !app_) return;
    // Never inside other work that waits: an engine event, the view's own writing or following, or any wait for the
    // design sheet's page (the Properties window's fill of the Format tab reads the element it shows meanwhile). The
    // selection is followed once that work is over, never dropped: a selection that stays put is not reported again.
    if (writing_ || engineDepth_ > 0 || tracking_ || view_->waitsForPage()) {
        view_->settleAgain();
        return;
    }
    tracking_ = true;
    ComPtr<IZVPage> page = active_;
    ComPtr<IZVPropertiesWindow> properties;
    app_->get_PropertiesWindow(properties.put());
    QString text;
    int position = -1;
    if (properties && view_->caret(&text, &position) && position >= 0 && isActive(page.get())) {
        ComPtr<IZVComponent> component;
        // The same component again is not sent again: its properties are shown already.
        if (page->Find(bstr(text), position, component.put()) == S_OK && component &&
            !(shownComponent_ && IsSameObject(shownComponent_.get(), component.get()))) {
            shownComponent_ = component;
            properties->ShowProperties(zvPropertiesData, Variant(static_cast<IDispatch*>(component.get())), 0);
        }
    }
    // The format tab edits the element under the design sheet's selection.
    if (properties && view_ && sheet_ == zvSheetDesign && view_->designSheet()->isReady()) {
        // A helper of its own for each element: the one handed before may still write a value typed for its element
        // (the Properties window commits it when it takes the next), and must not be turned to this one under it.
        ComPtr<IHTMLEditHelper> helper;
        if (!noEditHelper_ && FAILED(zv::createInstance("MarkupKit.HTMLEditHelper", &helper))) noEditHelper_ = true;
        if (helper) {
            ComPtr<IZVHtmlDocument> document = makeHtmlDocument(view_->designSheet());
            if (SUCCEEDED(helper->Initialize(document.get(), -1, -1))) {
                editHelper_ = helper;
                properties->ShowProperties(zvPropertiesFormat, Variant(static_cast<IDispatch*>(helper.get())), 0);
            }
        }
    }
    tracking_ = false;
}

void CZVView::dropFormatElement()
{
    // The element belongs to the sheet of the page going away: the format tab lets it go, and the
    // helper forgets it, so that nothing edits it afterwards.
    if (!editHelper_) return;
    ComPtr<IZVPropertiesWindow> properties;
    if (app_) app_->get_PropertiesWindow(properties.put());
    if (properties) properties->ShowProperties(zvPropertiesFormat, Variant(), 0);
    editHelper_->Initialize(nullptr, -1, -1);
}

void CZVView::status(const QString& text)
{
    if (app_) app_->put_StatusText(bstr(text));
}

QString CZVView::tr(const char* text) { return QCoreApplication::translate("CZVView", text); }

}  // namespace zv::views
