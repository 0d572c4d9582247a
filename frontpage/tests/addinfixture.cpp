/*
 * Sets up each add-in test over a private registry and a fresh copy of the Demo project. The first
 * fixture in the process registers the base modules through their DllRegisterServer entry points,
 * removes the dialogs class and keeps the machine hive's bytes. Every later fixture writes those
 * bytes back instead, so all tests start from the same hive. Each fixture then runs the installer
 * for the user's add-in key and installs the scripted UI. startHost must run before button, click,
 * enabled or openEnginePage, which all go through app.
 */
#include "addinfixture.h"

#include <dlfcn.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "platform/com/classregistry.h"
#include "platform/paths/files.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/demoengine.h"
#include "platform/registry/registry.h"

namespace zv::frontpage::test {
namespace {

void* openModule(const std::string& name)
{
    fs::path module = zv::test::buildRoot() / ("lib" + name + ".so");
    // RTLD_NOW resolves every symbol at load, so a library with missing symbols fails here rather
    // than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the failure is recorded and the caller sees nullptr.
    EXPECT_NE(handle, nullptr) << module << ": " << ::dlerror();
    return handle;
}

void registerModule(const std::string& name)
{
    void* handle = openModule(name);
    // A failed load is already recorded by openModule; returning avoids dlsym on a null handle.
    if (!handle) return;
    auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllRegisterServer"));
    ASSERT_NE(fn, nullptr) << name;
    ASSERT_EQ(fn(), S_OK) << name;
}

}  // namespace

std::string pageHtml(const fs::path& pageFile)
{
    std::string file = zv::test::readFile(pageFile);
    size_t from = file.find("<![CDATA[");
    if (from == std::string::npos) return {};
    // Skips the 9 characters of "<![CDATA[". For "x<![CDATA[ab]]>", from is 1+9=10, "]]>" is at
    // 12, and substr(10, 2) gives "ab".
    from += 9;
    return file.substr(from, file.find("]]>", from) - from);
}

bool registerOptionalModule(const std::string& name)
{
    // A library missing from the build is skipped with false; true only means registration was
    // attempted, since its failures go to gtest.
    if (!fs::exists(zv::test::buildRoot() / ("lib" + name + ".so"))) return false;
    registerModule(name);
    return true;
}

int registerPaneModules()
{
    int n = 0;
    for (const char* m : {"ZVProjectExplorer", "ZVProperties", "ZVToolBox", "ZVViews", "zvedax", "MarkupKit"}) {
        // Counts only the modules whose library exists, so the total depends on what this build
        // produced.
        if (!fs::exists(zv::test::buildRoot() / ("lib" + std::string(m) + ".so"))) continue;
        registerModule(m);
        ++n;
    }
    return n;
}

AddInTest::AddInTest()
{
    // Static, so it outlives each fixture. Unregistering before the snapshot keeps the dialogs
    // class out of every restored hive.
    static std::string registered;
    if (registered.empty()) {
        for (const char* m : {"ZVOptions", "ZVLang", "zvproject", "zv4fp3"}) registerModule(m);
        // The project dialogs would open windows of their own.
        unregisterProgId("ZVDialogs.DialogsMngr");
        registered = zv::test::readFile(hives.machineHive());
    } else {
        EXPECT_EQ(zv::paths::writeFileAtomically(hives.machineHive().string(), registered, 0644), 0);
    }
    // The user's add-in key, as installing writes it.
    auto installed = zv::test::runProgram(
        {(zv::test::buildRoot() / "zvregsvr").string(), "-i", (zv::test::buildRoot() / "libzv4fp3.so").string()});
    EXPECT_EQ(installed.exitCode, 0) << installed.output;
    uiScope = std::make_unique<zv::ui::ScopedInstall>(&ui);
    demo = zv::test::copyDemo(temp);
}

AddInTest::~AddInTest()
{
    stopHost();
    processEvents();
}

int AddInTest::startHost(const char16_t* version)
{
    app = zv::fphost::CHostApp::create(version);
    addins = std::make_unique<zv::fphost::AddInManager>(app.get());
    return addins->loadRegistered();
}

void AddInTest::stopHost()
{
    // The manager is reset before app because it was built around app.get().
    addins.reset();
    app = nullptr;
}

zv::fphost::CCommandBarControlImpl* AddInTest::button(const std::u16string& tag, LONG type) const
{
    // Answers the first control with the tag whose type matches, or nullptr when none does.
    for (auto* c : app->commandBars()->withTag(tag))
        if (c->type() == type) return c;
    return nullptr;
}

void AddInTest::click(const std::u16string& tag)
{
    auto* b = button(tag);
    // On failure the ASSERT returns from click before the control is used.
    ASSERT_TRUE(b) << Bstr(tag).toUtf8();
    app->commandBars()->click(b);
}

bool AddInTest::enabled(const std::u16string& tag) const
{
    auto all = app->commandBars()->withTag(tag);
    // A tag with no controls counts as disabled; otherwise every control with the tag must be
    // enabled.
    if (all.empty()) return false;
    for (auto* c : all)
        if (!c->enabled()) return false;
    return true;
}

zv::fphost::CHostPageWindow* AddInTest::openEnginePage(zv::fphost::CHostWeb* web, const std::string& file)
{
    // Queues the path for the scripted UI's next file prompt, which the click's command then
    // consumes.
    ui.pushPath((demo / file).string());
    click(u"zv_open_page");
    return web && web->window() ? web->window()->activePage() : nullptr;
}

int AddInTest::visibleToolWindows(const QString& title)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) ++n;
    return n;
}

bool AddInTest::clickWhenEnabled(const std::u16string& tag)
{
    QElapsedTimer clock;
    clock.start();
    while (!enabled(tag) && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Checked again because the loop may have ended on the timeout.
    if (!enabled(tag)) return false;
    click(tag);
    return true;
}

void AddInTest::processEvents() { QCoreApplication::processEvents(); }

}  // namespace zv::frontpage::test
