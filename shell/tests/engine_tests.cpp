// The start and stop of the engine and the application's common helpers, with
// the stand-in engine (and a faulty wrapper of it) in private hives.

#include <chrono>
#include "platform/testsupport/testenv.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/logger.h"
#include "common/tamsinhtmldialog.h"
#include "common/zvdialogs.h"
#include "common/zvlang.h"
#include "frameworkapp.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/ui/scriptedui.h"
#include "shellcodes.h"
#include "shelltestenv.h"

// Declared here so runProgram can pass the test's own environment, including whatever the test
// environment set up, to the spawned program unchanged.
extern char** environ;

namespace zv::shell::test {

namespace {

// Each test gets a COM apartment for its body, a fresh ShellTestEnv and a scripted UI that records
// message boxes instead of showing them.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    ShellTestEnv env;
    zv::ui::ScriptedUi ui;
    // Declared after ui, so it is destroyed first and uninstalls the scripted UI before that
    // object goes away.
    zv::ui::ScopedInstall scope{&ui};
};

}  // namespace

TEST_F(EngineTest, TheStandInEngineStartsWithEverySubObject)
{
    CZVFrameworkApp app;
    ASSERT_TRUE(app.StartEngine());
    EXPECT_TRUE(app.application());
    EXPECT_TRUE(app.project());
    EXPECT_TRUE(app.options());
    EXPECT_TRUE(app.statusBar());
    EXPECT_TRUE(app.messagesWindow());
    EXPECT_TRUE(app.propertiesWindow());
    EXPECT_TRUE(app.toolBoxData());
    EXPECT_TRUE(app.pages());
    ASSERT_TRUE(app.translations());
    // Starts as false, so the check below passes only if get_returnEmpty actually writes
    // VARIANT_TRUE.
    VARIANT_BOOL empty = VARIANT_FALSE;
    app.translations()->get_returnEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    EXPECT_TRUE(env.frameworkCodes().empty());
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_FALSE(app.ComponentsFolder().empty());
}

TEST_F(EngineTest, InitializeIsCalledWithNoWindowAndAllFlags)
{
    env.useTestEngine("");
    CZVFrameworkApp app;
    ASSERT_TRUE(app.StartEngine());
    // The single logged call carries the two arguments Initialize received, expected here as 0 and
    // -1.
    EXPECT_EQ(env.calls("engine Initialize"), (std::vector<std::string>{"engine Initialize 0 -1"}));
}

TEST_F(EngineTest, AnEngineThatDeclinesToStartEndsItSilently)
{
    // Declining differs from failing: StartEngine returns false with neither a message box nor a
    // logged code.
    env.useTestEngine("initialize-false");
    CZVFrameworkApp app;
    EXPECT_FALSE(app.StartEngine());
    EXPECT_FALSE(app.application());
    EXPECT_TRUE(env.frameworkCodes().empty());
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(EngineTest, AFailingInitializeIsReported)
{
    {
        env.useTestEngine("initialize-error");
        CZVFrameworkApp app;
        EXPECT_FALSE(app.StartEngine());
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].text, "The engine cannot start.");
        EXPECT_EQ(ui.calls()[0].caption, "Error");
        EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_TRUE(env.frameworkCodes().empty());
    }
    // Cleared between the two blocks so the second block's empty check sees only its own boxes;
    // the env log is not cleared, which works because the first block logged nothing.
    ui.clear();
    {
        // Without any text the code is logged and no box is shown.
        env.useTestEngine("initialize-silent");
        CZVFrameworkApp app;
        EXPECT_FALSE(app.StartEngine());
        EXPECT_TRUE(ui.calls().empty());
        EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{kCodeEngineStart}));
    }
}

