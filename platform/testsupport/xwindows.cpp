/*
 * Finds, waits for and measures the top-level windows of the current display by running xdotool
 * and xwininfo as child programs and reading their printed output. Each query is a fresh run, so
 * the waits see windows appear or vanish only by polling through pollUntil. Windows pass between
 * these functions as the decimal ids xdotool prints.
 */
#include "xwindows.h"

#include <cstdlib>
#include <sstream>
#include <thread>

#include "process.h"
#include "xdisplay.h"

namespace zv::test {

// done runs before the deadline is checked, so a zero timeout still tries once, and after a sleep
// that crosses the deadline done gets one more try before false.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<std::string> windowsTitled(const std::string& titlePattern)
{
    std::vector<std::string> out;
    std::istringstream lines(
        runProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", titlePattern}).output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) out.push_back(line);
    return out;
}

std::string waitForWindow(const std::string& titlePattern, std::chrono::milliseconds timeout)
{
    std::string found;
    pollUntil(
        [&] {
            auto list = windowsTitled(titlePattern);
            // The last id listed is taken as the newest.
            if (!list.empty()) found = list.back();
            return !found.empty();
        },
        timeout);
    return found;
}

bool waitUntilNoWindow(const std::string& titlePattern, std::chrono::milliseconds timeout)
{
    return pollUntil([&] { return windowsTitled(titlePattern).empty(); }, timeout);
}

WindowBox windowBox(const std::string& window)
{
    // xwininfo answers where the window's inside is on the screen, below the frame the manager adds.
    std::istringstream lines(runProgram({"/usr/bin/xwininfo", "-id", window}).output);
    WindowBox box;
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const std::string& key) {
            size_t at = line.find(key);
            // -1 marks a line without key, so x and y change only on the lines that carry them.
            return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size());
        };
        if (int v = value("Absolute upper-left X:"); v >= 0) box.x = v;
        if (int v = value("Absolute upper-left Y:"); v >= 0) box.y = v;
        // Matched only at the start of an indented line, so other lines that contain the word
        // leave width and height alone.
        if (line.rfind("  Width:", 0) == 0) box.width = value("Width:");
        if (line.rfind("  Height:", 0) == 0) box.height = value("Height:");
    }
    return box;
}

void activateWindow(const std::string& window) { xdotool({"windowactivate", "--sync", window}); }

std::string activeWindow()
{
    std::string id = runProgram({"/usr/bin/xdotool", "getactivewindow"}).output;
    // Output of blanks alone is erased whole, leaving an empty id.
    id.erase(id.find_last_not_of(" \n") + 1);
    // Any answer that is not all digits, such as an error message, gives empty.
    return id.find_first_not_of("0123456789") == std::string::npos ? id : std::string();
}

}  // namespace zv::test
