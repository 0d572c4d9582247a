/*
 * Presents parts of the XML model as scripting collections: the named Item lists under a
 * Collection element, an element's child components, and a plain list of variants. The
 * element-backed collections read the XML again on every call instead of keeping a snapshot, and
 * their Item, Count, enumerator, Add and Remove first pass check, which fails once the object is
 * no longer alive. Objects for elements come from the owner's cache. Script indexes go through
 * resolveIndex, which takes 1-based positions or case-insensitive names, and changes mark the
 * owner modified and are reported through the engine's objectChanged.
 */
#include "collections.h"

#include "component.h"
#include "project.h"

#include "platform/com/enumerators.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"
#include "platform/text/text.h"

namespace zv::engine {

// A by-reference argument is dereferenced first. Text that is not all digits is matched to nameOf
// case-insensitively and the first match wins; digit text and other types are converted to VT_I4
// and read as 1-based, so "2" or 2 with count 3 gives 1, while 0, negatives, values above count
// and unconvertible values give nullopt. A name made only of digits is therefore never found by
// name, and empty text is a name.
std::optional<size_t> resolveIndex(const Variant& index, size_t count, const std::function<std::string(size_t)>& nameOf)
{
    Variant v = index.isByRef() ? index.dereferenced() : index;
    if (v.vt() == VT_BSTR) {
        std::string name = v.bstrVal().toUtf8();
        // A text of digits is a position, as scripts often pass numbers as text.
        bool digits = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) {
            for (size_t i = 0; i < count; ++i)
                if (zv::text::equalsNoCase(nameOf(i), name)) return i;
            return std::nullopt;
        }
    }
    Variant n;
    if (FAILED(Variant::ChangeType(&n, v, 0, VT_I4))) return std::nullopt;
    LONG i = n.lVal();
    if (i < 1 || size_t(i) > count) return std::nullopt;
    return size_t(i) - 1;
}

// The document's root element maps to the owner's own object, and an element of a component type
// directly under Components maps to its cached CZVComponent; anything else, or a null owner or
// element, gives null.
ComPtr<IDispatch> objectOfElement(ModelOwner* owner, const Node& element)
{
    if (!owner || element.isNull()) return nullptr;
    if (element == element.document()->documentElement()) return ComPtr<IDispatch>(owner->ownerDispatch());
    Node holder = element.parent();
    if (!holder.isNull() && holder.name() == "Components" && components::isComponentType(element.name()))
        return dispatchPtr(owner->cache().object<CZVComponent>(owner, element));
    return nullptr;
}

// Keyed by "#coll:" plus the case-folded name, so "Fields" and "fields" ask the cache for the same
// key.
ComPtr<IZVCollection> itemCollection(ModelOwner* owner, const Node& element, const std::string& name)
{
    if (!owner || element.isNull()) return nullptr;
    return owner->cache().keyed<CZVItemCollection>(owner, element, "#coll:" + zv::text::foldCase(name), name);
}

namespace {

HRESULT goneError(Call& c)
{
    return c.fail(E_FAIL,
                  c.text("OM_E_Gone", "The object no longer exists: it was deleted or its project was closed."));
}

HRESULT badIndex(Call& c, const Variant& index)
{
    return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {index.toUtf8("?")}));
}

// The first Collection child whose name matches ignoring case, or a null node, so a collection can
// be used before its element exists.
Node collectionElement(const Node& owner, const std::string& name)
{
    for (const Node& c : childElements(owner, "Collection"))
        if (zv::text::equalsNoCase(c.attribute("name").value_or(""), name)) return c;
    return {};
}

}  // namespace

// --- CZVItem -----------------------------------------------------------------

std::string CZVItem::objTypeName() { return node_.parent().attribute("name").value_or(""); }

// An Item's parent is the Collection, whose parent is the owning element.
ComPtr<IDispatch> CZVItem::objParent() { return objectOfElement(owner_, node_.parent().parent()); }

