#include "frameworkapp.h"

#include <cassert>

#include "common/tamsinhtmldialog.h"
#include "platform/com/classregistry.h"
#include "platform/logclient/errorreport.h"
#include "platform/logclient/logclient.h"
#include "platform/paths/paths.h"
#include "platform/ui/messagebox.h"
#include "shellcodes.h"

namespace zv::shell {

namespace {

CZVFrameworkApp* gInstance = nullptr;

constexpr const char* kEngineProgId = "ZVOM.Application";
constexpr const char* kDialogProgId = "TamsinHTMLDialog.HTMLDialog2";

// A sub-object read from the engine: a failed call raises, a null one is "empty".
template <class T, class Getter> ComPtr<T> subObject(Getter get)
{
    ComPtr<T> out;
    ZV_CHECK(get(out.put()));
    return out;
}

// An object asked for one interface: no such interface counts as empty, any
// other failure raises.
template <class Q> ComPtr<Q> narrowed(const ComPtr<IDispatch>& object)
{
    ComPtr<Q> out;
    if (!object) return out;
    HRESULT hr = object.queryInterface(&out);
    if (hr == E_NOINTERFACE) return nullptr;
    ZV_CHECK(hr);
    return out;
}

}  // namespace

CZVFrameworkApp::CZVFrameworkApp() : trace_([](int level, int code) { zv::logTrace2(level, kLogModule, code); })
{
    assert(!gInstance);
    gInstance = this;
}

CZVFrameworkApp::~CZVFrameworkApp()
{
    releaseAll();
    if (gInstance == this) gInstance = nullptr;
}

CZVFrameworkApp* CZVFrameworkApp::instance() { return gInstance; }

void CZVFrameworkApp::releaseAll()
{
    translations_.reset();
    pages_.reset();
    toolBoxData_.reset();
    propertiesWindow_.reset();
    messagesWindow_.reset();
    statusBar_.reset();
    options_.reset();
    project_.reset();
    application_.reset();
}

bool CZVFrameworkApp::StartEngine()
{
    releaseAll();
    {
        CLSID clsid{};
        ComPtr<IUnknown> object;
        HRESULT hr = CLSIDFromProgID(std::string_view(kEngineProgId), &clsid);
        if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.putVoid());
        if (SUCCEEDED(hr) && object) object.queryInterface(&application_);
    }
    if (!application_) {
        TraceCode(0, kCodeNoApplication);
        return false;
    }

    try {
        HRESULT hr = application_->Initialize(0, -1);
        ZV_CHECK(hr);
        if (hr != S_OK) {  // the engine declined to start: nothing to say
            releaseAll();
            return false;
        }
        auto missing = [this](int code) {
            TraceCode(0, code);
            releaseAll();
            return false;
        };
        project_ = subObject<IZVProject>([&](IZVProject** p) { return application_->get_Project(p); });
        if (!project_) return missing(kCodeNoProject);
        options_ =
            narrowed<IOptionsData>(subObject<IDispatch>([&](IDispatch** p) { return application_->get_Options(p); }));
        if (!options_) return missing(kCodeNoOptions);
        statusBar_ = subObject<IZVStatusBar>([&](IZVStatusBar** p) { return application_->get_StatusBar(p); });
        if (!statusBar_) return missing(kCodeNoStatusBar);
        messagesWindow_ =
            subObject<IZVMessagesWindow>([&](IZVMessagesWindow** p) { return application_->get_MessagesWindow(p); });
        if (!messagesWindow_) return missing(kCodeNoMessagesWindow);
        propertiesWindow_ = subObject<IZVPropertiesWindow>(
            [&](IZVPropertiesWindow** p) { return application_->get_PropertiesWindow(p); });
        if (!propertiesWindow_) return missing(kCodeNoPropertiesWindow);
        toolBoxData_ = subObject<IZVToolBoxData>([&](IZVToolBoxData** p) { return application_->get_ToolBoxData(p); });
        if (!toolBoxData_) return missing(kCodeNoToolBoxData);
        pages_ = subObject<IZVPages>([&](IZVPages** p) { return project_->get_Pages(p); });
        if (!pages_) return missing(kCodeNoPages);
        translations_ = narrowed<IZVTranslations>(
            subObject<IDispatch>([&](IDispatch** p) { return application_->get_Translations(p); }));
        if (!translations_) return missing(kCodeNoTranslations);
        // A missing key gives an empty text. Others may turn this off on the
        // shared service later, so the shell's own lookups check for the key too.
        ZV_CHECK(translations_->put_returnEmpty(VARIANT_TRUE));
        return true;
    } catch (const ComError& e) {
        ReportComError(e, kCodeEngineStart);
        releaseAll();
        return false;
    }
}

