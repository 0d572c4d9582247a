// The command router: each command number reaches its target with its
// argument, the enable and check rules against the view and the stand-in
// engine, the project sequences, and the faults the router mends.

#include <gtest/gtest.h>

#include <filesystem>

#include "fakeengine.h"
#include "shelltestenv.h"
#include "platform/com/classregistry.h"
#include "platform/ui/scriptedui.h"
#include "shell/commandids.h"
#include "shell/commands/commandrouter.h"
#include "shell/commands/commandtable.h"
#include "shell/shellcodes.h"

namespace fs = std::filesystem;

namespace zv::shell::test {

namespace {

// ---------------------------------------------------------------- the table

TEST(CommandTable, NumbersAreUniqueAndEveryRowCanRun)
{
    // A repeated id makes insert return false, so duplicates fail with the offending id.
    std::set<int> seen;
    for (const CommandRow& row : commandTable()) {
        EXPECT_TRUE(seen.insert(row.id).second) << row.id;
        if (row.target == Target::Dialog) {
            // Dialog pages are paths starting with a backslash.
            EXPECT_TRUE(row.page && row.page[0] == '\\') << row.id;
        }
        if (row.target == Target::View && row.action != Action::ClosePage) {
            // ClosePage rows are the only view rows not bound to a view number in 5000–5071.
            EXPECT_TRUE(row.number >= 5000 && row.number <= 5071) << row.id;
        }
        if (row.enable == EnableRule::View) {
            EXPECT_TRUE(row.enableNumber >= 5000 && row.enableNumber <= 5071) << row.id;
        }
    }
    // The Language menu's numbers stop before Bold; the recent projects' before nothing else.
    EXPECT_EQ(kMaxLanguages, 15);
    // The language ids run up to just before Bold's, and none of them may have a table row, or the
    // router would take them.
    EXPECT_EQ(ID_LANGUAGE_LAST + 1, ID_FORMAT_BOLD);
    for (int id = ID_LANGUAGE_FIRST; id <= ID_LANGUAGE_LAST; ++id) EXPECT_EQ(findCommand(id), nullptr) << id;
    EXPECT_EQ(findCommand(ID_FILE_PRINT), nullptr);
}

// ---------------------------------------------------------------- view commands

class ViewCommands : public ::testing::Test {
protected:
    // gtest builds a fresh fixture for each test, so the fakes start empty every time.
    FakeShell shell;
    FakeFrame frame;
    FakeView view;
    RecordingOpener opener;
    CCommandRouter router{shell, frame, view, opener};
};

TEST_F(ViewCommands, EachNumberReachesTheViewWithItsArgument)
{
    enum Arg { None, True, Address };
    struct Case {
        int id;
        LONG number;
        Arg arg;
    };
    // Each case maps a command id to the view number it must send and the kind of argument that
    // goes with it.
    const Case cases[] = {
        {57603, 5067, None}, {57643, 5049, None}, {57644, 5033, None}, {57635, 5003, None}, {57634, 5002, None},
        {57637, 5032, None}, {32786, 5004, None}, {32787, 5035, None}, {57636, 5008, None}, {59148, 5070, None},
        {57641, 5053, None}, {32796, 5054, None}, {24968, 5021, None}, {24969, 5007, None}, {24970, 5020, None},
        {24971, 5006, None}, {24972, 5019, None}, {24973, 5005, None}, {24974, 5029, None}, {24975, 5047, None},
        {32825, 5000, None}, {32829, 5023, None}, {32828, 5048, None}, {32834, 5030, None}, {32833, 5051, None},
        {32831, 5031, None}, {32832, 5018, None}, {32826, 5025, None}, {32827, 5024, None}, {32830, 5026, None},
        {32837, 5028, None}, {32838, 5027, None}, {32836, 5064, True}, {24986, 5061, True}, {24985, 5062, True},
        {32799, 5059, None}, {32800, 5060, None}, {32803, 5056, None}, {32804, 5058, None}, {32802, 5057, Address},
    };
    for (const Case& c : cases) {
        // The status map is cleared for every case, so only this case's number is enabled.
        view.status.clear();
        view.status[c.number] = view::StatusEnabled;
        view.execs.clear();
        ASSERT_TRUE(router.execute(c.id)) << c.id;
        ASSERT_EQ(view.execs.size(), 1u) << c.id;
        EXPECT_EQ(view.execs[0].command, c.number) << c.id;
        const Variant& in = view.execs[0].in;
        switch (c.arg) {
        // None means an empty Variant, True means Variant(true), and Address means a BSTR.
        case None: EXPECT_TRUE(in.isEmpty()) << c.id; break;
        case True: EXPECT_EQ(in, Variant(true)) << c.id; break;
        case Address: EXPECT_EQ(in.vt(), VT_BSTR) << c.id; break;
        }
        // Disabled by the view: nothing is sent.
        view.status[c.number] = view::StatusDisabled;
        view.execs.clear();
        EXPECT_FALSE(router.execute(c.id)) << c.id;
        EXPECT_TRUE(view.execs.empty()) << c.id;
    }
}

TEST_F(ViewCommands, EnableAndCheckFollowTheViewsStatus)
{
    struct Case {
        LONG status;
        bool enabled, checked;
    };
    // By this table, status 0 and 1 leave a command off, 3 enables it, 7 also checks it, and 11
    // enables it without a check.
    const Case cases[] = {{0, false, false}, {1, false, false}, {3, true, false}, {7, true, true}, {11, true, false}};
    for (const Case& c : cases) {
        // Bold and Undo are given the same status here, 5000 and 5049 being the numbers they
        // follow.
        view.status[5000] = c.status;
        view.status[5049] = c.status;
        CommandState bold;
        EXPECT_TRUE(router.onUpdateCommand(ID_FORMAT_BOLD, bold));
        EXPECT_EQ(bold.enabled, c.enabled) << c.status;
        EXPECT_EQ(bold.checked, c.checked) << c.status;
        CommandState undo = router.state(ID_EDIT_UNDO);
        EXPECT_EQ(undo.enabled, c.enabled) << c.status;
        // Undo is never checked, even at status 7.
        EXPECT_FALSE(undo.checked);
    }
    // Insert Table, Go and the colour buttons follow other numbers than their own.
    view.status.clear();
    // Insert Table, Go and Fore Color are enabled only through these numbers, none of them their
    // own.
    view.status[view::InsertTable] = 3;
    view.status[view::Navigate] = 3;
    view.status[view::GetForeColor] = 3;
    EXPECT_TRUE(router.state(ID_TABLE_INSERTTABLE).enabled);
    EXPECT_TRUE(router.state(ID_WEB_GO).enabled);
    EXPECT_TRUE(router.state(ID_FORMAT_FORECOLOR).enabled);
    // Back Color does not follow GetForeColor: it stays off until GetBackColor has a status.
    EXPECT_FALSE(router.state(ID_FORMAT_BACKCOLOR).enabled);
    view.status[view::GetBackColor] = 11;
    EXPECT_TRUE(router.state(ID_FORMAT_BACKCOLOR).enabled);
    // No view: every view command is off, OVR too.
    view.present = false;
    EXPECT_FALSE(router.state(ID_WEB_GO).enabled);
    EXPECT_FALSE(router.overtypeLit());
    view.present = true;
    view.status[view::Overtype] = 3;
    EXPECT_TRUE(router.overtypeLit());
}

TEST_F(ViewCommands, ToggleCommandsSendTheOppositeOfTheCheck)
{
    // At 3 the command is unchecked, so it sends true; at 7 it is checked, so it sends false,
    // always as VT_BOOL.
    for (LONG status : {LONG(3), LONG(7)}) {
        view.status[view::SnapToGrid] = status;
        view.execs.clear();
        ASSERT_TRUE(router.execute(ID_POSITION_SNAPTOGRID));
        ASSERT_EQ(view.execs.size(), 1u);
        EXPECT_EQ(view.execs[0].in, Variant(status != 7)) << status;
        EXPECT_EQ(view.execs[0].in.vt(), VT_BOOL);
    }
}

TEST_F(ViewCommands, FailuresAreReportedWithTheirCodesAndStatusFailuresOnce)
{
    view.status[view::Undo] = 3;
    view.failing.insert(view::Undo);
    // A failed view command still counts as handled: execute returns true and one report follows.
    EXPECT_TRUE(router.execute(ID_EDIT_UNDO));
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodeViewCommand);

