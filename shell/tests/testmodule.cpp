// Classes the shell's tests register in their private hives in place of the
// real ones, each misbehaving in one way the test names through the
// environment:
//  - a logger (LoggerCtrl) that appends each entry to $ZV_SHELL_TEST_LOG;
//  - an engine (ZVOM.Application) that wraps the stand-in engine and changes
//    what $ZV_SHELL_TEST_ENGINE says (comma-separated words);
//  - a page view (ZVViews.ZVView) shaped by $ZV_SHELL_TEST_VIEW ("record": the
//    build's own page view, with the commands it is sent written down);
//  - a dialog-page launcher (TamsinHTMLDialog.HTMLDialog2) that writes down each
//    page asked for and answers $ZV_SHELL_TEST_DIALOG_RESULT, without a window.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include <dlfcn.h>

#include <QKeyEvent>
#include <QLabel>

#include "common/logger.h"
#include "common/tamsinhtmldialog.h"
#include "common/zvom.h"
#include "common/zvviews.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/errorinfo.h"
#include "platform/com/module.h"
#include "platform/control/controlwindowqt.h"
#include "platform/testsupport/engineforwarding.h"

namespace zv::shell::test {

namespace {

// Returns an empty string when the variable is unset, so callers cannot tell an unset variable
// from one set to nothing.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Wraps both the list and the word in commas so only whole words match: with
// ZV_SHELL_TEST_ENGINE="no-project,no-toolbox", the search for ",no-project," in
// ",no-project,no-toolbox," succeeds, while the word "project" would not match.
bool engineFlag(const std::string& word)
{
    const std::string flags = "," + env("ZV_SHELL_TEST_ENGINE") + ",";
    return flags.find("," + word + ",") != std::string::npos;
}

// Opens the log file in append mode on every call and writes one line, so entries from all the
// classes here land in the order the calls happen; nothing is written when ZV_SHELL_TEST_LOG is
// unset or empty.
void record(const std::string& line)
{
    const std::string file = env("ZV_SHELL_TEST_LOG");
    if (file.empty()) return;
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
}

// --- the logger ----------------------------------------------------------------

class CRecordingLogger : public ComObject<CRecordingLogger, ILoggerCtrl> {
public:
    // Writes "trace <level> <module> <info>" and always succeeds.
    HRESULT Trace(_TLevel level, const Bstr& module, const Bstr& info) override
    {
        record("trace " + std::to_string(level) + " " + module.toUtf8() + " " + info.toUtf8());
        return S_OK;
    }
    // Not recorded; it only succeeds.
    HRESULT DoOptions() override { return S_OK; }
    // Writes "code <level> <module> <code>", with the numeric code in place of the info text.
    HRESULT Trace2(_TLevel level, const Bstr& module, INT code) override
    {
        record("code " + std::to_string(level) + " " + module.toUtf8() + " " + std::to_string(code));
        return S_OK;
    }
};

// --- the engine ----------------------------------------------------------------

ComPtr<IZVApplication> createRealEngine()
{
    // Loads libzvproject.so from $ZV_ROOT and asks its own DllGetClassObject for the application
    // class factory. It returns null when the library does not load or the factory cannot be had,
    // and create treats a null engine as failure.
    const std::string path = env("ZV_ROOT") + "/libzvproject.so";
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // rather than on a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW);
    if (!module) return nullptr;
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    if (!get || FAILED(get(CLSID_ZVOMApplication, IID_IClassFactory, factory.putVoid()))) return nullptr;
    ComPtr<IZVApplication> app;
    factory->CreateInstance(nullptr, uuidof<IZVApplication>(), app.putVoid());
    return app;
}

// Forwards everything to the stand-in engine but what the flags change. Other
// interfaces (the connection points) are the inner engine's own.
class CTestEngine : public zv::test::Forward<IZVApplication> {
public:
    // The object starts with one reference. QueryInterface adds the caller's, and Release then
    // drops the starting one, so on success the caller holds the only reference. When
    // QueryInterface fails, that Release deletes the object. It returns E_FAIL when no inner
    // engine can be made.
    static HRESULT create(REFIID riid, void** ppv)
    {
        ComPtr<IZVApplication> inner = createRealEngine();
        if (!inner) return E_FAIL;
        auto* self = new CTestEngine(std::move(inner));
        HRESULT hr = self->QueryInterface(riid, ppv);
        self->Release();
        return hr;
    }

