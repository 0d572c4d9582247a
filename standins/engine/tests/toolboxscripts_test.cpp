// The toolbox's item scripts, run by the script runner against a page of the
// engine as the toolbox runs them: each inserts what its item says.

#include "enginefixture.h"

#include "common/browserscriptrunner.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/testsupport/registration.h"

namespace zv::engine::test {
namespace {

class ToolBoxScripts : public EngineTest {};

TEST_F(ToolBoxScripts, EveryItemInsertsIntoTheActivePage)
{
    fs::path module = buildRoot() / "libBrowserScriptRunner.so";
    if (!fs::exists(module)) GTEST_SKIP() << "the script runner is not built";
    ASSERT_TRUE(registerModule(module));
    ComPtr<IBrowserScriptRunnerCtrl> runner;
    ASSERT_EQ(zv::createInstance("BrowserScriptRunner.BrowserScriptRunnerCtrl", &runner), S_OK);

    openDemo();
    ComPtr<IZVToolBoxData> tb;
    app->get_ToolBoxData(tb.put());
    LONG sheets = 0;
    tb->get_SheetCount(&sheets);
    int run = 0;
    for (LONG s = 0; s < sheets; ++s) {
        LONG items = 0;
        tb->get_ItemCount(s, &items);
        for (LONG i = 0; i < items; ++i) {
            Bstr caption, tip, script;
            LONG icon = 0;
            ASSERT_EQ(tb->GetItem(s, i, &caption, &tip, &script, &icon), S_OK);
            SCOPED_TRACE(str(caption));
            // The toolbox inserts into the project's active page when it shows a design view.
            ComPtr<IZVPage> target;
            ASSERT_EQ(pages->Open(Bstr((projectFolder() / "About.zvp").string()), target.put()), S_OK);
            ComPtr<IZVPage> active;
            ASSERT_EQ(project->get_ActivePage(active.put()), S_OK);
            LONG mode = 0;
            active->get_Mode(&mode);
            ASSERT_TRUE(mode == zvModeDesign || mode == zvModeHTML);
            Bstr before;
            active->get_Content(0, &before);
            ComPtr<IZVCollection> comps;
            active->get_Components(comps.put());
            LONG countBefore = 0;
            comps->get_Count(&countBefore);

            HRESULT hr = runner->RunFromFile(active.get(), script);
            if (FAILED(hr)) {
                ComPtr<IErrorInfo> info;
                Bstr why;
                if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(&why);
                FAIL() << str(script) << ": " << str(why);
            }
            Bstr after;
            active->get_Content(0, &after);
            EXPECT_NE(str(after), str(before)) << "the item changed the page";
            LONG countAfter = 0;
            comps->get_Count(&countAfter);
            // Items of the Forms sheet insert components; the HTML sheet plain markup.
            EXPECT_EQ(countAfter, countBefore + (s == 0 ? 1 : 0));
            ++run;
        }
    }
    EXPECT_GT(run, 10);
}

}  // namespace
}  // namespace zv::engine::test
