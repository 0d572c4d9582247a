/*
 * Exposes the open project's pages as a COM collection. Lookups by index, name or path, the count
 * and the enumeration all read the project's page list. Open, Close and Remove change a page's
 * mode, fire _IPagesEvents to connected sinks and, when a page leaves the project, rewrite the
 * project's list of pages. Entry points check project_ before touching the project, and
 * projectGone can set it to null, so calls made while no project is held fail or report nothing.
 */
#include "pages.h"

#include <algorithm>
#include <system_error>

#include "collections.h"
#include "page.h"
#include "pagewrite.h"
#include "pathutil.h"
#include "project.h"

#include "platform/com/enumerators.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::engine {

CZVPages::CZVPages(std::shared_ptr<Engine> engine, CZVProject* project) : engine_(std::move(engine)), project_(project)
{
    // Registering the connection point here lets firePages reach every sink that connects later.
    addConnectionPoint(uuidof<_IPagesEvents>());
}

void CZVPages::firePages(DISPID id, CZVPage* page) { fire(uuidof<_IPagesEvents>(), id, {Variant(dispatchOf(page))}); }

CZVPage* CZVPages::pageOf(Call& c, IZVPage* page, HRESULT* hr)
{
    *hr = S_OK;
    CZVPage* p = dynamic_cast<CZVPage*>(page);
    // Null, an IZVPage that is not a CZVPage, no project, and a page of another project are all
    // rejected with E_INVALIDARG.
    if (!page || !p || !project_ || p->owningProject() != project_) {
        *hr = c.fail(E_INVALIDARG, c.text("OM_E_NotProjectPage", "The object is not a page of the open project."));
        return nullptr;
    }
    return p;
}

HRESULT CZVPages::openPage(Call& c, CZVPage* page, LONG mode)
{
    if (page->mode() == zvModeHidden && !page->isNew() && page->fileChangedOutside()) {
        // A closed page whose file was edited elsewhere shows what the file holds now; changes
        // made here and not saved are dropped only when the user says so.
        bool reread = !page->modified();
        if (!reread) {
            reread = MessageBox(nullptr,
                                c.text("OM_Q_PageChangedOutside",
                                       "The page \"%s\" was changed outside Zorvane Studio, and it has changes "
                                       "that are not saved. Do you want to read it from its file again? Your "
                                       "changes will be lost.",
                                       {page->path().stem().string()}),
                                "Zorvane Studio", MB_YESNO | MB_ICONQUESTION) == IDYES;
        }
        if (reread) {
            if (HRESULT hr = page->revert(c); FAILED(hr)) return hr;
        } else {
            // When the user keeps the unsaved edits, the page records the file's current state
            // instead of reading it again.
            page->noteFileState();
        }
    }
    if (page->mode() == zvModeHidden) {
        // The mode is set quietly before OnPageOpen, and the page is made active, so handlers see
        // it open and active.
        page->setModeQuietly(mode);
        project_->setActivePage(page);
        firePages(zv::om::dispid::OnPageOpen, page);
        // A handler may have destroyed the page; in that case no further mode change is made.
        if (!page->alive()) return S_OK;
    }
    // A page already shown keeps its own mode, not the requested one; setMode is the non-quiet
    // path that notifies.
    page->setMode(page->mode() == zvModeHidden ? mode : page->mode());
    return S_OK;
}

HRESULT CZVPages::closePage(Call& c, CZVPage* page)
{
    // The extra reference keeps the page alive through the event handlers and forgetPage.
    ComPtr<CZVPage> keep(page);
    if (page->mode() != zvModeHidden) {
        page->setModeQuietly(zvModeHidden);
        if (project_->activePage() == page) {
            CZVPage* next = nullptr;
            for (auto& p : project_->pages())
                if (p.get() != page && p->mode() != zvModeHidden) next = p.get();
            project_->setActivePage(next);
        }
        firePages(zv::om::dispid::OnPageClose, page);
        // A host whose user cancelled the close of the page's window showed the page again.
        if (page->alive() && page->mode() != zvModeHidden) return S_FALSE;
    }
    // Code a sheet held stays the page's change when no sheet shows it any more: only the user's own answer
    // (the close's question, or the project's) drops it, and the page's Code sheet shows it again when it opens.
    // A page that was never saved (and holds nothing new) goes with its file.
    if (page->alive() && page->isNew() && !page->modified()) {
        FilePlan plan;
        plan.remove(page->path(), std::nullopt);
        std::vector<fs::path> listed = project_->pagePaths();
        listed.erase(std::remove(listed.begin(), listed.end(), page->path()), listed.end());
        // Removing the file and rewriting the page list without it go into one plan, so both are
        // committed together.
        project_->planPageList(plan, listed);
        std::vector<std::string> written;
        // A file that cannot go keeps its page in the project.
        if (carryOut(c, plan, &written) != S_OK) return S_OK;
        project_->forgetPage(page);
        project_->noteCarried(plan, written, false);
    }
    return S_OK;
}