    // IUnknown, IDispatch and IZVApplication are answered with this wrapper, so calls through them
    // reach the overrides below. Every other IID goes to the inner engine, whose own objects (such
    // as its connection points) are returned unwrapped.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == uuidof<IZVApplication>()) {
            *ppv = static_cast<IZVApplication*>(this);
            AddRef();
            return S_OK;
        }
        return inner()->QueryInterface(riid, ppv);
    }
    // The count is atomic, so AddRef and Release may be called from several threads.
    ULONG AddRef() override { return ++refs_; }
    // Returns the value read after the decrement, so no member is touched once the object has
    // deleted itself.
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    // The call is recorded before any flag is checked, so the log shows it even when it fails. The
    // flags are tested in this order, and the first one set wins. "initialize-false" returns the
    // success code S_FALSE without starting the inner engine. "initialize-error" fails with error
    // info. "initialize-silent" fails with the error info cleared, so the caller has no
    // description.
    HRESULT Initialize(LONG window, LONG flags) override
    {
        record("engine Initialize " + std::to_string(window) + " " + std::to_string(flags));
        if (engineFlag("initialize-false")) return S_FALSE;
        if (engineFlag("initialize-error"))
            return zv::reportError(E_FAIL, "ShellTest.Engine", "The engine cannot start.");
        if (engineFlag("initialize-silent")) {
            zv::clearErrorInfo();
            return E_FAIL;
        }
        return inner()->Initialize(window, flags);
    }
    HRESULT get_Project(IZVProject** pVal) override
    {
        // Each "no-…" flag makes the getter return S_FALSE with a null object, in place of the
        // inner engine's object.
        if (engineFlag("no-project")) return none(pVal);
        return inner()->get_Project(pVal);
    }
    HRESULT get_ToolBoxData(IZVToolBoxData** pVal) override
    {
        if (engineFlag("no-toolbox")) return none(pVal);
        return inner()->get_ToolBoxData(pVal);
    }
    HRESULT get_StatusBar(IZVStatusBar** pVal) override
    {
        if (engineFlag("no-statusbar")) return none(pVal);
        return inner()->get_StatusBar(pVal);
    }
    HRESULT get_MessagesWindow(IZVMessagesWindow** pVal) override
    {
        if (engineFlag("no-messages")) return none(pVal);
        return inner()->get_MessagesWindow(pVal);
    }
    HRESULT get_PropertiesWindow(IZVPropertiesWindow** pVal) override
    {
        // "no-properties" is checked first, so with both flags set the getter returns no window
        // rather than an error.
        if (engineFlag("no-properties")) return none(pVal);
        if (engineFlag("properties-raises"))
            return zv::reportError(E_FAIL, "ShellTest.Engine", "The properties window is broken.");
        return inner()->get_PropertiesWindow(pVal);
    }
    // With "options-wrong", the caller gets the inner engine's status bar as an IDispatch, an
    // object of the wrong kind, together with S_OK.
    HRESULT get_Options(IDispatch** pVal) override
    {
        if (engineFlag("no-options")) return none(pVal);
        if (engineFlag("options-wrong")) {
            // An object that is not an options store.
            ComPtr<IZVStatusBar> bar;
            inner()->get_StatusBar(bar.put());
            *pVal = ComPtr<IDispatch>(bar.get()).detach();
            return S_OK;
        }
        return inner()->get_Options(pVal);
    }
    HRESULT get_Translations(IDispatch** pVal) override
    {
        if (engineFlag("no-translations")) return none(pVal);
        return inner()->get_Translations(pVal);
    }
    // Quit and the methods after it consult no flag; they only write a line and forward to the
    // inner engine.
    HRESULT Quit() override
    {
        record("engine Quit");
        return inner()->Quit();
    }

