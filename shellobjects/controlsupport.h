#pragma once
// What the four page controls share: the page's Enter function (EventOK), the
// keys they keep from the page, and a watcher that reports a child widget's
// focus changes and key presses.

#include <functional>

#include <QObject>
#include <QString>

#include "common/zvshell.h"
#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

class QKeyEvent;
class QWidget;

namespace zv::shellobjects {

// The controls' event numbers, as the interface library gives them.
namespace dispid = zv::shell::dispid;

inline QString toQ(const Bstr& b) { return QString::fromStdU16String(b.str()); }
inline Bstr fromQ(const QString& s) { return Bstr(s.toStdU16String()); }

// EventOK put: an object is kept as the Enter function, anything else is refused.
HRESULT storeEventOK(const Variant& value, ComPtr<IDispatch>& slot);
// A key the browser hands the control first: Enter calls the page's function.
// True when the key was used.
bool handleControlKey(const QKeyEvent& event, IDispatch* eventOK);

class WidgetWatcher : public QObject {
public:
    std::function<void()> focusIn;
    std::function<void()> focusOut;
    std::function<bool(const QKeyEvent&)> keyPress;  // true: the key is used up

    // Watches widget (and the widgets inside it) for as long as it lives.
    static WidgetWatcher* attach(QWidget* widget);
    // Cleared when the widget starts going: a half-destroyed widget reports nothing.
    bool active = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WidgetWatcher(QWidget* widget);
    QWidget* widget_;
    bool inside_ = false;
};

// A control's widget that tells its control, first thing in its destruction,
// that it goes (Qt still sends focus events to a widget being destroyed).
template <class W> class PageWidget : public W {
public:
    using W::W;
    ~PageWidget() override
    {
        if (onGoing) onGoing();
    }
    std::function<void()> onGoing;
};

}  // namespace zv::shellobjects
