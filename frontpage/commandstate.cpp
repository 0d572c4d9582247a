// The add-in's toolbars, the enabled state of its commands, the saved toolbar
// positions and the generated recent-project and language menus.

#include <filesystem>

#include "faces.h"
#include "helpers.h"
#include "fpaddin.h"
#include "workspace.h"
#include "menudesc.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/xml/document.h"
#include "regvalues.h"
#include "workspace.h"
#include "platform/com/u16.h"

namespace zv::frontpage {

namespace {

const char16_t* const kProjectTags[] = {
    u"zv_close_project",   u"zv_save_project",   u"zv_save_page",         u"zv_livedata_menu", u"zv_show_livedata",
    u"zv_show_defbrowser", u"zv_show_settings",  u"zv_sync_page",         u"zv_publish",       u"zv_publish_page",
    u"zv_open_page",       u"zv_new_page",       u"zv_change_proj_theme", u"zv_code_window",   u"zv_pex_window",
    u"zv_props_window",    u"zv_toolbox_window", u"zv_messages_window",
};
const char16_t* const kBrowserTags[] = {u"zv_browser_back", u"zv_browser_forward", u"zv_browser_refresh"};

void clearPopup(CommandBarControl* popup)
{
    ComPtr<CommandBarControls> items;
    if (FAILED(popup->get_Controls(items.put())) || !items) return;
    LONG n = 0;
    items->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<CommandBarControl> c;
        if (SUCCEEDED(items->get_Item(1, c.put())) && c) c->Delete();
    }
}

// The recent projects: string values that name existing files, in the key's order.
std::vector<std::string> recentFiles(const std::string& keyPath, KeyOpen* open)
{
    std::vector<RegValue> values;
    *open = ReadValues(keyPath, 64, 261, &values);
    std::vector<std::string> files;
    for (const RegValue& v : values) {
        if (v.type != REG_SZ || v.size < 1 || v.size > 260 || v.data.empty()) continue;
        std::error_code ec;
        if (std::filesystem::is_regular_file(v.data, ec)) files.push_back(v.data);
    }
    return files;
}

}  // namespace

HRESULT CFPAddIn3::InitTB()
{
    std::string text = GetTextResource(kToolbarDescription);
    if (text.empty()) {
        log_.Log("error: InitTB::_auxGetTextResource() failed\n");
        log_.Log("error: InitTB() failed\n");
        return E_FAIL;
    }
    auto doc = zv::xml::Document::parse(text);
    if (!doc || !doc->documentElement()) {
        log_.Log("error: InitTB::loadXML() failed\n");
        log_.Log("error: InitTB() failed\n");
        return E_FAIL;
    }
    ComPtr<CommandBars> bars;
    HRESULT hr = app_->get_CommandBars(bars.put());
    if (FAILED(hr)) return hr;
    GenerateContext ctx = generateContext();
    ComPtr<CommandBar> toolbar;
    hr = GenerateToolbar(bars.get(), doc->documentElement(), ctx, &toolbar);
    if (FAILED(hr)) {
        log_.Log("error: InitTB::_msoGenerateToolbar() failed\n");
        log_.Log("error: InitTB() failed\n");
        return hr;
    }
    Bstr name;
    toolbar->get_Name(&name);
    std::u16string previous;
    if (FAILED(RestoreToolbarPosition(toolbar.get(), kFPAddIn3ToolbarKey))) {
        PlaceToolbarByDefault(toolbar.get(), u"", false);
        previous = name.str();
        toolbar->put_Visible(VARIANT_TRUE);
    }
    toolbar->put_Enabled(VARIANT_FALSE);
    toolbar->put_Protection(1);
    commandBarNames_.clear();
    commandBarNames_.push_back(name.str());

    ComPtr<IZVToolBoxData> data;
    hr = engine_->get_ToolBoxData(data.put());
    if (SUCCEEDED(hr) && data) hr = GenerateToolboxToolbars(data.get(), previous);
    if (FAILED(hr)) {
        log_.Log("error: InitTB() failed\n");
        return hr;
    }
    return S_OK;
}

