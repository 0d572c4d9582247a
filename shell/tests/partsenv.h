#pragma once
// What the shell parts' tests share: a private registry with the system's
// modules registered, the stand-in engine started the way the shell starts it,
// a copy of the sample project, and recording stand-ins for the frame's ports.

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/zvom.h"
#include "platform/com/comptr.h"
#include "platform/testsupport/testenv.h"
#include "shell/commands/ports.h"

namespace partstest {

// Registers lib<name>.so of the build's root into the current hives; false when it cannot.
bool registerModule(const std::string& name);

// A private registry with the options store, the translation service, the engine and
// (when asked) the dialog runtime registered.
class Site {
public:
    explicit Site(bool dialogs = false);
    const zv::test::PrivateHives& hives() const { return hives_; }

private:
    zv::test::PrivateHives hives_;
};

// The engine and the sub-objects the shell holds.
struct Engine {
    Engine();
    ComPtr<IZVApplication> app;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;
    ComPtr<IOptionsData> options;
    ComPtr<IZVTranslations> translations;
    // Opens a copy of the sample project; its project file.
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
    std::map<LONG, Variant> results;      // what a command answers in its out argument
    // Commands whose execution fails with E_FAIL; a negative number: the status query of that command.
    std::set<LONG> failing;
    // Called for every command after it is recorded (may fill objects passed in).
    std::function<void(LONG command, const Variant& in)> onExec;
    HRESULT canCloseAnswer = S_OK;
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
    HRESULT activate() override { return S_OK; }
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

}  // namespace partstest
