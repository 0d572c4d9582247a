// The script runner as the toolbox uses it: created by ProgID, running script
// texts and files of a components folder against a page object, with the
// error box recorded by the scripted user interface and the failing steps'
// codes written by a test logger registered into the private hive.

#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <chrono>

#include <fstream>
#include <sstream>

#include "common/browserscriptrunner.h"
#include "common/zvoptions.h"
#include "fakepage.h"
#include "platform/com/calldeadline.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/testsupport/sanitizer/slowdown.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/testlogger.h"
#include "platform/text/boundedmatch.h"
#include "platform/ui/scriptedui.h"

namespace fs = std::filesystem;

namespace zv::scriptrunner::test {

namespace {

ULONG refCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logger.registered());
        logFile = logger.path();

        // A components folder of the test's own, made known through the options store.
        components = dir / "Components";
        dir.write("Components/Site.xml", "<Site/>");
        dir.write("Components/Translations/IDE/English.txt", "x=y\n");
        fs::create_directories(components / "CodeTemplates");
        ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &options), S_OK);
        ASSERT_EQ(options->put_item(Bstr(u"paths"), Bstr(u"components"), Bstr(components.string())), S_OK);

        ASSERT_EQ(zv::createInstance("BrowserScriptRunner.BrowserScriptRunnerCtrl", &runner), S_OK);
        page = CFakePage::create();
    }

    HRESULT run(const char* script) { return runner->Run(pageUnknown(), Bstr(script)); }
    HRESULT runFile(const std::string& name) { return runner->RunFromFile(pageUnknown(), Bstr(name)); }
    IUnknown* pageUnknown() { return page->identity(); }

    // Runs prepare (which sets re and text), then the search, under a limit of
    // seconds: the limit stops the run, within a margin, with the run's own message.
    void searchStoppedByLimit(const std::string& prepare, const std::string& seconds)
    {
        ASSERT_EQ(options->put_item(Bstr(u"scripts"), Bstr(u"TimeLimit"), Bstr(seconds)), S_OK);
        const std::string script =
            prepare + "zvPage.Result = 'searching'; re.Execute(text); zvPage.Result = 'searched';";
        ui.clear();
        const auto limit = std::chrono::milliseconds(int(std::stod(seconds) * 1000));
        const auto began = zv::CallClock::now();
        EXPECT_EQ(run(script.c_str()), E_FAIL) << prepare;
        // The run ends as late after its limit as a search may end after its deadline, the compile counted.
        EXPECT_LT(zv::CallClock::now() - began, limit + zv::text::kDeadlineMargin * zv::test::kSanitizerSlowdown)
            << prepare;
        EXPECT_EQ(page->result.toUtf8(), "searching");
        EXPECT_EQ(boxes(), (std::vector<std::string>{"Error|Source: Script runtime error\nDescription: The script was "
                                                     "stopped because it ran longer than its time limit of " +
                                                     seconds + " seconds."}))
            << prepare;
    }

    std::vector<std::string> traces() const { return logger.lines(); }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const auto& c : ui.calls()) out.push_back(c.caption + "|" + c.text);
        return out;
    }
    std::string errorDescription()
    {
        ComPtr<IErrorInfo> info;
        Bstr text;
        if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(&text);
        return text.toUtf8();
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir dir;
    zv::test::TestLogger logger{dir};
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    fs::path logFile, components;
    ComPtr<IOptionsData> options;
    ComPtr<IBrowserScriptRunnerCtrl> runner;
    ComPtr<CFakePage> page;
};

TEST_F(Runner, ScriptsUseThePage)
{
    EXPECT_EQ(run("zvPage.Name = zvPage.Name + '!'; zvPage.InsertHTML('<b>x</b>'); "
                  "zvPage.InsertHTML('<i>y</i>', zvPage.Mode);"),
              S_OK);
    EXPECT_EQ(page->name.toUtf8(), "page.zvp!");
    EXPECT_EQ(page->inserted, (std::vector<std::string>{"<b>x</b>", "<i>y</i>@1"}));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(traces().empty());
    // Nothing of the page stays with the finished run.
    EXPECT_EQ(refCount(pageUnknown()), 1u);
}