HRESULT CZVItem::objDelete(Call&)
{
    // The parent is found before the node is removed, since afterwards node_.parent() no longer
    // leads to it; the engine is then told that parent's values changed.
    ModelOwner* owner = owner_;  // forgetting the tree detaches this object too
    ComPtr<IDispatch> parent = objParent();
    owner->cache().forgetTree(node_);
    node_.parent().removeChild(node_);
    owner->markModified();
    if (Engine* e = owner->engine()) e->objectChanged(parent.get(), nullptr, zvChangeValues);
    return S_OK;
}

// Looked up by the owning element's name and the collection's name; null without a project or an
// owning element.
ComPtr<IDispatch> CZVItem::objSchema()
{
    CZVProject* project = owner_ ? owner_->owningProject() : nullptr;
    Node ownerElement = node_.parent().parent();
    if (!project || ownerElement.isNull()) return nullptr;
    return project->collectionObjectSchema(ownerElement.name(), node_.parent().attribute("name").value_or(""));
}

// --- CZVItemCollection -------------------------------------------------------

CZVItemCollection::CZVItemCollection(ModelOwner* owner, const Node& element, const std::string& name) : name_(name)
{
    owner_ = owner;
    node_ = element;
    if (owner) engineWeak_ = owner->sharedEngine();
}

HRESULT CZVItemCollection::check(Call& c) { return alive() ? S_OK : goneError(c); }

// Empty while the Collection element does not exist yet.
std::vector<Node> CZVItemCollection::items()
{
    Node coll = collectionElement(node_, name_);
    return coll.isNull() ? std::vector<Node>{} : childElements(coll, "Item");
}

ComPtr<IDispatch> CZVItemCollection::itemObject(const Node& n)
{
    return dispatchPtr(owner_->cache().object<CZVItem>(owner_, n));
}

HRESULT CZVItemCollection::get_Item(const Variant& index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    // Cleared first so every failure leaves an empty result.
    pVal->clear();
    Call c(eng(), "ZVOM.Collection");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Node> list = items();
    // Items are matched by their name attribute, so an empty text index finds the first unnamed
    // item.
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i].attribute("name").value_or(""); });
    if (!at) return badIndex(c, index);
    *pVal = Variant(itemObject(list[*at]).get());
    return S_OK;
}

HRESULT CZVItemCollection::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    Call c(eng(), "ZVOM.Collection");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    *pVal = static_cast<LONG>(items().size());
    return S_OK;
}

// The list of objects is built once here; items added later are not seen by this enumerator.
HRESULT CZVItemCollection::get__NewEnum(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(eng(), "ZVOM.Collection");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Variant> out;
    for (const Node& n : items()) out.emplace_back(itemObject(n).get());
    *pVal = zv::makeEnumVariant(std::move(out)).detach();
    return S_OK;
}

HRESULT CZVItemCollection::Add(const Bstr& name, IDispatch** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(eng(), "ZVOM.Collection");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::string n = name.toUtf8();
    // The name must pass isStorableText; an empty name is allowed and leaves the item unnamed, and
    // duplicates are not checked, so a name lookup finds the first.
    if (!isStorableText(n)) return c.fail(E_INVALIDARG, c.text("OM_E_BadName", "\"%s\" is not a valid name.", {n}));
    Node coll = collectionElement(node_, name_);
    // When missing, the Collection element comes from ensureChild and is given this object's
    // spelling of the name.
    if (coll.isNull()) {
        coll = ensureChild(node_, "Collection");
        coll.setAttribute("name", name_);
    }
    Node item = coll.appendChild(node_.document()->createElement("Item"));
    if (!n.empty()) item.setAttribute("name", n);
    owner_->markModified();
    ComPtr<IDispatch> obj = itemObject(item);
    if (Engine* e = eng()) e->objectChanged(obj.get(), objectOfElement(owner_, node_).get(), zvChangeAdded);
    if (pVal) *pVal = obj.detach();
    return S_OK;
}

