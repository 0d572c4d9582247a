#pragma once
// CPaneDialog: the content of a docking pane. It hosts one control, which it
// hands the engine's application object, and fills it with the control. A
// control that is not installed leaves an empty pane. Some keys pressed inside
// go to the frame's accelerators first.

#include <QWidget>

#include "panetable.h"
#include "platform/com/comptr.h"
#include "platform/control/controlwindow.h"

class QKeyEvent;

namespace zv {
class ControlHost;
}

namespace zv::shell {

// Who takes the keys the pane hands on.
class IPaneKeyTarget {
public:
    // True when the frame's accelerator table has the key (the command has run).
    virtual bool translateFrameAccelerator(const QKeyEvent& event) = 0;
    // True when the page view used the key.
    virtual bool translateViewAccelerator(const QKeyEvent& event) = 0;

protected:
    ~IPaneKeyTarget() = default;
};

class CPaneDialog : public QWidget {
    Q_OBJECT

public:
    CPaneDialog(const PaneInfo& info, IPaneKeyTarget* keys, QWidget* parent = nullptr);
    ~CPaneDialog() override;

    // Creates the control and calls its member with the application; false
    // (an empty pane) when the control cannot be created.
    bool createControl(IUnknown* application);

    const PaneInfo& info() const { return info_; }
    zv::ControlHost* host() const { return host_; }
    QSize sizeHint() const override;

    // The keys the frame sees first: Ctrl with Tab, N, O or S, and F8, F9, F10.
    static bool isFrameKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const PaneInfo& info_;
    IPaneKeyTarget* keys_;
    zv::ControlHost* host_;
    ComPtr<IControlWindow> accelerators_;
};

}  // namespace zv::shell
