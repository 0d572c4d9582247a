#pragma once
// The object model over XML: a page file and the project file are each one XML
// document (the model itself), and every object a client sees is a small COM
// object bound to one element. A document's owner (the page or the project)
// keeps exactly one object per element, so asking twice gives the same object,
// and detaches its objects when an element is removed or the owner is closed;
// a detached object answers every call with an error.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine.h"
#include "platform/com/comptr.h"
#include "platform/xml/document.h"
#include "platform/xml/node.h"

namespace zv::engine {

using zv::xml::Node;

class CZVPage;
class ModelOwner;

// Reserved element names of the model: never a component type.
bool isReservedElementName(std::string_view name);
// An XML name usable as an element or attribute name.
bool isXmlName(std::string_view name);
// A component or connection name: a letter or "_", then letters, digits and "_".
bool isIdentifier(std::string_view name);
// The first child element of that name; null when none.
Node childElement(const Node& parent, std::string_view name);
std::vector<Node> childElements(const Node& parent, std::string_view name = {});
// The named child, created at its canonical place when missing.
Node ensureChild(const Node& parent, std::string_view name);

class ElementBinding {
public:
    virtual ~ElementBinding() = default;
    bool alive() const { return owner_ != nullptr && !node_.isNull(); }
    ModelOwner* owner() const { return owner_; }
    const Node& node() const { return node_; }
    virtual void detach() { owner_ = nullptr; }
    void rebind(const Node& node) { node_ = node; }
    // The engine, also once the object is detached (its errors still reach LastError).
    Engine* boundEngine() const { return engineWeak_.lock().get(); }

protected:
    ModelOwner* owner_ = nullptr;
    Node node_;
    std::weak_ptr<Engine> engineWeak_;
};

class ObjectCache {
public:
    // The object bound to node; made with T::create(owner, node, args...) the first time.
    template <class T, class... A> ComPtr<T> object(ModelOwner* owner, const Node& node, A&&... args)
    {
        if (node.isNull()) return nullptr;
        auto it = objects_.find(node.raw());
        if (it != objects_.end()) {
            if (T* t = dynamic_cast<T*>(it->second.binding)) return ComPtr<T>(t);
        }
        ComPtr<T> o = T::create(owner, node, std::forward<A>(args)...);
        objects_[node.raw()] = Entry{ComPtr<IUnknown>(o->identity()), o.get()};
        return o;
    }
    // An object that stands for something of node (a collection), by key.
    template <class T, class... A>
    ComPtr<T> keyed(ModelOwner* owner, const Node& node, const std::string& key, A&&... args)
    {
        if (node.isNull()) return nullptr;
        auto k = std::make_pair(node.raw(), key);
        auto it = keyed_.find(k);
        if (it != keyed_.end()) {
            if (T* t = dynamic_cast<T*>(it->second.binding)) return ComPtr<T>(t);
        }
        ComPtr<T> o = T::create(owner, node, std::forward<A>(args)...);
        keyed_[k] = Entry{ComPtr<IUnknown>(o->identity()), o.get()};
        return o;
    }
    // The object already made for node, if any (no new one).
    ElementBinding* existing(const Node& node) const;
    // Detaches and drops every object of node and of the elements below it.
    void forgetTree(const Node& node);
    // Moves the objects of from (and those keyed on it) to to: the same objects
    // stay bound when an element is replaced by another.
    void rebind(const Node& from, const Node& to);
    void detachAll();

private:
    struct Entry {
        ComPtr<IUnknown> ref;
        ElementBinding* binding;
    };
    std::unordered_map<_xmlNode*, Entry> objects_;
    std::map<std::pair<_xmlNode*, std::string>, Entry> keyed_;
};

// A page or the project: the owner of one document of the model.
class ModelOwner {
public:
    virtual ~ModelOwner() = default;
    virtual Engine* engine() = 0;
    virtual std::shared_ptr<Engine> sharedEngine() = 0;
    virtual CZVProject* owningProject() = 0;  // null when closed
    virtual CZVPage* owningPage() = 0;        // null for the project
    virtual IDispatch* ownerDispatch() = 0;   // the page or the project
    virtual void markModified() = 0;
    // A fresh identifier for a component or an action of this document.
    virtual std::string allocateId() = 0;
    ObjectCache& cache() { return cache_; }

protected:
    ObjectCache cache_;
};

// The object's IDispatch (the first dual interface of a ComObject).
template <class T> IDispatch* dispatchOf(T* object)
{
    return object ? static_cast<IDispatch*>(object->dispatchInterface()) : nullptr;
}
template <class T> ComPtr<IDispatch> dispatchPtr(const ComPtr<T>& object)
{
    return ComPtr<IDispatch>(dispatchOf(object.get()));
}

}  // namespace zv::engine
