#pragma once
// The top-level windows of the current X display (DISPLAY), as a test that drives a
// program from outside sees them: found by title, waited for, placed and activated
// through the window manager.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zv::test {

// Calls done every 100 ms until it answers true or the time is up; its last answer.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The visible top-level windows whose title matches the regular expression, oldest first.
std::vector<std::string> windowsTitled(const std::string& titlePattern);
// Waits for such a window: the newest one, or empty when none came in time.
std::string waitForWindow(const std::string& titlePattern,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));
bool waitUntilNoWindow(const std::string& titlePattern, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The window's inside on the screen, without the frame the window manager adds.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
};
WindowBox windowBox(const std::string& window);
void activateWindow(const std::string& window);
// The window the window manager has made the active one (named as windowsTitled names it), or empty.
std::string activeWindow();

}  // namespace zv::test