TEST_F(EngineTest, EachMissingSubObjectLogsItsCode)
{
    struct Case {
        const char* faults;
        int code;
    };
    // Each fault must log exactly its one code; "options-wrong" and "no-options" both map to
    // kCodeNoOptions.
    const Case cases[] = {
        {"no-project", kCodeNoProject},         {"no-options", kCodeNoOptions},
        {"options-wrong", kCodeNoOptions},      {"no-statusbar", kCodeNoStatusBar},
        {"no-messages", kCodeNoMessagesWindow}, {"no-properties", kCodeNoPropertiesWindow},
        {"no-toolbox", kCodeNoToolBoxData},     {"no-translations", kCodeNoTranslations},
    };
    for (const Case& c : cases) {
        // Cleared on every pass, otherwise codes from earlier cases would accumulate and the
        // exact-vector comparison would fail.
        env.clearLog();
        env.useTestEngine(c.faults);
        CZVFrameworkApp app;
        EXPECT_FALSE(app.StartEngine()) << c.faults;
        EXPECT_FALSE(app.application()) << c.faults;
        EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{c.code})) << c.faults;
    }
    // Checked once after the loop: no case in the table shows any box.
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(EngineTest, AStandInEngineWithoutTranslationServiceLogs32)
{
    // The real engine, with the translation service not installed.
    env.unregister(CLSID_ZVTranslations);
    CZVFrameworkApp app;
    EXPECT_FALSE(app.StartEngine());
    EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{kCodeNoTranslations}));
}

TEST_F(EngineTest, NoEngineLogs29)
{
    // Without the application class nothing can be created, so the start ends with
    // kCodeNoApplication alone.
    env.unregister(CLSID_ZVOMApplication);
    CZVFrameworkApp app;
    EXPECT_FALSE(app.StartEngine());
    EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{kCodeNoApplication}));
}

TEST_F(EngineTest, ARaisedErrorWhileReadingIsReportedWith35)
{
    // The raised error's text reaches the user in exactly one box.
    env.useTestEngine("properties-raises");
    CZVFrameworkApp app;
    EXPECT_FALSE(app.StartEngine());
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "The properties window is broken.");
}

TEST_F(EngineTest, StopClosesTheProjectQuitsAndReleases)
{
    env.useTestEngine("");
    const auto demo = env.copyDemo();
    CZVFrameworkApp app;
    ASSERT_TRUE(app.StartEngine());
    ASSERT_EQ(app.application()->OpenProjectFile(Bstr::fromUtf8(demo.string())), S_OK);
    // Holds its own reference, so the project's State can still be read after StopEngine has
    // released the app's pointers.
    ComPtr<IZVProject> project = app.project();
    app.StopEngine();
    LONG state = 0;
    project->get_State(&state);
    EXPECT_EQ(state, zvStateClosed);
    EXPECT_EQ(env.calls("engine Quit").size(), 1u);
    EXPECT_FALSE(app.application());
    EXPECT_FALSE(app.project());
    EXPECT_FALSE(app.pages());
    EXPECT_FALSE(app.translations());
    // The second stop finds nothing held, so the Quit count stays at 1.
    app.StopEngine();  // nothing held: nothing happens
    EXPECT_EQ(env.calls("engine Quit").size(), 1u);
}

// ReportComError tries, in order, the engine's LastError text, then the ComError's description; if
// both are empty it logs the given code and shows no box.
TEST_F(EngineTest, ReportComErrorPrefersTheEnginesText)
{
    CZVFrameworkApp app;
    ASSERT_TRUE(app.StartEngine());
    // A failed call leaves the engine's text behind.
    ASSERT_TRUE(FAILED(app.application()->OpenProjectFile(Bstr("/nowhere/none.zvs"))));
    Bstr last;
    app.application()->get_LastError(&last);
    ASSERT_FALSE(last.isEmpty());
    // LastError is non-empty after the failed OpenProjectFile, so that text wins over "the
    // description".
    app.ReportComError(ComError(E_FAIL, Bstr("the description")), 67);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, last.toUtf8());

    // A call that succeeds clears the engine's text: the description is shown.
    Bstr status;
    // Called only because it succeeds, which clears LastError; the status text itself is not used.
    app.application()->get_StatusText(&status);
    ui.clear();
    app.ReportComError(ComError(E_FAIL, Bstr("the description")), 67);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "the description");

    ui.clear();
    // Here neither text is available, so nothing is shown and only the code 67 is logged.
    app.ReportComError(ComError(E_FAIL), 67);
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{67}));
}

