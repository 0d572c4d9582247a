/*
 * Registers the module's one class, the properties control, with its names, factory, control flags
 * and type library.
 */
#include "common/zvproperties.h"
#include "platform/com/module.h"
#include "propertiesctrl.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_ZVPropertiesCtrl, "ZVProperties", "ZVPropertiesCtrl", "ZVPropertiesCtrl Class",
     &zv::factoryFor<zv::properties::CZVPropertiesCtrl>, zv::kControl | zv::kProgrammable, LIBID_ZVPROPERTIESLib},
};

}  // namespace

ZV_MODULE(kClasses)
