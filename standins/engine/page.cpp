#include "page.h"

#include <cstring>
#include <system_error>

#include "application.h"
#include "codegen.h"
#include "collections.h"
#include "component.h"
#include "document.h"
#include "htmlscan.h"
#include "modelfiles.h"
#include "pages.h"
#include "pagewrite.h"
#include "pathutil.h"
#include "project.h"

#include "common/zvdb.h"
#include "common/zvheldcode.h"
#include "platform/com/classregistry.h"
#include "platform/com/outparam.h"
#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"

namespace zv::engine {

namespace {

std::u16string u16(std::string_view s) { return zv::text::utf8ToUtf16(s); }
std::string u8(std::u16string_view s) { return zv::text::utf16ToUtf8(s); }

// The SELECT statement of each data component that reads tables, as ZVDB's SQL creator writes it
// (none when ZVDB is not registered), with LF line ends like the rest of the code file.
SelectStatement selectStatements(ModelOwner* owner)
{
    auto creator = std::make_shared<ComPtr<ISQLCreator>>();
    return [owner, creator](const Node& comp) -> std::string {
        const std::string source = comp.attribute("dataSource").value_or("");
        const std::string type = comp.attribute("sourceType").value_or("");
        if (source.empty() || (!type.empty() && !zv::text::equalsNoCase(type, "Table"))) return {};
        if (!*creator && FAILED(zv::createInstance("ZVDB.SQLCreator", creator.get()))) return {};
        ComPtr<CZVComponent> obj = owner->cache().object<CZVComponent>(owner, comp);
        Bstr sql;
        if (!obj || FAILED((*creator)->SQLSelectQuery(dispatchOf(obj.get()), 1, &sql))) return {};
        std::string text;
        for (char c : sql.toUtf8())
            if (c != '\r') text += c;
        return text;
    };
}

std::u16string normaliseLineEnds(std::u16string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            out += u'\n';
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A position in a host's text, where a line may end with CR LF, as a position in
// the same text with its line ends normalised.
size_t normalisedPosition(std::u16string_view s, size_t position)
{
    position = std::min(position, s.size());
    size_t dropped = 0;
    for (size_t i = 0; i + 1 < position; ++i)
        if (s[i] == u'\r' && s[i + 1] == u'\n') ++dropped;
    return position - dropped;
}

std::vector<std::u16string> markersOf(std::u16string_view html)
{
    std::vector<std::u16string> out;
    for (const MarkedElement& e : markedElements(html)) out.push_back(e.zvid);
    return out;
}

}  // namespace

ComPtr<CZVPage> CZVPage::create(std::shared_ptr<Engine> engine, CZVProject* project, const fs::path& path,
                                std::shared_ptr<zv::xml::Document> doc, bool isNew)
{
    return ComPtr<CZVPage>(new CZVPage(std::move(engine), project, path, std::move(doc), isNew));
}

CZVPage::CZVPage(std::shared_ptr<Engine> engine, CZVProject* project, const fs::path& path,
                 std::shared_ptr<zv::xml::Document> doc, bool isNew)
    : Base(nullptr, Node()),
      engine_(std::move(engine)),
      project_(project),
      path_(path),
      filesAt_(path),
      doc_(std::move(doc)),
      isNew_(isNew)
{
    owner_ = this;
    engineWeak_ = engine_;
    node_ = doc_->documentElement();
    addConnectionPoint(uuidof<_IPageEvents>());
    markersAtSync_ = markersOf(html());
    noteFileState();
    markupAtGeneration_ = u8(html());
}

struct CZVPage::HostSave {
    StagedPlan files;
    bool renames = false;
    fs::path path;
};

CZVPage::~CZVPage() { detachPage(); }

void CZVPage::detachPage()
{
    hostSave_.reset();
    if (owner_ == nullptr && project_ == nullptr) return;
    cache_.detachAll();
    if (document_) document_->detach();
    owner_ = nullptr;
    project_ = nullptr;
}

CZVDocument* CZVPage::codeDocument()
{
    if (!document_) document_ = CZVDocument::create(engine_, this);
    return document_.get();
}

void CZVPage::markModified()
{
    // What a host's save staged is the model as it was: a change since makes the save plan anew.
    hostSave_.reset();
    modified_ = true;
    codeStale_ = true;
    if (project_) project_->pageModified();
}

std::string CZVPage::allocateId()
{
    std::string next = node_.attribute("nextId").value_or("1");
    long n = 1;
    try {
        n = std::stol(next);
    } catch (...) {}
    // Never hand out an identifier that is in use (a hand-edited nextId).
    auto used = [&](const std::string& id) {
        if (!components::findById(node_, id).isNull()) return true;
        for (const Node& a : node_.elementsByTagName("Action"))
            if (a.attribute("id").value_or("") == id) return true;
        return false;
    };
    while (used(std::to_string(n))) ++n;
    node_.setAttribute("nextId", std::to_string(n + 1));
    return std::to_string(n);
}

void CZVPage::firePageEvent(DISPID id, std::vector<Variant> args) { fire(uuidof<_IPageEvents>(), id, std::move(args)); }

void CZVPage::refreshViews(LONG reason)
{
    ComPtr<CZVPage> keep(this);
    const bool outer = !std::exchange(refreshing_, true);
    firePageEvent(zv::om::dispid::RefreshPageView, {Variant(dispatchOf(this)), Variant(int32_t(reason))});
    if (outer) refreshing_ = false;
}

// --- content -----------------------------------------------------------------

std::u16string CZVPage::shownHtml()
{
    // Inside FrontPage the document is the host's: its text is the page's.
    if (engine_->hostMode == zvHostFrontPage && !refreshing_ && !sinks(uuidof<_IPageEvents>()).empty()) {
        Bstr hostText;
        firePageEvent(zv::om::dispid::GetPageContent, {Variant(dispatchOf(this)), Variant::byRef(VT_BSTR, &hostText)});
        if (!hostText.isNull()) return normaliseLineEnds(hostText.view());
    }
    return html();
}

bool CZVPage::shownByHost()
{
    if (engine_->hostMode != zvHostFrontPage || sinks(uuidof<_IPageEvents>()).empty()) return false;
    // Only the host that binds the page's document answers for it.
    IDispatch* document = nullptr;
    VARIANT_BOOL handled = VARIANT_FALSE;
    firePageEvent(zv::om::dispid::GetPageDocument, {Variant(dispatchOf(this)), Variant::byRef(VT_DISPATCH, &document),
                                                    Variant::byRef(VT_BOOL, &handled)});
    if (document) document->Release();
    return handled != VARIANT_FALSE;
}

std::u16string CZVPage::html() const
{
    Node h = childElement(node_, "Html");
    return h.isNull() ? std::u16string() : u16(h.text());
}

void CZVPage::setHtml(const std::u16string& html)
{
    Node h = ensureChild(node_, "Html");
    h.setText(u8(normaliseLineEnds(html)));
    markModified();
    refreshViews(zvReasonContent);
}

void CZVPage::removeMarkup(const std::u16string& zvid)
{
    // Inside FrontPage the open document may hold edits the page has not taken yet: they stay.
    if (engine_->hostMode == zvHostFrontPage) takeHostText();
    std::u16string text = html();
    auto e = findMarked(text, zvid);
    if (!e) return;
    text.erase(e->start, e->end - e->start);
    setHtml(text);
}

size_t CZVPage::insertionPoint()
{
    // The host knows the caret: the page view, or FrontPage's document.
    if (!sinks(uuidof<_IPageEvents>()).empty()) {
        Bstr text;
        LONG position = -1;
        fire(uuidof<_IPageEvents>(), zv::om::dispid::GetSelectedComponent,
             {Variant::byRef(VT_BSTR, &text), Variant::byRef(VT_I4, &position)});
        if (!text.isNull() && position >= 0) {
            std::u16string hostText = normaliseLineEnds(text.view());
            if (hostText != html() && engine_->hostMode != zvHostFrontPage) {
                Node h = ensureChild(node_, "Html");
                h.setText(u8(hostText));
                markModified();
            }
            return std::min(normalisedPosition(text.view(), size_t(position)), hostText.size());
        }
    }
    std::u16string text = html();
    if (selection_ >= 0) return std::min(size_t(selection_), text.size());
    return defaultInsertPosition(text);
}

Node CZVPage::containerAt(size_t position)
{
    std::u16string id = markedAt(html(), position);
    Node at = id.empty() ? Node() : components::findById(node_, u8(id));
    while (!at.isNull() && !(at == node_) && !components::isContainer(this, at)) at = at.parent().parent();
    return at.isNull() ? node_ : at;
}

HRESULT CZVPage::insertAt(Call&, size_t position, const std::u16string& markup)
{
    if (engine_->hostMode == zvHostFrontPage && !sinks(uuidof<_IPageEvents>()).empty()) {
        // FrontPage owns the document: it inserts at its selection, then hands the text back.
        firePageEvent(zv::om::dispid::InsertContent, {Variant(dispatchOf(this)), Variant(Bstr(markup))});
        firePageEvent(zv::om::dispid::UpdatePageContent,
                      {Variant(dispatchOf(this)), Variant(int32_t(zvReasonContent))});
        return S_OK;
    }
    std::u16string text = html();
    position = std::min(position, text.size());
    text.insert(position, markup);
    selection_ = static_cast<LONG>(position + markup.size());
    setHtml(text);
    return S_OK;
}

void CZVPage::insertMarkupInto(const Node& element, const std::u16string& markup)
{
    Call c(engine_.get(), kSource);
    if (element == node_) {
        insertAt(c, insertionPoint(), markup);
        return;
    }
    std::u16string text = html();
    auto e = findMarked(text, u16(element.attribute("zvid").value_or("")));
    size_t at = !e ? defaultInsertPosition(text) : (e->closeStart < e->end ? e->closeStart : e->end);
    insertAt(c, at, markup);
}

// --- files -------------------------------------------------------------------

std::string CZVPage::extension() const
{
    std::string ext = node_.isNull() ? std::string() : node_.attribute("extension").value_or("");
    return ext.empty() ? std::string("html") : ext;
}

fs::path CZVPage::documentFile() const { return path_.parent_path() / (path_.stem().string() + "." + extension()); }

fs::path CZVPage::codeFile() const { return codeFileAt(path_); }

fs::path CZVPage::codeFileAt(const fs::path& page) const
{
    std::string ext = project_ ? project_->pageExtension() : std::string("php");
    return page.parent_path() / (page.stem().string() + "." + ext);
}

void CZVPage::declineHeldCode()
{
    if (heldCode_) heldCode_->declined = true;
}

void CZVPage::keepDeclinedCode()
{
    if (!heldCode_ || !heldCode_->declined) return;
    heldCode_->declined = false;
    // The sheet that let it go counts it as a change again.
    refreshViews(zvReasonCode);
}

std::optional<std::u16string> CZVPage::codeFor(const fs::path& target, CZVPage* model, int* readError)
{
    if (!model) model = this;
    if (readError) *readError = 0;
    std::u16string text;
    if (heldCode_) {
        text = heldCode_->text;
    } else {
        std::string bytes;
        const int err = zv::paths::readWholeFile(codeFile().string(), bytes);
        if (err != 0 && readError && err != ENOENT) *readError = err;
        if (err != 0) return std::nullopt;
        text = zv::text::decodeUtf8Or1252(bytes);
    }
    if (!project_) return text;
    // The generated blocks take the page's values now, under the name the file gets.
    const std::string now = u8(model->html());
    return u16(regenerateCode(
        u8(text),
        generatePageCode(model->node_, target.stem().string(), now, project_->language(), selectStatements(model)),
        codeLayout(project_->language()), markupAtGeneration_, now));
}

void CZVPage::planSave(FilePlan& plan, SaveWhat what)
{
    const bool moved = filesAt_ != path_;
    const fs::path oldCode = codeFileAt(filesAt_);
    // A host that moved the page's document (put_Path) has the whole page written at the new path; it takes the
    // old files away itself once these exist.
    if (what == SaveWhat::Whole || moved)
        plan.write(path_, writeDocument(node_), moved ? std::nullopt : std::optional(fileVersion_));
    // The old files go once the new ones exist: another program's change to them since this page read them is
    // asked about with the versions the page had (a move carries them), and a No keeps the page where it was.
    if (moved) plan.check(filesAt_, fileVersion_);
    const bool held = heldCode_ && !heldCode_->declined;
    if (held) {
        plan.writeText(codeFile(), editedCode(heldCode_->text), moved ? std::nullopt : std::optional(heldCode_->base),
                       oldCode);
        if (moved) plan.check(oldCode, heldCode_->base);
    } else if (moved) {
        plan.copy(oldCode, codeFile());
    }
    // At a new path a file already there is not the page's (the host's Save As asked about its document only):
    // the save is refused rather than write over it.
    if (moved)
        for (PlannedFile& f : plan.files)
            if (f.target == path_ || f.target == codeFile()) f.mustBeNew = true;
    // The document a host shows is written by the host with the same save, before or after the page file.
    if (shownByHost()) plan.check(documentFile());
}

void CZVPage::noteMoved(const fs::path& path)
{
    ComPtr<CZVPage> keep(this);
    path_ = path;
    filesAt_ = path;
    refreshViews(zvReasonCode);
}

void CZVPage::noteSaved(SaveWhat what, const FilePlan& plan, const std::vector<std::string>& written)
{
    std::string pageBytes;
    for (size_t i = 0; i < plan.files.size() && i < written.size(); ++i)
        if (plan.files[i].target == path_ && plan.files[i].bytes) pageBytes = written[i];
    const bool moved = filesAt_ != path_;
    if (what == SaveWhat::Whole || moved) {
        modified_ = false;
        isNew_ = false;
        fileVersion_ = zv::paths::FileVersion::ofBytes(pageBytes);
        filesAt_ = path_;
    }
    const bool wroteHeld = heldCode_ && !heldCode_->declined;
    if (wroteHeld) {
        heldCode_.reset();
        codeStale_ = false;
        markupAtGeneration_ = u8(html());
    }
    // The sheets show what was written (the blocks brought up to date), with no edits left, under the code
    // file's name now (a host's Save As or move).
    if (wroteHeld || moved) refreshViews(zvReasonCode);
}

HRESULT CZVPage::save(Call& c, SaveWhat what, bool hostWrote)
{
    if (!alive()) return objCheck(c);
    ComPtr<CZVPage> keep(this);
    // The files a host's save staged belong to that save alone: any other save drops them and plans anew.
    std::unique_ptr<HostSave> hostSave = std::move(hostSave_);
    if (hostWrote && hostSave && hostSave->path == path_) {
        // The host has written the page's document: the files staged before it did go in place.
        std::vector<std::string> written;
        if (HRESULT hr = hostSave->files.put(c, &written, true); hr != S_OK) return hr;
        if (!alive()) return objCheck(c);
        if (project_) project_->noteCarried(hostSave->files.plan(), written, hostSave->renames);
        noteSaved(SaveWhat::Whole, hostSave->files.plan(), written);
        return S_OK;
    }
    hostSave.reset();
    if (what == SaveWhat::Code && (!heldCode_ || heldCode_->declined) && filesAt_ == path_) return S_OK;
    // The page is saved whole or not at all: every file is checked (and asked about) before any is written.
    FilePlan plan;
    planSave(plan, what);
    bool renames = false;
    if (project_ && what == SaveWhat::Whole)
        if (HRESULT hr = project_->planForPage(c, this, plan, &renames); FAILED(hr)) return hr;
    std::vector<std::string> written;
    if (HRESULT hr = carryOut(c, plan, &written); hr != S_OK) return hr;
    if (!alive()) return objCheck(c);
    if (project_) project_->noteCarried(plan, written, renames);
    noteSaved(what, plan, written);
    return S_OK;
}

HRESULT CZVPage::checkSave(Call& c)
{
    if (!alive()) return objCheck(c);
    hostSave_.reset();
    FilePlan plan;
    planSave(plan, SaveWhat::Whole);
    auto hostSave = std::make_unique<HostSave>();
    hostSave->path = path_;
    if (project_)
        if (HRESULT hr = project_->planForPage(c, this, plan, &hostSave->renames); FAILED(hr)) return hr;
    // Staged now, so that a full disk refuses the save before the host writes the document.
    if (HRESULT hr = stage(c, plan, hostSave->files); hr != S_OK) return hr;
    // The user chose to save over what a question showed: not asked again about it, by this save or the next.
    const auto& answered = hostSave->files.answered();
    for (size_t i = 0; i < plan.files.size() && i < answered.size(); ++i) {
        if (!answered[i]) continue;
        if (plan.files[i].target == filesAt_) fileVersion_ = *answered[i];
        if (heldCode_ && plan.files[i].target == codeFile()) heldCode_->base = *answered[i];
    }
    if (project_) project_->noteChecked(plan, answered);
    hostSave_ = std::move(hostSave);
    return S_OK;
}

void CZVPage::noteWritten(const std::string& text)
{
    fileVersion_ = zv::paths::FileVersion::ofBytes(text);
    modified_ = writeDocument(node_) != text;
}

void CZVPage::noteFileState() { fileVersion_ = zv::paths::fileVersion(filesAt_.string()); }

bool CZVPage::fileChangedOutside() const { return zv::paths::changedSince(filesAt_.string(), fileVersion_); }

HRESULT CZVPage::revert(Call& c)
{
    std::string why;
    auto doc = readModelFile(filesAt_, &why);
    if (!doc || !checkPage(doc->documentElement(), &why))
        return c.fail(E_FAIL,
                      c.text("OM_E_PageUnreadable", "The page \"%s\" cannot be opened: %s.", {filesAt_.string(), why}));
    path_ = filesAt_;
    cache_.detachAll();
    if (document_) document_->detach();
    document_ = nullptr;
    doc_ = doc;
    node_ = doc_->documentElement();
    modified_ = false;
    markersAtSync_ = markersOf(html());
    noteFileState();
    markupAtGeneration_ = u8(html());
    // A connection the project renamed and has not saved keeps its new name here too.
    if (project_ && project_->followUnsavedRenames(node_)) markModified();
    refreshViews(zvReasonContent);
    return S_OK;
}

std::optional<std::string> CZVPage::regeneratedCode(int* readError)
{
    std::string now = u8(html());
    std::string text = generatePageCode(node_, objName(), now, project_->language(), selectStatements(this));
    std::string bytes;
    int err = zv::paths::readWholeFile(codeFile().string(), bytes);
    if (readError) *readError = err;
    if (err == ENOENT) return text;
    if (err != 0) return std::nullopt;
    // The user's file: only the generated blocks (and the page's markup) change.
    return regenerateCode(u8(zv::text::decodeUtf8Or1252(bytes)), text, codeLayout(project_->language()),
                          markupAtGeneration_, now);
}

HRESULT CZVPage::generateCode(Call& c)
{
    if (!project_) return objCheck(c);
    fs::path file = codeFile();
    if (heldCode_) {
        // The code a sheet holds is the user's file to be: the blocks go into it, and the sheet shows them.
        heldCode_->text = editedCode(heldCode_->text);
        markupAtGeneration_ = u8(html());
        codeStale_ = false;
        return S_OK;
    }
    int err = 0;
    std::optional<std::string> text = regeneratedCode(&err);
    if (!text)
        return c.fail(E_FAIL, c.text("OM_E_ReadFailed", "The file \"%s\" cannot be read: %s.",
                                     {file.string(), zv::paths::systemErrorWords(err)}));
    if (HRESULT hr = writeCode(c, u16(*text)); FAILED(hr)) return hr;
    markupAtGeneration_ = u8(html());
    return S_OK;
}

HRESULT CZVPage::writeCode(Call& c, std::u16string_view text)
{
    FilePlan plan;
    plan.writeText(codeFile(), std::u16string(text), std::nullopt);
    HRESULT hr = carryOut(c, plan);
    if (hr == S_OK) codeStale_ = false;
    return hr;
}

HRESULT CZVPage::moveTo(Call& c, const fs::path& target, LONG operation)
{
    if (!project_) return objCheck(c);
    if (!isInside(project_->folder(), target))
        return c.fail(E_INVALIDARG, c.text("OM_E_PageOutside", "The page \"%s\" is not inside the project folder.",
                                           {target.string()}));
    if (!zv::text::equalsNoCase(target.extension().string(), ".zvp"))
        return c.fail(E_INVALIDARG, c.text("OM_E_NotPage", "\"%s\" is not a page file (.zvp).", {target.string()}));
    if (!isPlainFileName(target.filename().string()) || target.stem().empty())
        return c.fail(E_INVALIDARG, c.text("OM_E_BadPageName", "\"%s\" is not a valid page name.", {target.string()}));
    if (target == path_) return S_OK;
    std::error_code ec;
    CZVPage* other = project_->findPage(target);
    if ((other && other != this) || (fs::exists(target, ec) && !samePathNoCase(target, path_)))
        return c.fail(E_FAIL, c.text("OM_E_PageExists", "A page \"%s\" already exists.", {target.string()}));
    if (!fs::is_directory(target.parent_path(), ec))
        return c.fail(E_FAIL,
                      c.text("OM_E_NoFolder", "The folder \"%s\" does not exist.", {target.parent_path().string()}));

    // Every file of the page goes to the new name with the project file's list, or none does: checked (and
    // asked about) before the host or this page moves anything.
    ComPtr<CZVPage> keep(this);
    FilePlan plan;
    // A move keeps every byte another program wrote: nothing to ask, and the versions the page had of its files
    // go with them, so that its next save asks about a change it has not seen. Each new name must be free,
    // whether or not the page has that file: a file of the user's there is never taken over.
    if (!plan.move(path_, target, std::nullopt))
        return c.fail(E_FAIL,
                      c.text("OM_E_NoFile", "The file \"%s\" does not exist. Nothing was moved.", {path_.string()}));
    plan.move(codeFile(), codeFileAt(target), std::nullopt);
    const fs::path newDocument = target.parent_path() / (target.stem().string() + "." + extension());
    if (documentFile() != codeFile()) plan.move(documentFile(), newDocument, std::nullopt);
    std::vector<fs::path> listed = project_->pagePaths();
    std::replace(listed.begin(), listed.end(), path_, target);
    project_->planPageList(plan, listed);
    StagedPlan checked;
    if (HRESULT hr = stage(c, plan, checked, false); hr != S_OK) return hr;
    project_->noteChecked(plan, checked.answered());

    VARIANT_BOOL handled = VARIANT_FALSE;
    if (engine_->app)
        engine_->app->fire(uuidof<_IApplicationEvents>(), zv::om::dispid::PageFileOperation,
                           {Variant(int32_t(operation)), Variant(dispatchOf(this)), Variant(target.string()),
                            Variant::byRef(VT_BOOL, &handled)});
    if (!alive()) return S_OK;  // the host removed the page meanwhile
    std::error_code exists;
    if (handled && path_ == filesAt_ && path_ != target && !fs::exists(path_, exists) && fs::exists(target, exists)) {
        // A host that moved the page's files itself: the page and the project's list follow.
        FilePlan list;
        project_->planPageList(list, listed);
        std::vector<std::string> written;
        if (HRESULT hr = carryOut(c, list, &written); hr != S_OK) return hr;
        noteMoved(target);
        if (!alive()) return S_OK;
        project_->noteCarried(list, written, false);
    } else if (handled) {
        // The host moved its document and had the page save itself there (Update(1)), or put everything back.
        if (path_ != target || filesAt_ != target) {
            const std::string why = engine_->lastError;
            return c.fail(E_FAIL, why.empty()
                                      ? c.text("OM_E_NotMoved", "The page \"%s\" was not moved.", {path_.string()})
                                      : why);
        }
    } else {
        std::vector<std::string> written;
        if (HRESULT hr = carryOut(c, plan, &written); hr != S_OK) return hr;
        noteMoved(target);
        if (!alive()) return S_OK;
        project_->noteCarried(plan, written, false);
    }
    if (!alive()) return S_OK;
    fireChanged(zvChangeRenamed);
    return S_OK;
}

HRESULT CZVPage::deletePage(Call& c)
{
    if (!project_) return objCheck(c);
    CZVProject* project = project_;
    ComPtr<CZVPage> keep(this);
    VARIANT_BOOL handled = VARIANT_FALSE;
    if (engine_->app)
        engine_->app->fire(uuidof<_IApplicationEvents>(), zv::om::dispid::PageFileOperation,
                           {Variant(int32_t(zvFileDeleted)), Variant(dispatchOf(this)), Variant(std::string()),
                            Variant::byRef(VT_BOOL, &handled)});
    if (!alive()) return S_OK;                             // the host removed the page from the collection itself
    if (handled && mode_ != zvModeHidden) return S_FALSE;  // the host kept it open: its user cancelled
    FilePlan plan;
    if (!handled) {
        plan.discard(documentFile(), std::nullopt);
        plan.discard(filesAt_, std::nullopt);
        plan.discard(codeFileAt(filesAt_), std::nullopt);
    }
    std::vector<fs::path> listed = project->pagePaths();
    listed.erase(std::remove(listed.begin(), listed.end(), path_), listed.end());
    project->planPageList(plan, listed);
    std::vector<std::string> written;
    if (HRESULT hr = carryOut(c, plan, &written); hr != S_OK) return hr;
    project->noteCarried(plan, written, false);
    if (mode_ != zvModeHidden) {
        mode_ = zvModeHidden;
        project->pagesObject()->firePages(zv::om::dispid::OnPageClose, this);
    }
    engine_->objectChanged(dispatchOf(this), dispatchOf(project), zvChangeDeleted);
    project->forgetPage(this);
    return S_OK;
}

void CZVPage::setMode(LONG mode)
{
    mode_ = mode;
    if (mode == zvModeHidden) return;
    if (project_) project_->setActivePage(this);
    if (engine_->app)
        engine_->app->fire(uuidof<_IApplicationEvents>(), zv::om::dispid::PageShowMode,
                           {Variant(dispatchOf(this)), Variant(int32_t(mode))});
}

// --- IZVObject hooks ---------------------------------------------------------

std::string CZVPage::objName() { return path_.stem().string(); }

HRESULT CZVPage::objSetName(Call& c, const std::string& name)
{
    if (!isPlainFileName(name) || !isStorableText(name))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadPageName", "\"%s\" is not a valid page name.", {name}));
    return moveTo(c, path_.parent_path() / (name + ".zvp"), zvFileRenamed);
}

