// libzvproject.so: the engine's one creatable class, ZVOM.Application.

#include "application.h"

#include "platform/com/module.h"

namespace {

// Creates the application and hands it out under riid, returning QueryInterface's result
// unchanged.
HRESULT createApplication(REFIID riid, void** ppv)
{
    ComPtr<zv::engine::CZVApplication> app(new zv::engine::CZVApplication());
    return app->QueryInterface(riid, ppv);
}

// One class entry: ZVOM.Application, created through createApplication.
const zv::ClassInfo kClasses[] = {
    {CLSID_ZVOMApplication, "ZVOM", "Application", "ZVOM Application Class", &createApplication, zv::kNoFlags,
     LIBID_ZVOMLib},
};

}  // namespace

ZV_MODULE(kClasses)