    HRESULT OpenProjectFile(const Bstr& path) override
    {
        record("engine OpenProjectFile " + path.toUtf8());
        return inner()->OpenProjectFile(path);
    }
    HRESULT OpenProject(LONG atStart) override
    {
        record("engine OpenProject " + std::to_string(atStart));
        return inner()->OpenProject(atStart);
    }
    HRESULT NewProject() override
    {
        record("engine NewProject");
        return inner()->NewProject();
    }
    HRESULT NewPage(const Bstr& folder, IZVPage** pVal) override
    {
        // The folder is written in quotes, so an empty folder argument is still visible in the
        // log.
        record("engine NewPage \"" + folder.toUtf8() + "\"");
        return inner()->NewPage(folder, pVal);
    }
    HRESULT OpenPage() override
    {
        record("engine OpenPage");
        return inner()->OpenPage();
    }
    HRESULT SaveAll(LONG ask) override
    {
        record("engine SaveAll " + std::to_string(ask));
        return inner()->SaveAll(ask);
    }
    HRESULT SavePageAs() override
    {
        record("engine SavePageAs");
        return inner()->SavePageAs();
    }
    HRESULT RenameProject() override
    {
        record("engine RenameProject");
        return inner()->RenameProject();
    }
    // Only the call is written down; the address the inner engine returns is not.
    HRESULT PublishProject(Bstr* address) override
    {
        record("engine PublishProject");
        return inner()->PublishProject(address);
    }
    HRESULT PublishPage(IZVPage* page, LONG flags, Bstr* address) override
    {
        // Only the flags are written; the page object is passed on but not described.
        record("engine PublishPage " + std::to_string(flags));
        return inner()->PublishPage(page, flags, address);
    }
    HRESULT ShowAbout(LONG window) override
    {
        record("engine ShowAbout");
        return inner()->ShowAbout(window);
    }

private:
    // The constructor is private, so instances come only from create, which sets up the reference
    // count and hands out the interface.
    explicit CTestEngine(ComPtr<IZVApplication> inner) : Forward(std::move(inner)) {}
    virtual ~CTestEngine() = default;

    // Nulls the out pointer and returns S_FALSE. Because that is a success code, a caller checking
    // only SUCCEEDED would go on to use a null object.
    template <class T> static HRESULT none(T** pVal)
    {
        *pVal = nullptr;
        return S_FALSE;
    }

    // Starts at 1 for the reference create holds until it calls Release.
    std::atomic<ULONG> refs_{1};
};

// --- the page view -------------------------------------------------------------

bool viewIs(const char* variant) { return env("ZV_SHELL_TEST_VIEW") == variant; }

// The label's text marks the page view in the window.
class CViewWidget : public QLabel {
public:
    explicit CViewWidget(QWidget* parent) : QLabel(QStringLiteral("test view"), parent)
    {
        // StrongFocus lets the widget take keyboard focus by both tab and click.
        setFocusPolicy(Qt::StrongFocus);
    }
};

// A view that works: it answers every command as enabled (5055 with an
// address), keeps the engine, fires its events when told, and records calls.
class CTestView : public ComObject<CTestView, IZVView, ControlWindowImpl, ConnectionPointContainerImpl> {
public:
    // Registers the _IDesignViewEvents connection point, so the shell can find it through
    // ConnectionPointContainerImpl and advise on it.
    CTestView() { addConnectionPoint(uuidof<_IDesignViewEvents>()); }

    // Records the call, then decides. Only a non-null engine can be refused. Detaching with null
    // always succeeds, whatever ZV_SHELL_TEST_VIEW says. "refuse" sets error info; "refuse-silent"
    // clears it before failing.
    HRESULT SetApplication(IUnknown* application) override
    {
        record(std::string("view SetApplication ") + (application ? "engine" : "null"));
        if (application && viewIs("refuse"))
            return zv::reportError(E_FAIL, "ShellTest.View", "The view refused the engine.");
        if (application && viewIs("refuse-silent")) {
            zv::clearErrorInfo();
            return E_FAIL;
        }
        return S_OK;
    }
    HRESULT Activate(LONG how) override
    {
        record("view Activate " + std::to_string(how));
        return S_OK;
    }
    // Not recorded, unlike the recording view's ClosePage.
    HRESULT ClosePage() override { return S_OK; }
    // Records only the command number and ignores the option and the input. VIEWCMD_GETURL returns
    // a fixed address; every other command returns an empty Variant when an output is asked for.
    HRESULT ExecCommand(LONG command, LONG, const Variant&, Variant* out) override
    {
        record("view ExecCommand " + std::to_string(command));
        if (out) *out = command == VIEWCMD_GETURL ? Variant("http://example.test/page") : Variant();
        return S_OK;
    }
    // Reports every command as enabled, whatever its id.
    HRESULT QueryStatus(LONG, LONG* status) override
    {
        *status = DECMDF_ENABLED;
        return S_OK;
    }
    // Returns S_FALSE, which declines the close, only when ZV_SHELL_TEST_CANCLOSE is exactly "no";
    // any other value, or none, allows it.
    HRESULT CanClose() override
    {
        record("view CanClose");
        return env("ZV_SHELL_TEST_CANCLOSE") == "no" ? S_FALSE : S_OK;
    }

protected:
    QWidget* createControlWidget(QWidget* parent) override { return new CViewWidget(parent); }
    // Returning true claims the key. Only Tab with the Control bit is claimed, and the test looks
    // at that bit alone, so other modifiers held with Control do not stop the match.
    bool translateKey(const QKeyEvent& e) override
    {
        // The view uses Ctrl+Tab, as the editing sheets do.
        if (e.key() == Qt::Key_Tab && (e.modifiers() & Qt::ControlModifier)) {
            record("view key Ctrl+Tab");
            return true;
        }
        return false;
    }
};

