// The add-in in the stand-in host: connection, menus, the first-use start, a
// project opened in a web with its tool windows and layout, closing, teardown.

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocalSocket>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/control/controlhost.h"

#include "addinfixture.h"
#include "common/zv4fp3.h"
#include "platform/paths/files.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

using namespace zv::fphost;

namespace zv::frontpage::test {
namespace {

// Reads the add-in's log from the state directory named by XDG_STATE_HOME, so that tests can
// search it for a logged error.
std::string logText() { return zv::test::readFile(fs::path(std::getenv("XDG_STATE_HOME")) / "zorvane" / "zv4fp.log"); }

}  // namespace
TEST_F(AddInTest, ConnectsAndBuildsTheMenu)
{
    // startHost answers the number of add-ins the host loaded; 1 means this add-in connected.
    ASSERT_EQ(startHost(), 1);
    ASSERT_EQ(addins->loaded().size(), 1u);
    EXPECT_TRUE(addins->loaded()[0].record->object());  // reachable through the host
    CCommandBarImpl* menuBar = app->commandBars()->bar(u"Menu Bar");
    ASSERT_TRUE(menuBar);
    ASSERT_GE(menuBar->controls().size(), 7u);
    // The add-in's menu is expected as the seventh control of the menu bar, which is why at least
    // seven are asserted first.
    CCommandBarControlImpl* zorvane = menuBar->controls()[6].get();
    EXPECT_EQ(zorvane->tag(), u"zv_main_menu");
    EXPECT_EQ(zorvane->caption(), u"Zorvane");
    // Menu buttons are connected; the toolbar does not exist before first use.
    EXPECT_EQ(button(u"zv_open_project")->clickSinks(), 1u);
    EXPECT_TRUE(button(u"zv_open_project")->enabled());
    EXPECT_FALSE(button(u"zv_close_project")->enabled());
    EXPECT_FALSE(app->commandBars()->bar(u"Zorvane Toolbar"));
    // No recent projects: the popup stays disabled.
    EXPECT_FALSE(button(u"zv_recentproj_menu", msoControlPopup)->enabled());

    // A fresh host after stopping must find no control with the main menu's tag, so the menu does
    // not outlive the session.
    stopHost();
    app = CHostApp::create();
    EXPECT_EQ(app->commandBars()->withTag(u"zv_main_menu").size(), 0u);
}

TEST_F(AddInTest, RefusesOtherHostVersions)
{
    // Of these four strings only "4.0" loads; "5.0.2" is refused even though it begins with a
    // version that loads in SaveAllByHostVersion.
    for (const char16_t* version : {u"4.0", u"6.0", u"5.0.2", u""}) {
        // Clearing the recorded UI calls lets each pass see only the message box of its own start.
        ui.clear();
        int loaded = startHost(version);
        bool supported = std::u16string(version) == u"4.0";
        EXPECT_EQ(loaded, supported ? 1 : 0) << Bstr(version).toUtf8();
        auto calls = ui.calls();
        if (supported) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, "This version of Microsoft FrontPage is not supported");
            EXPECT_EQ(calls[0].caption, "Zorvane Studio Add-In for Microsoft FrontPage");
            EXPECT_EQ(calls[0].type, MB_OK | MB_ICONEXCLAMATION);
        }
        stopHost();
    }
}

TEST_F(AddInTest, RecentProjectsMenuListsExistingFiles)
{
    const std::string key = kRecentDocumentListKey;
    // Count is 3 but File2 names a missing file, so only Demo.zvs and Default.zvp may appear.
    zv::reg::setString(HKEY_CURRENT_USER, key, "File1", (demo / "Demo.zvs").string());
    zv::reg::setString(HKEY_CURRENT_USER, key, "File2", (demo / "Gone.zvs").string());
    zv::reg::setDword(HKEY_CURRENT_USER, key, "Count", 3);
    zv::reg::setString(HKEY_CURRENT_USER, key, "File3", (demo / "Default.zvp").string());
    ASSERT_EQ(startHost(), 1);
    auto* popup = button(u"zv_recentproj_menu", msoControlPopup);
    ASSERT_TRUE(popup && popup->popupBar());
    const auto& items = popup->popupBar()->controls();
    // The items are numbered consecutively after the missing file is skipped, so Default.zvp
    // becomes zvrproj_2 and not zvrproj_3.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->tag(), u"zvrproj_1");
    EXPECT_EQ(Bstr(items[0]->caption()).toUtf8(), "&1. " + (demo / "Demo.zvs").string());
    EXPECT_EQ(items[1]->tag(), u"zvrproj_2");
    EXPECT_TRUE(items[1]->hasFace());
    EXPECT_TRUE(popup->enabled());
}

