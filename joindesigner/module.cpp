#include "common/zvjoindesigner.h"
#include "joindesignerctrl.h"
#include "platform/com/module.h"

namespace {

using namespace zv::joindesigner;

// The control's property page (titled "General") holds nothing; it is registered so that
// hosts that look for it find it.
class CJoinDesignerPropPage : public ComObject<CJoinDesignerPropPage, IUnknown> {};

const zv::ClassInfo kClasses[] = {
    {CLSID_JoinDesigner, "JOINDESIGNER", "JoinDesignerCtrl", "JoinDesigner Control", &zv::factoryFor<CJoinDesignerCtrl>,
     zv::kControl | zv::kCreatableFromPages, LIBID_JOINDESIGNERLib},
    {CLSID_JoinDesignerPropPage, "JOINDESIGNER", "JoinDesignerPropPage", "JoinDesignerPropPage Class",
     &zv::factoryFor<CJoinDesignerPropPage>, zv::kNoFlags, LIBID_JOINDESIGNERLib},
};

}  // namespace

ZV_MODULE(kClasses)
