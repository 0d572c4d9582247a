// A module of the bridge tests, kept out of the installation root and
// registered by the tests into their private hives.

#include "creatable.h"
#include "platform/com/module.h"
#include "testobjects.h"

namespace {

template <const char16_t* Name> HRESULT createNamed(REFIID riid, void** ppv)
{
    return zv::test::CTestItem::create(Name)->QueryInterface(riid, ppv);
}

constexpr char16_t kAllowed[] = u"allowed";
constexpr char16_t kRefused[] = u"refused";

const zv::ClassInfo kClasses[] = {
    {CLSID_BridgeTestAllowed, "ZVBridgeTest", "Allowed", "Allowed Class", &createNamed<kAllowed>,
     zv::kCreatableFromPages},
    {CLSID_BridgeTestRefused, "ZVBridgeTest", "Refused", "Refused Class", &createNamed<kRefused>, zv::kNoFlags},
};

}  // namespace

ZV_MODULE(kClasses)