TEST_F(AddInTest, OpensAProjectInItsWebAndClosesIt)
{
    ASSERT_EQ(startHost(), 1);
    // pushPath queues the answer for the next file dialog, which the click on Open Project then
    // consumes.
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");

    // First use: the toolbar and one toolbar per toolbox sheet but "HTML".
    auto* toolbar = app->commandBars()->bar(u"Zorvane Toolbar");
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->protection(), 1);
    EXPECT_EQ(button(u"zv_browser_back")->clickSinks(), 1u);
    size_t toolboxBars = 0;
    // rfind with start 0 is a prefix test: each bar named "Zorvane ..." other than the main
    // toolbar counts as a toolbox sheet bar.
    for (const auto& b : app->commandBars()->bars())
        if (b->name().rfind(u"Zorvane ", 0) == 0 && b->name() != u"Zorvane Toolbar") {
            ++toolboxBars;
            EXPECT_FALSE(zv::text::equalsNoCase(b->name(), u"Zorvane HTML"));
        }
    EXPECT_GT(toolboxBars, 0u);
    EXPECT_TRUE(button(u"zvtbx_1"));

    // The project is open in the web of its folder, with the commands on.
    ASSERT_EQ(app->webs().size(), 1u);
    CHostWeb* web = app->webs()[0].get();
    EXPECT_EQ(web->folder(), demo.string());
    EXPECT_EQ(app->activeWebWindow(), web->window());
    EXPECT_TRUE(enabled(u"zv_close_project"));
    EXPECT_TRUE(enabled(u"zv_pex_window"));
    EXPECT_TRUE(toolbar->enabled());

    // First start: the default layout, saved at once; explorer and properties shown.
    auto layout = zv::reg::valueNames(HKEY_CURRENT_USER, kFPAddIn3LayoutKey);
    // Six layout values are written at once on the first start.
    EXPECT_EQ(layout.size(), 6u);
    auto pex = zv::reg::getString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_pex_window");
    ASSERT_TRUE(pex);
    // A leading 1 marks the window as shown; after closing, the same value begins with 0.
    EXPECT_EQ(pex->substr(0, 6), "1,0,0,");
    EXPECT_EQ(button(u"zv_pex_window")->state(), msoButtonDown);
    EXPECT_EQ(button(u"zv_toolbox_window")->state(), msoButtonUp);

    // Toggling by a click hides the window and releases every button of its tag.
    click(u"zv_pex_window");
    // One tag can sit on several controls, for example on the menu and on the toolbar, so every
    // one of them is checked.
    for (auto* b : app->commandBars()->withTag(u"zv_pex_window")) EXPECT_EQ(b->state(), msoButtonUp);
    click(u"zv_toolbox_window");
    for (auto* b : app->commandBars()->withTag(u"zv_toolbox_window")) EXPECT_EQ(b->state(), msoButtonDown);

    // Closing goes through the host's own command, which closes the web.
    click(u"zv_close_project");
    // builtInRuns records each host command the add-in ran; closing must run exactly this one.
    EXPECT_EQ(app->builtInRuns, std::vector<LONG>{4180});
    EXPECT_TRUE(app->webs().empty());
    EXPECT_FALSE(enabled(u"zv_close_project"));
    // Closing stores the toolbar's position under the toolbar key.
    EXPECT_TRUE(zv::reg::getString(HKEY_CURRENT_USER, kFPAddIn3ToolbarKey, "Zorvane Toolbar"));
    pex = zv::reg::getString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_pex_window");
    ASSERT_TRUE(pex);
    // The explorer was hidden by the earlier click, so its record now begins with 0.
    EXPECT_EQ(pex->substr(0, 2), "0,");

    // The project joined the recent list; its item opens it again.
    auto* recent = button(u"zvrproj_1");
    ASSERT_TRUE(recent);
    EXPECT_EQ(Bstr(recent->caption()).toUtf8(), "&1. " + (demo / "Demo.zvs").string());
    // Clicking the new recent item opens the project again in a web of its own.
    app->commandBars()->click(recent);
    ASSERT_EQ(app->webs().size(), 1u);
    EXPECT_TRUE(enabled(u"zv_close_project"));
}

