// Every top-level window of a program on X11 gets a colormap of its own. Qt gives all windows of a
// visual one shared private colormap; a capture of the screen that reads each (visual, colormap) group
// of windows through the first window of the group (xwd does) then shows the program's dialogs, boxes
// and menus as whatever its main window holds beneath them: black. A colormap of its own makes each
// window read through itself. The colours do not change: the visuals are true-colour.

#include <map>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <xcb/xcb.h>

namespace zv::ui {

namespace {

class WindowColormaps : public QObject {
public:
    // Owned by the application, and gone with it.
    WindowColormaps(xcb_connection_t* connection, QObject* owner) : QObject(owner), connection_(connection) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::PlatformSurface) return false;
        auto* window = qobject_cast<QWindow*>(watched);
        // A native child window shows inside its top-level, whose group it belongs to.
        if (!window || window->parent()) return false;
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            give(window);
        else
            take(window);
        return false;
    }

private:
    void give(QWindow* window)
    {
        const auto id = xcb_window_t(window->winId());
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
        if (attributes && geometry && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            const xcb_colormap_t colormap = xcb_generate_id(connection_);
            xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap, geometry->root, attributes->visual);
            xcb_change_window_attributes(connection_, id, XCB_CW_COLORMAP, &colormap);
            xcb_flush(connection_);
            take(window);
            colormaps_[window] = colormap;
        }
        free(attributes);
        free(geometry);
    }
    void take(QWindow* window)
    {
        auto it = colormaps_.find(window);
        if (it == colormaps_.end()) return;
        xcb_free_colormap(connection_, it->second);
        xcb_flush(connection_);
        colormaps_.erase(it);
    }

    xcb_connection_t* connection_;
    std::map<QWindow*, xcb_colormap_t> colormaps_;
};

void installWindowColormaps()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    app->installEventFilter(new WindowColormaps(connection, app));
}

}  // namespace

// Every program that shows windows links this library: its application gets the filter as it starts.
Q_COREAPP_STARTUP_FUNCTION(installWindowColormaps)

}  // namespace zv::ui
