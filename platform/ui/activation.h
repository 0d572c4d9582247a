#pragma once
// Which window the window manager has activated, as the display says it: Qt reports "no window of the
// program" for a moment while the manager moves the activation between the program's windows, and
// for good when another program took it.

#include <QAbstractNativeEventFilter>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace zv::ui {

// True when the window manager says another program's window is active; false when one of this
// program's windows is, none is, or the display does not say (not on X11, no window manager). A window
// the program closed since counts as the program's: the property names it until a window manager names
// another, and without one it names it for good, so "false" never says the program has the activation.
bool anotherProgramActive();

// The program's shown top-level widget the window manager names active, as the display says it now (before
// the program has read the activation the manager sent); nullptr for another program's window, a window the
// program closed, none, or where the display does not say.
QWidget* shownWindowNamedActive();

// Whether the display's keyboard focus is on window now, as the display says it (not the focus the program
// has read so far, which lags behind another program's activation); false where the display does not say.
bool hasTheDisplaysKeys(const QWindow* window);

// Asks the window manager to activate window (a top-level widget of this program) as the user's own act,
// which a window manager does not weigh against the click that came just before; on another platform, or
// without a window manager, the window is activated the usual way.
void activateAsTheUser(QWidget* window);

// While it lives, tells each time the window manager names another active window whether it is
// another program's (anotherProgramActive() at that moment). Tells nothing where the display does not
// say which window is active (not on X11, no window manager).
class ActiveWindowWatch : public QAbstractNativeEventFilter {
public:
    explicit ActiveWindowWatch(std::function<void(bool anotherProgram)> named);
    ~ActiveWindowWatch() override;
    ActiveWindowWatch(const ActiveWindowWatch&) = delete;
    ActiveWindowWatch& operator=(const ActiveWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void(bool)> named_;
    std::uint32_t root_ = 0;      // the screen's root window, which carries the property
    std::uint32_t property_ = 0;  // the atom of the active window's property
};

// The border and title the window manager says it puts around window (a top-level widget of this program), as
// the display holds it now: Qt's own reading lags behind a manager that frames the window again and reads no
// frame for a moment meanwhile. None where the display does not say (not on X11, no window manager, not framed).
std::optional<QMargins> frameExtentsOf(const QWidget* window);

// Whether a native event is the display telling that the window manager set what frameExtentsOf reads for
// window.
bool isFrameExtentsNotice(const QByteArray& eventType, void* message, const QWidget* window);

}  // namespace zv::ui