    // A status query that fails on every refresh is reported once, and again after it worked.
    shell.reports.clear();
    // A negative number in the failing set makes the status query for that number fail, not the
    // command.
    view.failing.insert(-view::Bold);
    // Five refreshes in a row produce only one report.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(router.state(ID_FORMAT_BOLD).enabled);
    EXPECT_EQ(shell.reports.size(), 1u);
    view.failing.erase(-view::Bold);
    view.status[view::Bold] = 3;
    EXPECT_TRUE(router.state(ID_FORMAT_BOLD).enabled);
    view.failing.insert(-view::Bold);
    // Once a query has worked, its next failure is reported again, giving a second report.
    router.state(ID_FORMAT_BOLD);
    ASSERT_EQ(shell.reports.size(), 2u);
    EXPECT_EQ(shell.reports[1].code, kCodeViewStatus);
}

TEST_F(ViewCommands, ColoursGoAsHexTextToTheirNumbers)
{
    // RGB packs red in the low byte, yet the text comes out in red, green, blue order: #12AB0F.
    router.onColor(ID_FORMAT_FORECOLOR, RGB(0x12, 0xAB, 0x0F));
    router.onColor(ID_FORMAT_BACKCOLOR, RGB(0xFF, 0xFF, 0xFF));
    router.onColor(ID_FORMAT_BOLD, RGB(1, 2, 3));  // not a colour button: nothing
    ASSERT_EQ(view.execs.size(), 2u);
    EXPECT_EQ(view.execs[0].command, view::SetForeColor);
    EXPECT_EQ(view.execs[0].in, Variant("#12AB0F"));
    EXPECT_EQ(view.execs[1].command, view::SetBackColor);
    EXPECT_EQ(view.execs[1].in, Variant("#FFFFFF"));
}

TEST_F(ViewCommands, UnknownCommandsAreLeftToOthers)
{
    CommandState s;
    // Ids the router does not own return false from both calls, so other handlers can take them.
    for (int id : {int(ID_FILE_PRINT), int(ID_LANGUAGE_FIRST), int(ID_FILE_MRU_FIRST), int(ID_DROPDOWN), 12345}) {
        EXPECT_FALSE(router.onUpdateCommand(id, s)) << id;
        EXPECT_FALSE(router.onCommand(id)) << id;
    }
    // A known but disabled command is the router's: it runs nothing.
    EXPECT_TRUE(router.onCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(view.execs.empty());
}

TEST(SizeText, TypedSizesAndLeadingNumbers)
{
    struct Case {
        const char* text;
        std::optional<int> typed;
        int leading;
    };
    // typedSize accepts only a positive whole number, spaces around it allowed. leadingNumber
    // reads the digits at the start, or gives 0 when there are none.
    const Case cases[] = {
        {"9", 9, 9},
        {" 12 ", 12, 12},
        {"abc", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"0", std::nullopt, 0},
        {"7 (36pt)", std::nullopt, 7},
        {"-3", std::nullopt, 0},
        {"3x", std::nullopt, 3},
        {"1234567890", std::nullopt, 1000000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typedSize(c.text), c.typed) << c.text;
        EXPECT_EQ(leadingNumber(c.text), c.leading) << c.text;
    }
    EXPECT_EQ(fontSizeItems().size(), 7u);
}

// ---------------------------------------------------------------- frame commands

TEST_F(ViewCommands, FrameCommandsToggleTheirPanesAndBarsAndCheckThem)
{
    struct Case {
        int id;
        int pane;
        int bar;
    };
    // Each case toggles either a pane (bar 0) or a bar (pane 0); the nonzero one is checked.
    const Case cases[] = {
        {32778, 1003, 0},  {32779, 1001, 0},  {32780, 1002, 0},  {32783, 1004, 0},  {32805, 0, 59402},
        {32808, 0, 59405}, {32806, 0, 59404}, {59146, 0, 59403}, {32809, 0, 59406},
    };
    for (const Case& c : cases) {
        // Each pane and bar starts hidden and unchecked; the first execute shows and checks it,
        // the second hides it again.
        EXPECT_FALSE(router.state(c.id).checked) << c.id;
        ASSERT_TRUE(router.execute(c.id)) << c.id;
        EXPECT_TRUE(c.pane ? frame.panes[c.pane] : frame.bars[c.bar]) << c.id;
        EXPECT_TRUE(router.state(c.id).checked) << c.id;
        router.execute(c.id);
        EXPECT_FALSE(c.pane ? frame.panes[c.pane] : frame.bars[c.bar]) << c.id;
    }
    // The status bar starts shown, so one execute hides it.
    EXPECT_TRUE(router.execute(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(frame.statusBar);
    EXPECT_TRUE(router.execute(ID_VIEW_CUSTOMIZE));
    EXPECT_EQ(frame.customizeCalls, 1);
    EXPECT_TRUE(router.execute(ID_NEXT_PANE));
    EXPECT_TRUE(router.execute(ID_APP_EXIT));
    EXPECT_EQ(frame.closeCalls, 1);
}

TEST_F(ViewCommands, HelpOpensTheHtmlFileBesideTheProgram)
{
    zv::test::TempDir dir;
    dir.write("zvs.html", "<html></html>");
    router.setProgramPath((dir.path() / "zvs").string());
    ASSERT_TRUE(router.execute(ID_HELP_FINDER));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "file://" + (dir.path() / "zvs.html").string());
    // Without its file, help opens nothing.
    router.setProgramPath((dir.path() / "other").string());
    router.execute(ID_HELP_FINDER);
    EXPECT_EQ(opener.opened.size(), 1u);
}

// ---------------------------------------------------------------- with the stand-in engine

class EngineCommands : public ::testing::Test {
protected:
    // Binds the engine to the shell, so the router's engine calls reach it.
    void SetUp() override { shell.use(engine); }

    LONG state()
    {
        // Stays 0 if get_State fails.
        LONG s = 0;
        engine.project->get_State(&s);
        return s;
    }
    ComPtr<IZVPage> activePage()
    {
        // Null when no page is active.
        ComPtr<IZVPage> p;
        engine.pages->get_ActivePage(p.put());
        return p;
    }

    Site site;
    Engine engine;
    // The reference is taken from site, which is declared first and so already built.
    const zv::test::TempDir& dir = site.dir();
    zv::ui::ScriptedUi ui;
    // Installs the scripted UI for the fixture's lifetime, so every box and file dialog takes a
    // pushed answer instead of waiting for a user.
    zv::ui::ScopedInstall scope{&ui};
    FakeShell shell;
    FakeFrame frame;
    FakeView view;
    RecordingOpener opener;
    CCommandRouter router{shell, frame, view, opener};
};

TEST_F(EngineCommands, ProjectAndPageRulesFollowTheEngine)
{
    const int projectCommands[] = {ID_FILE_CLOSE_PROJECT, ID_PROJECT_RENAME, ID_PROJECT_PUBLISH, ID_PROJECT_SETTINGS,
                                   ID_PROJECT_CHANGETHEME};
    const int pageCommands[] = {ID_FILE_SAVE_AS, ID_PROJECT_PUBLISHPAGE, ID_PROJECT_LIVEPAGE,
                                ID_PROJECT_SYNC, ID_FILE_CLOSE,          ID_VIEW_F10};
    const int always[] = {ID_FILE_NEW,  ID_FILE_OPEN,     ID_FILE_NEW_PROJECT, ID_FILE_OPEN_PROJECT, ID_FILE_SAVEALL,
                          ID_APP_ABOUT, ID_TOOLS_OPTIONS, ID_TOOLS_THEMES,     ID_HELP_FINDER};
    for (int id : projectCommands) EXPECT_FALSE(router.state(id).enabled) << id;
    for (int id : pageCommands) EXPECT_FALSE(router.state(id).enabled) << id;
    for (int id : always) EXPECT_TRUE(router.state(id).enabled) << id;

    // Opening a project enables the project commands, but the page commands wait for a page.
    engine.openDemo(dir);
    for (int id : projectCommands) EXPECT_TRUE(router.state(id).enabled) << id;
    for (int id : pageCommands) EXPECT_FALSE(router.state(id).enabled) << id;

    // File New makes the first page, which enables the page commands.
    ASSERT_TRUE(router.execute(ID_FILE_NEW));
    ASSERT_TRUE(activePage());
    for (int id : pageCommands) EXPECT_TRUE(router.state(id).enabled) << id;
    EXPECT_TRUE(shell.reports.empty());
}

TEST_F(EngineCommands, DialogCommandsShowTheirPagesWithTheirArguments)
{
    engine.openDemo(dir);
    router.execute(ID_FILE_NEW);
    // The Table Wizard is enabled only through the view's Insert Table status.
    view.status[view::InsertTable] = 3;
    struct Case {
        int id;
        const char* page;
        bool argIsPage;
    };
    const Case cases[] = {
        {32771, "\\Dialogs\\Project\\project.html", false},
        {32772, "\\Dialogs\\Options\\Options.html", false},
        {32784, "\\Dialogs\\Themes\\Themes.html", false},
        {59150, "\\Dialogs\\Project\\ChangeTheme.html", false},
        {24967, "\\Dialogs\\HTML\\Table\\TableWizard.html", true},
    };
    ComPtr<IZVPage> page;
    engine.project->get_ActivePage(page.put());
    ASSERT_TRUE(page);
    for (const Case& c : cases) {
        shell.dialogs.clear();
        ASSERT_TRUE(router.execute(c.id)) << c.id;
        ASSERT_EQ(shell.dialogs.size(), 1u) << c.id;
        EXPECT_EQ(shell.dialogs[0].page, c.page);
        ASSERT_EQ(shell.dialogs[0].arg1.vt(), VT_DISPATCH) << c.id;
        // Only the Table Wizard gets the active page as its argument; the other dialogs get the
        // project.
        IUnknown* expected = c.argIsPage ? static_cast<IUnknown*>(page.get()) : engine.project.get();
        // IsSameObject compares COM identity, not interface pointers.
        EXPECT_TRUE(IsSameObject(shell.dialogs[0].arg1.pdispVal(), expected)) << c.id;
    }
}

TEST_F(EngineCommands, EngineCommandsRunOnTheSampleProject)
{
    engine.openDemo(dir);
    ASSERT_TRUE(router.execute(ID_FILE_NEW));
    ASSERT_TRUE(activePage());
    for (int id : {ID_PROJECT_SYNC, ID_FILE_SAVEALL, ID_PROJECT_PUBLISHPAGE, ID_PROJECT_PUBLISH}) {
        EXPECT_TRUE(router.execute(id)) << id;
        EXPECT_TRUE(shell.reports.empty()) << id << ": " << (shell.reports.empty() ? "" : shell.reports[0].description);
    }
    // Publishing writes the Demo/publish folder.
    EXPECT_TRUE(fs::exists(dir.path() / "Demo/publish"));
    // About shows the engine's box.
    ASSERT_TRUE(router.execute(ID_APP_ABOUT));
    ASSERT_FALSE(ui.calls().empty());
    EXPECT_EQ(ui.calls().back().kind, zv::ui::UiCallKind::MessageBox);
    // F10 sends the 16-bit 0 and reports its failure as a publishing one.
    view.failing.insert(view::F10);
    ASSERT_TRUE(router.execute(ID_VIEW_F10));
    ASSERT_FALSE(view.execs.empty());
    EXPECT_EQ(view.execs.back().command, view::F10);
    EXPECT_EQ(view.execs.back().in.vt(), VT_I2);
    EXPECT_EQ(view.execs.back().in.intValue(), 0);
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodePublishPage);
    // Close Page asks the view.
    ASSERT_TRUE(router.execute(ID_FILE_CLOSE));
    EXPECT_EQ(view.closePageCalls, 1);
}

TEST_F(EngineCommands, LivePageOpensOnlyWebAndLocalHtmlAddresses)
{
    engine.openDemo(dir);
    router.execute(ID_FILE_NEW);
    ComPtr<IZVPage> page = activePage();
    ASSERT_TRUE(page);
    // The sample publishes to a folder: the address names the page's code file, which is no HTML file.
    ASSERT_TRUE(router.execute(ID_PROJECT_LIVEPAGE));
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(shell.reports.empty());

    struct Case {
        const char* publishURL;
        bool opened;
    };
    // Only http and https addresses open; other schemes and option-like text are refused without
    // opening anything.
    const Case cases[] = {
        {"https://example.test/site", true},
        {"http://example.test", true},
        {"javascript:alert(1)", false},
        {"ftp://example.test/site", false},
        {"--help", false},
    };
    for (const Case& c : cases) {
        opener.opened.clear();
        ASSERT_EQ(engine.project->put_Attribute(Bstr("publishURL"), Bstr(c.publishURL)), S_OK) << c.publishURL;
        ASSERT_TRUE(router.execute(ID_PROJECT_LIVEPAGE));
        EXPECT_EQ(!opener.opened.empty(), c.opened) << c.publishURL;
        if (!opener.opened.empty()) {
            // rfind at position 0 checks that the opened address starts with publishURL.
            EXPECT_EQ(opener.opened[0].rfind(c.publishURL, 0), 0u) << opener.opened[0];
        }
    }
}

TEST_F(EngineCommands, CloseProjectKeepsTheProjectWhenTheViewKeepsThePage)
{
    engine.openDemo(dir);
    // S_FALSE from the view keeps its page, so the project stays at state 2 and no title is set.
    view.canCloseAnswer = S_FALSE;
    ASSERT_TRUE(router.execute(ID_FILE_CLOSE_PROJECT));
    EXPECT_EQ(state(), 2);
    EXPECT_TRUE(frame.titles.empty());

    view.canCloseAnswer = S_OK;
    ASSERT_TRUE(router.execute(ID_FILE_CLOSE_PROJECT));
    // Once closed, the state is 1 and the title is emptied.
    EXPECT_EQ(state(), 1);
    ASSERT_EQ(frame.titles.size(), 1u);
    EXPECT_EQ(frame.titles[0], "");
}

TEST_F(EngineCommands, NewProjectGoesOnOnlyWhenTheOpenProjectClosed)
{
    engine.openDemo(dir);
    router.execute(ID_FILE_NEW);
    ComPtr<IZVPage> page = activePage();
    ASSERT_EQ(page->put_Attribute(Bstr("title"), Bstr("Changed")), S_OK);
    // Changing a page's title puts the project in state 3.
    ASSERT_EQ(state(), 3);
    // The user cancels saving the changed project: no new project is asked for.
    ui.clear();
    // Cancel at the save prompt stops the sequence before any file dialog.
    ui.pushButton(IDCANCEL);
    EXPECT_EQ(router.newProject(), ProjectOutcome::Kept);
    EXPECT_EQ(state(), 3);
    for (const auto& call : ui.calls()) EXPECT_EQ(call.kind, zv::ui::UiCallKind::MessageBox);
    EXPECT_TRUE(frame.titles.empty());

    // Saved, closed, then the engine makes the new project.
    ui.clear();
    ui.pushButton(IDYES);
    // The new project's title is the file name without its extension.
    ui.pushPath((dir.path() / "Fresh/Fresh.zvs").string());
    EXPECT_EQ(router.newProject(), ProjectOutcome::Opened)
        << (shell.reports.empty() ? "" : shell.reports[0].description);
    EXPECT_EQ(state(), 2);
    ASSERT_FALSE(frame.titles.empty());
    EXPECT_EQ(frame.titles.back(), "Fresh");
}

TEST_F(EngineCommands, OpenProjectOffersAProjectUnderTheWaitCursor)
{
    fs::path demo = engine.openDemo(dir);
    // When the view keeps its page, no UI call is made at all.
    view.canCloseAnswer = S_FALSE;
    EXPECT_EQ(router.openProject(), ProjectOutcome::Kept);
    EXPECT_TRUE(ui.calls().empty());

    view.canCloseAnswer = S_OK;
    ui.pushPath(demo.string());
    EXPECT_EQ(router.openProject(), ProjectOutcome::Opened);
    EXPECT_EQ(frame.titles.back(), "Demo");
    EXPECT_EQ(frame.waitDepth, 0);
    // The wait cursor is shown twice and fully released.
    EXPECT_EQ(frame.waitShown, 2);

    // Cancelled: the project was closed first, so the title has none.
    EXPECT_EQ(router.openProject(), ProjectOutcome::NotOpened);
    EXPECT_EQ(frame.titles.back(), "");
    EXPECT_EQ(state(), 1);
}

TEST_F(EngineCommands, AProjectFileThatCannotBeOpenedIsReported)
{
    std::optional<ComError> raised;
    // With a pointer given, the error goes to the caller and nothing is reported.
    EXPECT_EQ(router.openProjectFile((dir.path() / "missing.zvs").string(), &raised), ProjectOutcome::Failed);
    ASSERT_TRUE(raised);
    EXPECT_TRUE(shell.reports.empty());
    // Without the pointer, the same failure is reported with kCodeOpenProject and a description.
    EXPECT_EQ(router.openProjectFile((dir.path() / "missing.zvs").string()), ProjectOutcome::Failed);
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodeOpenProject);
    EXPECT_FALSE(shell.reports[0].description.empty());
}

// ---------------------------------------------------------------- with a scripted engine

class ScriptedEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project logs into the application's log, so the order of calls across both can be
        // checked.
        project = FakeProject::create();
        app = FakeApplication::create();
        app->project = project.get();
        project->log = &app->log;
        // The shell holds raw pointers; the ComPtr members keep both objects alive.
        shell.app = app.get();
        shell.proj = project.get();
    }
    ComPtr<FakeProject> project;
    ComPtr<FakeApplication> app;
    FakeShell shell;
    FakeFrame frame;
    FakeView view;
    RecordingOpener opener;
    CCommandRouter router{shell, frame, view, opener};
};