HRESULT CFPAddIn3::GenerateToolboxToolbars(IZVToolBoxData* data, std::u16string& previous)
{
    ComPtr<CommandBars> bars;
    app_->get_CommandBars(bars.put());
    int tagNumber = 0;
    bool newRow = true;
    LONG sheets = 0;
    data->get_SheetCount(&sheets);
    int step = 0;
    auto fail = [&](HRESULT hr) {
        log_.Log("error: InitTB::making a toolbox's toolbar failed, step=%d\n", step);
        return hr;
    };
    for (LONG s = 0; s < sheets; ++s) {
        step = 1;
        Bstr sheet;
        data->get_SheetName(s, &sheet);
        if (!sheet.isEmpty() && zv::text::equalsNoCase(sheet.view(), u"HTML")) continue;
        step = 2;
        ComPtr<CommandBar> bar;
        std::u16string barName = u"Zorvane " + sheet.str();
        HRESULT hr = bars->Add(Bstr(barName), msoBarFloating, VARIANT_FALSE, VARIANT_TRUE, bar.put());
        if (FAILED(hr)) return fail(hr);
        bar->put_Protection(1);
        step = 3;
        if (FAILED(RestoreToolbarPosition(bar.get(), kFPAddIn3ToolbarKey))) {
            if (SUCCEEDED(PlaceToolbarByDefault(bar.get(), previous, newRow))) {
                previous = barName;
                newRow = false;
            }
            if (zv::text::equalsNoCase(barName, u"Zorvane Builders") ||
                zv::text::equalsNoCase(barName, u"Zorvane Forms"))
                bar->put_Visible(VARIANT_TRUE);
        }
        step = 4;
        bar->put_Enabled(VARIANT_FALSE);
        commandBarNames_.push_back(barName);
        step = 5;
        ComPtr<CommandBarControls> controls;
        bar->get_Controls(controls.put());
        LONG items = 0;
        data->get_ItemCount(s, &items);
        for (LONG i = 0; i < items; ++i) {
            Bstr caption, tooltip, script;
            LONG icon = 0;
            if (FAILED(hr = data->GetItem(s, i, &caption, &tooltip, &script, &icon))) return fail(hr);
            ComPtr<CommandBarControl> button;
            if (FAILED(hr = controls->Add(msoControlButton, 0, 0, VARIANT_TRUE, button.put()))) return fail(hr);
            std::u16string tag = u"zvtbx_" + u16(std::to_string(++tagNumber));
            button->put_Caption(caption);
            button->put_Tag(Bstr(tag));
            button->put_TooltipText(tooltip);
            button->put_Enabled(VARIANT_TRUE);
            // The item's picture, as the toolbox pane draws it.
            Bstr iconFile;
            if (icon && SUCCEEDED(engine_->get_IconFile(icon, &iconFile)))
                if (Bstr face = PictureFace(iconFile.toUtf8()); !face.isEmpty()) button->SetFaceImage(face);
            commandSink_->Connect(button.get(), uuidof<_CommandBarButtonEvents>());
            toolboxScripts_[tag] = script.str();
        }
    }
    return S_OK;
}

HRESULT CFPAddIn3::EnableControlsByTag(const std::u16string& tag, bool enable)
{
    ComPtr<CommandBars> bars;
    HRESULT hr = app_ ? app_->get_CommandBars(bars.put()) : E_FAIL;
    if (FAILED(hr)) return hr;
    ComPtr<CommandBarControls> found;
    hr = bars->FindControls(0, 0, Bstr(tag), VARIANT_FALSE, found.put());
    if (FAILED(hr) || !found) return FAILED(hr) ? hr : E_FAIL;
    LONG n = 0;
    found->get_Count(&n);
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<CommandBarControl> c;
        if (FAILED(hr = found->get_Item(i, c.put()))) return hr;
        if (FAILED(hr = c->put_Enabled(enable ? VARIANT_TRUE : VARIANT_FALSE))) return hr;
    }
    return S_OK;
}

void CFPAddIn3::SetProjectCommandsEnabled(bool enable)
{
    if (enable == projectCommandsEnabled_) return;
    for (const char16_t* tag : kProjectTags) EnableControlsByTag(tag, enable);
    EnableToolbars(enable);
    projectCommandsEnabled_ = enable;
}

void CFPAddIn3::SetBrowserCommandsEnabled(bool enable)
{
    if (enable == browserCommandsEnabled_) return;
    for (const char16_t* tag : kBrowserTags) EnableControlsByTag(tag, enable);
    browserCommandsEnabled_ = enable;
}

