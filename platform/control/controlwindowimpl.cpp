/*
 * Implements IControlWindow over the two hooks: the widget from createControlWidget is kept in a
 * QPointer, translateKey's answer becomes S_OK or S_FALSE, and DestroyControlWindow and the
 * destructor delete any widget still alive.
 */
#include <QKeyEvent>

#include "platform/control/controlwindowqt.h"

ControlWindowImpl::~ControlWindowImpl()
{
    // A control released without DestroyControlWindow must not leave a widget
    // that still points at it.
    delete widget_.data();
}

HRESULT ControlWindowImpl::CreateControlWindow(void* parentWidget, void** widget)
{
    if (!widget) return E_POINTER;
    *widget = nullptr;
    // A second call while the widget lives fails and leaves *widget null.
    if (widget_) return E_UNEXPECTED;
    QWidget* w = createControlWidget(zv::control::widgetOf(parentWidget));
    if (!w) return E_FAIL;
    widget_ = w;
    *widget = zv::control::handleOf(w);
    return S_OK;
}

HRESULT ControlWindowImpl::TranslateAccelerator(const void* keyEvent)
{
    if (!keyEvent) return E_POINTER;
    return translateKey(*zv::control::keyEventOf(keyEvent)) ? S_OK : S_FALSE;
}

HRESULT ControlWindowImpl::DestroyControlWindow()
{
    delete widget_.data();
    widget_ = nullptr;
    return S_OK;
}
