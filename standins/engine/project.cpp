/*
 * Holds the open project: its model document, pages, connections and code files, and the COM
 * members callers use to read and change them. Opening is split in two: prepare reads and checks
 * the project and every page without touching this object, then commit swaps them in, while close
 * and resetOpenState return it to the closed state. Saves put every file into one FilePlan that
 * carryOut writes, after which noteCarried or noteSaved record the written text and versions.
 * Connection renames and code-file rewrites made before a save are logged in unsavedRenames_ and
 * unsavedRewrites_, so a later save carries them or a close or revert takes them back.
 */
#include "project.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "collections.h"
#include "codegen.h"
#include "component.h"
#include "connections.h"
#include "document.h"
#include "events.h"
#include "generatedblock.h"
#include "icons.h"
#include "modelfiles.h"
#include "page.h"
#include "pages.h"
#include "pagewrite.h"
#include "pathutil.h"
#include "projectlist.h"

#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/com/outparam.h"
#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "platform/ui/messagebox.h"

namespace zv::engine {

namespace {

// Placeholder for the project folder inside connection strings; expandFolder swaps it in and
// collapseFolder swaps it out.
constexpr const char* kFolderToken = "%PROJECTDIR%";

HRESULT noProject(Call& c) { return c.fail(E_FAIL, c.text("OM_E_NoProject", "No project is open.")); }

// Calls a member of a late-bound object by name; the result or an empty Variant.
HRESULT callByName(IDispatch* obj, std::u16string_view name, WORD flags, std::vector<Variant> args, Variant* result)
{
    DISPID id = DISPID_UNKNOWN;
    const char16_t* names[] = {name.data()};
    // The name is copied into a std::u16string because a string_view need not end in a terminator,
    // and GetIDsOfNames needs one.
    std::u16string n(name);
    names[0] = n.c_str();
    // A member the object does not know fails here, that failure is the result, and nothing is
    // invoked.
    HRESULT hr = obj->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    return zv::disp::tryInvoke(obj, id, flags, std::move(args), result);
}

}  // namespace

ComPtr<IZVProject> projectInterfaceOf(CZVProject* project) { return ComPtr<IZVProject>(project); }

// The project is its own owner_. The Pages and Connections objects are made with a pointer back to
// it, which the destructor withdraws through projectGone.
CZVProject::CZVProject(std::shared_ptr<Engine> engine) : Base(nullptr, Node()), engine_(std::move(engine))
{
    owner_ = this;
    engineWeak_ = engine_;
    addConnectionPoint(uuidof<_IZorvaneEvents>());
    pagesObject_ = CZVPages::create(engine_, this);
    connections_ = CZVConnections::create(engine_, this);
}

CZVProject::~CZVProject()
{
    // Pages, cached objects, the Pages and Connections objects and the common document are
    // reference-counted and can outlive the project, so each is cut loose from it first.
    for (auto& p : pages_) p->detachPage();
    cache_.detachAll();
    if (pagesObject_) pagesObject_->projectGone();
    if (connections_) connections_->projectGone();
    if (commonDocument_) commonDocument_->detach();
}

// --- state -------------------------------------------------------------------

HRESULT CZVProject::objCheck(Call& c)
{
    // Only a shut-down engine makes the project count as gone; a closed project still passes, and
    // members check isOpen themselves.
    if (engine_->shutDown)
        return c.fail(E_FAIL,
                      c.text("OM_E_Gone", "The object no longer exists: it was deleted or its project was closed."));
    return S_OK;
}

void CZVProject::markModified()
{
    // A closed project ignores changes. markModified sets the project's own flag, while
    // pageModified below only moves the state and leaves the page to report its own change.
    if (!isOpen()) return;
    modified_ = true;
    state_ = zvStateModified;
}

void CZVProject::pageModified()
{
    if (isOpen()) state_ = zvStateModified;
}

std::string CZVProject::allocateId()
{
    Node root = node();
    // Ids come from the root's nextId attribute: with nextId="7" the call returns "7" and stores
    // "8". A missing, unparseable or out-of-range value counts as 1.
    std::string next = root.attribute("nextId").value_or("1");
    long n = 1;
    try {
        n = std::stol(next);
    } catch (...) {}
    root.setAttribute("nextId", std::to_string(n + 1));
    return std::to_string(n);
}

void CZVProject::resetOpenState()
{
    // Everything tied to the open file is dropped without events or file writes. unsavedRewrites_
    // is cleared here, not taken back; close takes them back before calling this.
    for (auto& p : pages_) p->detachPage();
    pages_.clear();
    active_ = nullptr;
    cache_.detachAll();
    doc_ = nullptr;
    node_ = Node();
    file_.clear();
    name_.clear();
    savedText_.clear();
    fileVersion_ = {};
    unsavedRewrites_.clear();
    unsavedRenames_.clear();
    modified_ = false;
    commonFilesOpen_ = false;
    schemas_.clear();
    actionSchemas_.clear();
    if (commonDocument_) {
        commonDocument_->detach();
        commonDocument_ = nullptr;
    }
    state_ = zvStateClosed;
}

HRESULT CZVProject::prepare(Call& c, const fs::path& requested, Prepared* out)
{
    // Nothing in this object changes here: everything read goes into out, so a failed open leaves
    // the current state as it was.
    fs::path file = normalPath(requested.string());
    std::error_code ec;
    std::string shown = file.string();
    // A save a kill interrupted between two renames is rolled back first, so the project opens as it was before it.
    if (!file.empty()) rollBackInterrupted(c, file);
    if (file.empty() || !fs::is_regular_file(file, ec))
        return c.fail(E_FAIL, c.text("OM_E_ProjectMissing", "The project file \"%s\" does not exist.", {shown}));
    std::string why;
    std::string text;
    if (int err = zv::paths::readWholeFile(file.string(), text); err != 0)
        return c.fail(E_FAIL, c.text("OM_E_ProjectUnreadable", "The project \"%s\" cannot be opened: %s.",
                                     {shown, zv::paths::systemErrorWords(err)}));
    // A text over kMaxModelFileBytes is not parsed at all and leaves why empty, which the next
    // line turns into the size reason.
    auto doc = text.size() > kMaxModelFileBytes ? nullptr : parseModelText(text, &why);
    if (!doc && why.empty()) why = "it is too large";
    fs::path folder = file.parent_path();
    ProjectCheck check;
    // checkProject fills check.pages with page paths relative to the project folder, which the
    // loop below reads.
    if (!doc || !checkProject(doc->documentElement(), folder, &check, &why))
        return c.fail(E_FAIL, c.text("OM_E_ProjectBad", "The project \"%s\" cannot be opened: %s.", {shown, why}));
    // Every page is read and checked before the project counts as open.
    out->pages.clear();
    for (const std::string& rel : check.pages) {
        // Each listed page is joined to the project folder. One missing or bad page fails the
        // whole open, and the message names its listed path.
        fs::path pagePath = (folder / rel).lexically_normal();
        if (!fs::is_regular_file(pagePath, ec))
            return c.fail(E_FAIL,
                          c.text("OM_E_PageMissing",
                                 "The project \"%s\" cannot be opened: the page file \"%s\" it lists does not exist.",
                                 {shown, rel}));
        auto pd = readModelFile(pagePath, &why);
        if (!pd || !checkPage(pd->documentElement(), &why))
            return c.fail(E_FAIL,
                          c.text("OM_E_PageBad", "The project \"%s\" cannot be opened: the page \"%s\" is bad: %s.",
                                 {shown, rel, why}));
        out->pages.emplace_back(pagePath, pd);
    }
    out->file = file;
    out->text = std::move(text);
    out->doc = doc;
    return S_OK;
}

void CZVProject::commit(Prepared prepared)
{
    // commit cannot fail: it drops the current state and takes over what prepare checked. Calling
    // prepare first is what keeps a bad file from replacing the current state.
    resetOpenState();
    file_ = prepared.file;
    name_ = file_.stem().string();
    doc_ = prepared.doc;
    node_ = doc_->documentElement();
    // The version of the bytes read is what later plans pass with each write of the project file.
    fileVersion_ = zv::paths::FileVersion::ofBytes(prepared.text);
    savedText_ = std::move(prepared.text);
    state_ = zvStateOpen;
    for (auto& [path, pd] : prepared.pages) pages_.push_back(CZVPage::create(engine_, this, path, pd, false));
    // Passwords live in memory only: take them out of the model, so no save writes them.
    for (const Node& n : connections_->elements()) {
        if (auto pw = n.attribute("password")) {
            connections_->objectFor(n)->setPassword(*pw);
            // The loop's node is const, so a copy is used to remove the attribute from the model.
            Node writable = n;
            writable.removeAttribute("password");
        }
    }
    if (engine_->projectList) engine_->projectList->remember(file_.string());
    // Fired last, so sinks see a project whose pages and connections are already in place.
    fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::ObjectStateChanged, {Variant(0), Variant(int32_t(zvStateOpen))});
}

