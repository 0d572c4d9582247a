/*
 * Hosts one COM control in a QWidget. Both createControl overloads first call destroyControl, so a
 * failure leaves an empty pane with lastError set. The name overload resolves the name and creates
 * the object in process. The pointer overload then takes its identity and IControlWindow, has it
 * build a child widget that fills the zero-margin layout, and makes that widget the focus proxy.
 * While a control is held, an application-wide event filter offers each key once to
 * TranslateAccelerator and reuses the answer for the key's later stages.
 */
#include "platform/control/controlhost.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/com/classregistry.h"
#include "platform/control/controlwindowqt.h"

namespace zv {

ControlHost::ControlHost(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

ControlHost::~ControlHost() { destroyControl(); }

bool ControlHost::createControl(const QString& clsidOrProgId)
{
    destroyControl();
    std::string name = clsidOrProgId.trimmed().toStdString();
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(std::string_view(name), &clsid);
    if (FAILED(hr)) return fail(hr, "no class \"" + clsidOrProgId + "\"");
    ComPtr<IUnknown> object;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid());
    // A success that answers no object counts as E_UNEXPECTED.
    if (SUCCEEDED(hr) && !object) hr = E_UNEXPECTED;
    if (FAILED(hr)) return fail(hr, "cannot create \"" + clsidOrProgId + "\"");
    return createControl(object.get());
}

bool ControlHost::createControl(IUnknown* control)
{
    destroyControl();
    if (!control) return fail(E_POINTER, "no control");
    ComPtr<IUnknown> identity;
    ComPtr<IControlWindow> window;
    HRESULT hr = control->QueryInterface(IID_IUnknown, identity.putVoid());
    if (SUCCEEDED(hr)) hr = control->QueryInterface(IID_IControlWindow, window.putVoid());
    if (SUCCEEDED(hr) && (!identity || !window)) hr = E_NOINTERFACE;
    if (FAILED(hr)) return fail(hr, "the object is not a control");

    void* handle = nullptr;
    hr = window->CreateControlWindow(control::handleOf(this), &handle);
    // A control that reports success without a widget is told to tear down what it made.
    if (SUCCEEDED(hr) && !handle) {
        window->DestroyControlWindow();
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) return fail(hr, "the control made no window");

    QWidget* w = control::widgetOf(handle);
    // A widget made outside the host is reparented, so the layout and the focus proxy apply to it.
    if (w->parentWidget() != this) w->setParent(this);
    // The control's window takes the whole pane, whatever its own preference.
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout_->addWidget(w);
    w->show();
    setFocusProxy(w);
    control_ = std::move(identity);
    window_ = std::move(window);
    widget_ = w;
    lastError_ = S_OK;
    // Installed on the application because keys go to the focused descendant; isInside narrows it
    // to this host's tree, and destroyControl removes it.
    QCoreApplication::instance()->installEventFilter(this);
    return true;
}

void ControlHost::destroyControl()
{
    if (!control_) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    last_.reset();
    pending_.reset();
    setFocusProxy(nullptr);
    // Taken out first, so that a control calling back into the host during its
    // destruction finds it empty.
    ComPtr<IControlWindow> window = std::move(window_);
    ComPtr<IUnknown> control = std::move(control_);
    QPointer<QWidget> widget = widget_;
    widget_ = nullptr;
    // The QPointer is null here if DestroyControlWindow already deleted the widget, and deleting
    // null does nothing.
    window->DestroyControlWindow();
    // The widget must not outlive the object it shows.
    delete widget.data();
    window.reset();
    control.reset();
}

bool ControlHost::fail(HRESULT hr, const QString& what)
{
    lastError_ = hr;
    qWarning("Control host: %s (0x%08X)", qPrintable(what), static_cast<unsigned>(hr));
    return false;
}

bool ControlHost::isInside(QObject* object) const
{
    QWidget* w = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    return w && (w == this || isAncestorOf(w));
}

bool ControlHost::offerKey(const QKeyEvent& event)
{
    ComPtr<IControlWindow> window = window_;  // the control may destroy the host meanwhile
    return window && window->TranslateAccelerator(control::handleOf(&event)) == S_OK;
}

bool ControlHost::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride before trying shortcuts, then KeyPress unless a shortcut took the
    // key, and resends unaccepted events to parent widgets; this filter sees each delivery.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (!window_ || !isInside(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        pending_.reset();  // a press whose shortcut fired never arrives
        return false;
    }

    auto same = [&](const std::optional<Decision>& d) {
        return d && d->key == key->key() && d->modifiers == key->modifiers();
    };
    bool used;
    // An unaccepted event propagating from a child up to this parent reuses the stored answer
    // instead of asking the control again.
    if (same(last_) && last_->event == event && last_->type == type && last_->receiver &&
        static_cast<QWidget*>(watched)->isAncestorOf(qobject_cast<QWidget*>(last_->receiver.data()))) {
        // The same event on its way up to a parent.
        last_->receiver = watched;
        used = last_->used;
    } else if (type == QEvent::KeyPress && same(pending_)) {
        used = pending_->used;
        pending_.reset();
        last_ = Decision{event, type, key->key(), key->modifiers(), watched, used};
    } else {
        // First sight of the key: the control gets a KeyPress copy even at the override stage, so
        // it can claim keys before the window's shortcuts.
        QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                        key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QPointer<ControlHost> self(this);
        used = offerKey(press);
        // The control destroyed the host during the call, so no member may be touched.
        if (!self) {
            event->accept();
            return true;
        }
        Decision d{event, type, key->key(), key->modifiers(), watched, used};
        last_ = d;
        if (type == QEvent::ShortcutOverride) pending_ = d;
    }
    // Example: Ctrl+K used at the override stage is accepted and filtered, so the Ctrl+K action
    // never fires; its KeyPress then matches pending_ and is swallowed too.
    if (used) event->accept();
    return used;
}

}  // namespace zv