// A control that is no page view: no IZVView.
class CNotAView : public ComObject<CNotAView, IDispatch, ControlWindowImpl> {
protected:
    // Shows the same widget as the working view, so it differs only in lacking IZVView.
    QWidget* createControlWidget(QWidget* parent) override { return new CViewWidget(parent); }
};

// A page view without the accelerator hook.
class CViewWithoutKeys : public ComObject<CViewWithoutKeys, IZVView> {
public:
    // Lacks ControlWindowImpl, so it has neither a widget nor translateKey. Every member succeeds
    // and nothing is recorded.
    HRESULT SetApplication(IUnknown*) override { return S_OK; }
    HRESULT Activate(LONG) override { return S_OK; }
    HRESULT ClosePage() override { return S_OK; }
    HRESULT ExecCommand(LONG, LONG, const Variant&, Variant*) override { return S_OK; }
    HRESULT QueryStatus(LONG, LONG* status) override
    {
        *status = DECMDF_ENABLED;
        return S_OK;
    }
    HRESULT CanClose() override { return S_OK; }
};

// What a command was sent with, as the recording view writes it down.
std::string argText(const Variant& in)
{
    // A by-reference argument is dereferenced, so the log shows the value rather than the
    // reference. Empty and VT_ERROR arguments both print "-". Strings are quoted, booleans print
    // true or false, VT_I2 values get an "i2:" prefix, and objects print "object". For example,
    // the string Arial becomes "Arial" in quotes, and a VT_I2 of 3 becomes i2:3.
    const Variant v = in.isByRef() ? in.dereferenced() : in;
    switch (v.vt()) {
    case VT_EMPTY:
    case VT_ERROR: return "-";
    case VT_BSTR: return "\"" + v.bstrVal().toUtf8() + "\"";
    case VT_BOOL: return v.toBool(false) ? "true" : "false";
    case VT_I2: return "i2:" + v.toUtf8();
    case VT_DISPATCH:
    case VT_UNKNOWN: return "object";
    default: return v.toUtf8();
    }
}

// Same loading steps as createRealEngine, but for libZVViews.so and the view class, asking only
// for IUnknown.
ComPtr<IUnknown> createRealView()
{
    const std::string path = env("ZV_ROOT") + "/libZVViews.so";
    void* module = dlopen(path.c_str(), RTLD_NOW);
    if (!module) return nullptr;
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    if (!get || FAILED(get(CLSID_ZVView, IID_IClassFactory, factory.putVoid()))) return nullptr;
    ComPtr<IUnknown> view;
    factory->CreateInstance(nullptr, IID_IUnknown, view.putVoid());
    return view;
}

// The build's page view with its commands written down ("view ExecCommand 5000 -",
// "view ClosePage"). Its window, keys and events are the real view's own.
class CRecordingView : public IZVView {
public:
    // Both the library's object and its IZVView are required; if either is missing it returns
    // E_FAIL. The reference count follows the same create, QueryInterface, then Release steps as
    // CTestEngine::create.
    static HRESULT create(REFIID riid, void** ppv)
    {
        ComPtr<IUnknown> inner = createRealView();
        ComPtr<IZVView> view = inner ? inner.as<IZVView>() : nullptr;
        if (!view) return E_FAIL;
        auto* self = new CRecordingView(std::move(inner), std::move(view));
        HRESULT hr = self->QueryInterface(riid, ppv);
        self->Release();
        return hr;
    }