TEST_F(Runner, RunsThatSucceed)
{
    // clang-format off
    struct Case {
        const char* script;
        const char* result;  // page.Result afterwards
    } cases[] = {
        {"", ""},
        {"// only a comment", ""},
        {"function helper() { zvPage.Result = 'called'; }", ""},  // declares, never calls
        {"zvPage.Result = typeof helper", "undefined"},          // nothing stays between runs
        {"var n = 0; for (var i = 0; i < 1000; ++i) n += i; zvPage.Result = n", "499500"},
        {"try { zvPage.Fail(); } catch (e) { zvPage.Result = e.number + ' ' + e.description; }",
         "-2147467259 Page failure"},
        {"zvPage.Result = typeof ActiveXObject + typeof Enumerator", "functionfunction"},
    };
    // clang-format on
    for (const Case& c : cases) {
        page->result = Variant(u"");
        EXPECT_EQ(run(c.script), S_OK) << c.script;
        EXPECT_EQ(page->result.toUtf8(), c.result) << c.script;
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(traces().empty());

    // A null object is null to the script.
    EXPECT_EQ(runner->Run(nullptr, Bstr(u"if (zvPage !== null) throw new Error('not null');")), S_OK);
}

TEST_F(Runner, ScriptErrorsShowTheBoxAndLogTheirStep)
{
    struct Case {
        const char* script;
        const char* box;
        const char* trace;
    } cases[] = {
        {"zvPage.Name = 'ran'; var = ;",
         "Error|Source: Script compilation error\nDescription: Expected token `identifier'",
         "0|BrowserScriptRunner|#106"},
        {"zvPage.Name = 'ran'; throw new Error('Stopped here');",
         "Error|Source: Script runtime error\nDescription: Stopped here", "0|BrowserScriptRunner|#107"},
        {"zvPage.Name = 'ran'; zvPage.Fail();", "Error|Source: Test.Page\nDescription: Page failure",
         "0|BrowserScriptRunner|#107"},
        {"zvPage.Name = 'ran'; zvPage.NoSuchMember();", "Error|Source: Script runtime error\nDescription: Unknown name",
         "0|BrowserScriptRunner|#107"},
        {"zvPage.Name = 'ran'; undefinedThing.go();",
         "Error|Source: Script runtime error\nDescription: undefinedThing is not defined",
         "0|BrowserScriptRunner|#107"},
        {"zvPage.Name = 'ran'; throw 'plain text';", "Error|Source: Script runtime error\nDescription: plain text",
         "0|BrowserScriptRunner|#107"},
    };
    for (const Case& c : cases) {
        ui.clear();
        fs::remove(logFile);
        page->name = Bstr(u"page.zvp");
        EXPECT_EQ(run(c.script), E_FAIL) << c.script;
        EXPECT_EQ(boxes(), (std::vector<std::string>{c.box})) << c.script;
        EXPECT_EQ(traces(), (std::vector<std::string>{c.trace})) << c.script;
        // A text that does not compile runs not even its first statement.
        const bool compiled = std::string(c.trace).ends_with("107");
        EXPECT_EQ(page->name.toUtf8(), compiled ? "ran" : "page.zvp") << c.script;
    }
    EXPECT_EQ(ui.calls().back().type, MB_OK | MB_SETFOREGROUND);
    EXPECT_EQ(refCount(pageUnknown()), 1u);
}

TEST_F(Runner, RunawayScriptIsStopped)
{
    ASSERT_EQ(options->put_item(Bstr(u"scripts"), Bstr(u"TimeLimit"), Bstr(u"0.2")), S_OK);
    for (const char* script : {"while (true) {}", "for (;;) { try { while (true) {} } catch (e) {} }"}) {
        ui.clear();
        fs::remove(logFile);
        EXPECT_EQ(run(script), E_FAIL) << script;
        EXPECT_EQ(boxes(), (std::vector<std::string>{"Error|Source: Script runtime error\nDescription: The script was "
                                                     "stopped because it ran longer than its time limit of 0.2 "
                                                     "seconds."}))
            << script;
        EXPECT_EQ(traces(), (std::vector<std::string>{"0|BrowserScriptRunner|#107"})) << script;
    }
    // The runner is fine afterwards.
    EXPECT_EQ(run("zvPage.Result = 'again'"), S_OK);
    EXPECT_EQ(page->result.toUtf8(), "again");
}

TEST_F(Runner, TimeInSlowNativeCallsCounts)
{
    ASSERT_EQ(options->put_item(Bstr(u"scripts"), Bstr(u"TimeLimit"), Bstr(u"0.2")), S_OK);
    // Forty calls of 50 ms: the limit falls within the fifth.
    for (const char* script :
         {"while (true) zvPage.Pause(50)", "for (var i = 0; i < 40; ++i) { try { zvPage.Pause(50) } catch (e) {} }"}) {
        ui.clear();
        page->pauses = 0;
        EXPECT_EQ(run(script), E_FAIL) << script;
        EXPECT_EQ(boxes(), (std::vector<std::string>{"Error|Source: Script runtime error\nDescription: The script was "
                                                     "stopped because it ran longer than its time limit of 0.2 "
                                                     "seconds."}))
            << script;
        EXPECT_LT(page->pauses, 40) << script;
    }
}

TEST_F(Runner, ALongNativeCallEndsByTheLimit)
{
    ASSERT_EQ(options->put_item(Bstr(u"scripts"), Bstr(u"TimeLimit"), Bstr(u"0.2")), S_OK);
    // A lazy run before 30,000 letters over 1 MB of them: a search of ten seconds
    // and more, which the pattern object gives up at the script's limit. It gives up
    // by the run's own deadline, so the run reports its limit, never the pattern's
    // failure, however late the watchdog's thread wakes on a loaded machine.
    const char* script =
        "var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl'); re.Patern = '{.*?' + new Array(30001).join('a') + 'c}';"
        "zvPage.Result = 'searching'; re.Execute('c' + new Array(1000001).join('a')); zvPage.Result = 'searched';";
    const auto began = zv::CallClock::now();
    EXPECT_EQ(run(script), E_FAIL);
    EXPECT_EQ(page->result.toUtf8(), "searching");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error|Source: Script runtime error\nDescription: The script was "
                                                 "stopped because it ran longer than its time limit of 0.2 "
                                                 "seconds."}));
    // The native calls of the run had its limit to end by, counted from its start, and nothing
    // of it stays on the thread afterwards.
    EXPECT_GE(page->resultDeadline, began + std::chrono::milliseconds(200));
    EXPECT_LE(page->resultDeadline, page->resultSetAt + std::chrono::milliseconds(200));
    EXPECT_EQ(zv::callDeadline(), zv::CallClock::time_point::max());
}