std::optional<std::string> CZVPage::objAttr(const std::string& name)
{
    if (name == "format" || name == "nextId") return std::nullopt;
    if (name == "extension") return extension();
    // A page is named by its file.
    if (name == "name") return objName();
    return node_.attribute(name);
}

HRESULT CZVPage::objSetAttr(Call& c, const std::string& name, const std::string& value)
{
    if (name == "extension") {
        if (!value.empty() && !isPlainFileName(value))
            return c.fail(E_INVALIDARG, c.text("OM_E_BadExtension", "\"%s\" is not a file extension.", {value}));
        // The host writes the page's document and the engine its code file: under the code files' extension they
        // would be one file, each save writing over the other's bytes.
        if (project_ && value == project_->pageExtension())
            return c.fail(E_INVALIDARG, c.text("OM_E_ExtensionOfCode",
                                               "\"%s\" is the extension of the page's code file: its document "
                                               "cannot have it. Nothing was saved.",
                                               {value}));
        if (value.empty()) {
            if (node_.removeAttribute("extension")) markModified();
            return S_OK;
        }
    }
    return Base::objSetAttr(c, name, value);
}

ComPtr<IDispatch> CZVPage::objParent() { return project_ ? ComPtr<IDispatch>(dispatchOf(project_)) : nullptr; }