TEST_F(EngineTest, TheStartupProjectNamesTheTitle)
{
    const auto demo = env.copyDemo();
    struct Case {
        std::string path;
        std::vector<std::string> titles;
        size_t boxes;
    };
    // The title callback always receives an empty title first, then the project's name once it
    // opens; an unreadable path stops after the empty title and adds one box.
    const Case cases[] = {
        {demo.string(), {"", "Demo"}, 0},
        // An unreadable project: the engine's text in a box, the title stays empty.
        {(demo.parent_path() / "missing.zvs").string(), {""}, 1},
    };
    // Each case uses a fresh app and clears ui, but not the env log, so the final check covers
    // both cases.
    for (const Case& c : cases) {
        ui.clear();
        CZVFrameworkApp app;
        ASSERT_TRUE(app.StartEngine());
        std::vector<std::string> titles;
        app.OpenStartupProject(c.path, [&](const std::string& t) { titles.push_back(t); });
        EXPECT_EQ(titles, c.titles) << c.path;
        EXPECT_EQ(ui.calls().size(), c.boxes) << c.path;
    }
    EXPECT_TRUE(env.frameworkCodes().empty());
}

TEST_F(EngineTest, WithoutAProjectTheEngineOffersOne)
{
    env.useTestEngine("");
    // With the dialogs manager gone, an empty startup path leads the engine to call OpenProject(1)
    // and show its own file dialog.
    env.unregister(CLSID_DialogsMngr);  // the engine then offers the file dialog
    CZVFrameworkApp app;
    ASSERT_TRUE(app.StartEngine());
    std::vector<std::string> titles;
    // The user cancels the offer: the title keeps no project name.
    ui.pushCancel();
    app.OpenStartupProject("", [&](const std::string& t) { titles.push_back(t); });
    EXPECT_EQ(env.calls("engine OpenProject"), (std::vector<std::string>{"engine OpenProject 1"}));
    EXPECT_EQ(titles, (std::vector<std::string>{""}));

    // Chosen in the offer: its name.
    const auto demo = env.copyDemo();
    titles.clear();
    // This time the queued answer is the path of the demo copy, so the name "Demo" follows the
    // empty title.
    ui.pushPath(demo.string());
    app.OpenStartupProject("", [&](const std::string& t) { titles.push_back(t); });
    EXPECT_EQ(titles, (std::vector<std::string>{"", "Demo"}));
}

TEST_F(EngineTest, DialogPagesNeedTheLauncher)
{
    // With the HTML dialog class unregistered, ShowDialogPage returns an empty Variant, shows no
    // box and logs no code.
    env.unregister(CLSID_HTMLDialog2);
    CZVFrameworkApp app;
    ASSERT_TRUE(app.StartEngine());
    Variant result = app.ShowDialogPage("\\Dialogs\\Options\\Options.html", Variant(app.project()));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_TRUE(env.frameworkCodes().empty());
}

namespace {

// Runs zvs in the test's surroundings; its exit code, or -1 when it had to be stopped.
int runProgram(const std::vector<std::string>& args)
{
    // posix_spawn takes non-const char pointers, so the arguments are copied into strings that
    // stay alive until the spawn returns; argv[0] is the program path and the list ends with
    // nullptr.
    std::vector<char*> argv;
    std::string program = ZV_SHELL_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // A failed spawn returns -2, which keeps it apart from -1 for a killed or signalled child.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -2;
    // Polls with WNOHANG every 10 ms for up to 60 s; past that deadline the child is killed and
    // reaped with a blocking waitpid, so no zombie is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10 * 1000);
    }
    // A child that ended on a signal also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(EngineTest, TheProgramEndsAtOnceWhenTheEngineDoesNotStart)
{
    struct Case {
        const char* faults;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"initialize-false", {}},
        {"no-translations", {kCodeNoTranslations}},
    };
    // One copy of the demo project is shared by both cases.
    const std::string project = env.copyDemo().string();
    for (const Case& c : cases) {
        env.clearLog();
        env.useTestEngine(c.faults);
        // Both faults make the program exit with 1; only no-translations logs a code, and neither
        // case asks the engine to open the project.
        EXPECT_EQ(runProgram({project}), 1) << c.faults;
        EXPECT_EQ(env.frameworkCodes(), c.codes) << c.faults;
        // The project was never asked for.
        EXPECT_TRUE(env.calls("engine OpenProjectFile").empty()) << c.faults;
    }
}

}  // namespace zv::shell::test
