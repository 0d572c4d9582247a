/*
 * Implements the IZVObject members for an object bound to a model element, as a base that Derived
 * passes itself to. Each member follows the same path: clear the out parameter, open a Call with
 * Derived::kSource, run objCheck, then call a hook through d(), so a hook that Derived declares
 * under the same name is the one that runs. The default hooks read and write node_ directly. A
 * write marks the owner modified and then fires ZVObjectChanged, but does neither when the value
 * is already stored.
 */
#pragma once
// IZVObject for every element-bound object. The concrete class (Derived)
// changes what it must by hiding the hooks below (objName, objSetAttr, ...);
// every member opens a Call, so LastError follows each call, and checks that
// the object still exists.

#include <optional>
#include <string>

#include "engine.h"
#include "model.h"
#include "xmlwriter.h"

#include "platform/com/comobject.h"
#include "platform/xml/xmldom.h"

namespace zv::engine {

// The items of a named collection of an element ("Fields", ...); defined with the collections.
ComPtr<IZVCollection> itemCollection(ModelOwner* owner, const Node& element, const std::string& name);
// The project's IZVProject; defined with the project.
ComPtr<IZVProject> projectInterfaceOf(CZVProject* project);

template <class Derived, class... Interfaces>
class ObjectBase : public ComObject<Derived, Interfaces...>, public ElementBinding {
public:
    using Base = ObjectBase;

    // IZVObject
    HRESULT get_Project(IZVProject** pVal) override
    {
        // A null out pointer fails before any Call is opened; every other failure leaves *pVal
        // null or empty.
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        ComPtr<IZVProject> p = d().objProject();
        *pVal = p.detach();
        // With no owner or no owning project the result is S_FALSE with a null pointer, not a
        // failure.
        return *pVal ? S_OK : S_FALSE;
    }
    HRESULT get_Attribute(const Bstr& name, Bstr* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = Bstr();
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        // A missing attribute gives S_FALSE and an empty string, while an attribute stored as ""
        // gives S_OK, so callers can tell the two apart.
        std::optional<std::string> v = d().objAttr(name.toUtf8());
        if (!v) return S_FALSE;
        *pVal = Bstr(*v);
        return S_OK;
    }
    HRESULT put_Attribute(const Bstr& name, const Bstr& newVal) override
    {
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        return d().objSetAttr(c, name.toUtf8(), newVal.toUtf8());
    }
    HRESULT get_TypeName(Bstr* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = Bstr();
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        *pVal = Bstr(d().objTypeName());
        return S_OK;
    }
    HRESULT get_Collection(const Bstr& name, IZVCollection** pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        ComPtr<IZVCollection> coll;
        // A failed hook returns its HRESULT; a hook that succeeds but yields no collection gives
        // S_FALSE.
        if (HRESULT hr = d().objCollection(c, name.toUtf8(), &coll); FAILED(hr)) return hr;
        *pVal = coll.detach();
        return *pVal ? S_OK : S_FALSE;
    }
    HRESULT get_Name(Bstr* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = Bstr();
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        *pVal = Bstr(d().objName());
        return S_OK;
    }
    HRESULT put_Name(const Bstr& newVal) override
    {
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        return d().objSetName(c, newVal.toUtf8());
    }
    HRESULT get_Application(IZVApplication** pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        // Unlike the other members, there is no objCheck here, so a deleted object still reaches
        // the application while an engine remains.
        Call c(eng(), Derived::kSource);
        Engine* e = eng();
        // S_FALSE when the engine is gone or has no application dispatch.
        if (!e || !e->appDispatch()) return S_FALSE;
        return e->appDispatch()->QueryInterface(uuidof<IZVApplication>(), reinterpret_cast<void**>(pVal));
    }
    HRESULT get_Schema(IDispatch** pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        *pVal = d().objSchema().detach();
        return *pVal ? S_OK : S_FALSE;
    }
    HRESULT get_Parent(IDispatch** pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        *pVal = d().objParent().detach();
        return *pVal ? S_OK : S_FALSE;
    }
    HRESULT Delete() override
    {
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        return d().objDelete(c);
    }
    HRESULT get_XMLNode(IDispatch** pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        Node n = d().objXmlNode();
        if (n.isNull()) return S_FALSE;
        *pVal = zv::xml::makeNodeObject(n).detach();
        return *pVal ? S_OK : S_FALSE;
    }
    HRESULT get_ID(Bstr* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = Bstr();
        Call c(eng(), Derived::kSource);
        if (HRESULT hr = d().objCheck(c); FAILED(hr)) return hr;
        *pVal = Bstr(d().objId());
        return S_OK;
    }