HRESULT CZVPage::objDelete(Call& c) { return deletePage(c); }

ComPtr<IDispatch> CZVPage::objSchema() { return project_ ? project_->schemaFor("Page") : nullptr; }

// --- IZVComponent ------------------------------------------------------------

HRESULT CZVPage::get_Components(IZVCollection** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    *pVal = components::listOf(this, node_).detach();
    return S_OK;
}

HRESULT CZVPage::get_ServerEvents(IZVEvents** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    *pVal = components::eventsOf(this, node_, true).detach();
    return S_OK;
}

HRESULT CZVPage::get_ClientEvents(IZVEvents** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    *pVal = components::eventsOf(this, node_, false).detach();
    return S_OK;
}

HRESULT CZVPage::ChangeType(const Bstr&)
{
    Call c(engine_.get(), kSource);
    return c.fail(E_FAIL, c.text("OM_E_PageType", "A page's type cannot change."));
}

HRESULT CZVPage::Copy()
{
    Call c(engine_.get(), kSource);
    return c.fail(E_FAIL, c.text("OM_E_PageCopy", "A page cannot be copied to the clipboard; copy its components."));
}

HRESULT CZVPage::get_PasteHTML(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr::empty();
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    *pVal = Bstr(components::pasteHtml(this, node_));
    return S_OK;
}

