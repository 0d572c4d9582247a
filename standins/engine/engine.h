#pragma once
// The state one application object shares with every object it hands out:
// the options store and translation service, the pane objects, the project,
// the last error and the host mode. Objects hold it by shared_ptr, so an
// object that outlives its application still finds it (shut down).

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/zvom.h"
#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "platform/com/comptr.h"
#include "platform/paths/files.h"

namespace zv::engine {

namespace fs = std::filesystem;

class CZVApplication;
class CZVProject;
class CZVStatusBar;
class CZVMessagesWindow;
class CZVPropertiesWindow;
class CZVToolBoxData;
class CZVProjectList;

struct Engine {
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    CZVApplication* app = nullptr;  // null once the application object is gone
    bool shutDown = false;

    ComPtr<IOptionsData> options;
    ComPtr<IZVTranslations> translations;
    bool optionsTried = false;
    bool translationsTried = false;

    ComPtr<CZVProject> project;
    ComPtr<CZVStatusBar> statusBar;
    ComPtr<CZVMessagesWindow> messages;
    ComPtr<CZVPropertiesWindow> properties;
    ComPtr<CZVToolBoxData> toolbox;
    ComPtr<CZVProjectList> projectList;

    std::string lastError;  // UTF-8
    int callDepth = 0;
    bool nestedFailed = false;  // a call made inside the outermost one failed
    LONG hostMode = zvHostIDE;
    LONG hostWindow = 0;
    std::string statusText;

    // Created by ProgID on first use; null when the class is not registered.
    IOptionsData* optionsStore();
    IZVTranslations* translator();
    // An option's value; empty when there is no store or no value.
    std::string option(std::string_view subFolder, std::string_view name);
    // The components folder (option paths/components, else <install root>/Components).
    fs::path componentsFolder();
    // The installation root (option paths/root, else the platform's root).
    fs::path installRoot();

    // The text of a translation key, or the English text when the key has none;
    // each "%s" is replaced in turn by the next argument.
    std::string text(const char* key, std::string_view english, std::initializer_list<std::string> args = {});

    IDispatch* appDispatch();  // the application as IDispatch, null when gone
    // Fires _IZorvaneEvents::ZVObjectChanged on the project.
    void objectChanged(IDispatch* object, IDispatch* parent, LONG change);
    void message(LONG kind, const std::string& text);
    // Puts text into the status bar's message pane (what StatusText put does).
    void status(const std::string& text);

    // Closes the project and drops every sub-object (the application is going away).
    void shutdown();
};

std::string formatText(std::string_view pattern, std::initializer_list<std::string> args);

// Brackets every member call: the outermost call clears LastError on entry and
// again when it succeeds; a failing call sets LastError and the COM error info.
class Call {
public:
    Call(Engine* engine, const char* source);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    HRESULT fail(HRESULT hr, const std::string& text);
    // A failure whose text another call already set (LastError kept).
    HRESULT failAgain(HRESULT hr);
    Engine* engine() const { return engine_; }
    std::string text(const char* key, std::string_view english, std::initializer_list<std::string> args = {});

private:
    Engine* engine_;
    const char* source_;
    bool failed_ = false;
};

}  // namespace zv::engine