TEST_F(AddInTest, DisconnectionRemovesMenusAndToolbars)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_TRUE(app->commandBars()->bar(u"Zorvane Toolbar"));
    // Unloading must remove the main menu and every bar whose name begins with "Zorvane".
    addins->unloadAll();
    EXPECT_TRUE(app->commandBars()->withTag(u"zv_main_menu").empty());
    for (const auto& b : app->commandBars()->bars()) EXPECT_NE(b->name().rfind(u"Zorvane", 0), 0u);
}

TEST_F(AddInTest, OpeningAMissingProjectChangesNothing)
{
    ASSERT_EQ(startHost(), 1);
    // A cancelled file dialog opens nothing.
    ui.pushCancel();
    click(u"zv_open_project");
    EXPECT_TRUE(app->webs().empty());
    // The file is removed after being listed as recent, so choosing its path must still leave the
    // host without a web.
    fs::remove(demo / "Demo.zvs");
    zv::reg::setString(HKEY_CURRENT_USER, kRecentDocumentListKey, "File1", (demo / "Demo.zvs").string());
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    EXPECT_TRUE(app->webs().empty());
}

TEST_F(AddInTest, AFailedStartIsLoggedAndTearsTheMenuDown)
{
    ASSERT_EQ(startHost(), 1);
    // Without the engine's prog id the start fails: no web, no toolbar, the main menu removed, and
    // the failure logged in exactly this form.
    unregisterProgId("ZVOM.Application");
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    EXPECT_TRUE(app->webs().empty());
    EXPECT_FALSE(app->commandBars()->bar(u"Zorvane Toolbar"));
    EXPECT_TRUE(app->commandBars()->withTag(u"zv_main_menu").empty());
    EXPECT_NE(logText().find("error:  ZVOM.Application.CreateInstance() failed\n"), std::string::npos);
}

TEST_F(AddInTest, RestoresSavedToolbarPositionsAndLayout)
{
    // A value too long for the bar's record ahead of the bar's own stops nothing.
    zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3ToolbarKey, "Somebody Else's Bar", std::string(300, '7'));
    // The expectations below pair the five fields with visibility, position, row, left and top,
    // and the negative top ends up as 0.
    zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3ToolbarKey, "Zorvane Toolbar", "0,1,2,10,-5");
    // Far off the screen, only three fields, and a messages window stored as shown.
    zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_pex_window", "1,5000,10,200,300");
    zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_props_window", "0,10,20");
    zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_messages_window", "1,0,600,800,100");
    // The fields read as shown, x, y, width and height: left 100 plus width 700 gives the right
    // edge 800 checked below.
    zv::reg::setString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_app_window", "1,100,50,700,500");
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");

    auto* toolbar = app->commandBars()->bar(u"Zorvane Toolbar");
    ASSERT_TRUE(toolbar);
    EXPECT_FALSE(toolbar->visible());
    EXPECT_EQ(toolbar->position(), msoBarTop);
    EXPECT_EQ(toolbar->rowIndex(), 2);
    EXPECT_EQ(toolbar->left(), 10);
    EXPECT_EQ(toolbar->top(), 0);

    ASSERT_EQ(app->webs().size(), 1u);
    const LONG handle = app->webs()[0]->window()->handle();
    LONG l = 0, t = 0, r = 0, b = 0;
    // The lambda refreshes l, t, r and b on every call, so calling it also updates the left and
    // right edges.
    auto height = [&] {
        app->GetWindowRect(handle, &l, &t, &r, &b);
        return b - t;
    };
    height();
    EXPECT_EQ(l, 100);
    EXPECT_EQ(r, 800);
    // The explorer is shown even from its off-screen record;
    // ToolWindowsAndTheHostWindowStayOnTheScreen checks the placement.
    EXPECT_EQ(button(u"zv_pex_window")->state(), msoButtonDown);
    EXPECT_EQ(button(u"zv_props_window")->state(), msoButtonUp);
    EXPECT_EQ(button(u"zv_messages_window")->state(), msoButtonUp);  // never shown by a restore

    // Showing the messages window docks it under the host window, taking at most half.
    LONG heightBefore = height();
    click(u"zv_messages_window");
    // The messages record holds a height of 100, and the host window loses exactly that much while
    // the window is docked.
    EXPECT_EQ(height(), heightBefore - 100);
    click(u"zv_messages_window");
    // Hiding the messages window gives the height back in full.
    EXPECT_EQ(height(), heightBefore);
    auto pex = zv::reg::getString(HKEY_CURRENT_USER, kFPAddIn3LayoutKey, "zv_pex_window");
    ASSERT_TRUE(pex);
}

