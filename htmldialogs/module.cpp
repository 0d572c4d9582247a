// The TamsinDialog server: the dialog host; the external object and the
// browser host are registered but made only by the host.

#include "dialogctrl.h"
#include "platform/com/module.h"

namespace {

using zv::ClassInfo;

const ClassInfo kClasses[] = {
    {CLSID_TamsinDialogCtrl, "TamsinDialog", "TamsinDialogCtrl", "TamsinDialogCtrl Class",
     &zv::factoryFor<zv::htmldialogs::CTamsinDialogCtrl>, zv::kProgrammable, LIBID_TAMSINDIALOGLib},
    {CLSID_TamsinExternal, "TamsinDialog", "TamsinExternal", "TamsinExternal Class", nullptr, zv::kProgrammable,
     LIBID_TAMSINDIALOGLib},
    {CLSID_WBHost, "TamsinDialog", "WBHost", "WBHost Class", nullptr, zv::kProgrammable, LIBID_TAMSINDIALOGLib},
};

}  // namespace

ZV_MODULE(kClasses)
