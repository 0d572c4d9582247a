/*
 * Implements the add-in object the host connects to. OnConnection accepts only host versions 4.0
 * and 5.0, registers the object on its COMAddIn record and builds the main menu from an XML
 * description. The engine is created later, on first use through EnsureStarted. Button clicks
 * reach member handlers through event sinks made in the constructor, and application events arrive
 * through a sink connected at start-up. Teardown undoes start-up, after which EnsureStarted can
 * run again.
 */
#include "fpaddin.h"

#include <cstdarg>
#include <cstdio>

#include "common/tamsinhtmldialog.h"
#include "auxwindow.h"
#include "hostwalk.h"
#include "menudesc.h"
#include "platform/com/classregistry.h"
#include "platform/paths/paths.h"
#include "platform/ui/messagebox.h"
#include "platform/xml/document.h"
#include "workspace.h"

namespace zv::frontpage {

namespace {

// Unwraps a by-reference VARIANT and returns its IDispatch without adding a reference. It returns
// null for any other type.
IDispatch* dispatchArg(const Variant& v)
{
    Variant d = v.isByRef() ? v.dereferenced() : v;
    return d.vt() == VT_DISPATCH ? d.pdispVal() : nullptr;
}

}  // namespace

CFPAddIn3::CFPAddIn3()
{
    addConnectionPoint(uuidof<_IFPAddIn3Events>());
    // Given a member pointer and then self, click yields a sink callback. The callback forwards
    // only Click events that carry an argument, passing the button's IDispatch.
    auto click = [](auto member) {
        return [member](CFPAddIn3* self) {
            return [self, member](DISPID id, std::vector<Variant>& args) {
                if (id == DISPID_CommandBarButton_Click && !args.empty()) {
                    // The held reference keeps the add-in alive while the handler runs, even if
                    // the handler leads to the object's last release.
                    ComPtr<IUnknown> keep(self->identity());
                    (self->*member)(dispatchArg(args[0]));
                }
                return S_OK;
            };
        };
    };
    commandSink_ = std::make_unique<CMultiEventSink>(click(&CFPAddIn3::OnCommandClick)(this));
    recentSink_ = std::make_unique<CMultiEventSink>(click(&CFPAddIn3::OnRecentProjectClick)(this));
    languageSink_ = std::make_unique<CMultiEventSink>(click(&CFPAddIn3::OnLanguageClick)(this));
    // Document events drop their arguments and forward only the DISPID.
    documentSink_ = std::make_unique<CMultiEventSink>([this](DISPID id, std::vector<Variant>&) {
        OnDocumentEvent(id);
        return S_OK;
    });
}

CFPAddIn3::~CFPAddIn3()
{
    // Workspaces are cleared before Teardown removes menus and quits the engine. The log closes
    // last.
    workspaces_.clear();
    Teardown();
    log_.CloseLog();
}

HRESULT CFPAddIn3::InterfaceSupportsErrorInfo(REFIID riid) { return riid == uuidof<IFPAddIn3>() ? S_OK : S_FALSE; }

void CFPAddIn3::Log(const char* format, ...)
{
    // vsnprintf truncates at kMaxMessage characters and a negative result drops the message.
    // Passing the text through "%s" keeps its percent signs from being read as format specifiers
    // again.
    char buffer[CAddInLog::kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= 0) log_.Log("%s", buffer);
}

// --- connection -------------------------------------------------------------------

HRESULT CFPAddIn3::OnConnection(IDispatch* application, LONG, IDispatch* addInInst, Variant*)
{
    // app_ is cleared before the query, so a failed query leaves it null and the connection fails.
    app_ = nullptr;
    if (application) application->QueryInterface(uuidof<IHostApplication>(), app_.putVoid());
    if (!app_) {
        log_.Log("error: NULL == m_spApp\n");
        return E_FAIL;
    }
    Bstr version;
    app_->get_Version(&version);
    // Only "4.0" and "5.0" map to versions 0 and 1. Anything else keeps -1, shows a message box
    // and releases app_.
    frontPageVersion_ = -1;
    if (version == u"4.0")
        frontPageVersion_ = 0;
    else if (version == u"5.0")
        frontPageVersion_ = 1;
    if (frontPageVersion_ < 0) {
        MessageBox(nullptr, "This version of Microsoft FrontPage is not supported", CWebWorkspace::kCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        app_ = nullptr;
        return E_FAIL;
    }
    if (addInInst) {
        ComPtr<COMAddIn> record;
        addInInst->QueryInterface(uuidof<COMAddIn>(), record.putVoid());
        if (record) {
            // Registration is attempted only when the record interface exists, and a failure there
            // aborts the connection before any menu is built.
            HRESULT hr = record->put_Object(static_cast<IFPAddIn3*>(this));
            if (FAILED(hr)) return hr;
        }
    }
    HRESULT hr = InitMenu();
    if (FAILED(hr)) {
        log_.Log("error: InitMenu() failed\n");
        return hr;
    }
    return S_OK;
}

HRESULT CFPAddIn3::OnDisconnection(LONG, Variant*)
{
    Teardown();
    return S_OK;
}

HRESULT CFPAddIn3::InitLang()
{
    if (languageReady_) return S_OK;
    // Both objects are created even when the first fails, and hr keeps the last failure. Any
    // failure leaves trans_ null and languageReady_ false, so the next call retries; options_ is
    // not cleared.
    HRESULT hr = zv::createInstance("ZVOptions.OptionsData.1", &options_);
    if (FAILED(hr)) log_.Log("error: InitLang::ZVOptions.OptionsData.CreateInstance() failed\n");
    HRESULT hrT = zv::createInstance("ZVLang.ZVTranslations.1", &trans_);
    if (FAILED(hrT)) {
        log_.Log("error: InitLang::ZVLang.ZVTranslations.CreateInstance() failed\n");
        hr = hrT;
    } else {
        HRESULT hrI = trans_->Initialize(options_.get());
        if (FAILED(hrI)) {
            log_.Log("error: InitLang::m_spTrans->Initialize() failed\n");
            hr = hrI;
        } else {
            trans_->put_returnEmpty(VARIANT_TRUE);
        }
    }
    if (FAILED(hr)) {
        languageReady_ = false;
        trans_ = nullptr;
        return hr;
    }
    languageReady_ = true;
    return S_OK;
}

HRESULT CFPAddIn3::InitMenu(zv::xml::Document*)
{
    // A language failure is only logged. The menu is still built, and GetText then returns default
    // texts because trans_ is null.
    if (FAILED(InitLang())) log_.Log("error: InitMenu::InitLang() failed\n");
    std::string text = GetTextResource(kMenuDescription);
    if (text.empty()) {
        log_.Log("error: InitMenu::_auxGetTextResource(MDESC) failed\n");
        // Logged step numbers: 1 is a missing resource, 2 unparsable XML, 3 no main menu, and 4
        // either no controls or a failed menu generation.
        log_.Log("error: InitMenu::step=%d failed\n", 1);
        return E_FAIL;
    }
    auto doc = zv::xml::Document::parse(text);
    if (!doc || !doc->documentElement()) {
        log_.Log("error: InitMenu::spConf->loadXML() failed\n");
        log_.Log("error: InitMenu::step=%d failed\n", 2);
        return E_FAIL;
    }
    ComPtr<CommandBar> menuBar;
    HRESULT hr = FindMainMenu(&menuBar);
    if (FAILED(hr)) {
        log_.Log("error: InitMenu::step=%d failed\n", 3);
        return hr;
    }
    ComPtr<CommandBarControls> controls;
    hr = menuBar->get_Controls(controls.put());
    if (FAILED(hr)) {
        log_.Log("error: InitMenu::step=%d failed\n", 4);
        return hr;
    }
    GenerateContext ctx = generateContext();
    ComPtr<CommandBarControl> popup;
    hr = GenerateMenu(controls.get(), doc->documentElement(), ctx, &popup);
    if (FAILED(hr)) {
        log_.Log("error: InitMenu::_msoGenerateMenu() failed\n");
        log_.Log("error: InitMenu::step=%d failed\n", 4);
        return hr;
    }
    // The recent-projects and language submenus are built after the popup exists, and their
    // results are not checked.
    BuildRecentProjectsMenu(kRecentDocumentListKey);
    BuildLanguageMenu();
    return S_OK;
}

HRESULT CFPAddIn3::FindMainMenu(ComPtr<CommandBar>* bar)
{
    ComPtr<CommandBars> bars;
    HRESULT hr = app_ ? app_->get_CommandBars(bars.put()) : E_FAIL;
    // A success that yields no CommandBars object becomes E_FAIL.
    if (FAILED(hr) || !bars) return FAILED(hr) ? hr : E_FAIL;
    return zv::frontpage::FindMainMenu(bars.get(), menuBarName_, log_, bar);
}

HRESULT CFPAddIn3::FindPopup(const char16_t* tag, ComPtr<CommandBarControl>* popup)
{
    ComPtr<CommandBar> menu;
    HRESULT hr = FindMainMenu(&menu);
    if (FAILED(hr)) return hr;
    // The search is recursive and not limited to visible controls.
    hr = menu->FindControl(msoControlPopup, 0, Bstr(tag), VARIANT_FALSE, VARIANT_TRUE, popup->put());
    if (FAILED(hr)) return hr;
    // A search that succeeds but finds nothing still fails with E_FAIL.
    return *popup ? S_OK : E_FAIL;
}

// --- first use ---------------------------------------------------------------------

HRESULT CFPAddIn3::EnsureStarted()
{
    if (started_) return S_OK;
    HRESULT hr = startSteps();
    // S_FALSE means the engine's Initialize returned a success other than S_OK. startSteps has
    // already released the engine and set up nothing else, so no teardown runs and started_ stays
    // false.
    if (hr == S_FALSE) return E_FAIL;  // the engine declined: no teardown
    if (FAILED(hr)) {
        // The status text is cleared while the engine still exists, because Teardown quits and
        // releases it.
        if (engine_) engine_->put_StatusText(Bstr::empty());
        Teardown();
        return hr;
    }
    started_ = true;
    return S_OK;
}

HRESULT CFPAddIn3::startSteps()
{
    // The host's main window is preferred as the engine's owner, with the active window handle as
    // the fallback.
    LONG owner = FindFrontPageWindow();
    if (!owner && app_) app_->get_ActiveWindowHandle(&owner);
    HRESULT hr = zv::createInstance("ZVOM.Application", &engine_);
    if (FAILED(hr)) {
        log_.Log("error:  ZVOM.Application.CreateInstance() failed\n");
        return hr;
    }
    hr = engine_->Initialize(owner, -1);
    if (FAILED(hr)) return hr;
    if (hr != S_OK) {
        engine_ = nullptr;
        log_.Log("error: ZVOM.Application.Initialize() failed\n");
        return S_FALSE;
    }
    hr = InitTB();
    if (FAILED(hr)) {
        log_.Log("error: toolbar initialization failed\n");
        return hr;
    }
    auxWindow_ = std::make_unique<CAuxWindow>(100, this);
    if (!auxWindow_->Create()) {
        log_.Log("error: aux-window creation failed\n");
        return E_FAIL;
    }
    // Application events hold a reference to the add-in while handled and always report S_OK to
    // the host.
    hr = applicationSink_.connect(app_.get(), uuidof<IHostApplicationEvents>(),
                                  [this](DISPID id, std::vector<Variant>& args) {
                                      ComPtr<IUnknown> keep(identity());
                                      OnApplicationEvent(id, args);
                                      return S_OK;
                                  });
    if (FAILED(hr)) {
        log_.Log("error: FPApplicationEvents.DispEventAdvise() failed\n");
        return hr;
    }
    engine_->put_StatusText(Bstr::empty());
    componentFormat_ = true;
    return S_OK;
}

void CFPAddIn3::Teardown()
{
    // The sinks are dereferenced without a check; the constructor creates all four.
    auxWindow_.reset();
    applicationSink_.disconnect();
    commandSink_->DisconnectAll(uuidof<_CommandBarButtonEvents>());
    recentSink_->DisconnectAll(uuidof<_CommandBarButtonEvents>());
    languageSink_->DisconnectAll(uuidof<_CommandBarButtonEvents>());
    documentSink_->DisconnectAll(uuidof<HTMLDocumentEvents>());
    if (app_) {
        ComPtr<CommandBarControl> popup;
        if (SUCCEEDED(FindPopup(u"zv_main_menu", &popup)) && popup) popup->Delete();
        ComPtr<CommandBars> bars;
        app_->get_CommandBars(bars.put());
        // Each name is removed before its bar is looked up, so the list ends empty even when a bar
        // is missing or CommandBars could not be fetched.
        while (!commandBarNames_.empty()) {
            std::u16string name = commandBarNames_.front();
            commandBarNames_.erase(commandBarNames_.begin());
            ComPtr<CommandBar> bar;
            if (bars && SUCCEEDED(bars->get_ItemByName(Bstr(name), bar.put())) && bar) bar->Delete();
        }
    }
    // started_ is cleared last, so a later EnsureStarted runs every start step again.
    if (engine_) engine_->Quit();
    engine_ = nullptr;
    started_ = false;
}

// --- the host interface -----------------------------------------------------------------

void CFPAddIn3::OnTimer()
{
    SelectionTick();
    RefreshTick();
}

void CFPAddIn3::RegisterPane(QWidget* toolWindow, IUnknown* control)
{
    // A null window is ignored, and registering a window again replaces its control.
    if (toolWindow) panes_[toolWindow] = control;
}

void CFPAddIn3::UnregisterPane(QWidget* toolWindow)
{
    // Removing the active pane also clears activePane_, so it never points at an unregistered
    // window.
    panes_.erase(toolWindow);
    if (activePane_ == toolWindow) activePane_ = nullptr;
}

void CFPAddIn3::SetActivePane(QWidget* toolWindow, bool active)
{
    // Deactivating a pane that is not the active one leaves activePane_ unchanged.
    if (active)
        activePane_ = toolWindow;
    else if (activePane_ == toolWindow)
        activePane_ = nullptr;
}

void CFPAddIn3::ProjectLoaded(bool loaded)
{
    // An unload does nothing. A load refreshes project commands and marks the recent list stale.
    if (!loaded) return;
    RefreshProjectCommands(true);
    // Not here: a recent project's own item may be the click that loaded it.
    recentStale_ = true;
}

void CFPAddIn3::RequestRefresh(LONG refresh)
{
    if (refresh) RefreshProjectCommands(true);
}

void CFPAddIn3::SelectionChanged()
{
    selectionChanged_ = true;
    selectionTicker_.changed();
}

std::u16string CFPAddIn3::GetText(const std::string& key, std::u16string_view defaultText)
{
    // An empty translation counts as missing. With no translations loaded, the default text is
    // always returned.
    if (trans_ && !key.empty()) {
        Bstr text;
        if (SUCCEEDED(trans_->get_resourceString(Bstr(key), &text)) && !text.isEmpty()) return text.str();
    }
    return std::u16string(defaultText);
}

HRESULT CFPAddIn3::ShowHTMLDialog(const std::string& relativePath, Variant* argument)
{
    // The dialog class is created once; after a failed creation every request fails.
    if (!dialogTried_) {
        dialogTried_ = true;
        if (FAILED(zv::createInstance("TamsinHTMLDialog.HTMLDialog2", &htmlDialog_))) htmlDialog_ = nullptr;
    }
    ComPtr<ITamsinHTMLDialog> dialog = htmlDialog_.as<ITamsinHTMLDialog>();
    // The dialog's folder comes from the engine's options, so nothing can be shown before the
    // engine exists.
    if (!dialog || !engine_) return E_FAIL;
    ComPtr<IDispatch> optionsDisp;
    HRESULT hr = engine_->get_Options(optionsDisp.put());
    ComPtr<IOptionsData> options = optionsDisp.as<IOptionsData>();
    if (FAILED(hr) || !options) return FAILED(hr) ? hr : E_FAIL;
    Bstr components;
    hr = options->get_item(u"paths", u"components", &components);
    if (FAILED(hr)) return hr;
    // The page path is the components folder joined with relativePath. The dialog's own result is
    // ignored and S_OK is returned.
    std::string path = zv::paths::join(components.toUtf8(), relativePath).string();
    // A null argument is passed as a missing VARIANT; the other two arguments are always missing.
    Variant arg1 = argument ? *argument : Variant::missing();
    Variant arg2 = Variant::missing(), arg3 = Variant::missing();
    dialog->ShowHTMLDialog(Bstr(path), &arg1, &arg2, &arg3, nullptr);
    return S_OK;
}

// --- document connections -------------------------------------------------------------------

HRESULT CFPAddIn3::ConnectDocument(IUnknown* document)
{
    if (!document) return E_INVALIDARG;
    return documentSink_->Connect(document, uuidof<HTMLDocumentEvents>());
}

HRESULT CFPAddIn3::DisconnectDocument(IUnknown* document)
{
    if (!document) return E_INVALIDARG;
    return documentSink_->Disconnect(document, uuidof<HTMLDocumentEvents>());
}

namespace {

// Calls fn for the document of every page window of the web at webUrl.
template <class Fn> HRESULT forEachDocumentOfWeb(IHostApplication* app, const std::u16string& webUrl, Fn fn)
{
    // With no application the walk fails. A web with no open window is a success with no calls.
    if (!app) return E_FAIL;
    ComPtr<IHostWebWindow> window = WebWindowOfUrl(app, webUrl);
    if (!window) return S_OK;
    return ForEachPageWindow(window.get(), [&](IHostPageWindow* pw) {
        ComPtr<IHostPageDocument> doc;
        if (SUCCEEDED(pw->get_Document(doc.put())) && doc) fn(doc.get());
        return false;
    });
}

}  // namespace

HRESULT CFPAddIn3::ConnectWebDocuments(const std::u16string& webUrl)
{
    // Per-document connection results are ignored; only the walk's result is returned.
    return forEachDocumentOfWeb(app_.get(), webUrl, [this](IHostPageDocument* doc) { ConnectDocument(doc); });
}

HRESULT CFPAddIn3::DisconnectWebDocuments(const std::u16string& webUrl)
{
    return forEachDocumentOfWeb(app_.get(), webUrl, [this](IHostPageDocument* doc) { DisconnectDocument(doc); });
}

}  // namespace zv::frontpage
