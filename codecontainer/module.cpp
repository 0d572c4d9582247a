// The code files container's module (libzvedax.so).

#include "codeeditcontainer.h"
#include "common/zvedax.h"
#include "platform/com/module.h"

namespace {

HRESULT createContainer(REFIID riid, void** ppv)
{
    return zv::factoryFor<zv::codecontainer::CCodeEditContainer>(riid, ppv);
}

const zv::ClassInfo kClasses[] = {
    {CLSID_CodeEditContainer, "ZVEdAx", "CodeEditContainer", "CodeEditContainer Class", &createContainer,
     zv::kControl | zv::kProgrammable | zv::kInsertable, LIBID_ZVEDAXLib, 101},
};

}  // namespace

ZV_MODULE(kClasses)
