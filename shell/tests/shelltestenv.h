#pragma once
// The shell tests' surroundings. Both kinds start from one set-up (TestHome):
// private hives over the build's registry and a temporary folder, where the
// Demo project is copied. ShellTestEnv, for the frame and the engine
// connection: a recording logger registered in place of the real one, and on
// request the faulty engine and page view of the test module, or a class
// removed. For the parts the frame plugs in (commands, texts, widgets, update
// check): the system's modules registered again (Site), the stand-in engine
// started the way the shell starts it (Engine), and recording stand-ins for
// the frame's ports.

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/zvom.h"
#include "platform/com/comptr.h"
#include "platform/com/guid.h"
#include "platform/testsupport/testenv.h"
#include "shell/commands/ports.h"

namespace zv::shell::test {

class TestHome {
public:
    TestHome() = default;
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const zv::test::PrivateHives& hives() const { return hives_; }
    const zv::test::TempDir& dir() const { return dir_; }
    // A fresh copy of the Demo project in dir(); the path of its project file.
    std::filesystem::path copyDemo();

private:
    zv::test::PrivateHives hives_;
    zv::test::TempDir dir_;
};

class ShellTestEnv : public TestHome {
public:
    ShellTestEnv();
    ~ShellTestEnv();

    // The engine wrapper with these faults (comma-separated words of testmodule.cpp).
    void useTestEngine(const std::string& faults);
    // The test page view in a variant ("ok", "nointerface", "noaccelerators", "refuse", "refuse-silent").
    void useTestView(const std::string& variant);
    // The dialog-page launcher of the test module: pages are written down
    // ("dialog Dialogs/Options/Options.html project -") and answered with result.
    void useTestDialogs(const std::string& result = {});
    // The four panes' controls of the test module, which note the member each is handed the engine with.
    // keepMessagesView: the messages pane keeps the build's own messages view.
    void useTestPanes(bool keepMessagesView = false);
    // Takes a class out of the registry, as if it were not installed.
    void unregister(const GUID& clsid);

    // The logger's entries so far ("code 0 Framework 29", "trace 0 Framework text").
    std::vector<std::string> logLines() const;
    // The codes the module "Framework" logged.
    std::vector<int> frameworkCodes() const;
    void clearLog() const;
    // Entries of the test engine and view ("engine Quit", "view Activate 1").
    std::vector<std::string> calls(const std::string& prefix) const;

private:
    void registerTestClass(const GUID& clsid, const char* name, bool control);

    std::filesystem::path log_;
    std::vector<std::string> setVariables_;
};

// --- the parts' surroundings

// Registers lib<name>.so of the build's root into the current hives; false when it cannot.
bool registerModule(const std::string& name);

// A private registry with the options store, the translation service, the engine and
// (when asked) the dialog runtime registered.
class Site : public TestHome {
public:
    explicit Site(bool dialogs = false);
};

// The engine and the sub-objects the shell holds.
struct Engine {
    Engine();
    ComPtr<IZVApplication> app;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;
    ComPtr<IOptionsData> options;
    ComPtr<IZVTranslations> translations;
    // Opens a copy of the Demo project in dir; its project file.
    std::filesystem::path openDemo(const zv::test::TempDir& dir);
};

struct Report {
    int code;
    std::string description;
};

struct DialogCall {
    std::string page;
    Variant arg1, arg2;
};

// IShellPort over an engine (or over any objects a test puts in).
class FakeShell : public zv::shell::IShellPort {
public:
    IZVApplication* app = nullptr;
    IZVProject* proj = nullptr;
    IZVPages* pagesObject = nullptr;
    IOptionsData* optionsObject = nullptr;
    IZVTranslations* translationsObject = nullptr;
    std::vector<Report> reports;
    std::vector<std::pair<int, int>> traces;
    std::vector<DialogCall> dialogs;
    Variant dialogResult;