HRESULT CZVPage::Paste()
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    return components::paste(c, this, node_);
}

HRESULT CZVPage::AddComponent(const Bstr& typeName, const Bstr& name, IZVComponent** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    ComPtr<CZVComponent> created;
    HRESULT hr = components::add(c, this, node_, typeName.toUtf8(), name.toUtf8(), &created);
    if (SUCCEEDED(hr) && pVal) *pVal = ComPtr<IZVComponent>(created.get()).detach();
    return hr;
}

HRESULT CZVPage::get_Page(IZVPage** pVal) { return zv::handOut(static_cast<IZVPage*>(this), pVal); }

// --- IZVPage -----------------------------------------------------------------

HRESULT CZVPage::get_Path(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = Bstr(path_.string());
    return S_OK;
}

HRESULT CZVPage::put_Path(const Bstr& newVal)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    fs::path target = normalPath(newVal);
    if (!project_ || !isInside(project_->folder(), target))
        return c.fail(E_INVALIDARG, c.text("OM_E_PageOutside", "The page \"%s\" is not inside the project folder.",
                                           {target.string()}));
    if (!zv::text::equalsNoCase(target.extension().string(), ".zvp"))
        return c.fail(E_INVALIDARG, c.text("OM_E_NotPage", "\"%s\" is not a page file (.zvp).", {target.string()}));
    CZVPage* other = project_->findPage(target);
    if (other && other != this)
        return c.fail(E_FAIL, c.text("OM_E_PageExists", "A page \"%s\" already exists.", {target.string()}));
    if (target == path_) return S_OK;
    // The host has moved its document; the page follows, and its next save (the host's Update(1)) writes its
    // files at the new path, takes them from the old one and lists the page there, or none of it.
    path_ = target;
    if (path_ != filesAt_) markModified();
    return S_OK;
}

