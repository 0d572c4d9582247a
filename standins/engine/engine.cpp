/*
 * Implements the state that the application shares with its objects: options and translation
 * services created on first use, option-backed folders, translated message text, event and pane
 * helpers, shutdown, and the Call bracket that tracks LastError across nested member calls. Each
 * Call raises callDepth; the outermost one clears LastError on entry and again on exit unless it
 * or a nested call failed.
 */
#include "engine.h"

#include <cstring>

#include "application.h"
#include "project.h"
#include "projectlist.h"
#include "panes.h"
#include "toolboxdata.h"

#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::engine {

Engine::Engine() = default;
Engine::~Engine() = default;

IOptionsData* Engine::optionsStore()
{
    // Tried once only: a failed creation is not retried, and nothing is created after shutdown.
    if (!options && !optionsTried && !shutDown) {
        optionsTried = true;
        zv::createInstance("ZVOptions.OptionsData", &options, CLSCTX_INPROC_SERVER);
    }
    return options.get();
}

IZVTranslations* Engine::translator()
{
    if (!translations && !translationsTried && !shutDown) {
        translationsTried = true;
        ComPtr<IZVTranslations> t;
        if (SUCCEEDED(zv::createInstance("ZVLang.ZVTranslations", &t, CLSCTX_INPROC_SERVER))) {
            IOptionsData* store = optionsStore();
            ComPtr<IDispatch> disp = store ? ComPtr<IOptionsData>(store).as<IDispatch>() : nullptr;
            // Kept only when creation and Initialize with the options store both succeed; without
            // a store it stays null, and translationsTried stops any retry.
            if (disp && SUCCEEDED(t->Initialize(disp.get()))) translations = t;
        }
    }
    return translations.get();
}

std::string Engine::option(std::string_view subFolder, std::string_view name)
{
    IOptionsData* store = optionsStore();
    if (!store) return {};
    Bstr value;
    if (FAILED(store->get_item(Bstr(std::string(subFolder)), Bstr(std::string(name)), &value))) return {};
    return value.toUtf8();
}

fs::path Engine::componentsFolder()
{
    std::string configured = option("paths", "components");
    if (!configured.empty()) {
        // Backslashes become forward slashes, so "C:\Zv\Comp" becomes "C:/Zv/Comp".
        for (char& c : configured)
            if (c == '\\') c = '/';
        return fs::path(configured);
    }
    return installRoot() / "Components";
}

fs::path Engine::installRoot()
{
    std::string configured = option("paths", "root");
    if (!configured.empty()) {
        for (char& c : configured)
            if (c == '\\') c = '/';
        return fs::path(configured);
    }
    return zv::paths::installRoot();
}

// Each "%s" takes the next argument in order; once the arguments run out, the remaining "%s" are
// dropped, and extra arguments are ignored. For example "a %s b %s" with {"x"} gives "a x b ". A
// "%" not followed by "s" is copied as is.
std::string formatText(std::string_view pattern, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (next != args.end()) out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string Engine::text(const char* key, std::string_view english, std::initializer_list<std::string> args)
{
    if (IZVTranslations* t = translator()) {
        Bstr result;
        HRESULT hr;
        if (args.size() == 0) {
            hr = t->get_resourceString(Bstr(key), &result);
        } else {
            std::vector<Bstr> values;
            for (const std::string& a : args) values.push_back(Bstr(a));
            hr = t->get_resourceStringParam(Bstr(key), Variant(SafeArray::ofStrings(values)), &result);
        }
        std::string s = result.toUtf8();
        // The translation is used only when the call succeeded, is not empty and is not just the
        // key echoed back (ignoring case); otherwise the English pattern is formatted.
        if (SUCCEEDED(hr) && !s.empty() && !zv::text::equalsNoCase(s, key)) return s;
    }
    return formatText(english, args);
}

IDispatch* Engine::appDispatch() { return app ? static_cast<IDispatch*>(static_cast<IZVApplication*>(app)) : nullptr; }

void Engine::objectChanged(IDispatch* object, IDispatch* parent, LONG change)
{
    // Without a project the change event is dropped.
    if (!project) return;
    project->fire(uuidof<_IZorvaneEvents>(), zv::om::dispid::ZVObjectChanged,
                  {Variant(object), Variant(parent), Variant(static_cast<int32_t>(change))});
}

void Engine::message(LONG kind, const std::string& text)
{
    if (messages) messages->AddMessage(kind, Bstr(text));
}

void Engine::status(const std::string& text)
{
    if (statusBar) statusBar->SetData(0, Variant(Bstr(text)));
}

void Engine::shutdown()
{
    // A second call does nothing.
    if (shutDown) return;
    shutDown = true;
    if (project) project->closeForShutdown();
    // Moved out so that engine->project is already null while the project disconnects its sinks.
    ComPtr<CZVProject> p = std::move(project);
    if (p) p->disconnectAll();
    if (statusBar) statusBar->disconnectAll();
    if (messages) messages->disconnectAll();
    if (properties) properties->disconnectAll();
    statusBar = nullptr;
    messages = nullptr;
    properties = nullptr;
    toolbox = nullptr;
    projectList = nullptr;
    translations = nullptr;
    options = nullptr;
    p = nullptr;
}

Call::Call(Engine* engine, const char* source) : engine_(engine), source_(source)
{
    // Only the outermost Call resets LastError and nestedFailed.
    if (engine_ && engine_->callDepth++ == 0) {
        engine_->lastError.clear();
        engine_->nestedFailed = false;
    }
}

Call::~Call()
{
    if (!engine_) return;
    // A failure of a call made inside this one keeps its text for the caller.
    if (--engine_->callDepth == 0 && !failed_ && !engine_->nestedFailed) engine_->lastError.clear();
}

HRESULT Call::fail(HRESULT hr, const std::string& text)
{
    failed_ = true;
    if (engine_) {
        engine_->lastError = text;
        // A depth above 1 means this Call runs inside another, so the outer call keeps this text
        // when it ends.
        if (engine_->callDepth > 1) engine_->nestedFailed = true;
    }
    return zv::reportError(hr, Bstr(source_), Bstr(text));
}

HRESULT Call::failAgain(HRESULT hr)
{
    failed_ = true;
    // Reports LastError again as set by an earlier failure, without changing it.
    std::string text = engine_ ? engine_->lastError : std::string();
    return zv::reportError(hr, Bstr(source_), Bstr(text));
}

std::string Call::text(const char* key, std::string_view english, std::initializer_list<std::string> args)
{
    if (engine_) return engine_->text(key, english, args);
    return formatText(english, args);
}

}  // namespace zv::engine
