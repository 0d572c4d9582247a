// The TamsinHTMLDialog server: the launcher every component opens dialog pages with.

#include "launcher.h"
#include "platform/com/module.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_HTMLDialog2, "TamsinHTMLDialog", "HTMLDialog2", "HTMLDialog2 Class",
     &zv::factoryFor<zv::htmldialogs::CHTMLDialog2>, zv::kCreatableFromPages | zv::kProgrammable,
     LIBID_TAMSINHTMLDIALOGLib},
};

}  // namespace

ZV_MODULE(kClasses)