HRESULT CZVPage::get_Mode(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = mode_;
    return S_OK;
}

HRESULT CZVPage::put_Mode(LONG newVal)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    if (newVal < 0 || newVal > zvModeBrowse)
        return c.fail(E_INVALIDARG, c.text("OM_E_BadMode", "%s is not a page mode.", {std::to_string(newVal)}));
    setMode(newVal);
    return S_OK;
}

HRESULT CZVPage::get_IsNew(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = toVariantBool(isNew_);
    return S_OK;
}

HRESULT CZVPage::generate()
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    const bool held = holdsCode();
    if (HRESULT hr = generateCode(c); FAILED(hr)) return hr;
    if (!held)
        engine_->message(zvMessageInfo, c.text("OM_M_Generated", "Generated %s.", {codeFile().filename().string()}));
    refreshViews(zvReasonCode);
    return S_OK;
}

HRESULT CZVPage::Rename(const Bstr& newPath)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    return moveTo(c, normalPath(newPath), zvFileRenamed);
}

HRESULT CZVPage::Move(const Bstr& folder)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    fs::path f = normalPath(folder);
    if (f.empty()) return c.fail(E_INVALIDARG, c.text("OM_E_NoPath", "No folder was named."));
    return moveTo(c, f / path_.filename(), zvFileMoved);
}

