// The launcher through the class registry, with a dialog host of the tests'
// own registered in place of the real one: where the page's translations come
// from, what a missing page does, and the launcher's registration and safety.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/tamsindialog.h"
#include "common/tamsinhtmldialog.h"
#include "fakeengine.h"
#include "fakehost.h"
#include "printvariant.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"
#include "platform/ui/uiservices.h"

namespace fs = std::filesystem;

namespace zv::htmldialogs::test {
namespace {

// Loads and registers the fake host module so that asking the registry for the dialog host yields
// CFakeHost. It then creates the launcher by its version-free progid and writes a page that
// exists, so a test reaches the host unless it passes another path.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* module = dlopen(ZV_FAKE_HOST_MODULE, RTLD_NOW);
        // The module's path comes from the build as ZV_FAKE_HOST_MODULE.
        ASSERT_TRUE(module) << dlerror();
        auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
        auto logFn = reinterpret_cast<FakeHostLogFn>(dlsym(module, "zvFakeHostLog"));
        ASSERT_TRUE(reg && logFn);
        // Registration must succeed before the launcher is created, or the launcher would not find
        // the fake under the host's class id.
        ASSERT_EQ(reg(), S_OK);
        // A second dlopen of an already loaded library gives the same copy, so the log carries
        // counts and calls from earlier tests and is reset here.
        log = logFn();
        *log = FakeHostLog();
        ASSERT_EQ(zv::createInstance("TamsinHTMLDialog.HTMLDialog2", &launcher), S_OK);
        page = dir.write("page.html", "<html></html>").string();
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir dir;
    // ScriptedUi, installed by scope, records message boxes instead of showing them; tests read
    // them back through ui.calls().
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    FakeHostLog* log = nullptr;
    ComPtr<ITamsinHTMLDialog> launcher;
    std::string page;
};

// Passes an object as a script would, as a VT_DISPATCH Variant, rather than as IUnknown or by
// reference, which the launcher does not search.
Variant dispatchOf(IUnknown* object)
{
    ComPtr<IDispatch> d;
    object->QueryInterface(IID_IDispatch, d.putVoid());
    return Variant(d.get());
}

// The cases pin the search order. An application in any argument wins. Among objects, argument 3
// is tried before 1 and 1 before 2. A reference counts only in argument 1 and loses to any object.
// An object without an application ends the search with nothing.
TEST_F(Launcher, FindsTheTranslationsThroughTheArguments)
{
    auto trA = Translations::create();  // the first application's
    auto trB = Translations::create();  // the second application's
    auto appA = Application::create(trA.get());
    auto appB = Application::create(trB.get());
    auto objA = Object::create(appA.get());
    auto objB = Object::create(appB.get());
    // Its get_Application answers E_FAIL with a null pointer, so the case expects no translations
    // rather than a search that goes on.
    auto orphan = Object::create(nullptr);  // an object without application
    auto refA = ObjectRef::create(dispatchOf(objA->identity()).pdispVal());
    auto emptyRef = ObjectRef::create(nullptr);
    // A dispatch object that is neither object, application nor reference, so the launcher must
    // pass over it.
    auto other = Translations::create();  // a dispatch object of no engine interface

    const Variant none;
    IUnknown* const noObject = nullptr;
    struct Case {
        const char* what;
        Variant a1, a2, a3;
        IUnknown* expected;
    };
    IDispatch* nothing = nullptr;
    // A by-reference slot that holds a null dispatch, to check that the launcher does not follow
    // it.
    Variant byRefObj = Variant::byRef(VT_DISPATCH, &nothing);
    ComPtr<IDispatch> objADisp = dispatchOf(objA->identity()).pdispVal();
    IDispatch* objARaw = objADisp.get();
    Variant byRefA = Variant::byRef(VT_DISPATCH, &objARaw);
    // The same object typed as VT_UNKNOWN, which the launcher does not look into.
    Variant unknownA(static_cast<IUnknown*>(objA->identity()));

    const Case cases[] = {
        {"an object in argument 1", dispatchOf(objA->identity()), none, none, trA->identity()},
        {"argument 3 before 1", dispatchOf(objA->identity()), none, dispatchOf(objB->identity()), trB->identity()},
        {"argument 1 before 2", dispatchOf(objA->identity()), dispatchOf(objB->identity()), none, trA->identity()},
        {"an application in 3 wins over an object in 1", dispatchOf(objA->identity()), none,
         dispatchOf(appB->identity()), trB->identity()},
        {"an application in 2 wins over an object in 3", none, dispatchOf(appA->identity()),
         dispatchOf(objB->identity()), trA->identity()},
        {"a reference in 1", dispatchOf(refA->identity()), none, none, trA->identity()},
        {"a reference only counts in 1", none, dispatchOf(refA->identity()), none, noObject},
        {"an object anywhere beats a reference", dispatchOf(refA->identity()), dispatchOf(objB->identity()), none,
         trB->identity()},
        {"a reference to nothing", dispatchOf(emptyRef->identity()), none, none, noObject},
        {"an object without application decides: none", dispatchOf(orphan->identity()), none, none, noObject},
        {"other objects are skipped", dispatchOf(other->identity()), Variant(u"text"), Variant(3), noObject},
        {"by reference is not searched", byRefA, none, none, noObject},
        {"as IUnknown is not searched", unknownA, none, none, noObject},
        {"a null object", Variant(static_cast<IDispatch*>(nullptr)), byRefObj, none, noObject},
    };
    for (const Case& c : cases) {
        // Only the call list is cleared per case; the default answer S_OK stays, which is what the
        // next line expects.
        log->calls.clear();
        Variant a1 = c.a1, a2 = c.a2, a3 = c.a3, out;
        ASSERT_EQ(launcher->ShowHTMLDialog(Bstr(page), &a1, &a2, &a3, &out), S_OK) << c.what;
        ASSERT_EQ(log->calls.size(), 1u) << c.what;
        // The launcher hands the translation service to the host through put_customObject before
        // showing, and the fake copies it into each call record.
        const ComPtr<IDispatch>& got = log->calls[0].customObject;
        if (c.expected) {
            // IsSameObject compares identities, since the recorded pointer is an IDispatch while
            // the expected one is the object's IUnknown.
            EXPECT_TRUE(got && IsSameObject(got.get(), c.expected)) << c.what;
        } else {
            EXPECT_FALSE(got) << c.what;
        }
    }
}

// Answers, including S_FALSE and a failure code, come back as the host gave them. Missing
// arguments reach the host missing, and present ones reach it with their values.
TEST_F(Launcher, HandsTheCallOnUnchanged)
{
    struct Case {
        HRESULT answer;
        Variant result;
    };
    for (const Case& c : {Case{S_OK, Variant(u"#102030")}, Case{S_FALSE, Variant()}, Case{E_ACCESSDENIED, Variant()}}) {
        log->calls.clear();
        log->answer = c.answer;
        log->result = c.result;
        // out starts non-empty so that the empty results of the last two cases show the host's
        // value replacing it.
        Variant a2(u"two"), out(u"before");
        EXPECT_EQ(launcher->ShowHTMLDialog(Bstr(page), nullptr, &a2, nullptr, &out), c.answer);
        EXPECT_EQ(out, c.result);
        ASSERT_EQ(log->calls.size(), 1u);
        const FakeHostCall& call = log->calls[0];
        EXPECT_EQ(call.path, Bstr(page));
        EXPECT_FALSE(call.hasArg[0]);
        EXPECT_TRUE(call.hasArg[1]);
        EXPECT_EQ(call.args[1], Variant(u"two"));
        EXPECT_FALSE(call.hasArg[2]);
        EXPECT_TRUE(call.hasOut);
    }
    // Without a result pointer.
    EXPECT_EQ(launcher->ShowHTMLDialog(Bstr(page), nullptr, nullptr, nullptr, nullptr), log->answer);
    EXPECT_FALSE(log->calls.back().hasOut);
}

// A page that is not there is reported with one error box and answers S_FALSE. No host is ever
// created, and out is left as it was.
TEST_F(Launcher, AMissingPageShowsTheTranslatedBoxAndNoDialog)
{
    // The message's %s is filled from the first element of the argument array the launcher passes,
    // as in the Translations fake, so the text shows the full missing path.
    auto tr = Translations::create(std::map<std::u16string, std::u16string>{{u"TAMSIN_HTML_NOFILE", u"Missing: %s"},
                                                                            {u"OM_ERROR_TITLE", u"Oops"}});
    auto app = Application::create(tr.get());
    const std::string gone = (dir / "gone.html").string();

    Variant a1 = dispatchOf(app->identity()), out(u"untouched");
    EXPECT_EQ(launcher->ShowHTMLDialog(Bstr(gone), &a1, nullptr, nullptr, &out), S_FALSE);
    EXPECT_EQ(out, Variant(u"untouched"));
    EXPECT_EQ(log->created, 0);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Missing: " + gone);
    EXPECT_EQ(ui.calls()[0].caption, "Oops");
    EXPECT_EQ(ui.calls()[0].type, MB_OK | MB_ICONERROR);

    // Without an engine object the box is not empty: it names the page in English.
    ui.clear();
    // An empty path with no engine object gets the built-in English text; the double space is
    // where the empty path goes.
    EXPECT_EQ(launcher->ShowHTMLDialog(Bstr(), nullptr, nullptr, nullptr, &out), S_FALSE);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "The dialog page  cannot be found.");
    EXPECT_EQ(ui.calls()[0].caption, "Error");
    EXPECT_EQ(log->created, 0);
}

