/*
 * Builds the surroundings of the shell tests. ShellTestEnv passes its settings to the test module
 * through environment variables (the log file, engine faults, view variant and dialog result) and
 * registers the module's classes in the private hives in place of the real ones. It also writes
 * ProgID entries so that lookups by name reach those classes, and its destructor unsets the
 * variables. The logger's file is read back line by line and filtered by prefix. For the parts'
 * tests, Site registers system modules, Engine starts the engine and fetches its options and
 * translation objects, and FakeView records commands and answers from its tables.
 */
#include "shelltestenv.h"
#include "platform/testsupport/testenv.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include <gtest/gtest.h>

#include "common/logger.h"
#include "common/tamsinhtmldialog.h"
#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "common/zvviews.h"
#include "platform/com/classregistry.h"
#include "platform/com/module.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/demoengine.h"
#include "platform/testsupport/registration.h"

namespace fs = std::filesystem;

namespace zv::shell::test {

namespace {

// The test module's path comes from a compile-time definition; without it the path is empty.
fs::path testModule()
{
#ifdef ZV_SHELL_TEST_MODULE
    return ZV_SHELL_TEST_MODULE;
#else
    return {};
#endif
}

}  // namespace

fs::path TestHome::copyDemo() { return zv::test::copyDemo(dir_) / "Demo.zvs"; }

// log_ can use dir() because the TestHome base, and with it the temporary folder, is built before
// the members.
ShellTestEnv::ShellTestEnv() : log_(dir().path() / "log.txt")
{
    // The third argument, 1, replaces any value an earlier environment left behind.
    setenv("ZV_SHELL_TEST_LOG", log_.c_str(), 1);
    setVariables_ = {"ZV_SHELL_TEST_LOG"};
    // Every trace lands in the log file, and no logger program is started.
    registerTestClass(CLSID_LoggerCtrl, "Logger", false);
}

ShellTestEnv::~ShellTestEnv()
{
    // The other four variables are unset whether or not a use call set them; unsetting a variable
    // that does not exist is not an error.
    for (const std::string& v : setVariables_) unsetenv(v.c_str());
    unsetenv("ZV_SHELL_TEST_ENGINE");
    unsetenv("ZV_SHELL_TEST_VIEW");
    unsetenv("ZV_SHELL_TEST_CANCLOSE");
    unsetenv("ZV_SHELL_TEST_DIALOG_RESULT");
}

void ShellTestEnv::registerTestClass(const GUID& clsid, const char* name, bool control)
{
    // Only the view and pane classes are flagged as controls; the rest register with no flags.
    zv::ClassInfo info{clsid, "ShellTest", name, "shell test class", nullptr, control ? zv::kControl : zv::kNoFlags};
    zv::registerClass(info, testModule().string(), false);
}

void ShellTestEnv::useTestEngine(const std::string& faults)
{
    setenv("ZV_SHELL_TEST_ENGINE", faults.c_str(), 1);
    registerTestClass(CLSID_ZVOMApplication, "Engine", false);
    // The engine is still reached by its own ProgID.
    zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\ZVOM.Application\\CLSID", "",
                       CLSID_ZVOMApplication.toString());
}

void ShellTestEnv::useTestView(const std::string& variant)
{
    setenv("ZV_SHELL_TEST_VIEW", variant.c_str(), 1);
    registerTestClass(CLSID_ZVView, "View", true);
}

void ShellTestEnv::useTestDialogs(const std::string& result)
{
    // An empty result removes the variable instead of setting it to empty, so a value left by an
    // earlier call does not carry over.
    if (result.empty())
        unsetenv("ZV_SHELL_TEST_DIALOG_RESULT");
    else
        setenv("ZV_SHELL_TEST_DIALOG_RESULT", result.c_str(), 1);
    registerTestClass(CLSID_HTMLDialog2, "Dialog", false);
    zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\TamsinHTMLDialog.HTMLDialog2\\CLSID", "",
                       CLSID_HTMLDialog2.toString());
}

