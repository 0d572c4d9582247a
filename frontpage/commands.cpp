// The dispatcher of the add-in's command-bar clicks and its commands.

#include <QDesktopServices>
#include <QUrl>

#include "fpaddin.h"
#include "hostwalk.h"
#include "platform/com/classregistry.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"
#include "workspace.h"

namespace zv::frontpage {

namespace {

std::u16string tagOf(IDispatch* button, ComPtr<CommandBarControl>* control = nullptr)
{
    ComPtr<CommandBarControl> c;
    if (button) button->QueryInterface(uuidof<CommandBarControl>(), c.putVoid());
    Bstr tag;
    if (c) c->get_Tag(&tag);
    if (control) *control = c;
    return tag.str();
}

bool startsWith(std::u16string_view s, std::u16string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

void CFPAddIn3::OnCommandClick(IDispatch* button)
{
    std::u16string tag = tagOf(button);
    if (startsWith(tag, u"zv_")) {
        RunCommand(tag);
    } else if (startsWith(tag, u"zvtbx_")) {
        auto it = toolboxScripts_.find(tag);
        if (it == toolboxScripts_.end()) return;
        if (CWebWorkspace* ws = WorkspaceOfActiveWeb()) ws->RunToolboxScript(it->second);
    }
}

HRESULT CFPAddIn3::RunCommand(const std::u16string& tag)
{
    auto ws = [this] { return WorkspaceOfActiveWeb(); };
    auto onWorkspace = [&](auto fn) -> HRESULT {
        CWebWorkspace* w = ws();
        return w ? fn(w) : E_FAIL;
    };
    auto withEngine = [&](auto fn) -> HRESULT {
        return onWorkspace([&](CWebWorkspace* w) { return w->projectLoaded() && w->engine() ? fn(w) : E_FAIL; });
    };
    if (tag == u"zv_open_project") return OnOpenProject();
    if (tag == u"zv_new_project") return NewProjectCommand();
    if (tag == u"zv_close_project") {
        return onWorkspace([&](CWebWorkspace* w) -> HRESULT {
            ComPtr<IHostWebs> webs;
            ComPtr<IHostWeb> web;
            if (FAILED(app_->get_Webs(webs.put()))) return E_FAIL;
            LONG n = 0;
            webs->get_Count(&n);
            for (LONG i = 0; i < n && !web; ++i) {
                ComPtr<IHostWeb> candidate;
                Bstr url;
                if (SUCCEEDED(webs->get_Item(i, candidate.put())) && SUCCEEDED(candidate->get_Url(&url)) &&
                    url.str() == w->GetWebUrl())
                    web = candidate;
            }
            if (!web) return E_FAIL;
            ComPtr<CommandBars> bars;
            ComPtr<CommandBarControl> builtIn;
            app_->get_CommandBars(bars.put());
            if (bars && SUCCEEDED(bars->FindControl(msoControlButton, 4180, Bstr(), VARIANT_FALSE, builtIn.put())) &&
                builtIn && SUCCEEDED(builtIn->Execute()))
                return S_OK;
            return web->Close();
        });
    }
    if (tag == u"zv_save_project") {
        return onWorkspace([&](CWebWorkspace* w) -> HRESULT {
            // The host saves its page windows first: it asks about each document, and each page's files are
            // checked before its document is written and written after it. The add-in then writes what no
            // window shows, so nothing of a page the user kept is written, and nothing is asked twice.
            auto hostSave = [&]() -> HRESULT {
                if (frontPageVersion_ == 0) {
                    ComPtr<IHostWebWindow> window;
                    if (FAILED(app_->get_ActiveWebWindow(window.put())) || !window) return E_FAIL;
                    return ForEachPageWindow(window.get(), [](IHostPageWindow* pw) {
                        pw->Save(VARIANT_TRUE);
                        return false;
                    });
                }
                ComPtr<CommandBars> bars;
                ComPtr<CommandBarControl> builtIn;
                app_->get_CommandBars(bars.put());
                if (!bars || FAILED(bars->FindControl(msoControlButton, 749, Bstr(), VARIANT_FALSE, builtIn.put())) ||
                    !builtIn)
                    return E_FAIL;
                return builtIn->Execute();
            };
            const HRESULT hr = hostSave();
            w->SaveAllPages();
            return hr;
        });
    }
    if (tag == u"zv_open_page") return withEngine([](CWebWorkspace* w) { return w->engine()->OpenPage(); });
    if (tag == u"zv_new_page") {
        return withEngine([](CWebWorkspace* w) {
            ComPtr<IZVPage> page;
            return w->engine()->NewPage(Bstr::empty(), page.put());
        });
    }
    if (tag == u"zv_save_page") {
        ComPtr<IHostPageWindow> pw;
        ComPtr<IHostPageDocument> doc;
        if (FAILED(app_->get_ActivePageWindow(pw.put())) || !pw || FAILED(pw->get_Document(doc.put())) || !doc)
            return E_FAIL;
        return pw->Save(VARIANT_TRUE);
    }
    if (tag == u"zv_show_options" || tag == u"zv_show_themes") {
        const char* page =
            tag == u"zv_show_options" ? "\\Dialogs\\Options\\Options.html" : "\\Dialogs\\Themes\\Themes.html";
        if (CWebWorkspace* w = ws()) return w->ShowDialog(page);
        HRESULT hr = EnsureStarted();
        if (FAILED(hr)) return hr;
        ComPtr<IZVProject> project;
        engine_->get_Project(project.put());
        Variant arg(static_cast<IDispatch*>(project.get()));
        return ShowHTMLDialog(page, &arg);
    }
    if (tag == u"zv_show_settings")
        return onWorkspace([](CWebWorkspace* w) { return w->ShowDialog("\\Dialogs\\Project\\project.html"); });
    if (tag == u"zv_change_proj_theme")
        return onWorkspace([](CWebWorkspace* w) { return w->ShowDialog("\\Dialogs\\Project\\ChangeTheme.html"); });
    for (const char16_t* window :
         {u"zv_toolbox_window", u"zv_messages_window", u"zv_props_window", u"zv_pex_window", u"zv_code_window"})
        if (tag == window)
            return onWorkspace([&](CWebWorkspace* w) { return w->ToggleToolWindow(Bstr(tag).toUtf8()); });
    if (tag == u"zv_publish") {
        return withEngine([](CWebWorkspace* w) {
            Bstr address;
            return w->engine()->PublishProject(&address);
        });
    }
    if (tag == u"zv_help") {
        std::filesystem::path module = zv::paths::moduleFile(reinterpret_cast<const void*>(&tagOf));
        if (module.empty() || !module.has_parent_path()) return E_FAIL;
        // The IDE's help file beside the module (HTML here, as the shell's), opened in the user's browser.
        std::filesystem::path help = module.parent_path() / "zvs.html";
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string())));
        return S_OK;
    }
    if (tag == u"zv_about") {
        LONG owner = FindFrontPageWindow();
        if (!owner && app_) app_->get_ActiveWindowHandle(&owner);
        if (!engine_ && FAILED(zv::createInstance("ZVOM.Application", &engine_))) return E_FAIL;
        return engine_->ShowAbout(owner);
    }
    if (tag == u"zv_show_livedata") return onWorkspace([](CWebWorkspace* w) { return w->ShowLivePage(true); });
    if (tag == u"zv_show_defbrowser") return onWorkspace([](CWebWorkspace* w) { return w->ShowLivePage(false); });
    if (tag == u"zv_sync_page") return onWorkspace([](CWebWorkspace* w) { return w->SyncActivePage(); });
    if (tag == u"zv_browser_back") return onWorkspace([](CWebWorkspace* w) { return w->NavigatePreview(0); });
    if (tag == u"zv_browser_forward") return onWorkspace([](CWebWorkspace* w) { return w->NavigatePreview(1); });
    if (tag == u"zv_browser_refresh") return onWorkspace([](CWebWorkspace* w) { return w->NavigatePreview(2); });
    if (tag == u"zv_publish_page") return onWorkspace([](CWebWorkspace* w) { return w->PublishActivePage(); });
    if (tag == u"zv_paste_comp") return onWorkspace([](CWebWorkspace* w) { return w->PasteComponent(); });
    return S_FALSE;
}

