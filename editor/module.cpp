#include <QApplication>

#include "common/zveditor.h"
#include "platform/com/module.h"
#include "zveditorctrl.h"

namespace {

// The control is a widget: without a widget application it cannot be made.
HRESULT createEditor(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return E_UNEXPECTED;
    return zv::factoryFor<zv::editor::CZVEditorCtrl>(riid, ppv);
}

// The property page offers no settings; the sink class is registered for
// clients that look it up, each control makes its own sink.
class CZVEditorPropPage : public ComObject<CZVEditorPropPage, IDispatch> {};
class CZorvaneEvents : public ComObject<CZorvaneEvents, IDispatch> {};

const zv::ClassInfo kClasses[] = {
    {CLSID_ZVEditor, "ZVEDITOR", "ZVEditorCtrl", "ZVEditor Control", &createEditor,
     zv::kControl | zv::kMiscStatus | zv::kCreatableFromPages, LIBID_ZVEDITORLib},
    {CLSID_ZVEditorPropPage, "ZVEDITOR", "ZVEditorPropPage", "ZVEditor Property Page",
     &zv::factoryFor<CZVEditorPropPage>, zv::kNoFlags, LIBID_ZVEDITORLib},
    {CLSID_ZorvaneEvents, "ZVEditor", "ZorvaneEvents", "ZorvaneEvents Class", &zv::factoryFor<CZorvaneEvents>,
     zv::kNoFlags, LIBID_ZVEDITORLib},
};

}  // namespace

ZV_MODULE(kClasses)
