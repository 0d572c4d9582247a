#pragma once
// IControlWindow: what makes a COM object a control that a host can embed. The
// control creates its window (a QWidget) inside the host's widget and is offered
// each key event before the focused widget gets it. The interface carries no Qt
// types, so that headers without Qt can declare it; controlwindowqt.h has the
// Qt side (casts and an implementation mixin).

#include "platform/com/unknown.h"

struct IControlWindow : IUnknown {
    ZV_IID("{E1FD5874-7AEA-4BDD-A0EA-583B0BCB3563}");
    ZV_BASE(IUnknown);
    // Creates the control's widget as a child of parentWidget (a QWidget*) and
    // answers it in *widget (a QWidget*). E_UNEXPECTED when it already exists.
    virtual HRESULT CreateControlWindow(void* parentWidget, void** widget) = 0;
    // keyEvent is a const QKeyEvent*. S_OK: the control used the key and nobody
    // else gets it; S_FALSE: normal handling goes on.
    virtual HRESULT TranslateAccelerator(const void* keyEvent) = 0;
    // Destroys the widget; the host calls it before releasing the control.
    virtual HRESULT DestroyControlWindow() = 0;

protected:
    ~IControlWindow() = default;
};
inline constexpr IID IID_IControlWindow = IControlWindow::kIID;