HRESULT CZVPage::get_Document(IZVDocument** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    *pVal = ComPtr<IZVDocument>(codeDocument()).detach();
    return S_OK;
}

HRESULT CZVPage::ShowClientAction(const Bstr& id)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    return codeDocument()->gotoBlock(c, codeFile().filename().string(), id.toUtf8());
}

HRESULT CZVPage::Sync()
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    // Take the host's text, then drop the components whose markers the user removed since.
    takeHostText();
    if (!alive()) return S_OK;
    std::vector<std::u16string> now = markersOf(html());
    for (const std::u16string& id : markersAtSync_) {
        if (std::find(now.begin(), now.end(), id) != now.end()) continue;
        Node gone = components::findById(node_, u8(id));
        if (!gone.isNull()) components::remove(c, this, gone);
    }
    markersAtSync_ = markersOf(html());
    refreshViews(zvReasonContent);
    return S_OK;
}

void CZVPage::takeHostText()
{
    firePageEvent(zv::om::dispid::UpdatePageContent, {Variant(dispatchOf(this)), Variant(int32_t(zvReasonContent))});
}

HRESULT CZVPage::Update(LONG what)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    switch (what) {
    case 0:
        // Code a sheet holds is written even when the model is as saved; the page file is not.
        return save(c, modified_ || isNew_ ? SaveWhat::Whole : SaveWhat::Code, true);
    case 1:
        // The whole page at its path (a host that moved its document has the page follow it here).
        return save(c, SaveWhat::Whole, true);
    case 2: markModified(); return S_OK;
    case 3: takeHostText(); return S_OK;
    case zvUpdateWriteCode: return save(c, SaveWhat::Code);
    case zvUpdateDropCode: dropHeldCode(); return S_OK;
    case zvUpdateDeclineCode: declineHeldCode(); return S_OK;
    case zvUpdateCheckSave: return checkSave(c);
    case zvUpdateCancelSave: hostSave_.reset(); return S_OK;
    default:
        return c.fail(E_INVALIDARG, c.text("OM_E_BadUpdate", "%s is not a kind of update.", {std::to_string(what)}));
    }
}