HRESULT CFPAddIn3::EnableToolbars(bool enable)
{
    if (commandBarNames_.empty()) return E_FAIL;
    ComPtr<CommandBars> bars;
    HRESULT hr = app_->get_CommandBars(bars.put());
    if (FAILED(hr)) return hr;
    for (const std::u16string& name : commandBarNames_) {
        ComPtr<CommandBar> bar;
        if (SUCCEEDED(bars->get_ItemByName(Bstr(name), bar.put())) && bar)
            bar->put_Enabled(enable ? VARIANT_TRUE : VARIANT_FALSE);
    }
    return S_OK;
}

HRESULT CFPAddIn3::UpdatePasteCommand()
{
    if (!componentFormat_) return E_FAIL;
    bool has = false;
    if (clipboardHasComponent) {
        has = clipboardHasComponent();
    } else {
        // The engine keeps the copied component; a loaded project's page says whether there is one.
        for (auto& [url, w] : workspaces_) has = has || w->ClipboardHasComponent();
    }
    if (has && !pasteEnabled_) {
        if (SUCCEEDED(EnableControlsByTag(u"zv_paste_comp", true))) pasteEnabled_ = true;
    } else if (!has && pasteEnabled_) {
        if (SUCCEEDED(EnableControlsByTag(u"zv_paste_comp", false))) pasteEnabled_ = false;
    }
    return S_OK;
}

GenerateContext CFPAddIn3::generateContext()
{
    GenerateContext ctx;
    if (trans_) ctx.translate = [this](const std::string& key) { return GetText(key, u""); };
    ctx.connect = [this](CommandBarControl* b) {
        HRESULT r = commandSink_->Connect(b, uuidof<_CommandBarButtonEvents>());
        return FAILED(r) ? r : S_OK;
    };
    ctx.setIcon = [](CommandBarControl* b, int id) {
        Bstr face = IconFace(id);
        return face.isEmpty() ? E_INVALIDARG : b->SetFaceImage(face);
    };
    return ctx;
}

HRESULT CFPAddIn3::RestoreToolbarPosition(CommandBar* bar, const std::string& keyPath)
{
    Bstr name;
    bar->get_Name(&name);
    std::optional<RegValue> value;
    KeyOpen open = ReadValue(keyPath, name.toUtf8(), 128, &value);
    if (open == KeyOpen::Failed) return E_FAIL;
    if (open == KeyOpen::Created) return E_INVALIDARG;
    if (name.isEmpty()) return E_FAIL;
    if (!value || value->type != REG_SZ || value->data.empty()) return E_FAIL;
    ToolbarChanges c = toolbarChangesOf(value->data);
    if (c.position) bar->put_Position(*c.position);
    if (c.row) bar->put_RowIndex(*c.row);
    if (c.left) bar->put_Left(*c.left);
    if (c.top) bar->put_Top(*c.top);
    bar->put_Visible(c.visible ? VARIANT_TRUE : VARIANT_FALSE);
    return S_OK;
}

HRESULT CFPAddIn3::SaveToolbarPosition(CommandBar* bar, const std::string& keyPath)
{
    Bstr name;
    bar->get_Name(&name);
    if (name.isEmpty()) return E_FAIL;
    VARIANT_BOOL visible = VARIANT_FALSE;
    LONG position = 0, row = 0, left = 0, top = 0;
    bar->get_Visible(&visible);
    bar->get_Position(&position);
    bar->get_RowIndex(&row);
    bar->get_Left(&left);
    bar->get_Top(&top);
    return WriteString(keyPath, name.toUtf8(), formatToolbarRecord(visible != VARIANT_FALSE, position, row, left, top))
               ? S_OK
               : E_FAIL;
}

void CFPAddIn3::SaveToolbarPositions()
{
    ComPtr<CommandBars> bars;
    if (!app_ || FAILED(app_->get_CommandBars(bars.put()))) return;
    for (const std::u16string& name : commandBarNames_) {
        ComPtr<CommandBar> bar;
        if (SUCCEEDED(bars->get_ItemByName(Bstr(name), bar.put())) && bar)
            SaveToolbarPosition(bar.get(), kFPAddIn3ToolbarKey);
    }
}

