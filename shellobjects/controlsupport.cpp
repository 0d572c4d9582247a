#include "controlsupport.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace zv::shellobjects {

namespace {

// Whether w is widget or lies inside it, the widget's own popups (a combo box's list, a window of
// its own) included.
bool partOf(const QWidget* widget, const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (w == widget) return true;
    return false;
}

}  // namespace

HRESULT storeEventOK(const Variant& value, ComPtr<IDispatch>& slot)
{
    const Variant v = value.isByRef() ? value.dereferenced() : value;
    if (v.vt() != VT_DISPATCH) return E_INVALIDARG;
    slot = v.pdispVal();
    return S_OK;
}

bool handleControlKey(const QKeyEvent& event, IDispatch* eventOK)
{
    if (event.type() != QEvent::KeyPress) return false;
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    if (!eventOK) return false;
    DISPPARAMS none;
    Variant result;
    eventOK->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
    return true;
}

WidgetWatcher::WidgetWatcher(QWidget* widget) : QObject(widget), widget_(widget) {}

WidgetWatcher* WidgetWatcher::attach(QWidget* widget)
{
    auto* w = new WidgetWatcher(widget);
    widget->installEventFilter(w);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(w);
    return w;
}

bool WidgetWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (!active) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus moving between the widget's own parts (its list included) is no change for the page.
        if (!inside_) {
            inside_ = true;
            if (focusIn) focusIn();
        }
        break;
    case QEvent::FocusOut: {
        if (!partOf(widget_, QApplication::focusWidget()) && inside_) {
            inside_ = false;
            if (focusOut) focusOut();
        }
        break;
    }
    case QEvent::KeyPress:
        if (keyPress && keyPress(*static_cast<QKeyEvent*>(event))) return true;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zv::shellobjects