void CZVFrameworkApp::StopEngine()
{
    if (!application_) return;
    // Shutting down goes on whatever the engine answers.
    if (project_) project_->Close();
    application_->Quit();
    pages_.reset();
    statusBar_.reset();
    messagesWindow_.reset();
    propertiesWindow_.reset();
    toolBoxData_.reset();
    options_.reset();
    translations_.reset();
    project_.reset();
    application_.reset();
}

void CZVFrameworkApp::ReportComError(const ComError& error, int code)
{
    zv::reportEngineError(
        application_.get(), [&] { return error.description(); },
        [&] {
            if (code > 0) TraceCode(0, code);
        });
}

void CZVFrameworkApp::TraceCode(int level, int code)
{
    if (trace_) trace_(level, code);
}

bool CZVFrameworkApp::guarded(int code, const std::function<void()>& call)
{
    try {
        call();
        return true;
    } catch (const ComError& e) {
        ReportComError(e, code);
        return false;
    }
}

std::string CZVFrameworkApp::ComponentsFolder()
{
    std::string folder;
    guarded(kCodeComponentsFolder, [&] {
        if (!options_) throw ComError(E_POINTER);
        Bstr value;
        ZV_CHECK(options_->get_item(Bstr("paths"), Bstr("components"), &value));
        folder = value.toUtf8();
    });
    return folder;
}

Variant CZVFrameworkApp::ShowDialogPage(std::string_view relativePath, const Variant& argument1,
                                        const Variant& argument2)
{
    ComPtr<ITamsinHTMLDialog> dialog;
    {
        CLSID clsid{};
        ComPtr<IUnknown> object;
        HRESULT hr = CLSIDFromProgID(std::string_view(kDialogProgId), &clsid);
        if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.putVoid());
        if (SUCCEEDED(hr) && object) object.queryInterface(&dialog);
    }
    if (!dialog) return Variant();

    Variant result;
    guarded(kCodeDialogPage, [&] {
        const std::string path = zv::paths::join(ComponentsFolder(), relativePath).string();
        Variant in1 = argument1.isMissing() ? Variant::null() : argument1;
        Variant in2 = argument2.isMissing() ? Variant::null() : argument2;
        Variant in3 = Variant::null();
        Variant out;
        ZV_CHECK(dialog->ShowHTMLDialog(Bstr::fromUtf8(path), &in1, &in2, &in3, &out));
        result = std::move(out);
    });
    return result;
}

std::string CZVFrameworkApp::projectName()
{
    if (!project_) return {};
    Bstr name;
    if (FAILED(project_->get_Name(&name))) return {};
    return name.toUtf8();
}

void CZVFrameworkApp::OpenStartupProject(const std::string& projectPath,
                                         const std::function<void(const std::string&)>& setTitle)
{
    setTitle("");
    if (!application_) return;
    guarded(kCodeStartupProject, [&] {
        HRESULT hr = projectPath.empty() ? application_->OpenProject(1)
                                         : application_->OpenProjectFile(Bstr::fromUtf8(projectPath));
        ZV_CHECK(hr);
        if (hr == S_OK) setTitle(projectName());
    });
}

}  // namespace zv::shell
