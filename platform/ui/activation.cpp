/*
 * Reads and asks to change the X11 window manager's view of which window is active, and reads the
 * frame it puts around a window, straight from the display over the xcb connection Qt opened.
 * Where there is no such connection (another platform, no GUI application), each function answers
 * its "does not say" value (false, nullptr, none), activateAsTheUser falls back to Qt, and
 * ActiveWindowWatch installs nothing. The active window is read from the root window's
 * _NET_ACTIVE_WINDOW property, the frame from the window's own _NET_FRAME_EXTENTS. Each request
 * waits for its reply, which is freed with std::free.
 */
#include "activation.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace zv::ui {

namespace {

// Null without a QGuiApplication or when the platform plugin is not "xcb", which is how every
// caller learns it is not on X11.
xcb_connection_t* x11Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The 1 is only_if_exists, so a name no client has interned answers XCB_ATOM_NONE instead of being
// created; a failed request answers it too.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// The window the display's property names active (XCB_WINDOW_NONE where it names none or cannot say).
xcb_window_t namedActive(xcb_connection_t* connection)
{
    const xcb_atom_t property = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    // Only the setup's first screen is read; its root window carries the property.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (property == XCB_ATOM_NONE || !screen) return XCB_WINDOW_NONE;
    // One 32-bit item from offset 0, of type WINDOW, without deleting the property.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t active = XCB_WINDOW_NONE;
    // A property of another type, or shorter than a window id, leaves XCB_WINDOW_NONE.
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
        std::memcpy(&active, xcb_get_property_value(reply), sizeof active);
    std::free(reply);
    return active;
}

}  // namespace

bool anotherProgramActive()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) return false;
    const xcb_window_t active = namedActive(connection);
    if (active == XCB_WINDOW_NONE) return false;
    // Every window this program made carries its connection's id base, also one it has closed since (a box
    // whose activation the display has not moved yet).
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // A client's ids are its base with bits inside the mask, so clearing the mask bits leaves the
    // base for its own windows: with base 0x04000000 and mask 0x001FFFFF, 0x04000123 gives
    // 0x04000000 (this program's, false) and 0x02A00005 gives another's.
    return (active & ~setup->resource_id_mask) != setup->resource_id_base;
}

QWidget* shownWindowNamedActive()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) return nullptr;
    const xcb_window_t active = namedActive(connection);
    if (active == XCB_WINDOW_NONE) return nullptr;
    // Maps the native id back to a widget of this program; another program's id, or one no widget
    // holds now, gives null.
    QWidget* window = QWidget::find(WId(active));
    return window && window->isWindow() && window->isVisible() ? window : nullptr;
}

bool hasTheDisplaysKeys(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) return false;
    // Asks the server for its focus now, not the focus events Qt has read so far.
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    // A focus of None or PointerRoot, or on another window, never equals the window's id, so it
    // answers false.
    const bool has = reply && WId(reply->focus) == window->winId();
    std::free(reply);
    return has;
}

void activateAsTheUser(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_atom_t property = connection ? atomNamed(connection, "_NET_ACTIVE_WINDOW") : XCB_ATOM_NONE;
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    // Without a connection, the atom, a root or a native window, Qt's own activation is used.
    if (property == XCB_ATOM_NONE || !screen || !window->windowHandle()) {
        window->activateWindow();
        return;
    }
    // The request a pager or a task bar sends for the user (source indication 2).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = property;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with both substructure masks, so the window manager, which selects
    // SubstructureRedirect there, receives it.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Nothing waits on a reply here, so the request is flushed to leave at once.
    xcb_flush(connection);
}

ActiveWindowWatch::ActiveWindowWatch(std::function<void(bool anotherProgram)> named) : named_(std::move(named))
{
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    // Without a screen property_ stays 0 (XCB_ATOM_NONE) and no filter is installed, so named_ is
    // never called.
    if (!screen) return;
    property_ = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    root_ = screen->root;
    // The root window's property changes reach this connection (Qt asks for them too; the mask is added to).
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root_), nullptr);
    // Setting the event mask replaces this connection's whole selection on the root, so the bits
    // it already has are kept and only the missing one is added.
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    std::free(attributes);
    // Installed last, once root_ and property_ hold their values.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ActiveWindowWatch::~ActiveWindowWatch()
{
    // The application may already be gone when the watch outlives it.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool ActiveWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (property_ == XCB_ATOM_NONE || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // Clearing 0x80, the bit of events sent with SendEvent, lets those through too.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
    // A deleted property is ignored; the callback reads the property again rather than trusting
    // the event.
    if (changed->window == root_ && changed->atom == property_ && changed->state == XCB_PROPERTY_NEW_VALUE)
        named_(anotherProgramActive());
    // Never consumes the event, so Qt still handles it.
    return false;
}

std::optional<QMargins> frameExtentsOf(const QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    // internalWinId is 0 while the widget has no native window.
    const WId id = window ? window->internalWinId() : 0;
    if (!connection || !id) return std::nullopt;
    const xcb_atom_t property = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (property == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(id), property, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> extents;
    // Left, right, top and bottom.
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= int(4 * sizeof(uint32_t))) {
        uint32_t e[4];
        std::memcpy(e, xcb_get_property_value(reply), sizeof e);
        // Any value of 4096 or more leaves none. The property orders left, right, top, bottom and
        // QMargins takes left, top, right, bottom: 4, 4, 30, 4 becomes QMargins(4, 30, 4, 4).
        if (e[0] < 4096 && e[1] < 4096 && e[2] < 4096 && e[3] < 4096)
            extents = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    }
    std::free(reply);
    return extents;
}

bool isFrameExtentsNotice(const QByteArray& eventType, void* message, const QWidget* window)
{
    if (eventType != "xcb_generic_event_t" || !window || !window->internalWinId()) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
    if (changed->window != xcb_window_t(window->internalWinId()) || changed->state != XCB_PROPERTY_NEW_VALUE)
        return false;
    xcb_connection_t* connection = x11Connection();
    // The atom is interned only after the cheap checks passed, so other events cost no round trip.
    const xcb_atom_t property = connection ? atomNamed(connection, "_NET_FRAME_EXTENTS") : xcb_atom_t(XCB_ATOM_NONE);
    return property != XCB_ATOM_NONE && changed->atom == property;
}

}  // namespace zv::ui