// A folder named like a page fails with E_INVALIDARG. It shows no box, clears out and leaves an
// error record that names the launcher's versioned progid and the path.
TEST_F(Launcher, AFolderIsAFailureNotADialog)
{
    fs::create_directories(dir / "folder.html");
    Variant out(u"x");
    // Cleared first so that the record read below is the one this call set.
    zv::clearErrorInfo();
    EXPECT_EQ(launcher->ShowHTMLDialog(Bstr((dir / "folder.html").string()), nullptr, nullptr, nullptr, &out),
              E_INVALIDARG);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(log->created, 0);
    EXPECT_TRUE(ui.calls().empty());
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr source, description;
    info->GetSource(&source);
    info->GetDescription(&description);
    EXPECT_EQ(source, Bstr(u"TamsinHTMLDialog.HTMLDialog2.1"));
    EXPECT_NE(description.toUtf8().find("folder.html"), std::string::npos);
}

TEST_F(Launcher, ComponentsPathsAreWrittenTheWindowsWay)
{
    // The build's own components folder; its pages are named with any case.
    const fs::path components = zv::test::buildRoot() / "Components";
    // The page exists under this exact case, so success with the lowercase, backslash-separated
    // path shows that the launcher mapped both.
    ASSERT_TRUE(fs::exists(components / "Dialogs/HTML/Standard/Color/ColorDlg.html"));
    const std::string path = components.string() + "\\Dialogs\\HTML\\Standard\\Color\\colordlg.html";
    Variant out;
    EXPECT_EQ(launcher->ShowHTMLDialog(Bstr(path), nullptr, nullptr, nullptr, &out), S_OK);
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_TRUE(ui.calls().empty());
}

