/*
 * Keeps the module's count of live objects, provides the tear-off that answers IDispatchTableInfo
 * for an owning object, and compares COM identities.
 */
#include "platform/com/comobject.h"

#include <atomic>

namespace zv::com_detail {

namespace {
// Atomic, so objects created and destroyed on different threads still leave an exact count.
std::atomic<long> g_liveObjects{0};
}

void moduleObjectCreated() { ++g_liveObjects; }
void moduleObjectDestroyed() { --g_liveObjects; }
long liveObjects() { return g_liveObjects.load(); }

namespace {

// Lives only while a caller holds it; it keeps its owner alive, and with it the table.
class DispatchTableTearOff final : public IDispatchTableInfo {
public:
    DispatchTableTearOff(IUnknown* owner, const DispatchTable* table) : owner_(owner), table_(table) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IDispatchTableInfo::kIID) {
            *ppv = static_cast<IDispatchTableInfo*>(this);
            AddRef();
            return S_OK;
        }
        // Every other IID, IUnknown included, goes to the owner, so the tear-off shares the
        // owner's identity.
        return owner_->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    const DispatchTable* GetDispatchTable() override { return table_; }

private:
    ComPtr<IUnknown> owner_;
    const DispatchTable* table_;
    // Starts at zero; the AddRef in dispatchTableTearOff gives the caller the first reference.
    std::atomic<ULONG> refs_{0};
};

}  // namespace

HRESULT dispatchTableTearOff(IUnknown* owner, const DispatchTable* table, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // A missing owner or table is reported as an unsupported interface.
    if (!owner || !table) return E_NOINTERFACE;
    auto* t = new DispatchTableTearOff(owner, table);
    t->AddRef();
    *ppv = static_cast<IDispatchTableInfo*>(t);
    return S_OK;
}

}  // namespace zv::com_detail

bool IsSameObject(IUnknown* a, IUnknown* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    ComPtr<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, ua.putVoid());
    b->QueryInterface(IID_IUnknown, ub.putVoid());
    // If a's QueryInterface fails, ua stays null and the result is false.
    return ua && ua.get() == ub.get();
}
