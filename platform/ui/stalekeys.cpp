#include "stalekeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QTimer>
#include <xcb/xcb.h>

#include "activation.h"

#include <algorithm>

// Qt's own entry for keys a program makes (its test library's): the shortcut override, then the shortcut map.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace zv::ui {

void passOnKey(QWindow* window, QKeyEvent& key)
{
    if (key.type() == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(window, key.timestamp(), key.key(), key.modifiers(), key.text(),
                                     key.isAutoRepeat(), key.count()))
        return;
    QCoreApplication::sendEvent(window, &key);
}

namespace {

const QEvent::Type kPassOn = static_cast<QEvent::Type>(QEvent::registerEventType());

// Keys are passed on at the latest this long after the first of them was read, wherever the program is.
constexpr qint64 kLongestWait = 2000;

bool isKey(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::KeyRelease; }

}  // namespace

// A window destroyed this many windows ago no longer gets keys the display handed it before, should the
// display's notice of its end not come.
constexpr size_t kDestroyedKept = 16;

StaleKeysForwarder::StaleKeysForwarder()
{
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

StaleKeysForwarder::~StaleKeysForwarder()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        app->removeEventFilter(this);
    }
}

void StaleKeysForwarder::noteDestroyed(QWindow* window)
{
    if (!window->isTopLevel() || window == standIn_.get() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (destroyed_.size() >= kDestroyedKept) destroyed_.pop_front();
    destroyed_.push_back({window->winId(), window->transientParent()});
}

void StaleKeysForwarder::handOverTheKeys(bool visible)
{
    auto* window = qobject_cast<QWindow*>(sender());
    if (visible || !window || window != QGuiApplication::focusWindow()) return;
    QWindow* back = window->transientParent();
    // Only while the display still gives the window the keys: the program may not have read yet that another
    // program was activated meanwhile (its focus is read late, on a loaded machine), whose activation a
    // hand-over stamped with a later event of the program's would take away.
    if (!back || !back->isVisible() || !hasTheDisplaysKeys(window)) return;
    // Back to a dialog whose loop still runs; back to another of the program's windows only where the one who
    // decides where keys go says so (a page made from a floating pane's dialog takes the keys, not the pane).
    if (back->modality() == Qt::NonModal && !(handsBackTo_ && handsBackTo_(back))) return;
    // The window it stands over is its ancestor: the display gives that the keys at once, before the window
    // goes, instead of asking the window manager.
    back->requestActivate();
}

bool StaleKeysForwarder::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (destroyed_.empty() || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & ~0x80;
    if (kind == XCB_DESTROY_NOTIFY) {
        // The display reports the window's end after every event it handed the window: all are read now.
        const WId id = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        std::erase_if(destroyed_, [id](const Destroyed& d) { return d.id == id; });
        return false;
    }
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    // Press and release events have one layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    auto gone = std::find_if(destroyed_.begin(), destroyed_.end(),
                             [key](const Destroyed& d) { return d.id == WId(key->event); });
    if (gone == destroyed_.end()) return false;
    if (!standIn_) {
        standIn_ = std::make_unique<QWindow>();
        standIn_->create();
    }
    // The key goes on as one for a hidden window whose way back is the destroyed window's.
    standIn_->setTransientParent(gone->fallback && gone->fallback->isTopLevel() ? gone->fallback.data() : nullptr);
    key->event = xcb_window_t(standIn_->winId());
    return false;
}

bool StaleKeysForwarder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (window->isTopLevel() && window->type() != Qt::Popup && window->type() != Qt::ToolTip)
            connect(window, &QWindow::visibleChanged, this, &StaleKeysForwarder::handOverTheKeys, Qt::UniqueConnection);
    }
    if (type == QEvent::PlatformSurface && watched->isWindowType() &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        noteDestroyed(static_cast<QWindow*>(watched));
    if (passing_ || !watched->isWindowType() || (!isKey(type) && type != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* window = static_cast<QWindow*>(watched);
    const bool stale = !window->isVisible();
    // A key for a shown window waits behind the stale ones typed before it. Once keys reach a shown window
    // again, the releases of keys passed on reach it too.
    if (!stale && waiting_.empty()) {
        pressed_.clear();
        return QObject::eventFilter(watched, event);
    }
    // The key itself is passed on, and the shortcuts are asked then, where it goes; the hidden window's are not.
    if (type == QEvent::ShortcutOverride) return stale;
    // The release of a key pressed while the window was shown (the Return that closed it) is no key of the
    // window the user returns to: it goes nowhere.
    auto* key = static_cast<QKeyEvent*>(event);
    if (stale && type == QEvent::KeyRelease && !key->isAutoRepeat()) {
        auto passed = std::find(pressed_.begin(), pressed_.end(), key->key());
        if (passed == pressed_.end()) return true;
        pressed_.erase(passed);
    } else if (stale && type == QEvent::KeyPress && !key->isAutoRepeat()) {
        pressed_.push_back(key->key());
    }
    QWindow* fallback = stale ? window->transientParent() : window;
    if (stale && !fallback) fallback = window->parent();
    if (waiting_.empty()) {
        // Passed on once the loop that ran the closed window has been left: what its answer set off (a page
        // made and shown) comes first. A destroyed window's loop was left before.
        captureLevel_ = QThread::currentThread()->loopLevel() + (window == standIn_.get() ? 1 : 0);
        waitingSince_.start();
        QCoreApplication::postEvent(this, new QEvent(kPassOn));
    }
    waiting_.push_back({fallback, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone()))});
    return true;
}

bool StaleKeysForwarder::event(QEvent* event)
{
    if (event->type() != kPassOn) return QObject::event(event);
    if (QThread::currentThread()->loopLevel() >= captureLevel_ && waitingSince_.elapsed() < kLongestWait) {
        QTimer::singleShot(10, this, [this] { QCoreApplication::postEvent(this, new QEvent(kPassOn)); });
        return true;
    }
    std::deque<Waiting> keys;
    keys.swap(waiting_);
    passing_ = true;
    for (Waiting& w : keys) {
        QWindow* target = QGuiApplication::focusWindow();
        if (!target || !target->isVisible()) target = w.fallback;
        // Nowhere to go (the program's windows all closed meanwhile): the key is dropped.
        if (target && target->isVisible()) passOnKey(target, *w.key);
    }
    passing_ = false;
    return true;
}

}  // namespace zv::ui
