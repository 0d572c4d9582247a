/*
 * Holds the XML descriptions of the add-in's menu and toolbar, and builds host command-bar
 * controls from parsed elements. GetTextResource hands out a description by id. GenerateMenu and
 * GenerateToolbar create their container and go through generateChildren, which calls GenerateMenu
 * or GenerateButton for each child element. When any child fails, the container just added is
 * deleted again. GenerateContext supplies the translate, setIcon and connect callbacks, and each
 * is used only when set. FindMainMenu finds the host's built-in menu bar that the menu is added
 * to.
 */
#include "menudesc.h"

#include <charconv>

#include "addinlog.h"

namespace zv::frontpage {

namespace {

// The tags here match the toolbar's tags for the same commands, so SetToolButtonState changes both
// together. glob-id keys go to ctx.translate. Menus with no children, such as the recent-projects
// and language menus, are created empty.
const char kMenuXml[] =
    R"(<menu caption='Zorvane' tag='zv_main_menu' enabled='true' tooltip='Zorvane Studio Add-In for Microsoft FrontPage' before='7'>
	<menu caption='New' glob-id='FP_M_New' enabled='true'>
		<button caption='Project...' tag='zv_new_project' glob-id='FP_M_New_Project' enabled='true'/>
		<button caption='Page...' tag='zv_new_page' glob-id='FP_M_New_Page' enabled='false' face-id='18'/>
	</menu>
	<menu caption='Open' glob-id='FP_M_Open' enabled='true'>
		<button caption='Project...' tag='zv_open_project' glob-id='FP_M_Open_Project' enabled='true' face-id='4350'/>
		<button caption='Page...' tag='zv_open_page' glob-id='FP_M_Open_Page' enabled='false' face-id='23'/>
	</menu>
	<button caption='Close Project' tag='zv_close_project' glob-id='FP_M_CloseProject' enabled='false'/>
	<menu caption='Recent Projects' tag='zv_recentproj_menu' glob-id='FP_M_RecentProjects' enabled='false' bgroup='true'/>
	<button caption='Save All' tag='zv_save_project' glob-id='FP_M_SaveAll' enabled='false' bgroup='true' face-id='749'/>
	<button caption='Save Page' tag='zv_save_page' glob-id='FP_M_SavePage' enabled='false' face-id='3'/>
	<button caption='Paste Component' tag='zv_paste_comp' glob-id='FP_M_Component_Paste' enabled='false' bgroup='true' face-id='22'/>
	<button caption='Synchronize' tag='zv_sync_page' glob-id='FP_M_Synchronize' enabled='false' bgroup='true' icon-resource-id='216'/>
	<button caption='Publish Project' tag='zv_publish' glob-id='FP_M_Publish' enabled='false' icon-resource-id='215'/>
	<button caption='Publish Page' tag='zv_publish_page' glob-id='FP_M_PublishPage' enabled='false' icon-resource-id='217'/>
	<menu caption='Live Page' tag='zv_livedata_menu' glob-id='FP_M_LiveData' enabled='false' bgroup='true'>
		<button caption='Open in Preview Window' tag='zv_show_livedata' glob-id='FP_M_LiveData_Menu_Preview' enabled='false' icon-resource-id='221'/>
		<button caption='Open in Default Browser' tag='zv_show_defbrowser' glob-id='FP_M_LiveData_Menu_DefBrowser' enabled='false' icon-resource-id='222'/>
	</menu>
	<button caption='Code' tag='zv_code_window' glob-id='FP_M_Code' enabled='false' bgroup='true' icon-resource-id='211'/>
	<button caption='Project Settings...' tag='zv_show_settings' glob-id='FP_M_ProjectSettings' enabled='false' icon-resource-id='214'/>
	<button caption='Change Theme for Project...' tag='zv_change_proj_theme' glob-id='FP_M_ChangeThemeForProject' enabled='false'/>
	<button caption='Options...' tag='zv_show_options' glob-id='FP_M_Options' enabled='true' bgroup='true'/>
	<button caption='Themes...' tag='zv_show_themes' glob-id='FP_M_Themes' enabled='true'/>
	<menu caption='Language' tag='zv_language_menu' glob-id='FP_M_Language' enabled='false' bgroup='true'/>
	<menu caption='Windows' glob-id='FP_M_Windows' enabled='true' bgroup='true'>
		<button caption='Project Explorer' tag='zv_pex_window' glob-id='FP_M_ProjectExplorer' enabled='false' icon-resource-id='207'/>
		<button caption='Properties' tag='zv_props_window' glob-id='FP_M_Properties' enabled='false' icon-resource-id='208'/>
		<button caption='Toolbox' tag='zv_toolbox_window' glob-id='FP_M_Toolbox' enabled='false' icon-resource-id='205'/>
		<button caption='Messages' tag='zv_messages_window' glob-id='FP_M_Messages' enabled='false' icon-resource-id='209'/>
	</menu>
	<menu caption='Help' glob-id='FP_M_Help' enabled='true' bgroup='true'>
		<button caption='Zorvane Studio Help' tag='zv_help' glob-id='FP_M_Help_Contents' enabled='true'/>
		<button caption='About Zorvane Studio' tag='zv_about' glob-id='FP_M_Help_About' enabled='true' bgroup='true'/>
	</menu>
</menu>
)";

// advise='false' keeps ctx.connect off most buttons. The three browser buttons have no advise
// attribute, so they are connected. With no position attribute, the bar is added with position -1.
const char kToolbarXml[] = R"(<toolbar name='Zorvane Toolbar'>
	<button caption='New Zorvane page...' tag='zv_new_page' glob-id='FP_M_NewPage' enabled='false' face-id='18' advise='false'/>
	<button caption='Open Zorvane page...' tag='zv_open_page' glob-id='FP_M_OpenPage' enabled='false' face-id='23' advise='false'/>
	<button caption='Save All' tag='zv_save_project' glob-id='FP_M_SaveAll' enabled='false' face-id='749' advise='false'/>
	<button caption='Paste Component' tag='zv_paste_comp' glob-id='FP_M_Component_Paste' enabled='false' bgroup='true' face-id='22' advise='false'/>
	<button caption='Project Explorer' tag='zv_pex_window' glob-id='FP_M_ProjectExplorer' enabled='false' bgroup='true' icon-resource-id='207' advise='false'/>
	<button caption='Properties' tag='zv_props_window' glob-id='FP_M_Properties' enabled='false' icon-resource-id='208' advise='false'/>
	<button caption='Toolbox' tag='zv_toolbox_window' glob-id='FP_M_Toolbox' enabled='false' icon-resource-id='205' advise='false'/>
	<button caption='Messages' tag='zv_messages_window' glob-id='FP_M_Messages' enabled='false' icon-resource-id='209' advise='false'/>
	<button caption='Code' tag='zv_code_window' glob-id='FP_M_Code' enabled='false' icon-resource-id='211' advise='false'/>
	<button caption='Live Page in Preview Window' tag='zv_show_livedata' glob-id='FP_M_LiveData_Toolbar_Preview' enabled='false' bgroup='true' icon-resource-id='221' advise='false'/>
	<button caption='Live Page in Default Browser' tag='zv_show_defbrowser' glob-id='FP_M_LiveData_Toolbar_DefBrowser' enabled='false' icon-resource-id='222' advise='false'/>
	<button caption='Publish Project' tag='zv_publish' glob-id='FP_M_Publish' enabled='false' icon-resource-id='215' advise='false'/>
	<button caption='Publish Page' tag='zv_publish_page' glob-id='FP_M_PublishPage' enabled='false' icon-resource-id='217' advise='false'/>
	<button caption='Synchronize' tag='zv_sync_page' glob-id='FP_M_Synchronize' enabled='false' icon-resource-id='216' advise='false'/>
	<button caption='Project Settings...' tag='zv_show_settings' glob-id='FP_M_ProjectSettings' enabled='false' icon-resource-id='214' advise='false'/>
	<button caption='Back' tag='zv_browser_back' enabled='false' bgroup='true' icon-resource-id='219'/>
	<button caption='Forward' tag='zv_browser_forward' enabled='false' icon-resource-id='218'/>
	<button caption='Refresh' tag='zv_browser_refresh' enabled='false' icon-resource-id='220'/>
</toolbar>
)";