HRESULT CZVProject::open(Call& c, const fs::path& file)
{
    Prepared prepared;
    if (HRESULT hr = prepare(c, file, &prepared); FAILED(hr)) return hr;
    commit(std::move(prepared));
    return S_OK;
}

HRESULT CZVProject::close(Call& c, bool ask)
{
    if (!isOpen()) return S_OK;
    // The user is asked only when ask is set and something is modified. Cancel keeps the project
    // open with S_FALSE, Yes saves first, and any other answer goes on and drops the changes.
    if (ask && anythingModified()) {
        int answer = MessageBox(
            nullptr, c.text("OM_Q_SaveProject", "Do you want to save the changes to the project \"%s\"?", {name_}),
            "Zorvane Studio", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            keepDeclinedCode();
            return S_FALSE;
        }
        if (answer == IDYES) {
            // S_FALSE: the user kept a file another program changed; the changes stay, and so does the project.
            if (HRESULT hr = save(c); hr != S_OK) {
                keepDeclinedCode();
                return hr;
            }
        }
    }
    // Closed unsaved: code files rewritten for the changes dropped go back to what they were.
    takeBackUnsavedRewrites();
    // The closing state is set before the events below, so sinks that run inside them see it.
    state_ = zvStateClosing;
    // The loop runs over a copy of pages_, so it does not depend on pages_ staying unchanged while
    // sinks run inside firePages.
    for (auto& p : std::vector<ComPtr<CZVPage>>(pages_)) {
        if (p->mode() != zvModeHidden) {
            p->setModeQuietly(zvModeHidden);
            pagesObject_->firePages(zv::om::dispid::OnPageClose, p.get());
        }
    }
    if (commonFilesOpen_) {
        commonFilesOpen_ = false;
        fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::CloseCommonFiles);
    }
    // Pages that were never saved go with their files.
    FilePlan plan;
    std::vector<fs::path> listed;
    // Kept pages form the list the project file should name; planPageList adds a project-file
    // write only when that list differs from the saved one.
    for (auto& p : pages_) {
        if (p->isNew())
            plan.remove(p->path(), std::nullopt);
        else
            listed.push_back(p->path());
    }
    planPageList(plan, listed);
    std::vector<std::string> written;
    // If the plan cannot be carried out, the close still goes on. New pages are forgotten only
    // after their plan succeeded, over a copy because forgetPage erases from pages_.
    if (!plan.empty() && carryOut(c, plan, &written) == S_OK) {
        for (auto& p : std::vector<ComPtr<CZVPage>>(pages_))
            if (p->isNew()) forgetPage(p.get());
        noteCarried(plan, written, false);
    }
    // If the database connections object was ever made, it is asked to close everything, and its
    // result is ignored.
    if (zvdb_) callByName(zvdb_.get(), u"CloseAll", DISPATCH_METHOD, {}, nullptr);
    resetOpenState();
    fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::ObjectStateChanged, {Variant(0), Variant(int32_t(zvStateClosed))});
    return S_OK;
}

void CZVProject::closeForShutdown()
{
    Call c(engine_.get(), kSource);
    // Closes without asking, so unsaved changes are dropped, then lets go of the connections
    // object.
    close(c, false);
    zvdb_ = nullptr;
}

namespace {

void syncPageList(Node root, const fs::path& folder, const std::vector<fs::path>& pages)
{
    // The Pages element is rebuilt from scratch and left out when there are no pages. A page
    // inside the folder is named relative to it, so /p/sub/a.zvp under /p becomes sub/a.zvp; a
    // page outside keeps only its file name.
    Node list = childElement(root, "Pages");
    if (!list.isNull()) root.removeChild(list);
    if (pages.empty()) return;
    list = ensureChild(root, "Pages");
    for (const auto& p : pages) {
        Node e = list.appendChild(root.document()->createElement("Page"));
        e.setAttribute("path", relativeInside(folder, p).value_or(p.filename().string()));
    }
}

}  // namespace

void CZVProject::keepDeclinedCode()
{
    for (auto& p : pages_) p->keepDeclinedCode();
}

