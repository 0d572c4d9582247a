#pragma once
// A private X display for tests whose windows must behave as on a desktop: Xvfb
// on a display number it chooses itself (never a fixed one) with openbox managing
// its windows, and real input events sent through the X server (xdotool). Its
// keyboard has keys for the letters beyond ASCII that tests type ("Größe").
//
// A Qt test program asks for it before its application exists, with a static
// initialiser; the shared Qt main then starts the display and runs on it:
//   const bool kShown = zv::test::shownWindows();

#include <memory>
#include <string>
#include <vector>

namespace zv::test {

class ChildProcess;

class XDisplay {
public:
    // Starts Xvfb and openbox and waits, within a deadline, until the window
    // manager runs; error() says what failed.
    XDisplay();
    ~XDisplay();  // ends openbox, then the server
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // ":N", the value for DISPLAY.
    const std::string& name() const { return name_; }

    // Ends the window manager, for steps the user takes while none runs; startWindowManager() starts it again
    // and waits, within a deadline, until it runs. False when that failed.
    bool stopWindowManager();
    bool startWindowManager();
    // Holds the window manager still (as a loaded machine does, for a while) or lets it go on; false without one.
    bool holdWindowManager(bool held);

private:
    void setKeyboard();

    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> manager_;
    std::string name_;
    std::string error_;
};

// Asks the shared Qt main for shown windows under a window manager.
bool shownWindows();
bool shownWindowsRequested();
// Starts the display the program asked for and points DISPLAY and the Qt platform
// at it; null when none was asked for. Exits the program when it cannot start.
std::unique_ptr<XDisplay> startRequestedDisplay();

// The display the shared Qt main started, while it runs; null when none was asked for.
XDisplay* requestedDisplay();

// Runs xdotool with args on the current DISPLAY to its end (real input through
// the X server: "mousemove", "mousedown", "key", ...); true when it succeeded.
bool xdotool(const std::vector<std::string>& args);
// Starts xdotool with args and returns at once: for input that must arrive while
// the caller's event loop runs (a drag, keys into a modal box).
std::unique_ptr<ChildProcess> xdotoolAsync(const std::vector<std::string>& args);

}  // namespace zv::test
