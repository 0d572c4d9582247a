#pragma once
// The project's connections: the "Connections" collection of the project (one
// object for the application's life) and one object per connection. A
// connection's password is kept in memory only and never written to the
// project file.

#include "objectbase.h"

#include "platform/com/comobject.h"

namespace zv::engine {

class CZVConnection : public ObjectBase<CZVConnection, IZVObject> {
public:
    static constexpr const char* kSource = "ZVOM.Connection";
    static ComPtr<CZVConnection> create(ModelOwner* owner, const Node& node)
    {
        return ComPtr<CZVConnection>(new CZVConnection(owner, node));
    }
    CZVConnection(ModelOwner* owner, const Node& node) : Base(owner, node) {}

    std::string objTypeName() { return "Connection"; }
    HRESULT objSetName(Call& c, const std::string& name);
    std::optional<std::string> objAttr(const std::string& name);
    HRESULT objSetAttr(Call& c, const std::string& name, const std::string& value);
    ComPtr<IDispatch> objParent();
    HRESULT objDelete(Call& c);
    // The object definition of the project's Connections collection (Connection.xml), as a collection
    // item has that of its collection.
    ComPtr<IDispatch> objSchema();

    void setPassword(std::string password) { password_ = std::move(password); }

private:
    std::string password_;
};

class CZVConnections : public ComObject<CZVConnections, IZVCollection> {
public:
    static ComPtr<CZVConnections> create(std::shared_ptr<Engine> engine, CZVProject* project)
    {
        return ComPtr<CZVConnections>(new CZVConnections(std::move(engine), project));
    }
    CZVConnections(std::shared_ptr<Engine> engine, CZVProject* project) : engine_(std::move(engine)), project_(project)
    {}

    HRESULT get_Item(const Variant& index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT Add(const Bstr& name, IDispatch** pVal) override;
    HRESULT Remove(const Variant& index) override;
    HRESULT get_Name(Bstr* pVal) override;

    std::vector<Node> elements();
    ComPtr<CZVConnection> objectFor(const Node& n);
    void projectGone() { project_ = nullptr; }

private:
    HRESULT check(Call& c);
    std::shared_ptr<Engine> engine_;
    CZVProject* project_;
};

// A connection name: not empty, no control characters, unique in the project (without case).
bool isConnectionName(std::string_view name);

}  // namespace zv::engine
