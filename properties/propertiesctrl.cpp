/*
 * Gives the engine's application to the frame's view, keeping it in pendingApp_ when SetZorvane
 * comes before createControlWidget has built the frame.
 */
#include "propertiesctrl.h"

#include "common/zvom.h"
#include "propertiesframe.h"
#include "platform/com/outparam.h"

namespace zv::properties {

void CZVPropertiesCtrl::finalRelease() { DestroyControlWindow(); }

HRESULT CZVPropertiesCtrl::SetZorvane(IUnknown* pZorvane)
{
    if (!pZorvane) return S_OK;
    ComPtr<IZVApplication> app;
    // A null or non-application object is ignored and still reports S_OK.
    if (FAILED(pZorvane->QueryInterface(uuidof<IZVApplication>(), app.putVoid())) || !app) return S_OK;
    if (frame_)
        frame_->view().initialize(app.get());
    else
        pendingApp_ = ComPtr<IUnknown>(app.get());
    return S_OK;
}

HRESULT CZVPropertiesCtrl::get_ContainerType(ContainerType* pVal) { return zv::copyOut(containerType_, pVal); }

HRESULT CZVPropertiesCtrl::put_ContainerType(ContainerType newVal)
{
    containerType_ = newVal;
    return S_OK;
}

QWidget* CZVPropertiesCtrl::createControlWidget(QWidget* parent)
{
    auto* frame = new CPropertiesFrame(parent);
    frame_ = frame;
    if (ComPtr<IZVApplication> app = pendingApp_.as<IZVApplication>()) frame->view().initialize(app.get());
    // Cleared once handed over, so the view is initialized from it only once.
    pendingApp_ = nullptr;
    return frame;
}

bool CZVPropertiesCtrl::translateKey(const QKeyEvent& event) { return frame_ && frame_->routeKey(event); }

}  // namespace zv::properties
