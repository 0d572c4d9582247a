#pragma once
// What the properties view's logic asks of the window around it: time and
// timers for the debounce, the tab strip, the info bars, the Events toolbar
// and the Add Action dialog. The widget implements it on screen; tests
// implement it with a clock they move by hand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::properties {

// Commands of the Events toolbar and menus.
enum EventsCommand : int {
    cmdAddAction = 32768,
    cmdDelete = 32769,
    cmdNothing = 32770,
    cmdAddCustomCode = 32771,
    cmdEdit = 32772,
    cmdMoveUp = 32773,
    cmdMoveDown = 32774,
    cmdMoveToFirst = 1011,
    cmdMoveToLast = 1111,
};

// Timers of the two show-properties channels.
enum ViewTimer : int { timerFormat = 1001, timerData = 1002 };

struct ActionChoice {
    std::string category;
    std::string name;
};

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // Milliseconds of a monotonic clock; only differences count.
    virtual uint32_t tickCount() = 0;
    virtual void startTimer(int id, int ms) = 0;
    virtual void killTimer(int id) = 0;

    virtual void setTabCaptions(const std::vector<std::string>& captions) = 0;
    // The tab strip's selection only; the view shows the tab's windows itself.
    virtual void selectTab(int index) = 0;
    // Shows the windows of a tab (0 Format, 1 Data, 2 Events) and focuses its list.
    virtual void showTab(int index) = 0;

    virtual void setObjectInfo(const std::string& text, long icon) = 0;
    virtual void setFormatInfo(const std::string& text) = 0;
    virtual void enableButton(int command, bool enabled) = 0;

    // The Add Action dialog over the view; nullopt when cancelled.
    virtual std::optional<ActionChoice> chooseAction(const std::string& side) = 0;
    // The splitter position changed (the view lays itself out again).
    virtual void relayout() {}
};

}  // namespace zv::properties
