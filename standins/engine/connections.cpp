/*
 * Implements the connection objects and the collection that lists them, both reading and writing
 * "Connection" elements under the project node's "Connections" element. Objects for elements come
 * from the project's object cache through objectFor. A rename runs in a fixed order: check the
 * code files that will be rewritten, write the name attribute, fire a renamed change, record the
 * rename with the project, then rewrite references in pages, components, the default connection
 * and generated files; if that last step fails, the earlier steps are reversed. A password lives
 * only in the object, never in the node, and a connection string is stored with the folder
 * collapsed and read back expanded. Deleting removes the element, fires a deleted change, then
 * forgets cached objects for that subtree.
 */
#include "connections.h"

#include "collections.h"
#include "component.h"
#include "page.h"
#include "pagewrite.h"
#include "project.h"

#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"
#include "platform/text/text.h"

namespace zv::engine {

// Accepts 1 to 128 bytes of storable text with no byte below 0x20 and at least one non-space
// character: "Main DB" passes, while "   " fails on the last check. Uniqueness is not tested here;
// callers use sameName for that.
bool isConnectionName(std::string_view name)
{
    if (name.empty() || name.size() > 128 || !isStorableText(name)) return false;
    // The unsigned cast keeps the bytes of multibyte UTF-8 sequences (0x80 and up), which are
    // negative as signed char, from being taken for control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return name.find_first_not_of(' ') != std::string_view::npos;
}

namespace {

// Returns the first connection element other than except whose name equals name ignoring case, or
// a null Node when none does. Add passes a null Node, so every element is compared; objSetName
// passes the connection's own node, so a case-only change such as "main" to "Main" is not seen as
// a clash.
Node sameName(CZVConnections* conns, const std::string& name, const Node& except)
{
    for (const Node& n : conns->elements())
        if (!(n == except) && zv::text::equalsNoCase(n.attribute("name").value_or(""), name)) return n;
    return {};
}

// What names a connection follows its new name in the same step, so that no
// component is left pointing at a connection that is gone: the "connection" of
// pages and components (matched without case, as ZVDB finds connections) and the
// project's "defaultConnection". Code files generated with the old name are
// generated again (and put back when the project's change is dropped); those not
// generated yet will be with the new one.
// A code file that cannot be written again (a full disk) stops it with that failure: the caller takes it back.
HRESULT renameReferences(CZVProject* project, const std::string& oldName, const std::string& newName)
{
    const Bstr value(newName);
    auto names = [&](const Node& n, const char* attribute) {
        return zv::text::equalsNoCase(n.attribute(attribute).value_or(""), oldName);
    };
    // Loops over a copy of the pages vector, not the project's own container, while attributes are
    // written and files regenerated inside the loop.
    for (const ComPtr<CZVPage>& page : std::vector<ComPtr<CZVPage>>(project->pages())) {
        bool changed = false;
        if (names(page->node(), "connection")) {
            page->put_Attribute(Bstr("connection"), value);
            changed = true;
        }
        for (const Node& n : components::allComponents(page->node())) {
            if (!names(n, "connection")) continue;
            // The write goes through the component object from the page's cache, via
            // put_Attribute, rather than setting the node attribute directly.
            page->cache().object<CZVComponent>(page.get(), n)->put_Attribute(Bstr("connection"), value);
            changed = true;
        }
        std::error_code ec;
        // Only pages that changed and whose code file already exists are regenerated; if exists
        // reports an error through ec it returns false, and the file is treated as absent.
        if (changed && fs::exists(page->codeFile(), ec))
            if (HRESULT hr = project->rewriteForUnsavedChange(page.get(), [&page] { return page->generate(); });
                FAILED(hr))
                return hr;
    }
    if (names(project->node(), "defaultConnection")) project->put_Attribute(Bstr("defaultConnection"), value);
    std::error_code ec;
    // The common file is regenerated whenever it exists, whether or not the default connection
    // matched, and its result becomes the function's result.
    if (fs::exists(project->commonFile(), ec))
        return project->rewriteForUnsavedChange(nullptr, [project] { return project->generate(); });
    return S_OK;
}

}  // namespace

// --- CZVConnection -----------------------------------------------------------

HRESULT CZVConnection::objSetName(Call& c, const std::string& name)
{
    // With no owning project, only the name attribute changes: no clash check, no file check and
    // no reference rewrite.
    CZVProject* project = owner_->owningProject();
    if (!isConnectionName(name))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadConnectionName", "\"%s\" is not a valid connection name.", {name}));
    // Re-setting the exact current name is a no-op; a change only in case goes on, because
    // sameName skips this node.
    if (node_.attribute("name").value_or("") == name) return S_OK;
    if (project && !sameName(project->connectionsObject(), name, node_).isNull())
        return c.fail(E_INVALIDARG,
                      c.text("OM_E_ConnectionTaken", "The project already has a connection named \"%s\".", {name}));
    // Kept before the attribute is overwritten, since both the reference rewrite and the rollback
    // need it.
    const std::string oldName = node_.attribute("name").value_or("");
    // The rename regenerates every code file that names the connection: one that cannot take it (read-only,
    // or in a read-only folder) refuses the rename before anything changes, rather than keep the old name.
    if (project) {
        // Selects the same files that renameReferences will rewrite: each page whose node or any
        // component names the old connection and whose code file exists, plus the common file if
        // it exists.
        FilePlan plan;
        auto names = [&](const Node& n) {
            return zv::text::equalsNoCase(n.attribute("connection").value_or(""), oldName);
        };
        std::error_code ec;
        for (const ComPtr<CZVPage>& page : project->pages()) {
            bool uses = names(page->node());
            for (const Node& n : components::allComponents(page->node())) uses = uses || names(n);
            if (uses && fs::exists(page->codeFile(), ec)) plan.check(page->codeFile());
        }
        if (fs::exists(project->commonFile(), ec)) plan.check(project->commonFile());
        // CheckOnly only tests the planned files; any result other than exactly S_OK, even another
        // success code, ends the rename before the node changes.
        if (HRESULT hr = carryOut(c, plan, nullptr, PlanStep::CheckOnly); hr != S_OK) return hr;
    }
    node_.setAttribute("name", name);
    owner_->markModified();
    fireChanged(zvChangeRenamed);
    if (project) {
        // Recorded before references are rewritten, so the project already knows of the rename
        // while pages are regenerated.
        project->noteUnsavedRename(oldName, name);
        if (HRESULT hr = renameReferences(project, oldName, name); FAILED(hr)) {
            // A code file left naming the old connection while the rest names the new one would break the site:
            // the rename is taken back, the files already written with it too, and the failure is the rename's.
            const std::string why = c.engine() ? c.engine()->lastError : std::string();
            node_.setAttribute("name", oldName);
            fireChanged(zvChangeRenamed);
            project->noteUnsavedRename(name, oldName);
            // Runs renameReferences the other way, new name to old, over the same pages and files;
            // its own result is not checked.
            renameReferences(project, name, oldName);
            return c.fail(hr, why);
        }
    }
    return S_OK;
}

