#pragma once
// Collections of the model: the items of a named collection of a component
// ("Fields", "JoinLinks", "TableParameters", "SQLParameters", "SPParameters",
// ...), the child components of a component or page, and the list objects
// (IZVList) that hand out fixed values.

#include <functional>
#include <vector>

#include "objectbase.h"

namespace zv::engine {

// Looks an index up: a number from 1, or a name compared without case.
// nullopt (and *bad set) for anything else or a number outside.
std::optional<size_t> resolveIndex(const Variant& index, size_t count,
                                   const std::function<std::string(size_t)>& nameOf);

// The object of an element of the model (a component, the page, the project): the parent of what it holds.
ComPtr<IDispatch> objectOfElement(ModelOwner* owner, const Node& element);

// One item of a named collection: free attributes, no children.
class CZVItem : public ObjectBase<CZVItem, IZVObject> {
public:
    static constexpr const char* kSource = "ZVOM.Item";
    static ComPtr<CZVItem> create(ModelOwner* owner, const Node& node)
    {
        return ComPtr<CZVItem>(new CZVItem(owner, node));
    }
    CZVItem(ModelOwner* owner, const Node& node) : Base(owner, node) {}

    std::string objTypeName();  // the collection's name
    ComPtr<IDispatch> objParent();
    HRESULT objDelete(Call& c);
    ComPtr<IDispatch> objSchema();
};

class CZVItemCollection : public ComObject<CZVItemCollection, IZVCollection>, public ElementBinding {
public:
    static ComPtr<CZVItemCollection> create(ModelOwner* owner, const Node& element, const std::string& name)
    {
        return ComPtr<CZVItemCollection>(new CZVItemCollection(owner, element, name));
    }
    CZVItemCollection(ModelOwner* owner, const Node& element, const std::string& name);

    HRESULT get_Item(const Variant& index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT Add(const Bstr& name, IDispatch** pVal) override;
    HRESULT Remove(const Variant& index) override;
    HRESULT get_Name(Bstr* pVal) override;

private:
    Engine* eng() { return owner_ ? owner_->engine() : boundEngine(); }
    HRESULT check(Call& c);
    std::vector<Node> items();
    ComPtr<IDispatch> itemObject(const Node& n);
    std::string name_;
};

// The child components of a component or of a page.
class CZVComponentList : public ComObject<CZVComponentList, IZVCollection>, public ElementBinding {
public:
    static ComPtr<CZVComponentList> create(ModelOwner* owner, const Node& element)
    {
        return ComPtr<CZVComponentList>(new CZVComponentList(owner, element));
    }
    CZVComponentList(ModelOwner* owner, const Node& element);

    HRESULT get_Item(const Variant& index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    // name: the type of the new component.
    HRESULT Add(const Bstr& name, IDispatch** pVal) override;
    HRESULT Remove(const Variant& index) override;
    HRESULT get_Name(Bstr* pVal) override;

private:
    Engine* eng() { return owner_ ? owner_->engine() : boundEngine(); }
    HRESULT check(Call& c);
    std::vector<Node> components();
};

// A fixed list of values.
class CZVList : public ComObject<CZVList, IZVList> {
public:
    static ComPtr<CZVList> create(std::vector<Variant> items, std::vector<std::string> names = {})
    {
        return ComPtr<CZVList>(new CZVList(std::move(items), std::move(names)));
    }
    CZVList(std::vector<Variant> items, std::vector<std::string> names)
        : items_(std::move(items)), names_(std::move(names))
    {}

    HRESULT get_Item(const Variant& index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;

private:
    std::vector<Variant> items_;
    std::vector<std::string> names_;  // for lookups by name
};

}  // namespace zv::engine
