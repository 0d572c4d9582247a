#pragma once
// What the engine tests share: a private registry where the engine, the options
// store and the translation service are registered (and the project dialogs are
// not, so that no dialog other than the scripted ones appears), a scripted user
// interface, a copy of the Demo project in a temporary folder, and a recorder
// of every event the engine's objects fire.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/zvom.h"
#include "platform/com/comptr.h"
#include "platform/com/sink.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::engine::test {

namespace fs = std::filesystem;
// The hives, folders and engine start of the platform's test support.
using namespace zv::test;

struct FiredEvent {
    IID iid;
    DISPID id;
    std::vector<Variant> args;  // by-reference arguments dereferenced
};

// Connects one sink per event interface and records every call in order.
class EventRecorder {
public:
    // Answers for events that ask the host something: set before the call.
    std::function<void(DISPID, std::vector<Variant>&)> onPageEvent;
    std::function<void(DISPID, std::vector<Variant>&)> onPropertiesEvent;
    std::function<void(DISPID, std::vector<Variant>&)> onApplicationEvent;
    std::function<void(DISPID, std::vector<Variant>&)> onPagesEvent;

    void watch(IUnknown* source, const IID& iid);
    const std::vector<FiredEvent>& events() const { return events_; }
    std::vector<FiredEvent> of(const IID& iid) const;
    void clear() { events_.clear(); }

private:
    std::vector<FiredEvent> events_;
    std::vector<std::unique_ptr<zv::EventConnection>> connections_;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // A copy of the built Demo project in a temporary folder, opened in the engine.
    void openDemo();
    // A copy of the built Demo project that the test changes before it opens it.
    fs::path demoCopy();
    // Opens a project file; asserts success.
    void open(const fs::path& zvs);
    ComPtr<IZVPage> page(const std::string& relative);
    ComPtr<IZVComponent> component(IZVPage* page, const std::string& name);
    std::string lastError();
    fs::path projectFolder() const { return folder_; }

    static std::string read(const fs::path& p) { return zv::test::readFile(p); }
    static std::map<std::string, std::string> snapshot(const fs::path& folder);
    // The names of the files that differ between two snapshots (for short failure messages).
    static std::string differing(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b);

    PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    TempDir temp;
    ComPtr<IZVApplication> app;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;

private:
    fs::path folder_;
};

// The text of a Bstr out value.
std::string str(const Bstr& b);
// Whether two interface pointers name one object.
bool same(IUnknown* a, IUnknown* b);

}  // namespace zv::engine::test