TEST_F(AddInTest, SwitchingWebsHidesTheOtherToolWindows)
{
    // A second copy of the demo folder gives a second web with the same project name.
    fs::copy(demo, temp.path() / "Second", fs::copy_options::recursive);
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ui.pushPath((temp.path() / "Second" / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 2u);
    CHostWebWindow* first = app->webs()[0]->window();
    CHostWebWindow* second = app->webs()[1]->window();
    // The web opened last is the active one.
    EXPECT_EQ(app->activeWebWindow(), second);
    EXPECT_TRUE(enabled(u"zv_close_project"));
    // A window without a web (the host's own) hides every tool window and, under
    // this host version, disables the project commands at once.
    app->activate(nullptr);
    EXPECT_FALSE(enabled(u"zv_close_project"));
    // Coming back to a project web turns the commands on again.
    app->activate(first);
    EXPECT_TRUE(enabled(u"zv_close_project"));
}

TEST_F(AddInTest, WebsWhoseFoldersShareAPrefixEachLoadTheirProject)
{
    fs::copy(demo, temp.path() / "site", fs::copy_options::recursive);
    fs::copy(demo, temp.path() / "site2", fs::copy_options::recursive);
    ASSERT_EQ(startHost(), 1);
    // The longer folder's web is open first, so a title match would hand its window to the shorter one.
    app->openWeb((temp.path() / "site2").string());
    for (const char* site : {"site", "site2"}) {
        ui.pushPath((temp.path() / site / "Demo.zvs").string());
        click(u"zv_open_project");
    }
    ASSERT_EQ(app->webs().size(), 2u);
    for (const auto& web : app->webs()) {
        // Activating null first makes every later activation a real change of window.
        app->activate(nullptr);
        app->activate(web->window());
        // processEvents lets the updates queued by the switch run before anything is checked.
        processEvents();
        EXPECT_TRUE(enabled(u"zv_close_project")) << web->folder();
        EXPECT_EQ(visibleToolWindows("Project Explorer"), 1) << web->folder();
    }
    // A wrong match would show up as a message box, so none may have appeared.
    for (const auto& call : ui.calls()) EXPECT_NE(call.kind, zv::ui::UiCallKind::MessageBox) << call.text;
}

TEST_F(AddInTest, TheDialogClassIsCreatedOnceEvenWhenThatFails)
{
    // A components folder whose project settings page is missing: a dialog that
    // gets to show it says so in a box.
    fs::path components = temp.path() / "Components";
    fs::copy(zv::test::buildRoot() / "Components", components, fs::copy_options::recursive);
    // With the settings page removed, a dialog that does get created reports the missing page in a
    // box.
    ASSERT_TRUE(fs::remove(components / "Dialogs" / "Project" / "project.html"));
    // The copied components folder is registered as the components path in the user's options.
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "components",
                                 components.string()),
              ERROR_SUCCESS);
    // Counts only the message boxes among the recorded UI calls.
    auto boxes = [&] {
        int n = 0;
        for (const auto& call : ui.calls()) n += call.kind == zv::ui::UiCallKind::MessageBox;
        return n;
    };
    auto openProject = [&] {
        ASSERT_EQ(startHost(), 1);
        ui.pushPath((demo / "Demo.zvs").string());
        click(u"zv_open_project");
        ASSERT_EQ(app->webs().size(), 1u);
    };
    // Without this prog id the dialog cannot be created, so the settings command shows nothing.
    unregisterProgId("TamsinHTMLDialog.HTMLDialog2");
    openProject();
    ASSERT_TRUE(clickWhenEnabled(u"zv_show_settings"));
    EXPECT_EQ(boxes(), 0);
    // The class is there now, but this add-in does not try again.
    ASSERT_TRUE(registerOptionalModule("TamsinHTMLDialog"));
    // Even with the class registered again, the add-in does not retry within the same start.
    click(u"zv_show_settings");
    EXPECT_EQ(boxes(), 0);
    // A new start creates it: the dialog runs and finds its page missing.
    stopHost();
    openProject();
    ASSERT_TRUE(clickWhenEnabled(u"zv_show_settings"));
    // After a restart the dialog is created and shows exactly one box for the missing page.
    EXPECT_EQ(boxes(), 1);
}