// Removal goes through the cached item's Delete, so the cache, the modified flag and the
// notification follow objDelete.
HRESULT CZVItemCollection::Remove(const Variant& index)
{
    Call c(eng(), "ZVOM.Collection");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Node> list = items();
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i].attribute("name").value_or(""); });
    if (!at) return badIndex(c, index);
    ComPtr<CZVItem> item = owner_->cache().object<CZVItem>(owner_, list[*at]);
    return item->Delete();
}

HRESULT CZVItemCollection::get_Name(Bstr* pVal) { return zv::copyOut(Bstr(name_), pVal); }

// --- CZVComponentList --------------------------------------------------------

CZVComponentList::CZVComponentList(ModelOwner* owner, const Node& element)
{
    owner_ = owner;
    node_ = element;
    if (owner) engineWeak_ = owner->sharedEngine();
}

HRESULT CZVComponentList::check(Call& c) { return alive() ? S_OK : goneError(c); }

std::vector<Node> CZVComponentList::components() { return components::childComponents(node_); }

HRESULT CZVComponentList::get_Item(const Variant& index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    pVal->clear();
    Call c(eng(), "ZVOM.Components");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Node> list = components();
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i].attribute("name").value_or(""); });
    if (!at) return badIndex(c, index);
    *pVal = Variant(dispatchOf(owner_->cache().object<CZVComponent>(owner_, list[*at]).get()));
    return S_OK;
}

HRESULT CZVComponentList::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    Call c(eng(), "ZVOM.Components");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    *pVal = static_cast<LONG>(components().size());
    return S_OK;
}

HRESULT CZVComponentList::get__NewEnum(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    Call c(eng(), "ZVOM.Components");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Variant> out;
    for (const Node& n : components())
        out.emplace_back(dispatchOf(owner_->cache().object<CZVComponent>(owner_, n).get()));
    *pVal = zv::makeEnumVariant(std::move(out)).detach();
    return S_OK;
}

// The component type is passed as "", and the created object is handed out only when the add
// succeeds.
HRESULT CZVComponentList::Add(const Bstr& name, IDispatch** pVal)
{
    if (pVal) *pVal = nullptr;
    Call c(eng(), "ZVOM.Components");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    ComPtr<CZVComponent> created;
    HRESULT hr = components::add(c, owner_, node_, name.toUtf8(), "", &created);
    if (SUCCEEDED(hr) && pVal) *pVal = dispatchPtr(created).detach();
    return hr;
}

HRESULT CZVComponentList::Remove(const Variant& index)
{
    Call c(eng(), "ZVOM.Components");
    if (HRESULT hr = check(c); FAILED(hr)) return hr;
    std::vector<Node> list = components();
    auto at = resolveIndex(index, list.size(), [&](size_t i) { return list[i].attribute("name").value_or(""); });
    if (!at) return badIndex(c, index);
    return components::remove(c, owner_, list[*at]);
}

HRESULT CZVComponentList::get_Name(Bstr* pVal) { return zv::copyOut(Bstr("Components"), pVal); }

// --- CZVList -----------------------------------------------------------------

HRESULT CZVList::get_Item(const Variant& index, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    pVal->clear();
    auto at = resolveIndex(index, items_.size(),
                           [&](size_t i) { return i < names_.size() ? names_[i] : items_[i].toUtf8(); });
    if (!at) return zv::reportError(E_INVALIDARG, Bstr("ZVOM.List"), Bstr("There is no such item."));
    *pVal = items_[*at];
    return S_OK;
}

HRESULT CZVList::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(items_.size()), pVal); }

HRESULT CZVList::get__NewEnum(IUnknown** pVal) { return zv::handOut(zv::makeEnumVariant(items_), pVal); }

}  // namespace zv::engine