    void use(Engine& e)
    {
        app = e.app.get();
        proj = e.project.get();
        pagesObject = e.pages.get();
        optionsObject = e.options.get();
        translationsObject = e.translations.get();
    }

    IZVApplication* application() override { return app; }
    IZVProject* project() override { return proj; }
    IZVPages* pages() override { return pagesObject; }
    IOptionsData* options() override { return optionsObject; }
    IZVTranslations* translations() override { return translationsObject; }
    void reportComError(const ComError& error, int code) override
    {
        reports.push_back({code, error.description().toUtf8()});
    }
    void traceCode(int level, int code) override { traces.emplace_back(level, code); }
    Variant showDialogPage(const std::string& relativePath, const Variant& arg1, const Variant& arg2) override
    {
        dialogs.push_back({relativePath, arg1, arg2});
        return dialogResult;
    }
};

// The page view: answers QueryStatus from a table (unknown numbers: 0) and records every call.
class FakeView : public zv::shell::IViewPort {
public:
    struct Exec {
        LONG command;
        Variant in;
    };
    bool present = true;
    bool focus = false;
    std::map<LONG, LONG> status;
    std::map<LONG, Variant> results;  // what a command answers in its out argument
    // Commands whose execution fails with E_FAIL; a negative number: the status query of that command.
    std::set<LONG> failing;
    // Called for every command after it is recorded (may fill objects passed in).
    std::function<void(LONG command, const Variant& in)> onExec;
    HRESULT canCloseAnswer = S_OK;
    HRESULT activateAnswer = S_OK;
    int activateCalls = 0;
    std::vector<Exec> execs;
    int statusQueries = 0;
    int canCloseCalls = 0;
    int closePageCalls = 0;

    bool available() override { return present; }
    HRESULT execCommand(LONG command, const Variant& in, Variant* out) override;
    HRESULT queryStatus(LONG command, LONG* s) override;
    HRESULT canClose() override
    {
        ++canCloseCalls;
        return canCloseAnswer;
    }
    HRESULT closePage() override
    {
        ++closePageCalls;
        return S_OK;
    }
    HRESULT activate() override
    {
        ++activateCalls;
        return activateAnswer;
    }
    bool hasFocus() override { return focus; }
    // The commands sent, in order.
    std::vector<LONG> sent() const;
};

class FakeFrame : public zv::shell::IFramePort {
public:
    std::vector<std::string> titles;
    std::map<int, bool> panes;
    std::map<int, bool> bars;
    bool statusBar = true;
    int customizeCalls = 0;
    int closeCalls = 0;
    int waitDepth = 0;
    int waitShown = 0;
    std::string address;
    bool changed = false;

    void updateTitle(const std::string& name) override { titles.push_back(name); }
    bool paneShown(int pane) override { return panes[pane]; }
    void showPane(int pane, bool show) override { panes[pane] = show; }
    bool toolBarShown(int bar) override { return bars[bar]; }
    void showToolBar(int bar, bool show) override { bars[bar] = show; }
    bool statusBarShown() override { return statusBar; }
    void showStatusBar(bool show) override { statusBar = show; }
    void customizeToolBars() override { ++customizeCalls; }
    void closeFrame() override { ++closeCalls; }
    LONG windowHandle() override { return 0; }
    void setWaitCursor(bool on) override
    {
        waitDepth += on ? 1 : -1;
        if (on) ++waitShown;
    }
    std::string keptAddress() override { return address; }
    bool addressChanged() override { return changed; }
    void takeAddress() override { changed = false; }
    // What the frame does after URLChanged: keeps the view's new address.
    void keep(const std::string& a)
    {
        address = a;
        changed = true;
    }
};

class RecordingOpener : public zv::shell::IUrlOpener {
public:
    std::vector<std::string> opened;
    bool open(const std::string& address) override
    {
        opened.push_back(address);
        return true;
    }
};

}  // namespace zv::shell::test