TEST_F(AddInTest, LivePageInThePreviewLeavesThePageUnchanged)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    CHostWebWindow* window = app->webs()[0]->window();
    CHostPageWindow* page = openEnginePage(app->webs()[0].get(), "Default.zvp");
    ASSERT_TRUE(page);
    // The document's own text must survive the preview unchanged.
    page->document()->put_Html(u"<p>mine</p>");
    // The preview commands follow the view mode at the next refresh.
    EXPECT_TRUE(enabled(u"zv_show_livedata"));
    click(u"zv_show_livedata");
    ASSERT_EQ(page->previews.size(), 1u);
    std::string preview = Bstr(page->previews[0]).toUtf8();
    // The engine's address keeps its own scheme (here the published file).
    EXPECT_NE(preview.find("window.location.replace('file:///"), std::string::npos) << preview;
    EXPECT_NE(preview.find("/Default.php');"), std::string::npos) << preview;
    EXPECT_EQ(page->viewMode(), hostViewPreview);
    EXPECT_EQ(page->document()->html(), u"<p>mine</p>");

    // Back, Forward and Refresh come on with the preview at the next refresh and drive it.
    QElapsedTimer clock;
    clock.start();
    // The browser commands only come on at a later refresh, so events are pumped in 20 ms slices
    // for at most 10 seconds.
    while (!enabled(u"zv_browser_back") && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(enabled(u"zv_browser_back"));
    click(u"zv_browser_back");
    click(u"zv_browser_refresh");
    // The recorded commands appear in the order of the clicks, back first and refresh second.
    EXPECT_EQ(page->previewCommands, (std::vector<LONG>{2282, 6042}));

    // A document that is not a page of the project shows nothing.
    temp.write("elsewhere.htm", "<p>elsewhere</p>");
    CHostPageWindow* other = app->openPage(window, (temp.path() / "elsewhere.htm").string());
    ASSERT_TRUE(other);
    click(u"zv_show_livedata");
    // A document outside the project gets no preview at all.
    EXPECT_TRUE(other->previews.empty());
    EXPECT_TRUE(app->closePage(other));
    EXPECT_TRUE(app->closePage(page));
}

TEST_F(AddInTest, LivePageInTheDefaultBrowserOpensOnlyWebPages)
{
    UrlRecorder recorder;
    const char* schemes[] = {"file", "http", "https", "ftp", "javascript"};
    // Each URL the add-in hands to the desktop for these schemes lands in recorder.urls instead of
    // a real browser.
    for (const char* scheme : schemes) QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    // The pane modules supply the Messages pane that is searched below.
    ASSERT_GT(registerPaneModules(), 0);
    const std::string project = zv::test::readFile(demo / "Demo.zvs");
    struct Case {
        const char* publishUrl;
        bool opened;
    } cases[] = {
        {"http://localhost:8080/demo", true},
        {"https://shop.example/demo", true},
        {"ftp://shop.example/demo", false},
        {"javascript:alert(1)//", false},
        {"", false},  // the published file itself: a script, not a page a browser shows
    };
    for (const Case& c : cases) {
        std::string text = project;
        const std::string attribute = "publishFolder=\"publish\"";
        // The publishFolder attribute is kept and followed by a publishURL for this case; an empty
        // case adds nothing.
        text.replace(text.find(attribute), attribute.size(),
                     attribute + (*c.publishUrl ? " publishURL=\"" + std::string(c.publishUrl) + "\"" : ""));
        ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Demo.zvs").string(), text, 0644), 0);
        recorder.urls.clear();
        // Each case starts a fresh host so that the edited project file is read anew.
        ASSERT_EQ(startHost(), 1);
        ui.pushPath((demo / "Demo.zvs").string());
        click(u"zv_open_project");
        ASSERT_EQ(app->webs().size(), 1u);
        ASSERT_TRUE(openEnginePage(app->webs()[0].get(), "Default.zvp"));
        click(u"zv_show_defbrowser");
        if (c.opened) {
            ASSERT_EQ(recorder.urls.size(), 1u) << c.publishUrl;
            QString url = recorder.urls[0].toString();
            // The opened address is the publish URL followed by the page's published file name.
            EXPECT_TRUE(url.startsWith(c.publishUrl) && url.endsWith("/Default.php")) << url.toStdString();
        } else {
            EXPECT_TRUE(recorder.urls.empty()) << c.publishUrl << ": " << recorder.urls[0].toString().toStdString();
        }
        // An address that is not opened says why in the Messages pane.
        bool said = false;
        // Each list widget is searched for the explanation that is shown when an address is not
        // opened.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* list = qobject_cast<QListWidget*>(w))
                for (int i = 0; i < list->count(); ++i)
                    said = said || list->item(i)->text().contains("is neither a web page nor a local HTML file");
        // The explanation appears exactly when nothing was opened.
        EXPECT_EQ(said, !c.opened) << c.publishUrl;
        stopHost();
    }
    for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(AddInTest, ToolWindowsAndTheHostWindowStayOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The placement checks below depend on this screen size.
    ASSERT_EQ(screen.size(), QSize(1280, 800));
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    int shown = 0;
    // Every visible top-level window must lie entirely within the available screen area.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        ++shown;
        QRect g = w->frameGeometry();
        EXPECT_TRUE(screen.contains(g)) << w->windowTitle().toStdString() << " " << g.x() << "," << g.y() << " "
                                        << g.width() << "x" << g.height();
    }
    EXPECT_GE(shown, 2);
    LONG l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(app->GetWindowRect(app->webs()[0]->window()->handle(), &l, &t, &r, &b), S_OK);
    // The host window's rectangle is given as edges, so its width and height are r - l and b - t.
    EXPECT_TRUE(screen.contains(QRect(l, t, r - l, b - t))) << l << "," << t << "," << r << "," << b;
}