HRESULT CZVProject::save(Call& c)
{
    if (!isOpen()) return noProject(c);
    // Every changed page and the project file in one plan: a connection rename, a page list and every page's
    // code go into every file or none, and every question comes before any write.
    FilePlan plan;
    std::vector<std::pair<CZVPage*, CZVPage::SaveWhat>> saved;
    for (auto& p : pages_) {
        // Unchanged pages that were saved before stay out of the plan. Whole is chosen when the
        // page's model changed or the page is new, and Code otherwise.
        if (!p->modified() && !p->isNew()) continue;
        const auto what = p->modifiedModel() || p->isNew() ? CZVPage::SaveWhat::Whole : CZVPage::SaveWhat::Code;
        p->planSave(plan, what);
        saved.emplace_back(p.get(), what);
    }
    const std::string text = projectText();
    // The project file is always in the plan, even when unchanged, with the version last read or
    // written.
    plan.write(file_, text, fileVersion_);
    std::vector<std::string> written;
    // Any answer but S_OK, including S_FALSE, returns before anything is recorded, so pages and
    // project stay modified.
    if (HRESULT hr = carryOut(c, plan, &written); hr != S_OK) return hr;
    for (auto& [page, what] : saved) page->noteSaved(what, plan, written);
    savedText_ = text;
    fileVersion_ = zv::paths::FileVersion::ofBytes(text);
    modified_ = false;
    state_ = zvStateOpen;
    unsavedRewrites_.clear();  // the code files now agree with the saved project
    unsavedRenames_.clear();
    return S_OK;
}

std::string CZVProject::projectText()
{
    // Format, name and the current page list are written into the live model before it is
    // serialized, so the call changes the model itself.
    Node root = node();
    root.setAttribute("format", std::to_string(kFormatVersion));
    root.setAttribute("name", name_);
    syncPageList(root, folder(), pagePaths());
    return writeDocument(root);
}

void CZVProject::noteUnsavedRename(const std::string& oldName, const std::string& newName)
{
    // Renames are kept in the order made; applyRenames and withSavedConnectionNames both rely on
    // that order.
    unsavedRenames_.emplace_back(oldName, newName);
}

namespace {

// The connections renamed since the last save, in order, as a file read from disk names them: the
// project's connection and "defaultConnection", a page's and its components' "connection".
void applyRenames(const Node& root, const std::vector<std::pair<std::string, std::string>>& renames, bool project)
{
    // Each rename runs over the whole tree in turn, so chains follow through: with A to B then B
    // to C, an attribute reading A ends as C. Names are matched without regard to case.
    for (const auto& [from, to] : renames) {
        auto follow = [&](Node n, const char* attribute) {
            if (zv::text::equalsNoCase(n.attribute(attribute).value_or(""), from)) n.setAttribute(attribute, to);
        };
        if (project) {
            if (Node holder = childElement(root, "Connections"); !holder.isNull())
                for (const Node& n : childElements(holder, "Connection")) follow(n, "name");
            follow(root, "defaultConnection");
        } else {
            follow(root, "connection");
            for (const Node& n : components::allComponents(root)) follow(n, "connection");
        }
    }
}

}  // namespace

bool CZVProject::followUnsavedRenames(const Node& pageRoot)
{
    // Whether anything changed is found by comparing the serialized tree before and after.
    if (unsavedRenames_.empty()) return false;
    const std::string before = writeDocument(pageRoot);
    applyRenames(pageRoot, unsavedRenames_, false);
    return writeDocument(pageRoot) != before;
}

std::string CZVProject::withSavedConnectionNames(const Node& pageRoot)
{
    std::string why;
    // Works on a parsed copy, so pageRoot keeps the new names; if the copy cannot be parsed, the
    // text goes out unchanged.
    auto doc = parseModelText(writeDocument(pageRoot), &why);
    if (!doc) return writeDocument(pageRoot);
    std::vector<std::pair<std::string, std::string>> back;
    // The renames are undone last first, with each pair reversed: A to B then B to C becomes C to
    // B then B to A, so C returns to A.
    for (auto it = unsavedRenames_.rbegin(); it != unsavedRenames_.rend(); ++it)
        back.emplace_back(it->second, it->first);
    applyRenames(doc->documentElement(), back, false);
    return writeDocument(doc->documentElement());
}

std::vector<fs::path> CZVProject::pagePaths() const
{
    std::vector<fs::path> out;
    for (const auto& p : pages_) out.push_back(p->path());
    return out;
}

std::string CZVProject::listedText(const std::vector<fs::path>& paths, bool withRenames)
{
    std::string why;
    // Starts from the text last saved, not the live model, so the project's other unsaved changes
    // stay out of what is written.
    auto saved = parseModelText(savedText_, &why);
    if (!saved) return projectText();  // never read from a file: the project as it is
    if (withRenames) applyRenames(saved->documentElement(), unsavedRenames_, true);
    // A list as saved leaves the file as it is: written again, another program's text in it would move.
    if (!withRenames) {
        std::vector<fs::path> listed;
        for (const Node& e : childElements(childElement(saved->documentElement(), "Pages"), "Page"))
            listed.push_back((folder() / e.attribute("path").value_or("")).lexically_normal());
        // The same paths in the same order give back savedText_ byte for byte.
        if (listed == paths) return savedText_;
    }
    syncPageList(saved->documentElement(), folder(), paths);
    return writeDocument(saved->documentElement());
}

void CZVProject::planPageList(FilePlan& plan, const std::vector<fs::path>& paths)
{
    if (!isOpen()) return;
    std::string text = listedText(paths, false);
    // Nothing is added to the plan when the text would equal the saved one.
    if (text != savedText_) plan.write(file_, std::move(text), fileVersion_);
}

HRESULT CZVProject::savePageList(Call& c)
{
    FilePlan plan;
    planPageList(plan, pagePaths());
    std::vector<std::string> written;
    // The page list counts as written only when carryOut reports S_OK.
    if (HRESULT hr = carryOut(c, plan, &written); hr != S_OK) return hr;
    noteCarried(plan, written, false);
    return S_OK;
}

HRESULT CZVProject::planForPage(Call& c, CZVPage* page, FilePlan& plan, bool* renames)
{
    *renames = false;
    if (!isOpen()) return noProject(c);
    // Without renames, the only other file that can need writing besides the page, which the
    // caller plans, is the project file's page list.
    if (unsavedRenames_.empty()) {
        planPageList(plan, pagePaths());
        return S_OK;
    }
    // The rename alone goes into the project file and every other page file (their other changes stay
    // unsaved), so that the code files rewritten for it stay.
    *renames = true;
    plan.write(file_, listedText(pagePaths(), true), fileVersion_);
    std::string why;
    // The page being saved and pages never saved are skipped. Each other page is read from
    // filesAt, given the renames, and written with its own version only if that changed it; one
    // unreadable page fails the whole plan.
    for (auto& p : pages_) {
        if (p.get() == page || p->isNew()) continue;
        auto doc = readModelFile(p->filesAt(), &why);
        if (!doc)
            return c.fail(E_FAIL, c.text("OM_E_PageUnreadable", "The page \"%s\" cannot be opened: %s.",
                                         {p->filesAt().string(), why}));
        const std::string before = writeDocument(doc->documentElement());
        applyRenames(doc->documentElement(), unsavedRenames_, false);
        std::string after = writeDocument(doc->documentElement());
        if (after != before) plan.write(p->filesAt(), std::move(after), p->fileVersion());
    }
    return S_OK;
}