// password comes from memory and reads as absent when empty, the same as an unset attribute;
// connectionString is returned with the project's folder expanded; any other name is read from the
// node. Without a project the stored string is returned unchanged.
std::optional<std::string> CZVConnection::objAttr(const std::string& name)
{
    if (name == "password") return password_.empty() ? std::nullopt : std::optional<std::string>(password_);
    std::optional<std::string> v = node_.attribute(name);
    CZVProject* project = owner_->owningProject();
    if (v && name == "connectionString" && project) return project->expandFolder(*v);
    return v;
}

HRESULT CZVConnection::objSetAttr(Call& c, const std::string& name, const std::string& value)
{
    if (name == "password") {
        if (!isStorableText(value))
            return c.fail(E_INVALIDARG, c.text("OM_E_BadValue",
                                               "The value of \"%s\" holds characters that cannot be stored.", {name}));
        // An unchanged password fires no event; a new one fires zvChangeValues but neither touches
        // the node nor calls markModified.
        if (password_ == value) return S_OK;
        password_ = value;
        fireChanged(zvChangeValues);
        return S_OK;
    }
    if (name == "connectionString") {
        CZVProject* project = owner_->owningProject();
        // Stored with the folder collapsed so that objAttr can expand it again; without a project
        // the value is stored as given.
        return Base::objSetAttr(c, name, project ? project->collapseFolder(value) : value);
    }
    return Base::objSetAttr(c, name, value);
}

ComPtr<IDispatch> CZVConnection::objParent()
{
    // Null when the object has no owner or the owner has no project.
    CZVProject* project = owner_ ? owner_->owningProject() : nullptr;
    return project ? dispatchPtr(ComPtr<CZVConnections>(project->connectionsObject())) : nullptr;
}

ComPtr<IDispatch> CZVConnection::objSchema()
{
    CZVProject* project = owner_ ? owner_->owningProject() : nullptr;
    return project ? project->collectionObjectSchema("Site", "Connections") : nullptr;
}