// The whole text must be a decimal number. For example, "", "12x", "+5" and values too large for
// LONG all give nullopt.
std::optional<LONG> toLong(const std::optional<std::string>& v)
{
    if (!v) return std::nullopt;
    LONG n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || p != v->data() + v->size()) return std::nullopt;
    return n;
}

// The attributes that menus and buttons share, each on its own.
void applyCommon(CommandBarControl* c, const zv::xml::Node& e, GenerateContext& ctx, bool isButton)
{
    // Each attribute is applied only when present, and the host's answers are ignored.
    if (auto v = e.attribute("tag")) c->put_Tag(Bstr(*v));
    if (auto v = e.attribute("caption")) c->put_Caption(Bstr(*v));
    // A non-empty translation replaces the literal caption set just above. An empty translation,
    // or no translate callback, keeps the literal caption.
    if (auto v = e.attribute("glob-id"); v && ctx.translate) {
        std::u16string text = ctx.translate(*v);
        if (!text.empty()) c->put_Caption(Bstr(text));
    }
    if (auto v = e.attribute("enabled")) c->put_Enabled(isTrue(v) ? VARIANT_TRUE : VARIANT_FALSE);
    if (isButton) {
        // Only buttons take a state, and words other than up, down and mixed are ignored.
        if (auto v = e.attribute("state")) {
            if (*v == "up")
                c->put_State(msoButtonUp);
            else if (*v == "down")
                c->put_State(msoButtonDown);
            else if (*v == "mixed")
                c->put_State(msoButtonMixed);
        }
    }
    if (auto v = e.attribute("bgroup")) c->put_BeginGroup(isTrue(v) ? VARIANT_TRUE : VARIANT_FALSE);
    if (auto v = e.attribute("tooltip")) c->put_TooltipText(Bstr(*v));
}