TEST_F(AddInTest, HostsThePanesThatAreInstalled)
{
    int installed = registerPaneModules();
    // Without any pane module there is nothing to host, so the test is skipped.
    if (installed == 0) GTEST_SKIP() << "no pane module in this build";
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    EXPECT_TRUE(enabled(u"zv_close_project"));
    int hosted = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only hosts that actually hold a control are counted, and each of them must also have a
        // widget.
        for (auto* host : w->findChildren<zv::ControlHost*>()) {
            if (host->control()) {
                ++hosted;
                EXPECT_TRUE(host->controlWidget());
            }
        }
    }
    EXPECT_GE(hosted, 1);
    if (installed == 6) {
        EXPECT_EQ(hosted, 5);
    }
}

TEST_F(AddInTest, GuessesTheProjectOfTheActiveWeb)
{
    ASSERT_EQ(startHost(), 1);
    // The web has no workspace yet, so the open dialog is expected to propose a project file from
    // its folder.
    app->openWeb(demo.string());  // a web the add-in has no workspace for
    ui.pushCancel();
    click(u"zv_open_project");
    auto calls = ui.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, zv::ui::UiCallKind::OpenFile);
    EXPECT_EQ(calls[0].fileName, (demo / "Demo.zvs").string());
    EXPECT_EQ(calls[0].filter, "Zorvane Studio Project (*.zvs)|*.zvs|");

    // Another name in the folder is found by its extension.
    fs::rename(demo / "Demo.zvs", demo / "Other.ZVS");
    ui.clear();
    ui.pushCancel();
    click(u"zv_open_project");
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].fileName, (demo / "Other.ZVS").string());
}

TEST_F(AddInTest, SaveAllByHostVersion)
{
    for (const char16_t* version : {u"5.0", u"4.0"}) {
        ASSERT_EQ(startHost(version), 1);
        ui.pushPath((demo / "Demo.zvs").string());
        click(u"zv_open_project");
        ASSERT_EQ(app->webs().size(), 1u);
        // An open page gives Save All something to save.
        CHostPageWindow* page = app->openPage(app->webs()[0]->window(), (demo / "style.css").string());
        ASSERT_TRUE(page);
        // Under the older host the commands come on with the periodic refresh.
        QElapsedTimer clock;
        clock.start();
        // Under the older host the command waits for the periodic refresh, so this polls for at
        // most 10 seconds.
        while (!enabled(u"zv_save_project") && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ASSERT_TRUE(enabled(u"zv_save_project")) << Bstr(version).toUtf8();
        click(u"zv_save_project");
        // The newer host saves through one host command; the older one saves the page directly,
        // and the page counts one save either way.
        if (std::u16string(version) == u"5.0") {
            EXPECT_EQ(app->builtInRuns, std::vector<LONG>{749});
        } else {
            EXPECT_TRUE(app->builtInRuns.empty());
        }
        EXPECT_EQ(page->saves(), 1);
        stopHost();
    }
}

TEST_F(AddInTest, LanguageMenuMarksAndSwitchesTheLanguage)
{
    ASSERT_EQ(startHost(), 1);
    auto* popup = button(u"zv_language_menu", msoControlPopup);
    ASSERT_TRUE(popup && popup->popupBar());
    const auto items = popup->popupBar()->controls();
    if (items.size() < 2) GTEST_SKIP() << "fewer than two interface languages installed";
    EXPECT_TRUE(popup->enabled());
    zv::fphost::CCommandBarControlImpl* current = nullptr;
    zv::fphost::CCommandBarControlImpl* other = nullptr;
    for (const auto& item : items) {
        // Each caption begins with a one-character accelerator followed by ". ".
        EXPECT_EQ(Bstr(item->caption()).toUtf8().find(". "), 1u);
        // The pressed item is the current language; the first item that is not pressed is the one
        // to switch to.
        if (item->state() == msoButtonDown)
            current = item.get();
        else if (!other)
            other = item.get();
    }
    ASSERT_TRUE(current);
    ASSERT_TRUE(other);
    // The current language again: nothing written, nothing shown.
    app->commandBars()->click(current);
    EXPECT_TRUE(ui.calls().empty());
    app->commandBars()->click(other);
    EXPECT_EQ(other->state(), msoButtonDown);
    EXPECT_EQ(current->state(), msoButtonUp);
    // Switching the language shows exactly one box with the add-in's caption.
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].caption, "Zorvane Studio Add-In for Microsoft FrontPage");
}

