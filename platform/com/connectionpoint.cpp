/*
 * Implements connection points for ConnectionPointContainerImpl. Each point stores its sinks with
 * a cookie and both the sink's IUnknown and its IDispatch. fire takes a snapshot of one events
 * IID's dispatch pointers and invokes each of them while the container is held alive. The
 * container owns its points through ComPtr; each point keeps a raw back pointer, which the
 * container's destructor cuts before clearing. zv::advise and zv::unadvise chain QueryInterface,
 * FindConnectionPoint and Advise or Unadvise.
 */
#include "platform/com/connectionpoint.h"

#include <algorithm>

#include "platform/com/comobject.h"
#include "platform/com/dispcall.h"
#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"

namespace {

// Holds two references per sink: the IUnknown for enumeration and the IDispatch used to fire
// events.
struct Connection {
    DWORD cookie;
    ComPtr<IUnknown> sink;
    ComPtr<IDispatch> dispatch;
};

// A connection as IEnumConnections hands it out: the sink with a reference of its own.
struct HandOutConnection {
    void operator()(const Connection& c, CONNECTDATA* out) const
    {
        // Each CONNECTDATA carries its own reference, which the enumerator's caller must release.
        out->pUnk = c.sink.get();
        out->pUnk->AddRef();
        out->dwCookie = c.cookie;
    }
};

using CEnumConnections = zv::CEnumerator<IEnumConnections, Connection, HandOutConnection>;

}  // namespace

class CConnectionPoint : public ComObject<CConnectionPoint, IConnectionPoint> {
public:
    CConnectionPoint(const IID& iid, IConnectionPointContainer* container) : iid_(iid), container_(container) {}

    HRESULT GetConnectionInterface(IID* p) override { return zv::copyOut(iid_, p); }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override
    {
        // The out value is set before the check, so a detached point gives back null with
        // E_UNEXPECTED.
        if (!pp) return E_POINTER;
        *pp = container_;
        if (!container_) return E_UNEXPECTED;
        container_->AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        // The cookie is zeroed first, so every failure leaves 0 behind.
        if (cookie) *cookie = 0;
        if (!sink || !cookie) return E_POINTER;
        Connection c;
        // The sink must implement the outgoing interface; all our outgoing
        // interfaces are dispatch interfaces, called through IDispatch.
        ComPtr<IUnknown> typed;
        // The typed pointer only proves the sink supports the interface; it is released when
        // Advise returns.
        if (FAILED(sink->QueryInterface(iid_, typed.putVoid()))) return CONNECT_E_CANNOTCONNECT;
        if (FAILED(sink->QueryInterface(IID_IDispatch, c.dispatch.putVoid()))) return CONNECT_E_CANNOTCONNECT;
        c.sink = sink;
        // Cookies start at 1 and rise with each Advise, so a freed cookie is not handed out again.
        // For example, after Advise gives 1 and 2 and Unadvise(1) runs, the next cookie is 3.
        c.cookie = ++lastCookie_;
        connections_.push_back(std::move(c));
        *cookie = lastCookie_;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        auto it = std::find_if(connections_.begin(), connections_.end(),
                               [&](const Connection& c) { return c.cookie == cookie; });
        if (it == connections_.end()) return CONNECT_E_NOCONNECTION;
        // If the sink's final Release re-enters this point, it finds the entry already erased.
        Connection gone = std::move(*it);  // released after the list is consistent
        connections_.erase(it);
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections** pp) override
    {
        return zv::handOut(CEnumConnections::create(connections_), pp);
    }

    const IID& iid() const { return iid_; }
    // Each copy holds its own reference, so fire can walk the list while sinks Advise or Unadvise.
    std::vector<ComPtr<IDispatch>> snapshot() const
    {
        std::vector<ComPtr<IDispatch>> out;
        out.reserve(connections_.size());
        for (const Connection& c : connections_) out.push_back(c.dispatch);
        return out;
    }
    void clear()
    {
        // The member is emptied by the swap; the sinks are only released when gone is destroyed at
        // return.
        std::vector<Connection> gone;
        gone.swap(connections_);
    }
    void detachContainer() { container_ = nullptr; }

private:
    IID iid_;
    IConnectionPointContainer* container_;  // not owned: the container owns this point
    std::vector<Connection> connections_;
    DWORD lastCookie_ = 0;
};

