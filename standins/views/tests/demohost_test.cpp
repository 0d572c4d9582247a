// The demo host: the three controls created by their ProgIDs over one engine,
// each doing its part as the shell will see them.

#include <QListWidget>
#include <QWebEngineView>

#include <Qsci/qsciscintilla.h>

#include "demohost.h"
#include "viewfixture.h"

namespace zv::views::test {

TEST_F(ViewsTest, DemoHostShowsTheThreeControlsOverOneEngine)
{
    zv::views::DemoHost host;
    QString why;
    ASSERT_TRUE(host.start(app.get(), &why)) << why.toStdString();
    host.show();
    ComPtr<IZVPage> page = demoPage("Products/List.zvp");
    ASSERT_TRUE(page);

    ComPtr<IZVView> view = host.pageView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(waitFor([&] {
        LONG status = 0;
        view->QueryStatus(DECMD_BOLD, &status);
        return status == DECMDF_ENABLED;
    }));
    // The code files view follows the page shown.
    auto* file = host.codeHost()->findChild<QWidget*>("codeFile");
    ASSERT_NE(file, nullptr);
    auto* code = file->findChild<QsciScintilla*>();
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->text().contains("<?php"));
    // The engine's messages reach the messages view.
    ASSERT_EQ(page->generate(), S_OK);
    auto* list = host.messagesHost()->findChild<QListWidget*>("messagesList");
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->count(), 1);
    host.stop();
}

}  // namespace zv::views::test
