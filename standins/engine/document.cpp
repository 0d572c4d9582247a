/*
 * Implements the code document of a page or of the project's common files, seen as a collection of
 * code files, plus the getters of the small value objects. mainFile picks the page's code file, or
 * the project's common file when there is no page and a project is open; files wraps that path in
 * a CZVCodeFile cached by path, so the collection holds at most one item. After detach, the list
 * is empty and GotoAction fails. GotoAction finds an action or component by identifier and fires
 * GotoBlock on _IDocumentEvents; adding or removing files is refused with E_NOTIMPL.
 */
#include "document.h"

#include "codegen.h"
#include "collections.h"
#include "component.h"
#include "page.h"
#include "project.h"

#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"

namespace zv::engine {

HRESULT CZVCodeFile::get_Text(Bstr* pVal) { return zv::copyOut(Bstr(value("text")), pVal); }

HRESULT CZVCodeFile::get_Path(Bstr* pVal) { return zv::copyOut(Bstr(value("path")), pVal); }

HRESULT CZVCodeLanguage::get_Comment(Bstr* pVal) { return zv::copyOut(Bstr(value("comment")), pVal); }

HRESULT CZVDatabase::get_Caption(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    std::string caption = value("caption");
    *pVal = Bstr(caption.empty() ? value("name") : caption);
    return S_OK;
}

CZVDocument::CZVDocument(std::shared_ptr<Engine> e, CZVPage* page) : engine_(std::move(e)), page_(page)
{
    // Registers the event interface that gotoBlock later fires GotoBlock on.
    addConnectionPoint(uuidof<_IDocumentEvents>());
}

fs::path CZVDocument::mainFile()
{
    // A page takes precedence; with no page and no open project the path is empty, which leaves
    // files empty.
    if (page_) return page_->codeFile();
    if (engine_ && engine_->project && engine_->project->isOpen()) return engine_->project->commonFile();
    return {};
}

std::vector<ComPtr<CZVCodeFile>> CZVDocument::files()
{
    std::vector<ComPtr<CZVCodeFile>> out;
    if (!alive_) return out;
    fs::path file = mainFile();
    if (file.empty()) return out;
    // Keyed by full path: if the main file's path changes, a new code file object is made for it,
    // and the entry for the old path stays in the map.
    std::string key = file.string();
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        CZVProject* project = engine_ ? engine_->project.get() : nullptr;
        // The comment marker comes from the project's language, or "//" without a project; the
        // text value is always empty here.
        std::string comment = project ? project->language().comment : "//";
        it = cache_
                 .emplace(key, CZVCodeFile::create(engine_, {{"name", file.filename().string()},
                                                             {"text", ""},
                                                             {"path", file.string()},
                                                             {"comment", comment}}))
                 .first;
    }
    out.push_back(it->second);
    return out;
}

HRESULT CZVDocument::get_Item(const Variant& index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    pVal->clear();
    Call c(engine_.get(), "ZVOM.Document");
    auto list = files();
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i]->value("name"); });
    if (!at) return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {index.toUtf8("?")}));
    *pVal = Variant(dispatchOf(list[*at].get()));
    return S_OK;
}

HRESULT CZVDocument::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), "ZVOM.Document");
    *pVal = static_cast<LONG>(files().size());
    return S_OK;
}

HRESULT CZVDocument::get__NewEnum(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    std::vector<Variant> items;
    for (auto& f : files()) items.emplace_back(dispatchOf(f.get()));
    *pVal = zv::makeEnumVariant(std::move(items)).detach();
    return S_OK;
}

HRESULT CZVDocument::gotoBlock(Call& c, const std::string& file, const std::string& id)
{
    if (!alive_)
        return c.fail(E_FAIL,
                      c.text("OM_E_Gone", "The object no longer exists: it was deleted or its project was closed."));
    Node root;
    std::string rootName;
    if (page_) {
        root = page_->node();
        rootName = page_->objName();
    } else if (engine_ && engine_->project && engine_->project->isOpen()) {
        root = engine_->project->node();
        rootName = engine_->project->name();
    }
    if (root.isNull()) return c.fail(E_FAIL, c.text("OM_E_NoProject", "No project is open."));
    std::string block;
    // The loop does not stop at a match, so when two actions share an identifier the block of the
    // last one is used.
    for (const Node& a : root.elementsByTagName("Action"))
        if (a.attribute("id").value_or("") == id) block = actionBlockName(a, root, rootName);
    // Components are searched only when no action matched; a component maps to its "Initialize"
    // block.
    if (block.empty()) {
        Node comp = components::findById(root, id);
        if (!comp.isNull()) block = blockName(comp.attribute("name").value_or(""), "Initialize");
    }
    if (block.empty())
        return c.fail(E_INVALIDARG, c.text("OM_E_NoAction", "Nothing of this page has the identifier %s.", {id}));
    // An empty file argument targets the main file's name.
    std::string target = file.empty() ? mainFile().filename().string() : file;
    fire(uuidof<_IDocumentEvents>(), zv::om::dispid::GotoBlock, {Variant(target), Variant(block), Variant(id)});
    return S_OK;
}

HRESULT CZVDocument::GotoAction(const Bstr& file, const Bstr& id)
{
    Call c(engine_.get(), "ZVOM.Document");
    return gotoBlock(c, file.toUtf8(), id.toUtf8());
}

HRESULT CZVDocument::get_Path(Bstr* pVal)
{
    return zv::copyOut(Bstr(alive_ ? mainFile().string() : std::string()), pVal);
}

HRESULT CZVDocument::Add(const Bstr&, IDispatch** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(engine_.get(), "ZVOM.Document");
    return c.fail(E_NOTIMPL, c.text("OM_E_FixedFiles", "The code files of a page follow from the page."));
}

HRESULT CZVDocument::Remove(const Variant&)
{
    Call c(engine_.get(), "ZVOM.Document");
    return c.fail(E_NOTIMPL, c.text("OM_E_FixedFiles", "The code files of a page follow from the page."));
}

HRESULT CZVDocument::get_Name(Bstr* pVal) { return zv::copyOut(Bstr("Code"), pVal); }

}  // namespace zv::engine