void ShellTestEnv::useTestPanes(bool keepMessagesView)
{
    for (const char* clsid : {"{5F624861-A1AA-47E6-BA5E-DC1F85A750DC}", "{0C7B57A0-62F0-4E95-AC46-9B2C57C66D87}",
                              "{E4416C91-7669-4C73-9E7D-D4BB335CDEB7}", "{0EED7EFF-B661-459B-B1B0-38891C0DFD2B}"}) {
        // With keepMessagesView the fourth class is skipped, so its registration from the build's
        // registry stays in place.
        if (keepMessagesView && std::string_view(clsid) == "{0EED7EFF-B661-459B-B1B0-38891C0DFD2B}") continue;
        CLSID id{};
        CLSIDFromString(clsid, &id);
        registerTestClass(id, "Pane", true);
    }
}

void ShellTestEnv::unregister(const GUID& clsid)
{
    // Removes the class from both the machine and the user hives, so no registration is left to be
    // found.
    zv::reg::deleteTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\" + clsid.toString());
    zv::reg::deleteTree(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\" + clsid.toString());
}

std::vector<std::string> ShellTestEnv::logLines() const
{
    std::vector<std::string> lines;
    // A missing log, as after clearLog, reads as no lines.
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<int> ShellTestEnv::frameworkCodes() const
{
    std::vector<int> codes;
    const std::string prefix = "code 0 Framework ";
    for (const std::string& line : logLines())
        if (line.rfind(prefix, 0) == 0) codes.push_back(std::stoi(line.substr(prefix.size())));
    return codes;
}

// This overload of fs::remove returns false without throwing when no log exists.
void ShellTestEnv::clearLog() const { fs::remove(log_); }

std::vector<std::string> ShellTestEnv::calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : logLines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// --- the parts' surroundings

bool registerModule(const std::string& name)
{
    // ADD_FAILURE marks the test as failed but lets it continue, so one missing module does not
    // stop the others from being registered.
    const ::testing::AssertionResult done = zv::test::registerModule(zv::test::buildRoot() / ("lib" + name + ".so"));
    if (!done) ADD_FAILURE() << done.message();
    return done;
}

Site::Site(bool dialogs)
{
    for (const char* m : {"ZVOptions", "ZVLang", "zvproject"}) registerModule(m);
    if (dialogs)
        for (const char* m : {"TamsinDialog", "TamsinHTMLDialog"}) registerModule(m);
}

Engine::Engine()
{
    // When the engine does not start, every pointer stays empty and the options and translations
    // are never fetched.
    if (!zv::test::startEngine(app, project, pages)) return;
    ComPtr<IDispatch> o, t;
    app->get_Options(o.put());
    // Options and translations are reached through IDispatch; a missing object or a failed query
    // leaves the pointer empty.
    if (o) o->QueryInterface(uuidof<IOptionsData>(), options.putVoid());
    app->get_Translations(t.put());
    if (t) t->QueryInterface(uuidof<IZVTranslations>(), translations.putVoid());
    if (translations) translations->put_returnEmpty(VARIANT_TRUE);
}

fs::path Engine::openDemo(const zv::test::TempDir& dir) { return zv::test::openDemoCopy(app.get(), dir) / "Demo.zvs"; }

HRESULT FakeView::execCommand(LONG command, const Variant& in, Variant* out)
{
    // Recording comes first and onExec runs before the failure check, so a failing command is
    // still recorded and still seen by onExec, and out is left untouched.
    execs.push_back({command, in});
    if (onExec) onExec(command, in);
    if (failing.count(command)) return E_FAIL;
    auto it = results.find(command);
    // A command with no entry in results answers with an empty Variant.
    if (out) *out = it == results.end() ? Variant() : it->second;
    return S_OK;
}

HRESULT FakeView::queryStatus(LONG command, LONG* s)
{
    ++statusQueries;
    // Status failures are keyed by the negated command, so an entry of -7 fails only the status
    // query of command 7. For command 0 both keys are 0, so listing 0 fails both its execution and
    // its query.
    if (failing.count(-command)) return E_FAIL;
    // An unknown command answers 0, and on failure *s is never written.
    auto it = status.find(command);
    *s = it == status.end() ? 0 : it->second;
    return S_OK;
}

std::vector<LONG> FakeView::sent() const
{
    std::vector<LONG> out;
    for (const Exec& e : execs) out.push_back(e.command);
    return out;
}

}  // namespace zv::shell::test
