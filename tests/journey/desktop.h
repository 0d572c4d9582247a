#pragma once
// A desktop of the test's own: an X display (Xvfb, numbered by the server
// itself), a window manager on it (openbox), real input through xdotool and
// pictures of the screen. Everything it starts stops with it.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/process.h"

namespace zv::journey {

using namespace std::chrono_literals;

class Desktop {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;

    Desktop();  // throws when the display or the window manager cannot be started
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& display() const { return display_; }

    // The visible top-level windows whose title matches the regular expression.
    std::vector<std::string> windows(const std::string& titlePattern) const;
    // Waits for such a window; empty when none came in time.
    std::string waitForWindow(const std::string& titlePattern, std::chrono::milliseconds timeout = 60s) const;
    bool waitUntilGone(const std::string& titlePattern, std::chrono::milliseconds timeout = 60s) const;
    // The window's inside on the screen (without the frame the window manager adds).
    QRect geometry(const std::string& window) const;
    void activate(const std::string& window) const;

    // Input, as a person gives it: the pointer moves there and the button goes down and up.
    void click(QPoint at, int button = 1) const;
    void doubleClick(QPoint at) const;
    void drag(QPoint from, QPoint to) const;
    void key(const std::string& keys) const;  // xdotool key names: "ctrl+n", "Return", "Menu"
    void type(const std::string& text) const;

    QImage grab() const;
    // Waits until two pictures a moment apart are the same (the screen has settled); the last one.
    QImage settled(std::chrono::milliseconds timeout = 20s) const;
    // Saves the screen (or the part r of it) as <folder>/<name>.png.
    void shoot(const std::filesystem::path& folder, const std::string& name, std::optional<QRect> r = {}) const;

private:
    std::string xdotool(std::vector<std::string> args) const;
    std::unique_ptr<zv::test::ChildProcess> server_;
    std::unique_ptr<zv::test::ChildProcess> windowManager_;
    std::string display_;
};

// Waits for done, checking it every 100 ms; false when it did not come in time.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace zv::journey