void CZVProject::noteCarried(const FilePlan& plan, const std::vector<std::string>& written, bool renames)
{
    // plan.files and written line up by index, and the loop stops at the end of the shorter one.
    for (size_t i = 0; i < plan.files.size() && i < written.size(); ++i) {
        const PlannedFile& f = plan.files[i];
        // Bytes moved from another file are not a version anyone saw here: the records keep the ones they had.
        if ((!f.bytes && !f.text) || f.carried) continue;
        // The project file takes the written text as its saved text and version.
        if (f.target == file_) {
            savedText_ = written[i];
            fileVersion_ = zv::paths::FileVersion::ofBytes(written[i]);
            // A page list alone leaves the project's other changes as they were; a rename saved may be its only one.
            if (renames) modified_ = projectText() != written[i];
            continue;
        }
        for (auto& p : pages_)
            if (p->filesAt() == f.target && p->filesAt() == p->path()) p->noteWritten(written[i]);
    }
    // Once a rename is saved, both logs are cleared, and the state returns to open if nothing else
    // is modified.
    if (!renames) return;
    unsavedRewrites_.clear();  // the code files rewritten for the rename agree with the saved files
    unsavedRenames_.clear();
    if (!anythingModified()) state_ = zvStateOpen;
}

void CZVProject::noteChecked(const FilePlan& plan, const std::vector<std::optional<zv::paths::FileVersion>>& answered)
{
    // Each non-empty entry in answered replaces the version recorded for its file, whether the
    // project's or a page's; empty entries change nothing.
    for (size_t i = 0; i < plan.files.size() && i < answered.size(); ++i) {
        const PlannedFile& f = plan.files[i];
        if (!answered[i]) continue;
        if (f.target == file_) fileVersion_ = *answered[i];
        for (auto& p : pages_)
            if (p->filesAt() == f.target) p->noteAnswered(*answered[i]);
    }
}

HRESULT CZVProject::rewriteForUnsavedChange(CZVPage* page, const std::function<HRESULT()>& write)
{
    // A null page stands for the common code file.
    const fs::path file = page ? page->codeFile() : commonFile();
    std::string before;
    const bool known = unsavedRewrites_.count(page) != 0;
    const int readErr = zv::paths::readWholeFile(file.string(), before);
    if (!known && readErr != 0) return write();  // nothing to take back
    HRESULT hr = write();
    std::string written;
    // A failed write, or a result that cannot be read back, leaves the log as it was.
    if (FAILED(hr) || zv::paths::readWholeFile(file.string(), written) != 0) return hr;
    // Only the first rewrite records before, the text to restore later; later rewrites only note
    // whether someone else wrote in between. For example, a first write turns X into Y (before X,
    // written Y); if the file reads Z when the next write makes W, writtenSince is set and written
    // becomes W.
    Rewrite& r = unsavedRewrites_[page];
    if (!known) r.before = std::move(before);
    // Another writer since the last rewrite is not hidden by this one: the file keeps what they chose.
    else if (readErr != 0 || before != r.written)
        r.writtenSince = true;
    r.written = std::move(written);
    return hr;
}

void CZVProject::takeBackUnsavedRewrites()
{
    std::map<CZVPage*, Rewrite> rewrites;
    // The log is swapped out first, so unsavedRewrites_ ends up empty even for records that are
    // skipped below.
    rewrites.swap(unsavedRewrites_);
    for (const auto& [page, r] : rewrites) {
        const fs::path file = page ? page->codeFile() : commonFile();
        std::string now;
        // A file that cannot be read is skipped.
        if (zv::paths::readWholeFile(file.string(), now) != 0) continue;
        Call c(engine_.get(), kSource);
        if (now != r.written || r.writtenSince) {
            // A file written since (the Code sheet, a publish) holds what someone chose: it stays. The common
            // file's generated blocks (the connections) go back to the saved project's, under the user's code.
            if (page) continue;
            std::string why;
            auto saved = parseModelText(savedText_, &why);
            // If the saved text cannot be parsed, the common file is left as it is.
            if (!saved) continue;
            Node holder = childElement(saved->documentElement(), "Connections");
            const std::vector<ConnectionInfo> infos =
                connectionInfosOf(holder.isNull() ? std::vector<Node>{} : childElements(holder, "Connection"));
            const std::string text = regenerateCode(
                zv::text::utf16ToUtf8(zv::text::decodeUtf8Or1252(now)),
                generateCommonCode(saved->documentElement(), name_, infos, language()), codeLayout(language()), {}, {});
            writeCodeText(c, file, zv::text::utf8ToUtf16(text));
            continue;
        }
        // The file still holds only this project's last rewrite, so it goes back to its text from
        // before the first one, written with no version. For a page, its view is then told to
        // refresh for the code change.
        FilePlan plan;
        plan.write(file, r.before, std::nullopt);
        if (carryOut(c, plan) != S_OK) continue;
        if (page)
            page->firePageEvent(zv::om::dispid::RefreshPageView,
                                {Variant(dispatchOf(page)), Variant(int32_t(zvReasonCode))});
    }
}

bool CZVProject::anythingModified() const
{
    if (modified_) return true;
    for (auto& p : pages_)
        if (p->modified()) return true;
    return false;
}

HRESULT CZVProject::revertAll(Call& c)
{
    if (!isOpen()) return S_OK;
    // Code files go back and the rename log is dropped before any page reverts.
    takeBackUnsavedRewrites();
    unsavedRenames_.clear();
    for (auto& p : pages_) {
        p->dropHeldCode();
        // Only modified pages that were saved before are reverted; a failure stops there, with
        // earlier pages already reverted.
        if (p->modified() && !p->isNew())
            if (HRESULT hr = p->revert(c); FAILED(hr)) return hr;
    }
    // The project model is read again from the saved text only when the project's own flag is set.
    if (!modified_) return S_OK;
    std::string why;
    auto doc = parseModelText(savedText_, &why);
    if (!doc)
        return c.fail(E_FAIL, c.text("OM_E_ProjectBad", "The project \"%s\" cannot be opened: %s.", {name_, why}));
    // Passwords are kept in memory only; carry them over to the objects read again.
    std::vector<std::pair<std::string, std::string>> passwords;
    // Passwords exist only in the connection objects, so they are gathered by connection name
    // before the model is replaced, then set again on connections whose name matches exactly.
    for (const Node& n : connections_->elements()) {
        Bstr pw;
        connections_->objectFor(n)->get_Attribute(Bstr("password"), &pw);
        if (!pw.isEmpty()) passwords.emplace_back(n.attribute("name").value_or(""), pw.toUtf8());
    }
    // Cached objects are cut loose before the model they came from is replaced.
    cache_.detachAll();
    doc_ = doc;
    node_ = doc_->documentElement();
    for (const Node& n : connections_->elements())
        for (auto& [name, pw] : passwords)
            if (n.attribute("name").value_or("") == name) connections_->objectFor(n)->setPassword(pw);
    modified_ = false;
    state_ = zvStateOpen;
    return S_OK;
}