    // Hooks with their usual behaviour.
    Engine* eng() { return owner_ ? owner_->engine() : boundEngine(); }
    HRESULT objCheck(Call& c)
    {
        // Fails with E_FAIL and the OM_E_Gone text once alive() is false.
        if (alive()) return S_OK;
        return c.fail(E_FAIL,
                      c.text("OM_E_Gone", "The object no longer exists: it was deleted or its project was closed."));
    }
    ComPtr<IZVProject> objProject()
    {
        CZVProject* p = owner_ ? owner_->owningProject() : nullptr;
        return p ? projectInterfaceOf(p) : nullptr;
    }
    std::string objTypeName() { return node_.name(); }
    std::string objName() { return node_.attribute("name").value_or(""); }
    HRESULT objSetName(Call& c, const std::string& name)
    {
        // An empty name, or one with characters that cannot be stored, is refused before anything
        // changes.
        if (!isStorableText(name) || name.empty())
            return c.fail(E_INVALIDARG, c.text("OM_E_BadName", "\"%s\" is not a valid name.", {name}));
        // Setting the name it already has is a no-op: the owner is not marked modified and no
        // event fires.
        if (node_.attribute("name").value_or("") == name) return S_OK;
        node_.setAttribute("name", name);
        // The owner is marked modified before the event, so a handler already sees the change as
        // unsaved.
        owner_->markModified();
        fireChanged(zvChangeRenamed);
        return S_OK;
    }
    std::optional<std::string> objAttr(const std::string& name) { return node_.attribute(name); }
    // Attributes that the element keeps for the engine and callers may not write.
    bool objReadOnly(const std::string&) { return false; }
    HRESULT objSetAttr(Call& c, const std::string& name, const std::string& value)
    {
        if (!isXmlName(name))
            return c.fail(E_INVALIDARG, c.text("OM_E_BadAttribute", "\"%s\" is not a valid attribute name.", {name}));
        // Called through d() so that Derived can protect attributes; the default protects none.
        if (d().objReadOnly(name))
            return c.fail(E_ACCESSDENIED, c.text("OM_E_ReadOnly", "The attribute \"%s\" cannot be changed.", {name}));
        // "name" goes through d().objSetName, so its checks and the Renamed change apply; a
        // Derived override can turn it into something else, such as a move.
        if (name == "name") return d().objSetName(c, value);
        if (!isStorableText(value))
            return c.fail(E_INVALIDARG, c.text("OM_E_BadValue",
                                               "The value of \"%s\" holds characters that cannot be stored.", {name}));
        std::optional<std::string> old = node_.attribute(name);
        // Only an equal existing value is skipped; a new attribute set to "" counts as a change,
        // since old is empty.
        if (old && *old == value) return S_OK;
        node_.setAttribute(name, value);
        owner_->markModified();
        fireChanged(zvChangeValues);
        return S_OK;
    }
    // The defaults have no parent, no schema and refuse deletion, so get_Parent and get_Schema
    // give S_FALSE and Delete fails.
    ComPtr<IDispatch> objParent() { return nullptr; }
    HRESULT objDelete(Call& c) { return c.fail(E_FAIL, c.text("OM_E_CannotDelete", "This object cannot be deleted.")); }
    ComPtr<IDispatch> objSchema() { return nullptr; }
    HRESULT objCollection(Call& c, const std::string& name, ComPtr<IZVCollection>* out)
    {
        // The name must be a valid XML name, for example "Fields"; the collection is then built
        // over node_ for the owner.
        if (!isXmlName(name))
            return c.fail(E_INVALIDARG, c.text("OM_E_BadCollection", "\"%s\" is not a valid collection name.", {name}));
        *out = itemCollection(owner_, node_, name);
        return S_OK;
    }
    std::string objId() { return {}; }
    Node objXmlNode() { return node_; }

    // Fires ZVObjectChanged for this object with its parent.
    void fireChanged(LONG change)
    {
        Engine* e = eng();
        // Without an engine nothing is fired.
        if (!e) return;
        ComPtr<IDispatch> parent = d().objParent();
        // The parent comes from d().objParent() and may be null.
        e->objectChanged(dispatchOf(&d()), parent.get(), change);
    }

protected:
    // owner may be null: engineWeak_ is then left unset, and Derived must fill owner_ and the
    // binding itself.
    ObjectBase(ModelOwner* owner, const Node& node)
    {
        owner_ = owner;
        node_ = node;
        if (owner) engineWeak_ = owner->sharedEngine();
    }

    // The cast holds because Derived is the class that inherits from this template.
    Derived& d() { return *static_cast<Derived*>(this); }
};

}  // namespace zv::engine