// Texts on which every start position of a pattern backtracks a while, after a
// stretch where none does: the run ends by its limit, whatever one search over
// the whole text would take (a minute and more).
TEST_F(Runner, BacktrackingAtEveryPlaceEndsByTheLimit)
{
    // clang-format off
    const char* cases[] = {
        // 4,000 blocks of 28 "a" and a "b", then "c".
        "var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl'); re.Patern = '{(a|(aa))+c}';"
        "var text = new Array(4001).join(new Array(29).join('a') + 'b') + 'c';",
        // 200,000 "x", then 1,000 blocks of 20 "a" and a "b", then "c".
        "var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl'); re.Patern = '{(a|a)*c}';"
        "var text = new Array(200001).join('x') + new Array(1001).join(new Array(21).join('a') + 'b') + 'c';",
        // An optional group opens the pattern: a start position that passes by it
        // backtracks all the same. 40,000 blocks of 16 "a" and a "b", then "c".
        "var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl'); re.Patern = '{z+}?(a+a+)+c';"
        "var text = new Array(40001).join(new Array(17).join('a') + 'b') + 'c';",
        // Each step of the back-reference compares what the group holds: few steps, a long time.
        "var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl'); re.Patern = '{.*}\\\\0z';"
        "var text = new Array(300001).join('a') + 'bz';",
    };
    // clang-format on
    for (const char* prepare : cases) searchStoppedByLimit(prepare, "2");
}

// Searches whose single steps do work that grows with the text (a tempered
// repeat, a long literal after a lazy run, a run read to the end at each start
// position, a back-reference to a long group): the run ends by its limit with
// its own message, however large the text.
TEST_F(Runner, SearchesWhoseStepsGrowWithTheTextEndByTheLimit)
{
    // clang-format off
    const char* cases[] = {
        "re.Patern = '{(!([^x]*x).)+}'; var text = new Array(200001).join('a');",
        // A pattern of 30,000 letters: its compile counts in the limit.
        "re.Patern = '{.*?' + new Array(30001).join('a') + 'c}'; var text = 'c' + new Array(1000001).join('a');",
        "re.Patern = '{.a*b}'; var text = new Array(1000001).join('a');",
        "re.Patern = '{a+}\\\\0b'; var text = new Array(1000001).join('a');",
    };
    // clang-format on
    for (const char* prepare : cases)
        searchStoppedByLimit("var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl');" + std::string(prepare), "0.3");
}

// A toolbox item's script (run from its file, under the default limit) that runs
// such a search: the pattern's own time ends it, with the pattern's message.
TEST_F(Runner, AToolboxItemsSearchEndsByThePatternsTime)
{
    dir.write("Components/Toolbox/Tempered.js",
              "var re = new ActiveXObject('ZVRegExp.ZVRegExpCtrl'); re.Patern = '{(!([^x]*x).)+}';"
              "zvPage.Result = 'searching'; re.Execute(new Array(200001).join('a')); zvPage.Result = 'searched';");
    const auto began = zv::CallClock::now();
    EXPECT_EQ(runFile("Toolbox\\Tempered.js"), E_FAIL);
    EXPECT_LT(zv::CallClock::now() - began, std::chrono::milliseconds(5000 + 750));
    EXPECT_EQ(page->result.toUtf8(), "searching");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("The pattern takes too long to match this text."), std::string::npos) << boxes()[0];
}

