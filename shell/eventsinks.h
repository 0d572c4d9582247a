#pragma once
// The seven event sinks of the main frame: the engine's application, project,
// status-bar, messages-window, properties-window and pages objects, and the
// page view. Each hands its events to the frame through IFrameEventTarget.

#include <array>
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/sink.h"

namespace zv::shell {

class CZVFrameworkApp;

// What the sinks ask of the frame.
class IFrameEventTarget {
public:
    // Focus to the frame, then to the page view, and the view's Activate(1).
    virtual void activatePageView() = 0;
    // The title with this project name ("" for none).
    virtual void updateTitle(const std::string& projectName) = 0;
    virtual void showPane(int pane) = 0;
    // A status-bar pane other than the message line.
    virtual void setStatusPaneText(int pane, const std::string& text) = 0;
    // The message line; restarts the idle prompt's timer.
    virtual void setMessageText(const std::string& text) = 0;
    // The Web Bar instead of the Formatting bar (true) or the reverse, at the next layout.
    virtual void showWebBar(bool webBar) = 0;
    // Reads the view's address into the kept address and marks it changed.
    virtual void refreshAddress() = 0;

protected:
    ~IFrameEventTarget() = default;
};

// Each sink holds the frame it reports to (and the application, for what it reads).
class CSinkBase {
public:
    void setFrame(IFrameEventTarget* frame, CZVFrameworkApp* app)
    {
        frame_ = frame;
        app_ = app;
    }

protected:
    IFrameEventTarget* frame_ = nullptr;
    CZVFrameworkApp* app_ = nullptr;
};

class CApplicationEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};
class CZorvaneEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};
class CStatusBarEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};
class CMessagesWindowEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};
class CPropertiesWindowEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};
class CPagesEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};
class CDesignViewEvents : public CSinkBase {
public:
    HRESULT Invoke(DISPID id, std::vector<Variant>& args);
};

class CEventSinks {
public:
    // Connects the seven in order; the first failure logs 34 and answers false.
    // Without a page view (null) its sink is not connected.
    bool ConnectSinks(CZVFrameworkApp& app, IUnknown* pageView, IFrameEventTarget* frame);
    // Disconnects them in the same order.
    void DisconnectSinks();
    bool connected() const;

private:
    CApplicationEvents application_;
    CZorvaneEvents project_;
    CStatusBarEvents statusBar_;
    CMessagesWindowEvents messagesWindow_;
    CPropertiesWindowEvents propertiesWindow_;
    CPagesEvents pages_;
    CDesignViewEvents designView_;
    std::array<zv::EventConnection, 7> connections_;
};

}  // namespace zv::shell