// --- pages -------------------------------------------------------------------

CZVPage* CZVProject::findPage(const fs::path& path)
{
    // An exact match wins over one that differs only in case, so two pages whose paths differ in
    // case are each found by their own path.
    for (auto& p : pages_)
        if (p->path() == path) return p.get();
    for (auto& p : pages_)
        if (samePathNoCase(p->path(), path)) return p.get();
    return nullptr;
}

HRESULT CZVProject::pageFor(Call& c, const fs::path& requested, bool mustExist, ComPtr<CZVPage>* out)
{
    *out = nullptr;
    if (!isOpen()) return noProject(c);
    // Checks run in order: a path is given, it lies inside the project folder, it is an already
    // known page (returned as is), it has the .zvp extension, then the file exists on disk.
    fs::path path = normalPath(requested.string());
    if (path.empty()) return c.fail(E_INVALIDARG, c.text("OM_E_NoPath", "No page file was named."));
    if (!isInside(folder(), path))
        return c.fail(E_INVALIDARG,
                      c.text("OM_E_PageOutside", "The page \"%s\" is not inside the project folder.", {path.string()}));
    if (CZVPage* known = findPage(path)) {
        *out = known;
        return S_OK;
    }
    if (!zv::text::equalsNoCase(path.extension().string(), ".zvp"))
        return c.fail(E_INVALIDARG, c.text("OM_E_NotPage", "\"%s\" is not a page file (.zvp).", {path.string()}));
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        // A missing file is not an error when mustExist is false: the result is S_FALSE with *out
        // null.
        if (!mustExist) return S_FALSE;
        return c.fail(E_FAIL, c.text("OM_E_PageFileMissing", "The page file \"%s\" does not exist.", {path.string()}));
    }
    std::string why;
    auto doc = readModelFile(path, &why);
    if (!doc || !checkPage(doc->documentElement(), &why))
        return c.fail(E_FAIL,
                      c.text("OM_E_PageUnreadable", "The page \"%s\" cannot be opened: %s.", {path.string(), why}));
    // A page read from disk joins the project, and the page list is written at once; a failure of
    // that write does not fail the call.
    ComPtr<CZVPage> page = CZVPage::create(engine_, this, path, doc, false);
    addPage(page);
    savePageList(c);
    *out = page;
    return S_OK;
}

void CZVProject::addPage(const ComPtr<CZVPage>& page) { pages_.push_back(page); }

void CZVProject::forgetPage(CZVPage* page)
{
    if (active_ == page) active_ = nullptr;
    unsavedRewrites_.erase(page);  // its files went with it
    // keep holds a reference, so the page, whose last reference may be the one in pages_, lives
    // until detachPage has run.
    ComPtr<CZVPage> keep(page);
    std::erase_if(pages_, [&](const ComPtr<CZVPage>& p) { return p.get() == page; });
    page->detachPage();
}

CZVPage* CZVProject::activePage()
{
    // On a front-page host with sinks, the host is asked, and it returns handled and the page
    // through the by-reference arguments. The returned reference is adopted and so released here.
    // A handled answer that matches no page of this project yields null; an unhandled one falls
    // back to active_.
    if (engine_->hostMode == zvHostFrontPage && !sinks(uuidof<_IZorvaneEvents>()).empty()) {
        // The host knows which page it shows.
        IDispatch* asked = nullptr;
        VARIANT_BOOL handled = VARIANT_FALSE;
        fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::GetActivePage,
             {Variant::byRef(VT_DISPATCH, &asked), Variant::byRef(VT_BOOL, &handled)});
        ComPtr<IDispatch> page = ComPtr<IDispatch>::adopt(asked);
        if (handled) {
            for (auto& p : pages_)
                if (page && IsSameObject(dispatchOf(p.get()), page.get())) return p.get();
            return nullptr;
        }
    }
    return active_;
}

void CZVProject::setActivePage(CZVPage* page) { active_ = page; }

// --- definitions -------------------------------------------------------------

CodeLanguage CZVProject::language()
{
    // The project's language attribute is used, or the default language option when that is empty
    // or no project is open.
    std::string name = isOpen() ? node().attribute("language").value_or("") : std::string();
    if (name.empty()) name = engine_->option("general", "defaultlanguage");
    return codeLanguage(engine_->componentsFolder(), name);
}

ComPtr<IDispatch> CZVProject::schemaFor(const std::string& typeName)
{
    // Once creating the schema component has failed, later calls return null without trying again.
    if (schemaMissing_ || typeName.empty()) return nullptr;
    std::string lang = language().name;
    std::string key = typeName + "|" + lang;
    // Schemas are cached per type and language; a type whose Initialize fails is cached as null so
    // it is not tried again.
    auto it = schemas_.find(key);
    if (it != schemas_.end()) return it->second;
    ComPtr<IDispatch> schema;
    if (FAILED(zv::createInstance("ZVSchema.SchemaComponent", &schema, CLSCTX_INPROC_SERVER))) {
        schemaMissing_ = true;
        return nullptr;
    }
    Variant ignored;
    HRESULT hr = callByName(schema.get(), u"Initialize", DISPATCH_METHOD, {Variant(typeName), Variant(lang)}, &ignored);
    if (FAILED(hr)) schema = nullptr;  // no definition of that name
    schemas_[key] = schema;
    return schema;
}

std::optional<LONG> CZVProject::componentKind(const std::string& typeName)
{
    ComPtr<IDispatch> schema = schemaFor(typeName);
    if (!schema) return std::nullopt;
    Variant kind;
    if (FAILED(callByName(schema.get(), u"Type", DISPATCH_PROPERTYGET, {}, &kind))) return std::nullopt;
    // A Type that does not convert to a number yields 0.
    return kind.toInt(0);
}

ComPtr<IDispatch> CZVProject::actionSchema(const std::string& name, const std::string& category,
                                           const std::string& type)
{
    // Unlike schemaFor, a failed creation here does not set schemaMissing_, so it is tried again
    // on each call; a failed Initialize is cached as null.
    if (schemaMissing_ || name.empty()) return nullptr;
    std::string key = name + "|" + category + "|" + type;
    auto it = actionSchemas_.find(key);
    if (it != actionSchemas_.end()) return it->second;
    ComPtr<IDispatch> schema;
    if (FAILED(zv::createInstance("ZVSchema.SchemaAction", &schema, CLSCTX_INPROC_SERVER))) return nullptr;
    Variant ignored;
    if (FAILED(callByName(schema.get(), u"Initialize", DISPATCH_METHOD,
                          {Variant(name), Variant(category), Variant(type)}, &ignored)))
        schema = nullptr;
    actionSchemas_[key] = schema;
    return schema;
}

