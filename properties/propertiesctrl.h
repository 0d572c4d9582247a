#pragma once
// ZVPropertiesCtrl: the properties window control. A thin shell around the
// properties view: it keeps the container type, hands the engine's
// application to the view and routes keys to the view's lists first.

#include <QPointer>

#include "common/zvproperties.h"
#include "platform/com/comobject.h"
#include "platform/control/controlwindowqt.h"
#include "propertiesframe.h"

namespace zv::properties {

class CZVPropertiesCtrl : public ComObject<CZVPropertiesCtrl, IZVPropertiesCtrl, ControlWindowImpl> {
public:
    HRESULT SetZorvane(IUnknown* pZorvane) override;
    HRESULT get_ContainerType(ContainerType* pVal) override;
    HRESULT put_ContainerType(ContainerType newVal) override;

    void finalRelease();
    CPropertiesFrame* frame() const { return frame_; }

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    ContainerType containerType_ = zvContainerType_MFC;
    ComPtr<IUnknown> pendingApp_;  // handed over before the window existed
    QPointer<CPropertiesFrame> frame_;
};

}  // namespace zv::properties