TEST_F(ScriptedEngine, OpenProjectClosesEvenAnEmptyProjectFirst)
{
    // Close comes before OpenProject even when nothing is open.
    EXPECT_EQ(router.openProject(), ProjectOutcome::Opened);
    EXPECT_EQ(app->log, (std::vector<std::string>{"Close", "OpenProject(0)"}));
    EXPECT_EQ(frame.titles, (std::vector<std::string>{"Scripted"}));
}

TEST_F(ScriptedEngine, ProjectSequencesStopWhenCloseFailsOrIsRefused)
{
    struct Case {
        HRESULT close;
        size_t reports;
    };
    // A refused close (S_FALSE) is no failure; E_FAIL gives one report per sequence.
    const Case cases[] = {{S_FALSE, 0}, {E_FAIL, 1}};
    for (const Case& c : cases) {
        project->state = 2;
        project->closeResult = c.close;
        app->log.clear();
        shell.reports.clear();
        EXPECT_EQ(router.newProject(), ProjectOutcome::Kept);
        EXPECT_EQ(router.openProject(), ProjectOutcome::Kept);
        EXPECT_EQ(router.openProjectFile("/x/y.zvs"), ProjectOutcome::Kept);
        EXPECT_FALSE(router.closeProject());
        // Each sequence stops after State and Close, never reaching New or Open.
        for (const std::string& call : app->log) EXPECT_TRUE(call == "State" || call == "Close") << call;
        // Four sequences run, so E_FAIL gives four reports.
        EXPECT_EQ(shell.reports.size(), 4 * c.reports);
        EXPECT_TRUE(frame.titles.empty());
    }
}

