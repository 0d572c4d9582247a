#include "common/zvtoolbox.h"
#include "platform/com/module.h"
#include "toolboxctrl.h"

namespace {

// The property page offers no settings; the sink class is registered for
// clients that look it up, the control makes its own sink.
class CZVToolBoxPropPage : public ComObject<CZVToolBoxPropPage, IDispatch> {};
class CZorvaneEvents : public ComObject<CZorvaneEvents, IDispatch> {};

const zv::ClassInfo kClasses[] = {
    {CLSID_ZVToolBox, "ZVTOOLBOX", "ZVToolBoxCtrl", "ZVToolBox Control", &zv::factoryFor<zv::toolbox::CZVToolBoxCtrl>,
     zv::kControl, LIBID_ZVTOOLBOXLib},
    {CLSID_ZVToolBoxPropPage, "ZVTOOLBOX", "ZVToolBoxPropPage", "ZVToolBox Property Page",
     &zv::factoryFor<CZVToolBoxPropPage>, zv::kNoFlags, LIBID_ZVTOOLBOXLib},
    {CLSID_ZVToolBoxZorvaneEvents, "ZVToolBox", "ZorvaneEvents", "ZorvaneEvents Class", &zv::factoryFor<CZorvaneEvents>,
     zv::kNoFlags, LIBID_ZVTOOLBOXLib},
};

}  // namespace

ZV_MODULE(kClasses)
