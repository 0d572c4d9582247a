#pragma once
// Connection points: IConnectionPointContainer as a mixin, one connection point
// per outgoing interface, Advise/Unadvise with cookies, and firing events by
// Invoke(DISPATCH_METHOD) on every sink in advise order over a snapshot (so a
// sink may unadvise or call back). Sink results and errors are ignored.
//
//   class CFoo : public ComObject<CFoo, IFoo, ConnectionPointContainerImpl> {
//       CFoo() { addConnectionPoint(uuidof<_IFooEvents>()); }
//       void changed() { fire(uuidof<_IFooEvents>(), 1, {Variant(u"a")}); }
//   };

#include <memory>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

class CConnectionPoint;

class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // Fires dispid on every sink of the outgoing interface; args in declared order.
    // Answers the number of sinks called.
    int fire(REFIID events, DISPID id, std::vector<Variant> args = {});
    // The sinks of an outgoing interface, as IDispatch, in advise order.
    std::vector<ComPtr<IDispatch>> sinks(REFIID events) const;
    // Drops every connection (used when the object is torn down).
    void disconnectAll();

protected:
    ConnectionPointContainerImpl();
    ~ConnectionPointContainerImpl();
    // Called from the derived constructor, once per outgoing interface.
    void addConnectionPoint(REFIID events);

private:
    IUnknown* containerIdentity();
    std::vector<ComPtr<CConnectionPoint>> points_;
};

namespace zv {
// Client helpers: connect a sink to an object's connection point and undo it.
HRESULT advise(IUnknown* source, REFIID events, IUnknown* sink, DWORD* cookie);
HRESULT unadvise(IUnknown* source, REFIID events, DWORD cookie);
}  // namespace zv