TEST_F(ScriptedEngine, NewProjectSkipsClosingWhenNothingIsOpen)
{
    // States 1 and 9 both count as nothing open: no close is tried and the view is not asked.
    for (LONG s : {LONG(1), LONG(9)}) {
        project->state = s;
        app->log.clear();
        EXPECT_EQ(router.newProject(), ProjectOutcome::Opened);
        EXPECT_EQ(app->log, (std::vector<std::string>{"State", "NewProject"})) << s;
    }
    EXPECT_EQ(view.canCloseCalls, 0);
    // A cancelled new project leaves the title without one.
    project->state = 1;
    // S_FALSE from the engine counts as cancelled: NotOpened, and the title is emptied.
    app->openResult = S_FALSE;
    EXPECT_EQ(router.newProject(), ProjectOutcome::NotOpened);
    EXPECT_EQ(frame.titles.back(), "");
}

TEST_F(ScriptedEngine, AnUnreadableStateDisablesAndIsReportedOnce)
{
    project->stateResult = E_FAIL;
    // An unreadable state disables the command on every refresh but is reported only once.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(router.state(ID_FILE_CLOSE_PROJECT).enabled);
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodeProjectState);
}

}  // namespace

// CViewCalls reports with its own codes, in call order.
TEST(ViewCalls, FailuresAreReportedWithTheViewHostsCodes)
{
    FakeShell shell;
    FakeView view;
    zv::shell::CViewCalls calls(shell, view);
    view.failing = {VIEWCMD_GETURL};
    view.canCloseAnswer = E_FAIL;
    view.activateAnswer = E_FAIL;
    // A failed exec returns an empty Variant.
    EXPECT_EQ(calls.exec(VIEWCMD_GETURL, Variant::missing()).vt(), VT_EMPTY);
    EXPECT_FALSE(calls.canClose());
    calls.activate();
    std::vector<int> codes;
    for (const Report& r : shell.reports) codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{kCodeViewCommand, kCodeViewCanClose, kCodeViewActivate}));

    // A page that wants to stay is no failure; without a view the page may go and nothing is called.
    shell.reports.clear();
    // S_FALSE answers false without a report.
    view.canCloseAnswer = S_FALSE;
    EXPECT_FALSE(calls.canClose());
    view.present = false;
    // With no view, canClose is true, and activate calls nothing, so activateCalls stays at the 1
    // from the earlier call.
    EXPECT_TRUE(calls.canClose());
    calls.activate();
    EXPECT_EQ(view.activateCalls, 1);
    EXPECT_TRUE(shell.reports.empty());
}

}  // namespace zv::shell::test