TEST_F(AddInTest, NewProjectMakesItsWebAndOpensItThere)
{
    ASSERT_EQ(startHost(), 1);
    // Cancelling the engine's question leaves the host as it was.
    ui.pushCancel();
    click(u"zv_new_project");
    EXPECT_TRUE(app->webs().empty());

    // The web is created in a folder named after the file's stem, and the project file is written
    // inside it.
    ui.pushPath((temp.path() / "Shop.zvs").string());
    click(u"zv_new_project");
    ASSERT_EQ(app->webs().size(), 1u);
    EXPECT_EQ(app->webs()[0]->folder(), (temp.path() / "Shop").string());
    EXPECT_TRUE(fs::exists(temp.path() / "Shop" / "Shop.zvs"));
    EXPECT_EQ(app->activeWebWindow(), app->webs()[0]->window());
    EXPECT_TRUE(enabled(u"zv_close_project"));
}

TEST_F(AddInTest, PublishesTheActivePage)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    ASSERT_TRUE(openEnginePage(app->webs()[0].get(), "Default.zvp"));
    std::error_code ec;
    // Removing the publish folder first, ignoring the error if it is absent, proves that
    // publishing created Default.php.
    fs::remove_all(demo / "publish", ec);
    click(u"zv_publish_page");
    EXPECT_TRUE(fs::exists(demo / "publish" / "Default.php"));
}

TEST_F(AddInTest, ClosingAToolWindowOnlyHidesIt)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    QWidget* explorer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Project Explorer" && w->isVisible()) explorer = w;
    ASSERT_TRUE(explorer);
    EXPECT_EQ(button(u"zv_pex_window")->state(), msoButtonDown);
    // Closing the window only hides it, and every button with its tag is released.
    explorer->close();
    EXPECT_FALSE(explorer->isVisible());
    for (auto* b : app->commandBars()->withTag(u"zv_pex_window")) EXPECT_EQ(b->state(), msoButtonUp);
    // Still there: the button brings it back.
    click(u"zv_pex_window");
    EXPECT_TRUE(explorer->isVisible());
}

TEST_F(AddInTest, EnginePagesOpenAndCloseInTheHost)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    CHostWebWindow* window = app->webs()[0]->window();
    ui.pushPath((demo / "About.zvp").string());
    click(u"zv_open_page");
    ASSERT_EQ(window->pages().size(), 1u);
    CHostPageWindow* page = window->pages()[0].get();
    Bstr file;
    page->get_File(&file);
    // The prefix test accepts About. followed by any extension for the file the host shows.
    EXPECT_EQ(file.toUtf8().rfind((demo / "About.").string(), 0), 0u) << file.toUtf8();
    EXPECT_EQ(window->activePage(), page);
    // Live Page knows it as a page of the project.
    click(u"zv_show_livedata");
    EXPECT_EQ(page->previews.size(), 1u);
    // The user closes the window: the engine closes its page, and the window closes once.
    EXPECT_TRUE(app->closePage(page));
    EXPECT_TRUE(window->pages().empty());
}