HRESULT CZVConnection::objDelete(Call&)
{
    // Captured first because forgetTree at the end detaches this object from owner_.
    ModelOwner* owner = owner_;  // forgetting the element detaches this object too
    // self keeps a reference to this object for the rest of the call and is passed to the deleted
    // event.
    ComPtr<IDispatch> self(dispatchOf(this));
    // Taken before the element is removed, while owner_ still leads to the project's collection.
    ComPtr<IDispatch> parent = objParent();
    Node n = node_;
    n.parent().removeChild(n);
    owner->markModified();
    // The event fires after removal and markModified but before the cache forgets the subtree.
    if (Engine* e = owner->engine()) e->objectChanged(self.get(), parent.get(), zvChangeDeleted);
    owner->cache().forgetTree(n);
    return S_OK;
}

// --- CZVConnections ----------------------------------------------------------

HRESULT CZVConnections::check(Call& c)
{
    // Fails with E_FAIL when there is no project or it is closed; get_Count and get__NewEnum skip
    // this and simply find no elements.
    if (project_ && project_->isOpen()) return S_OK;
    return c.fail(E_FAIL, c.text("OM_E_NoProject", "No project is open."));
}

std::vector<Node> CZVConnections::elements()
{
    // Direct Connection children of the project's Connections element, in document order; empty
    // without an open project or when the holder element is missing, so Count then reads 0.
    if (!project_ || !project_->isOpen()) return {};
    Node holder = childElement(project_->node(), "Connections");
    return holder.isNull() ? std::vector<Node>{} : childElements(holder, "Connection");
}

ComPtr<CZVConnection> CZVConnections::objectFor(const Node& n)
{
    // Only reached with nodes from elements, which is empty when project_ is null.
    return project_->cache().object<CZVConnection>(project_, n);
}

HRESULT CZVConnections::get_Item(const Variant& index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    // Cleared first so that any failure leaves an empty variant.
    pVal->clear();
    Call c(engine_.get(), "ZVOM.Connections");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Node> list = elements();
    // The lambda hands resolveIndex the name of the item at each position of the current list.
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i].attribute("name").value_or(""); });
    if (!at) return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {index.toUtf8("?")}));
    *pVal = Variant(dispatchOf(objectFor(list[*at]).get()));
    return S_OK;
}

HRESULT CZVConnections::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The Call still brackets the read, so as the outermost call it clears LastError like every
    // other member.
    Call c(engine_.get(), "ZVOM.Connections");
    *pVal = static_cast<LONG>(elements().size());
    return S_OK;
}

HRESULT CZVConnections::get__NewEnum(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    std::vector<Variant> items;
    for (const Node& n : elements()) items.emplace_back(dispatchOf(objectFor(n).get()));
    *pVal = zv::makeEnumVariant(std::move(items)).detach();
    return S_OK;
}

HRESULT CZVConnections::Add(const Bstr& name, IDispatch** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(engine_.get(), "ZVOM.Connections");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::string n = name.toUtf8();
    if (!isConnectionName(n))
        return c.fail(E_INVALIDARG, c.text("OM_E_BadConnectionName", "\"%s\" is not a valid connection name.", {n}));
    if (!sameName(this, n, Node()).isNull())
        return c.fail(E_INVALIDARG,
                      c.text("OM_E_ConnectionTaken", "The project already has a connection named \"%s\".", {n}));
    // Creates the Connections element if the project has none; the new element is appended, so it
    // becomes the last item by position.
    Node holder = ensureChild(project_->node(), "Connections");
    Node created = holder.appendChild(holder.document()->createElement("Connection"));
    created.setAttribute("name", n);
    project_->markModified();
    ComPtr<CZVConnection> obj = objectFor(created);
    // The collection itself is reported as the parent of the added connection.
    engine_->objectChanged(dispatchOf(obj.get()), dispatchOf(this), zvChangeAdded);
    if (pVal) *pVal = dispatchPtr(obj).detach();
    return S_OK;
}

HRESULT CZVConnections::Remove(const Variant& index)
{
    Call c(engine_.get(), "ZVOM.Connections");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Node> list = elements();
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i].attribute("name").value_or(""); });
    if (!at) return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {index.toUtf8("?")}));
    // Removal goes through the connection object's Delete, so it takes the same path as deleting
    // the object directly.
    return objectFor(list[*at])->Delete();
}

HRESULT CZVConnections::get_Name(Bstr* pVal) { return zv::copyOut(Bstr("Connections"), pVal); }

}  // namespace zv::engine
