/*
 * Declares the three pane classes, each a COM object with a connection point container, built
 * through create and holding the engine its calls report to.
 */
#pragma once
// The pane objects: the status bar, the messages window and the properties
// window. Each method makes the object fire the matching event to whoever
// owns the pane (the shell, the add-in), inside the call.

#include <vector>

#include "engine.h"

#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::engine {

class CZVStatusBar : public ComObject<CZVStatusBar, IZVStatusBar, ConnectionPointContainerImpl> {
public:
    // Wraps a newly built status bar in a ComPtr for the caller.
    static ComPtr<CZVStatusBar> create(std::shared_ptr<Engine> e)
    {
        return ComPtr<CZVStatusBar>(new CZVStatusBar(std::move(e)));
    }
    explicit CZVStatusBar(std::shared_ptr<Engine> e);
    HRESULT SetData(LONG pane, const Variant& data) override;
    HRESULT GetData(LONG pane, Variant* pVal) override;

private:
    std::shared_ptr<Engine> engine_;
    // One entry per pane number, in the order panes were first set, searched linearly by SetData
    // and GetData.
    std::vector<std::pair<LONG, Variant>> data_;
};

class CZVMessagesWindow : public ComObject<CZVMessagesWindow, IZVMessagesWindow, ConnectionPointContainerImpl> {
public:
    static ComPtr<CZVMessagesWindow> create(std::shared_ptr<Engine> e)
    {
        return ComPtr<CZVMessagesWindow>(new CZVMessagesWindow(std::move(e)));
    }
    explicit CZVMessagesWindow(std::shared_ptr<Engine> e);
    HRESULT AddMessage(LONG kind, const Bstr& text) override;
    HRESULT Clear() override;
    HRESULT Show(LONG show) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Message(LONG index, Bstr* pVal) override;
    HRESULT get_MessageKind(LONG index, LONG* pVal) override;

private:
    std::shared_ptr<Engine> engine_;
    // Pairs of kind and text in the order AddMessage received them; position i holds the message
    // with index i + 1.
    std::vector<std::pair<LONG, Bstr>> messages_;
};

class CZVPropertiesWindow : public ComObject<CZVPropertiesWindow, IZVPropertiesWindow, ConnectionPointContainerImpl> {
public:
    static ComPtr<CZVPropertiesWindow> create(std::shared_ptr<Engine> e)
    {
        return ComPtr<CZVPropertiesWindow>(new CZVPropertiesWindow(std::move(e)));
    }
    explicit CZVPropertiesWindow(std::shared_ptr<Engine> e);
    HRESULT ShowProperties(LONG kind, const Variant& object, LONG switchTab) override;
    HRESULT Show(LONG show) override;
    HRESULT SetActiveTab(LONG tab) override;
    HRESULT GetActiveTab(LONG* pTab) override;

private:
    // The properties window keeps no pane state of its own; the active tab is whatever its sinks
    // report.
    std::shared_ptr<Engine> engine_;
};

}  // namespace zv::engine
