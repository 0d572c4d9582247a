#pragma once
// ControlHost: a widget that creates a control by CLSID or ProgID and embeds its
// widget so that it fills the host. Every key pressed inside the host is first
// offered to the control's TranslateAccelerator, even before the window's
// shortcuts; only a key the control does not use goes on to the focused widget.
// A control that cannot be created leaves an empty pane and the program goes on.

#include <optional>

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/com/comptr.h"
#include "platform/control/controlwindow.h"

class QKeyEvent;
class QVBoxLayout;

namespace zv {

class ControlHost : public QWidget {
    Q_OBJECT

public:
    explicit ControlHost(QWidget* parent = nullptr);
    ~ControlHost() override;

    // Creates the class ("Lib.Class", "Lib.Class.1" or "{CLSID}") in process and
    // embeds it, replacing the control held before. False with lastError() when
    // it fails; the pane is then empty.
    bool createControl(const QString& clsidOrProgId);
    // Embeds an object created elsewhere (it must implement IControlWindow).
    bool createControl(IUnknown* control);
    // Destroys the control's window, then releases the control.
    void destroyControl();

    ComPtr<IUnknown> control() const { return control_; }
    template <class T> ComPtr<T> queryControl() const { return control_.as<T>(); }
    QWidget* controlWidget() const { return widget_; }
    // S_OK after a successful creation, else why the last one failed.
    HRESULT lastError() const { return lastError_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInside(QObject* object) const;
    // Offers a key press to the control; true when it used it.
    bool offerKey(const QKeyEvent& event);
    bool fail(HRESULT hr, const QString& what);

    QVBoxLayout* layout_;
    ComPtr<IUnknown> control_;
    ComPtr<IControlWindow> window_;
    QPointer<QWidget> widget_;
    HRESULT lastError_ = S_OK;

    // Each key is offered once: at its shortcut-override stage (so that the
    // window's shortcuts come after the control), and the decision is kept for
    // the key press that follows and for the event's way up to the parents.
    struct Decision {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QPointer<QObject> receiver;
        bool used = false;
    };
    std::optional<Decision> last_;     // the event being delivered
    std::optional<Decision> pending_;  // an override's decision, for its key press
};

}  // namespace zv
