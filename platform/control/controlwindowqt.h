#pragma once
// The Qt side of IControlWindow: the casts between its void pointers and Qt
// types, and ControlWindowImpl, a mixin that implements the interface for a
// control class from two hooks:
//
//   class CMyCtrl : public ComObject<CMyCtrl, IMyCtrl, ControlWindowImpl> {
//       QWidget* createControlWidget(QWidget* parent) override { return new MyView(this, parent); }
//       bool translateKey(const QKeyEvent& e) override { return e.key() == Qt::Key_Delete && deleteSelection(); }
//   };

#include <QPointer>
#include <QWidget>

#include "platform/control/controlwindow.h"

class QKeyEvent;

namespace zv::control {

inline void* handleOf(QWidget* w) { return static_cast<void*>(w); }
inline QWidget* widgetOf(void* handle) { return static_cast<QWidget*>(handle); }
inline const void* handleOf(const QKeyEvent* e) { return static_cast<const void*>(e); }
inline const QKeyEvent* keyEventOf(const void* handle) { return static_cast<const QKeyEvent*>(handle); }

}  // namespace zv::control

class ControlWindowImpl : public IControlWindow {
public:
    HRESULT CreateControlWindow(void* parentWidget, void** widget) override;
    HRESULT TranslateAccelerator(const void* keyEvent) override;
    HRESULT DestroyControlWindow() override;

    // The control's widget while it exists.
    QWidget* controlWidget() const { return widget_; }

protected:
    ControlWindowImpl() = default;
    ~ControlWindowImpl();

    virtual QWidget* createControlWidget(QWidget* parent) = 0;
    // True when the control used the key.
    virtual bool translateKey(const QKeyEvent&) { return false; }

private:
    QPointer<QWidget> widget_;
};