HRESULT generateChildren(CommandBarControls* into, const zv::xml::Node& element, GenerateContext& ctx)
{
    // Text and other non-element nodes are skipped. Elements other than menu and button are
    // ignored and do not fail.
    for (const zv::xml::Node& child : element.children()) {
        if (child.type() != zv::xml::NodeType::Element) continue;
        HRESULT hr = S_OK;
        if (child.name() == "menu") {
            ComPtr<CommandBarControl> sub;
            hr = GenerateMenu(into, child, ctx, &sub);
        } else if (child.name() == "button") {
            ComPtr<CommandBarControl> button;
            hr = GenerateButton(into, child, ctx, &button);
        }
        // The first failing child stops its remaining siblings, and every error becomes E_FAIL.
        // The caller then deletes the container.
        if (FAILED(hr)) return E_FAIL;
    }
    return S_OK;
}

}  // namespace

std::string GetTextResource(int id)
{
    // An unknown id gives an empty string.
    if (id == kMenuDescription) return kMenuXml;
    if (id == kToolbarDescription) return kToolbarXml;
    return {};
}

HRESULT GenerateMenu(CommandBarControls* parent, const zv::xml::Node& element, GenerateContext& ctx,
                     ComPtr<CommandBarControl>* result)
{
    if (!parent || !result) return E_POINTER;
    *result = nullptr;
    if (element.name() != "menu") return E_INVALIDARG;
    // A missing or unreadable before becomes 0. For example, with 10 controls, before='7' inserts
    // at 7 and 12 falls back to 0, while 11 is still accepted.
    LONG before = toLong(element.attribute("before")).value_or(0);
    LONG count = 0;
    parent->get_Count(&count);
    if (before < 0 || before > count + 1) before = 0;  // a position the bar does not have: appended
    ComPtr<CommandBarControl> popup;
    HRESULT hr = parent->Add(msoControlPopup, 0, before, VARIANT_TRUE, popup.put());
    if (FAILED(hr)) return hr;
    applyCommon(popup.get(), element, ctx, false);
    ComPtr<CommandBarControls> items;
    hr = popup->get_Controls(items.put());
    if (SUCCEEDED(hr)) hr = generateChildren(items.get(), element, ctx);
    // The popup is deleted when its controls cannot be read or a child fails. This way no partial
    // menu stays on the parent, and *result stays null.
    if (FAILED(hr)) {
        popup->Delete();
        return hr;
    }
    *result = popup;
    return S_OK;
}

HRESULT GenerateToolbar(CommandBars* bars, const zv::xml::Node& element, GenerateContext& ctx,
                        ComPtr<CommandBar>* result)
{
    if (!bars || !result) return E_POINTER;
    *result = nullptr;
    if (element.name() != "toolbar") return E_INVALIDARG;
    Bstr name;
    if (auto v = element.attribute("name")) name = Bstr(*v);
    LONG position = -1;
    if (auto v = element.attribute("position")) {
        // position is the index of the word in this list, so "right" gives 2. An unknown word or a
        // missing attribute keeps -1.
        static const char* const kWords[] = {"left", "top", "right", "bottom", "floating", "popup"};
        for (LONG i = 0; i < 6; ++i)
            if (*v == kWords[i]) position = i;
    }
    ComPtr<CommandBar> bar;
    HRESULT hr = bars->Add(name, position, VARIANT_FALSE, VARIANT_TRUE, bar.put());
    if (FAILED(hr)) return hr;
    ComPtr<CommandBarControls> controls;
    hr = bar->get_Controls(controls.put());
    if (SUCCEEDED(hr)) hr = generateChildren(controls.get(), element, ctx);
    if (FAILED(hr)) {
        bar->Delete();
        return hr;
    }
    *result = bar;
    return S_OK;
}

