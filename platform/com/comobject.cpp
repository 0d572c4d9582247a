#include "platform/com/comobject.h"

#include <atomic>

namespace zv::com_detail {

namespace {
std::atomic<long> g_liveObjects{0};
}

void moduleObjectCreated() { ++g_liveObjects; }
void moduleObjectDestroyed() { --g_liveObjects; }
long liveObjects() { return g_liveObjects.load(); }

}  // namespace zv::com_detail

bool IsSameObject(IUnknown* a, IUnknown* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    ComPtr<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, ua.putVoid());
    b->QueryInterface(IID_IUnknown, ub.putVoid());
    return ua && ua.get() == ub.get();
}