HRESULT CZVPage::get_Content(LONG kind, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    if (kind == 0) {
        *pVal = Bstr(shownHtml());
        return S_OK;
    }
    if (kind == 1) {
        // The code file as the user keeps it (UTF-8, or an older file's Windows-1252), unless
        // the page changed since it was written: then the file as the page regenerates it.
        std::string bytes;
        const int err = zv::paths::readWholeFile(codeFile().string(), bytes);
        // What a sheet shows from here on is based on the file as it is now.
        if (!heldCode_)
            codeShown_ =
                err == 0 ? zv::paths::FileVersion::ofBytes(bytes) : zv::paths::fileVersion(codeFile().string());
        if (!codeStale_ && err == 0)
            *pVal = Bstr(zv::text::decodeUtf8Or1252(bytes));
        else if (project_) {
            // A file that cannot be read shows the page's own code.
            std::optional<std::string> text = regeneratedCode(nullptr);
            *pVal = Bstr(
                text ? *text
                     : generatePageCode(node_, objName(), u8(html()), project_->language(), selectStatements(this)));
        }
        return S_OK;
    }
    if (kind == zvContentHeldCode) {
        if (!heldCode_ || heldCode_->declined) return S_FALSE;
        *pVal = Bstr(heldCode_->text);
        return S_OK;
    }
    return c.fail(E_INVALIDARG, c.text("OM_E_BadContent", "%s is not a kind of content.", {std::to_string(kind)}));
}