HRESULT CFPAddIn3::PlaceToolbarByDefault(CommandBar* bar, const std::u16string& previousBarName, bool newRow)
{
    HRESULT hr;
    if (previousBarName.empty()) {
        if (FAILED(hr = bar->put_Position(msoBarTop)) || FAILED(hr = bar->put_RowIndex(-1))) return hr;
        return bar->put_Left(0);
    }
    ComPtr<CommandBars> bars;
    ComPtr<CommandBar> previous;
    if (FAILED(hr = app_->get_CommandBars(bars.put())) ||
        FAILED(hr = bars->get_ItemByName(Bstr(previousBarName), previous.put())))
        return hr;
    LONG position = 0, row = 0, left = 0, width = 0;
    previous->get_Position(&position);
    previous->get_RowIndex(&row);
    previous->get_Left(&left);
    previous->get_Width(&width);
    if (FAILED(hr = bar->put_Position(position))) return hr;
    if (newRow) {
        if (FAILED(hr = bar->put_RowIndex(row + 1))) return hr;
        return bar->put_Left(0);
    }
    if (FAILED(hr = bar->put_Left(left + width))) return hr;
    return bar->put_RowIndex(row);
}

HRESULT CFPAddIn3::BuildRecentProjectsMenu(const std::string& keyPath)
{
    ComPtr<CommandBarControl> popup;
    HRESULT hr = FindPopup(u"zv_recentproj_menu", &popup);
    if (FAILED(hr)) return hr;
    recentSink_->DisconnectAll(uuidof<_CommandBarButtonEvents>());
    clearPopup(popup.get());
    recentProjects_.clear();
    KeyOpen open;
    std::vector<std::string> files = recentFiles(keyPath, &open);
    if (open != KeyOpen::Existing) {
        popup->put_Enabled(VARIANT_FALSE);
        return open == KeyOpen::Failed ? E_FAIL : E_INVALIDARG;
    }
    ComPtr<CommandBarControls> items;
    popup->get_Controls(items.put());
    int n = 0;
    for (const std::string& file : files) {
        ComPtr<CommandBarControl> button;
        if (!items || FAILED(items->Add(msoControlButton, 0, 0, VARIANT_TRUE, button.put()))) continue;
        ++n;
        std::string num = std::to_string(n);
        button->put_Caption(Bstr("&" + num + ". " + file));
        std::u16string tag = u16("zvrproj_" + num);
        button->put_Tag(Bstr(tag));
        button->put_Enabled(VARIANT_TRUE);
        button->SetFaceImage(IconFace(kRecentItemIcon));
        recentSink_->Connect(button.get(), uuidof<_CommandBarButtonEvents>());
        recentProjects_[tag] = u16(file);
    }
    popup->put_Enabled(n > 0 ? VARIANT_TRUE : VARIANT_FALSE);
    return S_OK;
}

std::u16string CFPAddIn3::MostRecentProject(const std::string& keyPath)
{
    KeyOpen open;
    std::vector<std::string> files = recentFiles(keyPath, &open);
    return files.empty() ? std::u16string() : u16(files.front());
}

HRESULT CFPAddIn3::BuildLanguageMenu()
{
    if (!options_ || !trans_) return E_FAIL;
    ComPtr<ILanguages> languages;
    HRESULT hr = trans_->get_languages(languages.put());
    LONG count = 0;
    if (FAILED(hr) || !languages || FAILED(languages->get_Count(&count)) || count < 1) return E_FAIL;
    Bstr current;
    options_->get_item(u"general", u"Internationalization", &current);
    if (current.isEmpty()) return E_FAIL;
    ComPtr<CommandBarControl> popup;
    if (FAILED(hr = FindPopup(u"zv_language_menu", &popup))) return hr;
    languageSink_->DisconnectAll(uuidof<_CommandBarButtonEvents>());
    clearPopup(popup.get());
    ComPtr<CommandBarControls> items;
    popup->get_Controls(items.put());
    int added = 0;
    for (LONG i = 1; i <= count; ++i) {
        Bstr name;
        if (FAILED(languages->get_Item(i, &name)) || name.isEmpty()) continue;
        ComPtr<CommandBarControl> button;
        if (!items || FAILED(items->Add(msoControlButton, 0, 0, VARIANT_TRUE, button.put()))) continue;
        button->put_Caption(Bstr(std::to_string(i) + ". " + name.toUtf8()));
        button->put_Parameter(name);
        button->put_Enabled(VARIANT_TRUE);
        button->put_State(zv::text::equalsNoCase(name.view(), current.view()) ? msoButtonDown : msoButtonUp);
        languageSink_->Connect(button.get(), uuidof<_CommandBarButtonEvents>());
        ++added;
    }
    popup->put_Enabled(added > 0 ? VARIANT_TRUE : VARIANT_FALSE);
    return S_OK;
}

}  // namespace zv::frontpage
