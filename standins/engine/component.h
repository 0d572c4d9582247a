#pragma once
// A component of a page: an element of the page's model whose name is the
// component's type, with its properties as attributes, its collections, child
// components and events; its markup in the page's HTML carries zvid="<id>".

#include "objectbase.h"

namespace zv::engine {

class CZVComponent : public ObjectBase<CZVComponent, IZVComponent> {
public:
    static constexpr const char* kSource = "ZVOM.Component";
    static ComPtr<CZVComponent> create(ModelOwner* owner, const Node& node)
    {
        return ComPtr<CZVComponent>(new CZVComponent(owner, node));
    }
    CZVComponent(ModelOwner* owner, const Node& node) : Base(owner, node) {}

    // IZVComponent
    HRESULT get_Components(IZVCollection** pVal) override;
    HRESULT get_ServerEvents(IZVEvents** pVal) override;
    HRESULT get_ClientEvents(IZVEvents** pVal) override;
    HRESULT ChangeType(const Bstr& typeName) override;
    HRESULT Copy() override;
    HRESULT get_PasteHTML(Bstr* pVal) override;
    HRESULT Paste() override;
    HRESULT AddComponent(const Bstr& typeName, const Bstr& name, IZVComponent** pVal) override;
    HRESULT get_Page(IZVPage** pVal) override;

    // Hooks.
    HRESULT objSetName(Call& c, const std::string& name);
    bool objReadOnly(const std::string& name) { return name == "zvid"; }
    ComPtr<IDispatch> objParent();
    HRESULT objDelete(Call& c);
    ComPtr<IDispatch> objSchema();
    std::string objId() { return node_.attribute("zvid").value_or(""); }
};

// Shared by components and pages (an element that holds components).
namespace components {

bool isComponentType(std::string_view type);
// A container can hold child components (the page always can).
bool isContainerType(ModelOwner* owner, std::string_view type);
bool isContainer(ModelOwner* owner, const Node& element);
std::vector<Node> childComponents(const Node& element);
// Every component element of the page's tree, depth first.
std::vector<Node> allComponents(const Node& root);
Node findById(const Node& root, std::string_view zvid);
Node findByName(const Node& root, std::string_view name);

ComPtr<IZVCollection> listOf(ModelOwner* owner, const Node& element);
ComPtr<IZVEvents> eventsOf(ModelOwner* owner, const Node& element, bool server);
// A new component under element; fires change 2. Markup is not touched.
HRESULT add(Call& c, ModelOwner* owner, const Node& element, const std::string& type, const std::string& name,
            ComPtr<CZVComponent>* out);
// Removes a component, its markup and its children's; fires change 3.
HRESULT remove(Call& c, ModelOwner* owner, const Node& component);
// The markup a type gets when a script inserts it without markup of its own.
std::u16string defaultMarkup(std::string_view type, std::string_view id, std::string_view name);
// Clipboard: what Paste into element would insert; empty when nothing fits.
std::u16string pasteHtml(ModelOwner* owner, const Node& element);
HRESULT paste(Call& c, ModelOwner* owner, const Node& element);
HRESULT copy(Call& c, ModelOwner* owner, const Node& component);

}  // namespace components

}  // namespace zv::engine