// Only the untrusted-caller option is offered, and it starts off. Once set through IDispatch, it
// reads back as set on the launcher's own interface. The untrusted-data option is refused, and any
// other interface gets E_NOINTERFACE.
TEST_F(Launcher, IsSafeForUntrustedCallersOnly)
{
    ComPtr<IObjectSafety> safety = launcher.as<IObjectSafety>();
    ASSERT_TRUE(safety);
    // Filled with a value no call answers, so the checks see that both outputs were written.
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(uuidof<ITamsinHTMLDialog>(), &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                                INTERFACESAFE_FOR_UNTRUSTED_DATA),
              E_FAIL);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(uuidof<ITamsinDialogCtrl>(), &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(uuidof<ITamsinDialogCtrl>(), 1, 1), E_NOINTERFACE);
}

// Both servers' progids resolve, the versioned and bare forms to the same class. Only the launcher
// may be created from pages.
TEST_F(Launcher, RegistrationOfBothServers)
{
    struct Case {
        const char* progid;
        CLSID clsid;
        bool fromPages;
    };
    const Case cases[] = {
        {"TamsinHTMLDialog.HTMLDialog2", CLSID_HTMLDialog2, true},
        {"TamsinHTMLDialog.HTMLDialog2.1", CLSID_HTMLDialog2, true},
        {"TamsinDialog.TamsinExternal", CLSID_TamsinExternal, false},
        {"TamsinDialog.WBHost.1", CLSID_WBHost, false},
    };
    for (const Case& c : cases) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(std::string_view(c.progid), &clsid), S_OK) << c.progid;
        EXPECT_EQ(clsid, c.clsid) << c.progid;
        EXPECT_EQ(zv::isCreatableFromPages(clsid), c.fromPages) << c.progid;
    }
    // Registered, but only the dialog host makes them.
    for (const CLSID& clsid : {CLSID_TamsinExternal, CLSID_WBHost}) {
        ComPtr<IUnknown> object;
        // The two classes of the dialog host are registered yet refuse creation by callers.
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.putVoid()),
                  CLASS_E_CLASSNOTAVAILABLE);
    }
}

}  // namespace
}  // namespace zv::htmldialogs::test