HRESULT CZVPages::get_Item(const Variant& index, IZVPage** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), "ZVOM.Pages");
    if (!project_ || !project_->isOpen()) return c.fail(E_FAIL, c.text("OM_E_NoProject", "No project is open."));
    const auto& pages = project_->pages();
    // A by-reference index is unwrapped first.
    Variant v = index.isByRef() ? index.dereferenced() : index;
    // A string holding '/' is looked up as a path. Other strings and numbers go to resolveIndex,
    // which matches names against each page's file stem.
    if (v.vt() == VT_BSTR && v.bstrVal().toUtf8().find('/') != std::string::npos) {
        if (CZVPage* p = project_->findPage(normalPath(v.bstrVal()))) {
            *pVal = ComPtr<IZVPage>(p).detach();
            return S_OK;
        }
        return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {v.toUtf8()}));
    }
    auto at = resolveIndex(v, pages.size(), [&](size_t i) { return pages[i]->path().stem().string(); });
    if (!at) return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {v.toUtf8("?")}));
    *pVal = ComPtr<IZVPage>(pages[*at].get()).detach();
    return S_OK;
}

HRESULT CZVPages::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), "ZVOM.Pages");
    *pVal = project_ && project_->isOpen() ? static_cast<LONG>(project_->pages().size()) : 0;
    return S_OK;
}

HRESULT CZVPages::get__NewEnum(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    std::vector<Variant> items;
    // The enumerator lists the project's pages whenever a project is held, even one that is not
    // open.
    if (project_)
        for (auto& p : project_->pages()) items.emplace_back(dispatchOf(p.get()));
    *pVal = zv::makeEnumVariant(std::move(items)).detach();
    return S_OK;
}

HRESULT CZVPages::get_ActivePage(IZVPage** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), "ZVOM.Pages");
    CZVPage* page = project_ && project_->isOpen() ? project_->activePage() : nullptr;
    // No active page gives S_FALSE with a null result.
    if (!page) return S_FALSE;
    *pVal = ComPtr<IZVPage>(page).detach();
    return S_OK;
}

HRESULT CZVPages::Open(const Bstr& path, IZVPage** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(engine_.get(), "ZVOM.Pages");
    if (!project_) return c.fail(E_FAIL, c.text("OM_E_NoProject", "No project is open."));
    ComPtr<CZVPage> page;
    if (HRESULT hr = project_->pageFor(c, normalPath(path), true, &page); FAILED(hr)) return hr;
    if (HRESULT hr = openPage(c, page.get(), zvModeDesign); FAILED(hr)) return hr;
    if (pVal) *pVal = ComPtr<IZVPage>(page.get()).detach();
    return S_OK;
}

HRESULT CZVPages::ItemByPath(const Bstr& path, IZVPage** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(engine_.get(), "ZVOM.Pages");
    if (!project_) return c.fail(E_FAIL, c.text("OM_E_NoProject", "No project is open."));
    ComPtr<CZVPage> page;
    HRESULT hr = project_->pageFor(c, normalPath(path), false, &page);
    // A successful lookup that finds no page returns that success code with *pVal left null.
    if (FAILED(hr) || !page) return hr;
    *pVal = ComPtr<IZVPage>(page.get()).detach();
    return S_OK;
}

HRESULT CZVPages::Close(IZVPage* page)
{
    Call c(engine_.get(), "ZVOM.Pages");
    HRESULT hr;
    CZVPage* p = pageOf(c, page, &hr);
    if (!p) return hr;
    return closePage(c, p);
}

HRESULT CZVPages::Remove(IZVPage* page)
{
    Call c(engine_.get(), "ZVOM.Pages");
    HRESULT hr;
    CZVPage* p = pageOf(c, page, &hr);
    if (!p) return hr;
    ComPtr<CZVPage> keep(p);
    if (p->mode() != zvModeHidden) {
        // Remove hides a visible page and announces the close before the page is forgotten.
        p->setModeQuietly(zvModeHidden);
        firePages(zv::om::dispid::OnPageClose, p);
    }
    engine_->objectChanged(dispatchOf(p), dispatchOf(project_), zvChangeDeleted);
    CZVProject* project = project_;
    // Only the page list is saved again; the page's file itself is not removed here.
    project->forgetPage(p);
    return project->savePageList(c);
}

}  // namespace zv::engine