ComPtr<IDispatch> CZVProject::collectionObjectSchema(const std::string& ownerType, const std::string& collection)
{
    // Goes from the owner's schema to its named Collection and on to that collection's Object; any
    // step that fails or gives no object yields null.
    ComPtr<IDispatch> owner = schemaFor(ownerType);
    if (!owner) return nullptr;
    Variant coll;
    if (FAILED(callByName(owner.get(), u"Collection", DISPATCH_PROPERTYGET, {Variant(collection)}, &coll)) ||
        coll.vt() != VT_DISPATCH || !coll.pdispVal())
        return nullptr;
    Variant object;
    if (FAILED(callByName(coll.pdispVal(), u"Object", DISPATCH_PROPERTYGET, {}, &object)) || object.vt() != VT_DISPATCH)
        return nullptr;
    return ComPtr<IDispatch>(object.pdispVal());
}

LONG CZVProject::iconFor(const std::string& typeName)
{
    // Only a plain name may form the icon path, so a type name with a separator or ".." gives 0
    // before any lookup.
    if (!isPlainFileName(typeName)) return 0;
    auto file = zv::paths::resolveInside(engine_->componentsFolder(), "ToolBox/Icons/" + typeName + ".png");
    return file ? iconHandle(*file) : 0;
}

std::vector<ConnectionInfo> CZVProject::connectionInfos() { return connectionInfosOf(connections_->elements()); }