    // Only IUnknown, IDispatch and IZVView come back as this wrapper. Interfaces such as the
    // control window and the connection points go to the real view, which is why its window, keys
    // and events are the real ones.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == uuidof<IZVView>()) {
            *ppv = static_cast<IZVView*>(this);
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    // The IDispatch members go straight to the real view, so a command sent through Invoke is not
    // written down.
    HRESULT GetTypeInfoCount(UINT* n) override { return view_->GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override { return view_->GetTypeInfo(i, l, pp); }
    HRESULT GetIDsOfNames(REFIID riid, const char16_t* const* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return view_->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        return view_->Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

    HRESULT SetApplication(IUnknown* application) override { return view_->SetApplication(application); }
    HRESULT Activate(LONG how) override { return view_->Activate(how); }
    // Recorded before forwarding, so the line appears even when the real view fails to close.
    HRESULT ClosePage() override
    {
        record("view ClosePage");
        return view_->ClosePage();
    }
    // Every command other than these five reads is written as "view ExecCommand <number>
    // <argument>" before it is forwarded, whatever the real view answers.
    HRESULT ExecCommand(LONG command, LONG option, const Variant& in, Variant* out) override
    {
        // The frame's own reads of the view's values are not commands of the user.
        if (command != VIEWCMD_GETURL && command != DECMD_GETBLOCKFMT && command != DECMD_GETBLOCKFMTNAMES &&
            command != DECMD_GETFONTNAME && command != DECMD_GETFONTSIZE)
            record("view ExecCommand " + std::to_string(command) + " " + argText(in));
        return view_->ExecCommand(command, option, in, out);
    }
    HRESULT QueryStatus(LONG command, LONG* status) override { return view_->QueryStatus(command, status); }
    HRESULT CanClose() override { return view_->CanClose(); }

private:
    // Keeps the real object twice: as IUnknown for QueryInterface, and as IZVView for the typed
    // calls. Both references live until the wrapper is deleted.
    CRecordingView(ComPtr<IUnknown> inner, ComPtr<IZVView> view) : inner_(std::move(inner)), view_(std::move(view)) {}
    virtual ~CRecordingView() = default;

    ComPtr<IUnknown> inner_;
    ComPtr<IZVView> view_;
    std::atomic<ULONG> refs_{1};
};

// Picks the class from ZV_SHELL_TEST_VIEW. Any other value, including unset, "refuse" and
// "refuse-silent", gets CTestView, which checks the refusing variants itself in SetApplication.
HRESULT createView(REFIID riid, void** ppv)
{
    if (viewIs("record")) return CRecordingView::create(riid, ppv);
    if (viewIs("nointerface")) return zv::factoryFor<CNotAView>(riid, ppv);
    if (viewIs("noaccelerators")) return zv::factoryFor<CViewWithoutKeys>(riid, ppv);
    return zv::factoryFor<CTestView>(riid, ppv);
}

// --- the panes' controls ------------------------------------------------------

// A pane control that writes down which of its members was called with what.
template <int Pane> class CTestPane : public ComObject<CTestPane<Pane>, IDispatch, ControlWindowImpl> {
public:
    // Writes "pane <number> member <dispid>". With exactly one argument it adds " engine" for a
    // non-null VT_UNKNOWN and " other" for anything else; with no or several arguments it adds
    // nothing. For example, the call "pane 1002 member 7 engine". It always returns S_OK and
    // writes no result.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, Variant*, EXCEPINFO*, UINT*) override
    {
        std::string what = "pane " + std::to_string(Pane) + " member " + std::to_string(id);
        if (params && params->cArgs == 1) {
            const Variant& a = params->rgvarg[0];
            what += a.vt() == VT_UNKNOWN && a.punkVal() ? " engine" : " other";
        }
        record(what);
        return S_OK;
    }

protected:
    // The label shows the pane number, for example "pane 1003".
    QWidget* createControlWidget(QWidget* parent) override
    {
        return new QLabel(QStringLiteral("pane %1").arg(Pane), parent);
    }
};

// Each pane number is its own class, so the number in the log tells which pane's class was
// created.
template <int Pane> HRESULT createPane(REFIID riid, void** ppv) { return zv::factoryFor<CTestPane<Pane>>(riid, ppv); }

// The order matters: DllGetClassObject maps entries 0 to 3 onto panes 1001 to 1004, as named in
// each entry's comment.
const GUID kPaneClasses[] = {
    GUID::fromLiteral("{5F624861-A1AA-47E6-BA5E-DC1F85A750DC}"),  // properties
    GUID::fromLiteral("{0C7B57A0-62F0-4E95-AC46-9B2C57C66D87}"),  // toolbox
    GUID::fromLiteral("{E4416C91-7669-4C73-9E7D-D4BB335CDEB7}"),  // project explorer
    GUID::fromLiteral("{0EED7EFF-B661-459B-B1B0-38891C0DFD2B}"),  // messages
};

// --- the dialog-page launcher ---------------------------------------------------

// What a dialog page was given: "project", "page", "null" or the text.
std::string dialogArg(const Variant* in)
{
    // A null pointer prints "-", and by-reference values are dereferenced. An object is tested for
    // IZVProject before IZVPage, so one that has both prints "project", and one with neither
    // prints "object". Unlike argText, strings are printed without quotes.
    if (!in) return "-";
    const Variant v = in->isByRef() ? in->dereferenced() : *in;
    if (v.vt() == VT_DISPATCH || v.vt() == VT_UNKNOWN) {
        IUnknown* object = v.vt() == VT_DISPATCH ? v.pdispVal() : v.punkVal();
        if (!object) return "null";
        ComPtr<IZVProject> project;
        if (SUCCEEDED(object->QueryInterface(uuidof<IZVProject>(), project.putVoid())) && project) return "project";
        ComPtr<IZVPage> page;
        if (SUCCEEDED(object->QueryInterface(uuidof<IZVPage>(), page.putVoid())) && page) return "page";
        return "object";
    }
    if (v.vt() == VT_NULL) return "null";
    if (v.vt() == VT_BSTR) return v.bstrVal().toUtf8();
    return v.isEmpty() ? "-" : v.toUtf8();
}

class CRecordingDialog : public ComObject<CRecordingDialog, ITamsinHTMLDialog> {
public:
    // Cuts the path at its first "/Dialogs/", keeping what follows the first slash. For example,
    // "/opt/zv/Components/Dialogs/New.htm" becomes "Dialogs/New.htm"; a path without that part is
    // logged whole. The third argument is ignored, and the call always succeeds without showing a
    // window.
    HRESULT ShowHTMLDialog(const Bstr& path, Variant* in1, Variant* in2, Variant*, Variant* out) override
    {
        // The page relative to the components folder, the way the commands name it.
        std::string page = path.toUtf8();
        if (size_t at = page.find("/Dialogs/"); at != std::string::npos) page = page.substr(at + 1);
        record("dialog " + page + " " + dialogArg(in1) + " " + dialogArg(in2));
        const char* answer = std::getenv("ZV_SHELL_TEST_DIALOG_RESULT");
        // An unset ZV_SHELL_TEST_DIALOG_RESULT gives an empty Variant; otherwise the variable's
        // text comes back as a string.
        if (out) *out = answer ? Variant(answer) : Variant();
        return S_OK;
    }
};

// Each class object is this module's own: the platform keeps one class object
// per class for the process, which would hand out the real class after it.
class CTestFactory : public ComObject<CTestFactory, IClassFactory> {
public:
    // Holds the creation function that DllGetClassObject chose for the class.
    explicit CTestFactory(zv::CreateFn create) : create_(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        // The out pointer is nulled before any check, so every failure leaves the caller with
        // null.
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused, because none of the classes here can act as an inner object.
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    // A no-op; the module never offers to unload anyway.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    zv::CreateFn create_;
};

}  // namespace

}  // namespace zv::shell::test

using namespace zv::shell::test;

// Maps each class id this module replaces to its creation function, wraps that function in a
// CTestFactory, and hands out the interface asked for.
ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    zv::CreateFn create = nullptr;
    if (clsid == CLSID_LoggerCtrl)
        create = &zv::factoryFor<CRecordingLogger>;
    else if (clsid == CLSID_ZVOMApplication)
        create = &CTestEngine::create;
    else if (clsid == CLSID_ZVView)
        create = &createView;
    else if (clsid == CLSID_HTMLDialog2)
        create = &zv::factoryFor<CRecordingDialog>;
    else if (clsid == kPaneClasses[0])
        create = &createPane<1001>;
    else if (clsid == kPaneClasses[1])
        create = &createPane<1002>;
    else if (clsid == kPaneClasses[2])
        create = &createPane<1003>;
    else if (clsid == kPaneClasses[3])
        create = &createPane<1004>;
    // Any other class id fails, with the out pointer already null.
    if (!create) return CLASS_E_CLASSNOTAVAILABLE;
    return CTestFactory::create(create)->QueryInterface(riid, ppv);
}

// Always S_FALSE, so the module never reports that it may be unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