HRESULT CZVPage::put_Content(LONG kind, const Bstr& newVal)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    if (kind == 0) {
        if (!isStorableText(newVal.toUtf8()))
            return c.fail(E_INVALIDARG, c.text("OM_E_BadText", "The text holds characters that cannot be stored."));
        std::u16string html = normaliseLineEnds(newVal.view());
        if (html == this->html()) return S_OK;
        Node h = ensureChild(node_, "Html");
        h.setText(u8(html));
        markModified();
        return S_OK;
    }
    if (kind == 1) {
        if (HRESULT hr = writeCode(c, editedCode(newVal.view())); hr != S_OK) return hr;
        markupAtGeneration_ = u8(html());
        return S_OK;
    }
    if (kind == zvContentHeldCode) {
        // The first edit since the sheet read the code keeps the file's version it read.
        if (!heldCode_) heldCode_ = HeldCode{{}, codeShown_};
        heldCode_->text = newVal.view();
        heldCode_->declined = false;
        return S_OK;
    }
    return c.fail(E_INVALIDARG, c.text("OM_E_BadContent", "%s is not a kind of content.", {std::to_string(kind)}));
}

std::u16string CZVPage::editedCode(std::u16string_view text)
{
    if (!codeStale_ || !project_) return std::u16string(text);
    // The page changed since its code was written: the blocks the text leaves as
    // generated take the page's values now, so that the code file agrees with it.
    const std::string now = u8(html());
    return u16(regenerateCode(u8(text),
                              generatePageCode(node_, objName(), now, project_->language(), selectStatements(this)),
                              codeLayout(project_->language()), markupAtGeneration_, now));
}

HRESULT CZVPage::get_Extension(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = Bstr(alive() ? extension() : std::string());
    return S_OK;
}

HRESULT CZVPage::put_Extension(const Bstr& newVal)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    return objSetAttr(c, "extension", newVal.toUtf8());
}

HRESULT CZVPage::Find(const Bstr& text, LONG position, IZVComponent** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    if (position < 0) return S_FALSE;
    std::u16string source = text.isEmpty() ? html() : std::u16string(text.view());
    std::u16string id = markedAt(source, size_t(position));
    if (id.empty()) return S_FALSE;
    Node found = components::findById(node_, u8(id));
    if (found.isNull()) return S_FALSE;
    *pVal = ComPtr<IZVComponent>(cache_.object<CZVComponent>(this, found).get()).detach();
    return S_OK;
}

HRESULT CZVPage::get_Modified(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = toVariantBool(modified());
    return S_OK;
}

HRESULT CZVPage::Save()
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    return save(c);
}

HRESULT CZVPage::InsertHTML(const Bstr& html)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    if (!isStorableText(html.toUtf8()))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadText", "The text holds characters that cannot be stored."));
    return insertAt(c, insertionPoint(), normaliseLineEnds(html.view()));
}

HRESULT CZVPage::InsertComponent(const Bstr& typeName, const Bstr& name, const Bstr& markup, IZVComponent** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    if (!isStorableText(markup.toUtf8()))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadText", "The text holds characters that cannot be stored."));
    size_t position = insertionPoint();
    Node parent = containerAt(position);
    ComPtr<CZVComponent> created;
    if (HRESULT hr = components::add(c, this, parent, typeName.toUtf8(), name.toUtf8(), &created); FAILED(hr))
        return hr;
    std::string id = created->node().attribute("zvid").value_or("");
    std::string compName = created->node().attribute("name").value_or("");
    std::u16string text = markup.isEmpty() ? components::defaultMarkup(typeName.toUtf8(), id, compName)
                                           : normaliseLineEnds(markup.view());
    // Placeholders of the item scripts' own markup.
    for (auto [key, value] : {std::pair<std::u16string, std::string>{u"{id}", id}, {u"{name}", compName}}) {
        std::u16string v = u16(value);
        for (size_t p = text.find(key); p != std::u16string::npos; p = text.find(key, p + v.size()))
            text.replace(p, key.size(), v);
    }
    insertAt(c, position, text);
    markersAtSync_.push_back(u16(id));
    if (pVal) *pVal = ComPtr<IZVComponent>(created.get()).detach();
    return S_OK;
}

HRESULT CZVPage::get_Selection(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = selection_;
    return S_OK;
}

HRESULT CZVPage::put_Selection(LONG newVal)
{
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    selection_ = newVal < 0 ? -1 : newVal;
    return S_OK;
}

HRESULT CZVPage::get_SelectedComponent(IZVComponent** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    std::u16string id = markedAt(html(), insertionPoint());
    Node found = id.empty() ? Node() : components::findById(node_, u8(id));
    if (found.isNull()) return S_FALSE;
    *pVal = ComPtr<IZVComponent>(cache_.object<CZVComponent>(this, found).get()).detach();
    return S_OK;
}

HRESULT CZVPage::ComponentByName(const Bstr& name, IZVComponent** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (HRESULT hr = objCheck(c); FAILED(hr)) return hr;
    Node found = components::findByName(node_, name.toUtf8());
    if (found.isNull()) return S_FALSE;
    *pVal = ComPtr<IZVComponent>(cache_.object<CZVComponent>(this, found).get()).detach();
    return S_OK;
}

HRESULT CZVPage::get_CodeFile(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = Bstr(alive() ? codeFile().string() : std::string());
    return S_OK;
}

}  // namespace zv::engine
