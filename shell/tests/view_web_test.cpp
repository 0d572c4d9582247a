// The command router over the real page view stand-in (hosted by its ProgID,
// in the browser under the offscreen platform) and the stand-in engine with
// the sample project: the enable and check rules as the view answers them,
// the design aids, the style box and the browse sheet.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "shelltestenv.h"
#include "platform/control/controlhost.h"
#include "platform/ui/scriptedui.h"
#include "shell/commandids.h"
#include "shell/commands/commandrouter.h"
#include "shell/commands/zvviewport.h"
#include "shell/widgets/cmbbtn.h"

namespace fs = std::filesystem;

namespace zv::shell::test {

namespace {

constexpr int kViewDeadlineMs = 30000;

class ViewRouter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registerModule("ZVViews"));
        shell.use(engine);
        engine.openDemo(dir);
        host.resize(900, 600);
        host.show();
        ASSERT_TRUE(host.createControl(QStringLiteral("ZVViews.ZVView")));
        view = host.queryControl<IZVView>();
        ASSERT_TRUE(view);
        ASSERT_EQ(view->SetApplication(engine.app.get()), S_OK);
        router.setControls(&style, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (view) view->SetApplication(nullptr);
        view = nullptr;
        host.destroyControl();
    }

    // Opens a page of the sample project in the design sheet and waits until the sheet reports.
    void openDesign(const char* relative)
    {
        ComPtr<IZVPage> page;
        ASSERT_EQ(engine.pages->Open(Bstr((dir.path() / "Demo" / relative).string()), page.put()), S_OK);
        ASSERT_TRUE(QTest::qWaitFor([&] { return router.state(ID_FORMAT_BOLD).enabled; }, kViewDeadlineMs));
        this->page = page;
    }
    Site site;
    Engine engine;
    const zv::test::TempDir& dir = site.dir();
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    zv::ControlHost host;
    ComPtr<IZVView> view;
    ComPtr<IZVPage> page;
    FakeShell shell;
    FakeFrame frame;
    CZVViewPort port{[this] { return view.get(); }, [this] { return host.hasFocus(); }};
    RecordingOpener opener;
    CCommandRouter router{shell, frame, port, opener};
    CCmbBtn style{131, 100};
};

TEST_F(ViewRouter, RulesFollowTheViewsSheets)
{
    // Nothing shown: the view's commands are off, and so are the page's.
    for (int id :
         {int(ID_FORMAT_BOLD), int(ID_FILE_SAVE), int(ID_TABLE_INSERTTABLE), int(ID_VIEW_F10), int(ID_FILE_CLOSE)})
        EXPECT_FALSE(router.state(id).enabled) << id;

    openDesign("Default.zvp");
    for (int id : {int(ID_FORMAT_BOLD), int(ID_FORMAT_ITALIC), int(ID_FORMAT_LEFT), int(ID_TABLE_INSERTTABLE),
                   int(ID_FILE_SAVE), int(ID_EDIT_SELECTALL), int(ID_EDIT_FIND), int(ID_FORMAT_FORECOLOR),
                   int(ID_FORMAT_BACKCOLOR), int(ID_VIEW_F10), int(ID_FILE_CLOSE)})
        EXPECT_TRUE(router.state(id).enabled) << id;
    // Nothing selected, nothing to undo, and the browse sheet's commands belong to that sheet.
    for (int id : {int(ID_EDIT_COPY), int(ID_EDIT_CUT), int(ID_EDIT_UNDO), int(ID_WEB_BACK), int(ID_WEB_FORWARD),
                   int(ID_WEB_GO), int(ID_EDIT_GOTO)})
        EXPECT_FALSE(router.state(id).enabled) << id;
    EXPECT_FALSE(router.state(ID_FORMAT_BOLD).checked);

    // The design aids toggle with the opposite of their check mark.
    for (int id : {int(ID_VIEW_SHOWBORDERS), int(ID_VIEW_REVEALTAGS)}) {
        bool before = router.state(id).checked;
        ASSERT_TRUE(router.execute(id)) << id;
        EXPECT_NE(router.state(id).checked, before) << id;
        ASSERT_TRUE(router.execute(id)) << id;
        EXPECT_EQ(router.state(id).checked, before) << id;
    }

    // The style box takes the view's block formats (through the names object the view registers).
    router.updateControls();
    EXPECT_TRUE(style.isEnabled());
    EXPECT_GT(style.count(), 1);

    // F10 publishes the page and shows it in the browse sheet: the Web Bar's commands come on.
    ASSERT_TRUE(router.execute(ID_VIEW_F10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return router.state(ID_WEB_GO).enabled; }, kViewDeadlineMs));
    EXPECT_FALSE(router.state(ID_FORMAT_BOLD).enabled);
    router.updateControls();
    EXPECT_FALSE(style.isEnabled());
    EXPECT_EQ(style.count(), 0);

    EXPECT_TRUE(shell.reports.empty()) << shell.reports[0].description;
}

}  // namespace

}  // namespace zv::shell::test