std::vector<ConnectionInfo> CZVProject::connectionInfosOf(const std::vector<Node>& connections)
{
    // Ids follow position, so the first connection is C1 and the second C2, whatever their names.
    // name and password stay out of settings, and connectionString has the folder token expanded.
    std::vector<ConnectionInfo> out;
    int n = 0;
    for (const Node& e : connections) {
        ConnectionInfo info;
        info.id = "C" + std::to_string(++n);
        info.name = e.attribute("name").value_or("");
        for (const Node& a : e.attributes()) {
            if (a.name() == "name" || a.name() == "password") continue;
            std::string v = a.value().value_or("");
            if (a.name() == "connectionString") v = expandFolder(v);
            info.settings.emplace_back(a.name(), v);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::string CZVProject::expandFolder(const std::string& value)
{
    std::string out = value;
    std::string folderText = folder().string();
    // Each search resumes after the text just put in, so a folder path that itself contains the
    // token is not expanded again. With folder /p, %PROJECTDIR%/db becomes /p/db.
    for (size_t p = out.find(kFolderToken); p != std::string::npos; p = out.find(kFolderToken, p + folderText.size()))
        out.replace(p, std::strlen(kFolderToken), folderText);
    return out;
}

std::string CZVProject::collapseFolder(const std::string& value)
{
    // The folder is matched with its trailing /, so /p/db becomes %PROJECTDIR%/db while /pq/db
    // stays as it is.
    std::string folderText = folder().string() + "/";
    std::string out = value;
    for (size_t p = out.find(folderText); p != std::string::npos; p = out.find(folderText, p + 1))
        out.replace(p, folderText.size(), std::string(kFolderToken) + "/");
    return out;
}

std::string CZVProject::pageExtension()
{
    std::string ext = isOpen() ? node().attribute("extension").value_or("") : std::string();
    // A missing or unusable extension attribute falls back to the code language's extension.
    return isPlainFileName(ext) ? ext : language().extension;
}

std::vector<std::string> CZVProject::siteLanguages()
{
    std::vector<std::string> out;
    if (!isOpen()) return out;
    // Entries are comma-separated, trimmed, with blanks dropped: " en, ,fr" gives en and fr.
    for (const std::string& part : zv::text::split(node().attribute("siteLanguages").value_or(""), ',')) {
        std::string v(zv::text::trim(part));
        if (!v.empty()) out.push_back(v);
    }
    return out;
}

fs::path CZVProject::commonFile() { return folder() / ("Common." + pageExtension()); }

fs::path CZVProject::publishFolder(std::string* error)
{
    // Defaults to publish, also when the attribute is empty, and backslashes become /. A folder
    // outside the project, or the project folder itself, gives an empty path, with its text in
    // *error.
    std::string rel = isOpen() ? node().attribute("publishFolder").value_or("publish") : std::string("publish");
    if (rel.empty()) rel = "publish";
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    auto inside = zv::paths::joinInside(folder(), rel);
    if (!inside || !isInside(folder(), *inside) || inside->lexically_normal() == folder().lexically_normal()) {
        if (error) *error = rel;
        return {};
    }
    return inside->lexically_normal();
}

std::string CZVProject::publishAddress(const fs::path& published)
{
    std::string url = isOpen() ? node().attribute("publishURL").value_or("") : std::string();
    fs::path base = publishFolder();
    // A published path outside the publish folder, or the folder itself, adds nothing after the
    // address.
    std::string rel = base.empty() ? std::string() : relativeInside(base, published).value_or("");
    if (rel == ".") rel.clear();
    // Without a publishURL, the address is a file URL of the path.
    if (url.empty()) return "file://" + published.string();
    while (!url.empty() && url.back() == '/') url.pop_back();
    return rel.empty() ? url + "/" : url + "/" + rel;
}

// --- IZVObject hooks ---------------------------------------------------------

HRESULT CZVProject::objSetName(Call& c, const std::string& name)
{
    if (!isOpen()) return noProject(c);
    // The name becomes a file name, so it must be plain and storable.
    if (!isPlainFileName(name) || !isStorableText(name))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadProjectName", "\"%s\" is not a valid project name.", {name}));
    if (name == name_) return S_OK;
    fs::path target = folder() / (name + ".zvs");
    std::error_code ec;
    // An existing file blocks the rename unless it is this project's own file in other case, so a
    // rename that only changes case goes through.
    if (fs::exists(target, ec) && !samePathNoCase(target, file_))
        return c.fail(E_FAIL, c.text("OM_E_ProjectExists", "A project file \"%s\" already exists.", {target.string()}));
    // The file is renamed on disk at once, not at the next save, and the model's name attribute
    // follows.
    fs::rename(file_, target, ec);
    if (ec)
        return c.fail(E_FAIL,
                      c.text("OM_E_RenameFailed", "\"%s\" cannot be renamed: %s.", {file_.string(), ec.message()}));
    std::string old = file_.string();
    file_ = target;
    name_ = name;
    node_.setAttribute("name", name);
    if (engine_->projectList) {
        // The project list drops the old path and takes the new one.
        engine_->projectList->forget(old);
        engine_->projectList->remember(file_.string());
    }
    fireChanged(zvChangeRenamed);
    return S_OK;
}

std::optional<std::string> CZVProject::objAttr(const std::string& name)
{
    if (!isOpen()) return std::nullopt;
    if (name == "name") return name_;
    // format and nextId are kept from callers, and name comes from name_, not the model.
    if (name == "format" || name == "nextId") return std::nullopt;
    return node().attribute(name);
}

HRESULT CZVProject::objSetAttr(Call& c, const std::string& name, const std::string& value)
{
    if (!isOpen()) return noProject(c);
    // A language goes through put_Language so its checks and schema cache clearing apply.
    if (name == "language") return put_Language(Bstr(value));
    if (name == "publishFolder") {
        // The same rule as publishFolder applies: an empty value means publish, and the folder
        // must lie strictly inside the project folder.
        std::string rel = value.empty() ? std::string("publish") : value;
        for (char& ch : rel)
            if (ch == '\\') ch = '/';
        auto inside = zv::paths::joinInside(folder(), rel);
        if (!inside || !isInside(folder(), *inside) || inside->lexically_normal() == folder().lexically_normal())
            return c.fail(E_INVALIDARG,
                          c.text("OM_E_PublishOutside",
                                 "The publish folder \"%s\" must be a folder inside the project folder.", {value}));
    }
    return Base::objSetAttr(c, name, value);
}

HRESULT CZVProject::objCollection(Call& c, const std::string& name, ComPtr<IZVCollection>* out)
{
    if (!isOpen()) return noProject(c);
    // Connections is matched without regard to case and served by this project's own collection
    // object.
    if (zv::text::equalsNoCase(name, "Connections")) {
        *out = ComPtr<IZVCollection>(connections_.get());
        return S_OK;
    }
    return Base::objCollection(c, name, out);
}

// --- IZVComponent ------------------------------------------------------------

HRESULT CZVProject::get_Components(IZVCollection** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    *pVal = components::listOf(this, node()).detach();
    return S_OK;
}

HRESULT CZVProject::get_ServerEvents(IZVEvents** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    *pVal = components::eventsOf(this, node(), true).detach();
    return S_OK;
}

HRESULT CZVProject::get_ClientEvents(IZVEvents** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    *pVal = components::eventsOf(this, node(), false).detach();
    return S_OK;
}

// This member and Copy, Paste and AddComponent have no use on a project and always fail with a
// message.
HRESULT CZVProject::ChangeType(const Bstr&)
{
    Call c(engine_.get(), kSource);
    return c.fail(E_FAIL, c.text("OM_E_ProjectType", "A project's type cannot change."));
}

HRESULT CZVProject::Copy()
{
    Call c(engine_.get(), kSource);
    return c.fail(E_FAIL, c.text("OM_E_ProjectCopy", "A project cannot be copied to the clipboard."));
}

// A project has nothing to paste, so the text is empty.
HRESULT CZVProject::get_PasteHTML(Bstr* pVal) { return zv::copyOut(Bstr::empty(), pVal); }

HRESULT CZVProject::Paste()
{
    Call c(engine_.get(), kSource);
    return c.fail(E_FAIL, c.text("OM_E_NothingToPaste", "There is no component to paste."));
}

HRESULT CZVProject::AddComponent(const Bstr&, const Bstr&, IZVComponent** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(engine_.get(), kSource);
    return c.fail(E_FAIL, c.text("OM_E_ProjectComponents", "Components belong to pages, not to the project."));
}

HRESULT CZVProject::get_Page(IZVPage** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // A project sits on no page: S_FALSE with a null page.
    return S_FALSE;
}

// --- IZVProject --------------------------------------------------------------

HRESULT CZVProject::get_Pages(IZVPages** pVal)
{
    if (!pVal) return E_POINTER;
    // Answers even when no project is open, since the Pages object is made in the constructor.
    Call c(engine_.get(), kSource);
    *pVal = ComPtr<IZVPages>(pagesObject_.get()).detach();
    return S_OK;
}

HRESULT CZVProject::Close()
{
    Call c(engine_.get(), kSource);
    return close(c, true);
}

HRESULT CZVProject::get_State(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    LONG s = state_;
    // An open project reads as modified while any page is modified.
    if (s == zvStateOpen)
        for (auto& p : pages_)
            if (p->modified()) s = zvStateModified;
    *pVal = s;
    return S_OK;
}

HRESULT CZVProject::get_ActivePage(IZVPage** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    CZVPage* page = isOpen() ? activePage() : nullptr;
    if (!page) return S_FALSE;
    *pVal = ComPtr<IZVPage>(page).detach();
    return S_OK;
}

HRESULT CZVProject::get_Path(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = Bstr(isOpen() ? file_.string() : std::string());
    return S_OK;
}

HRESULT CZVProject::get_Connections(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    // The connections object is made on first use and tried only once; after a failure, or once
    // the engine has shut down, the answer is S_FALSE with null.
    if (!zvdb_ && !zvdbTried_ && !engine_->shutDown) {
        zvdbTried_ = true;
        zv::createInstance("ZVDB.Connections", &zvdb_, CLSCTX_INPROC_SERVER);
    }
    *pVal = ComPtr<IDispatch>(zvdb_).detach();
    return *pVal ? S_OK : S_FALSE;
}

HRESULT CZVProject::GetObjectIcon(IDispatch* object, LONG* pIcon)
{
    if (!pIcon) return E_POINTER;
    *pIcon = 0;
    Call c(engine_.get(), kSource);
    // Anything that is not an IZVObject, or whose type name cannot be read, has no icon and gives
    // S_FALSE.
    ComPtr<IZVObject> obj = object ? ComPtr<IDispatch>(object).as<IZVObject>() : nullptr;
    if (!obj) return S_FALSE;
    Bstr type;
    if (FAILED(obj->get_TypeName(&type))) return S_FALSE;
    *pIcon = iconFor(type.toUtf8());
    return *pIcon ? S_OK : S_FALSE;
}

HRESULT CZVProject::GetComponentSchema(const Bstr& typeName, IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = schemaFor(typeName.toUtf8()).detach();
    return *pVal ? S_OK : S_FALSE;
}

HRESULT CZVProject::GetComponentIcon(const Bstr& typeName, LONG* pIcon)
{
    if (!pIcon) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pIcon = iconFor(typeName.toUtf8());
    return *pIcon ? S_OK : S_FALSE;
}

HRESULT CZVProject::GetActionSchema(const Bstr& name, const Bstr& category, const Bstr& type, IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = actionSchema(name.toUtf8(), category.toUtf8(), type.toUtf8()).detach();
    return *pVal ? S_OK : S_FALSE;
}

HRESULT CZVProject::get_Language(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = Bstr(isOpen() ? node().attribute("language").value_or("") : std::string());
    return S_OK;
}

HRESULT CZVProject::put_Language(const Bstr& newVal)
{
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::string lang = newVal.toUtf8();
    // A language is used as a file name and an XML name, so it must be valid as both.
    if (!isPlainFileName(lang) || !isXmlName(lang))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadLanguage", "\"%s\" is not a code language.", {lang}));
    if (node().attribute("language").value_or("") == lang) return S_OK;
    node_.setAttribute("language", lang);
    // Both caches are cleared; action schemas are keyed without the language, so their old entries
    // would otherwise stay.
    schemas_.clear();
    actionSchemas_.clear();
    markModified();
    fireChanged(zvChangeValues);
    return S_OK;
}