TEST_F(Runner, HandlersKeptByThePageOutliveTheRunHarmlessly)
{
    EXPECT_EQ(run("zvPage.Handler = function () { zvPage.Result = 'late'; };"), S_OK);
    ASSERT_TRUE(page->handler);
    Variant result;
    EXPECT_EQ(zv::disp::tryInvoke(page->handler.get(), DISPID_VALUE, DISPATCH_METHOD, {}, &result), RPC_E_DISCONNECTED);
    EXPECT_EQ(page->result.vt(), VT_EMPTY);
    page->handler.reset();
    EXPECT_EQ(refCount(pageUnknown()), 1u);
}

TEST_F(Runner, FilesOfTheComponentsFolder)
{
    dir.write("Components/Toolbox/Insert.js", "zvPage.InsertHTML('<hr>');");
    dir.write("Components/Toolbox/Latin1.js", "zvPage.Result = 'caf\xE9';");
    dir.write("Components/Toolbox/Broken.js", "zvPage.InsertHTML('never'); (");
    dir.write("Elsewhere/Evil.js", "zvPage.InsertHTML('evil');");
    fs::create_symlink(dir / "Elsewhere/Evil.js", components / "Toolbox" / "Link.js");

    EXPECT_EQ(runFile((components / "Toolbox/Insert.js").string()), S_OK);
    EXPECT_EQ(runFile("Toolbox\\Insert.js"), S_OK);
    EXPECT_EQ(runFile((components / "Toolbox/Latin1.js").string()), S_OK);
    EXPECT_EQ(page->result.bstrVal().str(), u"caf\u00e9");
    EXPECT_EQ(page->inserted, (std::vector<std::string>{"<hr>", "<hr>"}));
    EXPECT_TRUE(traces().empty());

    struct Case {
        std::string name;
        const char* description;
    } refused[] = {
        {(dir / "Elsewhere/Evil.js").string(), "The script file is outside the components folder"},
        {(components / "Toolbox/Link.js").string(), "The script file is outside the components folder"},
        {(components / "../Elsewhere/Evil.js").string(), "The script file is outside the components folder"},
        {(components / "Toolbox/Missing.js").string(), "The script file cannot be opened"},
        {(components / "Toolbox").string(), "The script file cannot be opened"},
    };
    for (const Case& c : refused) {
        fs::remove(logFile);
        EXPECT_EQ(runFile(c.name), E_FAIL) << c.name;
        EXPECT_EQ(errorDescription(), c.description) << c.name;
        EXPECT_EQ(traces(), (std::vector<std::string>{"0|BrowserScriptRunner|#98"})) << c.name;
    }
    EXPECT_EQ(page->inserted.size(), 2u);  // nothing outside ran
    EXPECT_TRUE(boxes().empty());          // a file that cannot be run shows no box

    fs::remove(logFile);
    EXPECT_EQ(runFile((components / "Toolbox/Broken.js").string()), E_FAIL);
    EXPECT_EQ(traces(), (std::vector<std::string>{"0|BrowserScriptRunner|#106"}));
    EXPECT_EQ(ui.calls().size(), 1u);
}

TEST_F(Runner, ThroughIDispatch)
{
    ComPtr<IDispatch> d = runner.as<IDispatch>();
    ASSERT_TRUE(d);
    zv::disp::call(d.get(), u"Run", {Variant(pageUnknown()), Variant(u"zvPage.Result = 5 * 5")});
    EXPECT_EQ(page->result.toInt(), 25);
    try {
        zv::disp::call(d.get(), u"RunFromFile", {Variant(pageUnknown()), Variant(u"/nonexistent.js")});
        ADD_FAILURE() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
        EXPECT_EQ(e.source().toUtf8(), "BrowserScriptRunner.BrowserScriptRunnerCtrl.1");
    }
    ComPtr<ISupportErrorInfo> info = runner.as<ISupportErrorInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(uuidof<IBrowserScriptRunnerCtrl>()), S_OK);

    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(std::string_view("BrowserScriptRunner.BrowserScriptRunnerCtrl.1"), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_BrowserScriptRunnerCtrl);
    EXPECT_FALSE(zv::isCreatableFromPages(clsid));
}

}  // namespace

}  // namespace zv::scriptrunner::test
