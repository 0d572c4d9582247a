#pragma once
// What the view tests share: a private registry (the engine, options and
// translations registered, the project dialogs not, so that no dialog shows),
// a scripted user interface, the engine with a copy of the Demo project open,
// pages written into it, and waiting with a deadline.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/zvom.h"
#include "common/zvviews.h"
#include "platform/com/comptr.h"
#include "platform/com/sink.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::views::test {

namespace fs = std::filesystem;

// Polls with short waits until done() or a generous deadline; false on the deadline.
bool waitFor(const std::function<bool()>& done, int deadlineMs = 20000);
std::string str(const Bstr& b);
// Occurrences of what in text.
int count(const std::string& text, const std::string& what);

// Records the events of one outgoing interface, arguments dereferenced.
class Recorder {
public:
    struct Event {
        DISPID id;
        std::vector<Variant> args;
    };
    std::function<void(DISPID, std::vector<Variant>&)> onEvent;

    void watch(IUnknown* source, const IID& events);
    std::vector<Event> of(DISPID id) const;
    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
    std::unique_ptr<zv::EventConnection> connection_;
};

class ViewsTest : public ::testing::Test {
protected:
    ViewsTest();
    ~ViewsTest() override;

    // Writes a page with this HTML into the project folder (and nothing else in it).
    fs::path writePage(const std::string& name, const std::string& html);
    // Writes and opens a page; the engine shows it in its design sheet.
    ComPtr<IZVPage> openPage(const std::string& name, const std::string& html);
    ComPtr<IZVPage> demoPage(const std::string& relative);
    // The page's text in the engine, after asking the host for its edits.
    std::string engineHtml(IZVPage* page);
    std::string lastError();

    zv::test::PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    zv::test::TempDir temp;
    fs::path folder;
    ComPtr<IZVApplication> app;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;
};

}  // namespace zv::views::test