HRESULT GenerateButton(CommandBarControls* parent, const zv::xml::Node& element, GenerateContext& ctx,
                       ComPtr<CommandBarControl>* result)
{
    if (!parent || !result) return E_POINTER;
    *result = nullptr;
    if (element.name() != "button") return E_INVALIDARG;
    ComPtr<CommandBarControl> button;
    HRESULT hr = parent->Add(msoControlButton, 0, 0, VARIANT_TRUE, button.put());
    if (FAILED(hr)) return hr;
    applyCommon(button.get(), element, ctx, true);
    // The icon is applied only when a setIcon callback exists. face-id is applied afterwards, so
    // when both are present both calls are made.
    if (auto id = toLong(element.attribute("icon-resource-id")); id && ctx.setIcon) ctx.setIcon(button.get(), *id);
    if (auto id = toLong(element.attribute("face-id"))) button->put_FaceId(*id);
    auto advise = element.attribute("advise");
    // A missing advise or exactly "true" connects the button, and any other value does not. When
    // connect fails, the button is deleted and the error is answered; generateChildren turns it
    // into E_FAIL.
    if ((!advise || *advise == "true") && ctx.connect) {
        hr = ctx.connect(button.get());
        if (FAILED(hr)) {
            button->Delete();
            return hr;
        }
    }
    *result = button;
    return S_OK;
}

// menuBarName is both input and output, and there are three passes. When the name is empty, the
// first pass looks at built-in, enabled, visible menu bars that have a name and more than five
// controls. One named exactly "Menu Bar" is returned at once; otherwise the last qualifying name
// is remembered. The second pass returns the first built-in menu bar with that name. The third
// pass only logs every named bar and answers E_FAIL.
HRESULT FindMainMenu(CommandBars* bars, std::u16string& menuBarName, CAddInLog& log, ComPtr<CommandBar>* result)
{
    if (!bars || !result) return E_POINTER;
    *result = nullptr;
    LONG count = 0;
    HRESULT hr = bars->get_Count(&count);
    if (FAILED(hr)) {
        // A count that cannot be read is logged with step 0 and its error is answered.
        log.Log("error(com exception): _auxGetFPMainMenu() failed, step=%d\n", 0);
        return hr;
    }
    // False is answered only when the bar itself cannot be fetched. Other failed reads keep the
    // caller's initial values of false and 0, so such a bar fails the first pass's checks.
    auto facts = [&](LONG i, ComPtr<CommandBar>& bar, Bstr& name, LONG& type, VARIANT_BOOL& builtIn,
                     VARIANT_BOOL& enabled, VARIANT_BOOL& visible, LONG& controls) {
        if (FAILED(bars->get_Item(i, bar.put()))) return false;
        bar->get_Name(&name);
        bar->get_Type(&type);
        bar->get_BuiltIn(&builtIn);
        bar->get_Enabled(&enabled);
        bar->get_Visible(&visible);
        ComPtr<CommandBarControls> c;
        controls = 0;
        if (SUCCEEDED(bar->get_Controls(c.put())) && c) c->get_Count(&controls);
        return true;
    };
    if (menuBarName.empty()) {
        std::u16string last;
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<CommandBar> bar;
            Bstr name;
            LONG type = 0, controls = 0;
            VARIANT_BOOL builtIn = VARIANT_FALSE, enabled = VARIANT_FALSE, visible = VARIANT_FALSE;
            if (!facts(i, bar, name, type, builtIn, enabled, visible, controls)) continue;
            if (type != msoBarTypeMenuBar || !builtIn || !enabled || !visible || controls <= 5 || name.isEmpty())
                continue;
            if (name == u"Menu Bar") {
                menuBarName = name.str();
                *result = bar;
                return S_OK;
            }
            last = name.str();
        }
        // The remembered name is written back even when it is empty; an empty name skips the
        // second pass.
        menuBarName = last;
    }
    if (!menuBarName.empty()) {
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<CommandBar> bar;
            Bstr name;
            LONG type = 0, controls = 0;
            VARIANT_BOOL builtIn = VARIANT_FALSE, enabled = VARIANT_FALSE, visible = VARIANT_FALSE;
            if (!facts(i, bar, name, type, builtIn, enabled, visible, controls)) continue;
            // The second pass does not require the bar to be enabled, visible or to hold more than
            // five controls. A name given by the caller is therefore found under these looser
            // rules.
            if (type == msoBarTypeMenuBar && builtIn && name.str() == menuBarName) {
                *result = bar;
                return S_OK;
            }
        }
    }
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<CommandBar> bar;
        Bstr name;
        LONG type = 0, controls = 0;
        VARIANT_BOOL builtIn = VARIANT_FALSE, enabled = VARIANT_FALSE, visible = VARIANT_FALSE;
        if (!facts(i, bar, name, type, builtIn, enabled, visible, controls) || name.isEmpty()) continue;
        // The listing is written only when no bar matched, to record what the host offers.
        log.Log("info: toolbar name=%s, type=%d, en=%d, vis=%d, cnt=%d\n", name.toUtf8().c_str(), type, enabled ? 1 : 0,
                visible ? 1 : 0, controls);
    }
    log.Log("error: _auxGetFPMainMenu() - main menu cannot be found!\n");
    return E_FAIL;
}

}  // namespace zv::frontpage