namespace {

using CEnumConnectionPoints = zv::CEnumerator<IEnumConnectionPoints, ComPtr<CConnectionPoint>, zv::HandOutItem>;

}  // namespace

ConnectionPointContainerImpl::ConnectionPointContainerImpl() = default;

// Detaching first means a point that a client still holds stops handing out a pointer to the
// destroyed container.
ConnectionPointContainerImpl::~ConnectionPointContainerImpl()
{
    for (auto& p : points_) {
        p->detachContainer();
        p->clear();
    }
}

void ConnectionPointContainerImpl::addConnectionPoint(REFIID events)
{
    // The point gets the container as a raw back pointer, while points_ holds the owning
    // reference.
    points_.push_back(CConnectionPoint::create(events, static_cast<IConnectionPointContainer*>(this)));
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** pp)
{
    return zv::handOut(CEnumConnectionPoints::create(points_), pp);
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID riid, IConnectionPoint** pp)
{
    if (!pp) return E_POINTER;
    *pp = nullptr;
    // A linear search returns the first point with a matching IID.
    for (auto& p : points_) {
        if (p->iid() == riid) {
            *pp = p.get();
            p->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

// Returns the number of sinks called, not the number that succeeded, and 0 when the events IID has
// no point or no sinks.
int ConnectionPointContainerImpl::fire(REFIID events, DISPID id, std::vector<Variant> args)
{
    std::vector<ComPtr<IDispatch>> targets = sinks(events);
    if (targets.empty()) return 0;
    // Keep the source alive while sinks run: a sink may release its last reference.
    ComPtr<IUnknown> keepAlive(static_cast<IConnectionPointContainer*>(this));
    // Each sink gets its own copy of the arguments: a sink may change them.
    for (auto& sink : targets) zv::disp::tryInvoke(sink.get(), id, DISPATCH_METHOD, args, nullptr);
    return static_cast<int>(targets.size());
}

std::vector<ComPtr<IDispatch>> ConnectionPointContainerImpl::sinks(REFIID events) const
{
    // An unknown events IID gives an empty list.
    for (auto& p : points_)
        if (p->iid() == events) return p->snapshot();
    return {};
}

// Drops every connection but keeps the points and their back pointers.
void ConnectionPointContainerImpl::disconnectAll()
{
    for (auto& p : points_) p->clear();
}

IUnknown* ConnectionPointContainerImpl::containerIdentity() { return static_cast<IConnectionPointContainer*>(this); }

namespace zv {

HRESULT advise(IUnknown* source, REFIID events, IUnknown* sink, DWORD* cookie)
{
    // The cookie is zeroed first, so any failure leaves 0.
    if (cookie) *cookie = 0;
    if (!source || !sink || !cookie) return E_POINTER;
    ComPtr<IConnectionPointContainer> cpc;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, cpc.putVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IConnectionPoint> cp;
    // Failures come back unchanged, for example CONNECT_E_NOCONNECTION when the source has no
    // point for events.
    hr = cpc->FindConnectionPoint(events, cp.put());
    if (FAILED(hr)) return hr;
    return cp->Advise(sink, cookie);
}

HRESULT unadvise(IUnknown* source, REFIID events, DWORD cookie)
{
    if (!source) return E_POINTER;
    ComPtr<IConnectionPointContainer> cpc;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, cpc.putVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IConnectionPoint> cp;
    hr = cpc->FindConnectionPoint(events, cp.put());
    if (FAILED(hr)) return hr;
    return cp->Unadvise(cookie);
}

}  // namespace zv