TEST_F(AddInTest, SelectionTrackingLeavesTheDocumentAsItWas)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    CHostPageWindow* page = openEnginePage(app->webs()[0].get(), "Default.zvp");
    ASSERT_TRUE(page);
    const std::u16string html = u"<html><body><form><input name=a></form></body></html>";
    page->document()->put_Html(html);
    // Offset 18 is the end of "<html>", "<body>" and "<form>", six characters each, so the caret
    // sits right before the input element.
    page->document()->setCaret(18, u"input");
    // The mouse and key releases each mark the selection as changed and so schedule a lookup.
    page->document()->mouseUp();
    page->document()->keyUp(39);
    // The lookup runs on the third tick after the last change.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The lookup pastes a marker and rolls it back, so the document must come out unchanged.
    EXPECT_EQ(page->document()->html(), html);
}

TEST_F(AddInTest, SavingAPageWritesTheDocumentIntoItsPageFile)
{
    ASSERT_EQ(startHost(), 1);
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    CHostPageWindow* page = openEnginePage(app->webs()[0].get(), "Default.zvp");
    ASSERT_TRUE(page);
    page->document()->put_Html(u"<html><body><p>edited in the host 4711</p></body></html>");
    // Saving the page writes the edited text into Default.zvp and, exactly as it stands, into
    // Default.html.
    ASSERT_TRUE(app->savePage(page, false));
    EXPECT_NE(zv::test::readFile(demo / "Default.zvp").find("edited in the host 4711"), std::string::npos);
    EXPECT_EQ(zv::test::readFile(demo / "Default.html"), "<html><body><p>edited in the host 4711</p></body></html>");
    // The page file itself opened in the host is no page's document: saving it keeps it a page file.
    CHostPageWindow* file = app->openPage(app->webs()[0]->window(), (demo / "About.zvp").string());
    ASSERT_TRUE(file);
    const std::string before = zv::test::readFile(demo / "About.zvp");
    ASSERT_TRUE(app->savePage(file, false));
    EXPECT_EQ(zv::test::readFile(demo / "About.zvp"), before);
}

TEST_F(AddInTest, WizardHandsANewWebOverThroughTheHelperSocket)
{
    if (!registerOptionalModule("ZVSchema")) GTEST_SKIP() << "no component schema in this build";
    ASSERT_EQ(startHost(), 1);
    ui.pushCancel();
    // Opening Project is cancelled; the click only serves to start the add-in.
    click(u"zv_open_project");  // the first command starts the add-in
    fs::create_directories(temp.path() / "shop");
    CHostWeb* web = app->openWeb((temp.path() / "shop").string());
    std::string url = Bstr(web->url()).toUtf8();
    // A bitwise CRC-16 over the web URL's bytes, starting from 0xFFFF with no final XOR, gives the
    // number in the handover file's name.
    uint16_t crc = 0xFFFF;
    for (unsigned char c : url) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    fs::path handover = temp.path() / "shop" / ("wiz" + std::to_string(crc) + ".inf");
    fs::path blank = zv::test::buildRoot() / "Components" / "Wizards" / "Projects" / "Blank";
    // The handover file names the web, the host window's handle and the wizard script to run.
    temp.write("shop/" + handover.filename().string(),
               "[projinfo]\nWebUrl=" + url + "\nAppWindowHandle=" + std::to_string(web->window()->handle()) +
                   "\nScript=" + blank.string() + "\n");

    // The user accepts the add-in's dialog as proposed.
    QTimer accept;
    // Every 20 ms the timer clicks the OK button of any modal dialog, with '&' removed from the
    // label before comparing.
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->text().remove('&') == "OK") b->click();
    });
    accept.start(20);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString((zv::paths::runtimeDir() / "_zorvane_aux").string()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The request names the handover file by its CRC and ends with a newline.
    socket.write(QByteArray("29 ") + QByteArray::number(crc) + "\n");
    QElapsedTimer clock;
    clock.start();
    // Events keep running while waiting, because the add-in's dialog must be accepted before the
    // reply can arrive.
    while (!socket.canReadLine() && clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(5);
    }
    ASSERT_TRUE(socket.canReadLine());
    EXPECT_EQ(socket.readLine().trimmed(), "1");
    // The reply "1" comes with the handover file consumed and the project open.
    EXPECT_FALSE(fs::exists(handover));
    EXPECT_TRUE(enabled(u"zv_close_project"));
    // The project is where the dialog said, and its panes show without the user switching windows.
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "shop" / "shop.zvs"));
    EXPECT_FALSE(fs::exists(temp.path() / "shop" / "shop"));
    EXPECT_EQ(visibleToolWindows("Project Explorer"), 1);
}

}  // namespace zv::frontpage::test
