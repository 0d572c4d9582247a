// Without a widget application no project dialog can show: the manager says so
// and the engine offers its file dialogs instead.

#include <gtest/gtest.h>

#include "dialogsfixture.h"

namespace zv::dialogs::test {

namespace fs = std::filesystem;

TEST_F(DialogsTest, WithoutAWidgetApplicationTheEngineFallsBackToFileDialogs)
{
    _DialogChoice choice = DC_EXISTING;
    Bstr path;
    EXPECT_TRUE(FAILED(dialogs->ShowOpenProject(nullptr, &choice, &path)));
    Bstr folder, name, language, wizard;
    EXPECT_TRUE(FAILED(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard)));

    const fs::path demo = copyDemo();
    ui.pushPath(demo.string());
    ASSERT_EQ(app->OpenProject(0), S_OK) << lastError();
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].kind, zv::ui::UiCallKind::OpenFile);

    // The page save dialog needs no window of the manager's own.
    ComPtr<IZVPage> page;
    ASSERT_EQ(app->NewPage(Bstr(""), page.put()), S_OK) << lastError();
    ui.pushPath((demo.parent_path() / "Copy.zvp").string());
    EXPECT_EQ(app->SavePageAs(), S_OK) << lastError();
    EXPECT_TRUE(fs::exists(demo.parent_path() / "Copy.zvp"));
}

}  // namespace zv::dialogs::test
