#pragma once
// Server and client events of a component (or page, or project) and the actions
// attached to them. Changes fire ZVObjectChanged for the component that owns
// the events: 6 when an event comes or goes, 8 when an action is added (inside
// Add), 7 when one is removed, 10 when actions are reordered or copied.

#include "objectbase.h"

namespace zv::engine {

class CZVEvents : public ComObject<CZVEvents, IZVEvents>, public ElementBinding {
public:
    static ComPtr<CZVEvents> create(ModelOwner* owner, const Node& element, bool server)
    {
        return ComPtr<CZVEvents>(new CZVEvents(owner, element, server));
    }
    CZVEvents(ModelOwner* owner, const Node& element, bool server);

    HRESULT get_Item(const Variant& index, IZVEvent** pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT Add(const Bstr& name, const Bstr& side, IZVEvent** pVal) override;
    HRESULT Remove(const Bstr& name) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;

private:
    Engine* eng() { return owner_ ? owner_->engine() : boundEngine(); }
    HRESULT check(Call& c);
    std::vector<Node> events();
    bool server_;
};

class CZVEvent : public ObjectBase<CZVEvent, IZVEvent> {
public:
    static constexpr const char* kSource = "ZVOM.Event";
    static ComPtr<CZVEvent> create(ModelOwner* owner, const Node& node)
    {
        return ComPtr<CZVEvent>(new CZVEvent(owner, node));
    }
    CZVEvent(ModelOwner* owner, const Node& node) : Base(owner, node) {}

    HRESULT get_Actions(IZVActions** pVal) override;

    std::string objTypeName() { return "Event"; }
    std::optional<std::string> objAttr(const std::string& name);
    bool objReadOnly(const std::string& name) { return name == "type"; }
    HRESULT objSetName(Call& c, const std::string& name);
    ComPtr<IDispatch> objParent();
    HRESULT objDelete(Call& c);
    ComPtr<IDispatch> objSchema();

    bool server() const { return node_.parent().name() == "ServerEvents"; }
};

class CZVActions : public ComObject<CZVActions, IZVActions>, public ElementBinding {
public:
    static ComPtr<CZVActions> create(ModelOwner* owner, const Node& event)
    {
        return ComPtr<CZVActions>(new CZVActions(owner, event));
    }
    CZVActions(ModelOwner* owner, const Node& event);

    HRESULT get_Item(LONG index, IZVAction** pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT Add(const Bstr& name, const Bstr& category, IZVAction** pVal) override;
    HRESULT Remove(LONG index) override;
    HRESULT Swap(LONG first, LONG second) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;

private:
    Engine* eng() { return owner_ ? owner_->engine() : boundEngine(); }
    HRESULT check(Call& c);
    std::vector<Node> actions();
};

class CZVAction : public ObjectBase<CZVAction, IZVAction> {
public:
    static constexpr const char* kSource = "ZVOM.Action";
    static ComPtr<CZVAction> create(ModelOwner* owner, const Node& node)
    {
        return ComPtr<CZVAction>(new CZVAction(owner, node));
    }
    CZVAction(ModelOwner* owner, const Node& node) : Base(owner, node) {}

    HRESULT get_Caption(Bstr* pVal) override;
    HRESULT get_Category(Bstr* pVal) override;
    HRESULT get_Definition(IDispatch** pVal) override;
    HRESULT CopyTo(IZVEvent* target) override;

    std::string objTypeName() { return "Action"; }
    bool objReadOnly(const std::string& name) { return name == "id" || name == "category"; }
    HRESULT objSetName(Call& c, const std::string& name);
    ComPtr<IDispatch> objParent();
    HRESULT objDelete(Call& c);
    ComPtr<IDispatch> objSchema() { return definition(); }
    std::string objId() { return node_.attribute("id").value_or(""); }

    ComPtr<IDispatch> definition();
};

namespace events {
// The element whose events hold this event or action element.
Node ownerElementOfEvent(const Node& event);
// Fires ZVObjectChanged for the component that owns element's events.
void fireForOwner(ModelOwner* owner, const Node& ownerElement, LONG change);
}  // namespace events

}  // namespace zv::engine