void CFPAddIn3::OnRecentProjectClick(IDispatch* button)
{
    if (FAILED(EnsureStarted())) return;
    std::u16string tag = tagOf(button);
    if (!startsWith(tag, u"zvrproj")) return;
    auto it = recentProjects_.find(tag);
    if (it != recentProjects_.end()) OpenRecentProject(it->second);
}

void CFPAddIn3::OnLanguageClick(IDispatch* button)
{
    if (!options_ || !trans_) return;
    ComPtr<CommandBarControl> clicked;
    tagOf(button, &clicked);
    if (!clicked) return;
    Bstr current, language;
    options_->get_item(u"general", u"Internationalization", &current);
    clicked->get_Parameter(&language);
    if (language.isEmpty()) return;
    if (zv::text::equalsNoCase(language.view(), current.view())) return;
    if (FAILED(options_->put_item(u"general", u"Internationalization", language))) return;
    ComPtr<CommandBarControl> popup;
    if (SUCCEEDED(FindPopup(u"zv_language_menu", &popup))) {
        ComPtr<CommandBarControls> items;
        popup->get_Controls(items.put());
        LONG n = 0;
        if (items) items->get_Count(&n);
        for (LONG i = 1; i <= n; ++i) {
            ComPtr<CommandBarControl> c;
            if (SUCCEEDED(items->get_Item(i, c.put()))) c->put_State(msoButtonUp);
        }
        clicked->put_State(msoButtonDown);
    }
    std::u16string text = GetText("ZVS_RESTART", u"");
    MessageBox(GetActiveWindow(), Bstr(text).toUtf8(), CWebWorkspace::kCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace zv::frontpage