HRESULT CZVProject::get_SiteLanguages(IZVList** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::vector<Variant> items;
    for (const std::string& l : siteLanguages()) items.emplace_back(l);
    *pVal = ComPtr<IZVList>(CZVList::create(std::move(items)).get()).detach();
    return S_OK;
}

namespace {
std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    // Joins with commas and no spaces, the form siteLanguages splits.
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}
}  // namespace

HRESULT CZVProject::AddSiteLanguage(const Bstr& name)
{
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::string n = std::string(zv::text::trim(name.toUtf8()));
    // A comma would split the name when the list is read back, so it is refused.
    if (n.empty() || !isStorableText(n) || n.find(',') != std::string::npos)
        return c.fail(E_INVALIDARG, c.text("OM_E_BadName", "\"%s\" is not a valid name.", {n}));
    std::vector<std::string> list = siteLanguages();
    for (const std::string& l : list)
        if (zv::text::equalsNoCase(l, n)) return S_FALSE;
    list.push_back(n);
    return Base::objSetAttr(c, "siteLanguages", joined(list));
}

HRESULT CZVProject::RemoveSiteLanguage(const Bstr& name)
{
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::string n = std::string(zv::text::trim(name.toUtf8()));
    std::vector<std::string> list = siteLanguages();
    size_t before = list.size();
    // Every entry equal to the name in any case is removed; finding none is an error.
    std::erase_if(list, [&](const std::string& l) { return zv::text::equalsNoCase(l, n); });
    if (list.size() == before)
        return c.fail(E_INVALIDARG, c.text("OM_E_NoSiteLanguage", "The site has no language \"%s\".", {n}));
    return Base::objSetAttr(c, "siteLanguages", joined(list));
}

HRESULT CZVProject::get_CodeLanguage(IZVCodeLanguage** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    CodeLanguage l = language();
    auto obj = CZVCodeLanguage::create(
        engine_, {{"name", l.name}, {"caption", l.caption}, {"comment", l.comment}, {"extension", l.extension}});
    *pVal = ComPtr<IZVCodeLanguage>(obj.get()).detach();
    return S_OK;
}

HRESULT CZVProject::OpenCommonFiles()
{
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::error_code ec;
    // A missing common file is generated first, and a failure of that is reported again through
    // this call.
    if (!fs::exists(commonFile(), ec)) {
        if (HRESULT hr = generate(); FAILED(hr)) return c.failAgain(hr);
    }
    commonFilesOpen_ = true;
    fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::ShowCommonFiles);
    return S_OK;
}

HRESULT CZVProject::CloseCommonFiles()
{
    Call c(engine_.get(), kSource);
    if (!commonFilesOpen_) return S_FALSE;
    commonFilesOpen_ = false;
    fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::CloseCommonFiles);
    return S_OK;
}

HRESULT CZVProject::get_CommonFilesOpen(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = toVariantBool(commonFilesOpen_);
    return S_OK;
}

HRESULT CZVProject::get_CommonFilesDocument(IZVDocument** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    if (!commonDocument_) commonDocument_ = CZVDocument::create(engine_, nullptr);
    *pVal = ComPtr<IZVDocument>(commonDocument_.get()).detach();
    return S_OK;
}

HRESULT CZVProject::generate()
{
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::string text = generateCommonCode(node(), name_, connectionInfos(), language());
    fs::path file = commonFile();
    // The user's file: only the generated blocks change, as in a page's code file; what the user wrote
    // around them (and the blocks the user edited) stays.
    std::string bytes;
    // An existing file keeps the user's text around the generated blocks, and a missing one
    // (ENOENT) gets the fresh text; any other read error fails.
    if (int err = zv::paths::readWholeFile(file.string(), bytes); err == 0)
        text = regenerateCode(zv::text::utf16ToUtf8(zv::text::decodeUtf8Or1252(bytes)), text, codeLayout(language()),
                              {}, {});
    else if (err != ENOENT)
        return c.fail(E_FAIL, c.text("OM_E_ReadFailed", "The file \"%s\" cannot be read: %s.",
                                     {file.string(), zv::paths::systemErrorWords(err)}));
    if (HRESULT hr = writeCodeText(c, file, zv::text::utf8ToUtf16(text)); FAILED(hr)) return hr;
    engine_->message(zvMessageInfo, c.text("OM_M_Generated", "Generated %s.", {file.filename().string()}));
    return S_OK;
}

HRESULT CZVProject::Update(LONG what)
{
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    switch (what) {
    // 0 saves only when the project's own flag is set, whatever the pages hold; 1 always saves.
    case 0: return modified_ ? save(c) : S_OK;
    case 1: return save(c);
    case 2:
    case 3: return S_OK;  // the project has no document of its own to follow
    default:
        return c.fail(E_INVALIDARG, c.text("OM_E_BadUpdate", "%s is not a kind of update.", {std::to_string(what)}));
    }
}

HRESULT CZVProject::Save()
{
    Call c(engine_.get(), kSource);
    return save(c);
}

HRESULT CZVProject::get_Folder(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    *pVal = Bstr(isOpen() ? folder().string() + "/" : std::string());
    return S_OK;
}

HRESULT CZVProject::get_Modified(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), kSource);
    bool m = modified_;
    for (auto& p : pages_)
        if (p->modified()) m = true;
    *pVal = toVariantBool(isOpen() && m);
    return S_OK;
}

HRESULT CZVProject::get_PublishFolder(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    Call c(engine_.get(), kSource);
    if (!isOpen()) return noProject(c);
    std::string bad;
    fs::path p = publishFolder(&bad);
    if (p.empty())
        return c.fail(E_FAIL, c.text("OM_E_PublishOutside",
                                     "The publish folder \"%s\" must be a folder inside the project folder.", {bad}));
    *pVal = Bstr(p.string());
    return S_OK;
}

}  // namespace zv::engine
