// The add-in in the host program's windows: its menu and toolbars drawn in the
// web's window, a page of the project opened through it, typed into in the
// page's source and saved with the host's own command.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "addinfixture.h"
#include "hostwindows.h"

using namespace zv::fphost;

namespace zv::frontpage::test {
namespace {

QAction* actionOf(QWidget* in, const QString& text)
{
    for (QAction* a : in->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// With ZV_FPHOST_SCREENSHOTS set (a folder), the screen as the user sees it is saved there.
void screenshot(const char* name)
{
    const char* folder = std::getenv("ZV_FPHOST_SCREENSHOTS");
    if (!folder) return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name);
}

QMenu* menuOf(QMainWindow* window, const QString& title)
{
    for (QAction* a : window->menuBar()->actions())
        if (a->menu() && a->menu()->title() == title) return a->menu();
    return nullptr;
}

}  // namespace
class HostProgramTest : public AddInTest {
protected:
    ~HostProgramTest() override
    {
        // The host and its windows go before the program's window keeper.
        stopHost();
    }
    // Runs events until done or a deadline.
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

TEST_F(HostProgramTest, AUserTypesIntoAProjectPageAndSavesItWithoutLosingAByte)
{
    // Pictures for the documentation show a site where a user keeps one, not the test's folder.
    if (const char* sites = std::getenv("ZV_FPHOST_SHOT_SITES")) {
        demo = std::filesystem::path(sites) / "Demo";
        std::filesystem::remove_all(demo);
        std::filesystem::copy(zv::test::buildRoot() / "Examples" / "Demo", demo,
                              std::filesystem::copy_options::recursive);
    }
    ASSERT_EQ(startHost(), 1);
    HostWindows windows(app.get());
    app->setUi(&windows);
    ASSERT_TRUE(windows.openWeb(QString::fromStdString(demo.string())));
    ASSERT_EQ(app->webs().size(), 1u);
    HostMainWindow* main = windows.windowOf(app->webs()[0]->window());
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->isVisible());
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");

    // The add-in's menu and toolbar are drawn in the web's window, its buttons with their pictures.
    ASSERT_TRUE(waitFor([&] { return menuOf(main, "Zorvane") && main->findChild<QToolBar*>("Zorvane Toolbar"); }));
    QToolBar* toolbar = main->findChild<QToolBar*>("Zorvane Toolbar");
    QAction* properties = actionOf(toolbar, "Properties");
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->icon().isNull());
    EXPECT_GE(visibleToolWindows("Project Explorer"), 1);

    const std::string before = pageHtml(demo / "About.zvp");
    CHostPageWindow* pw = openEnginePage(app->webs()[0].get(), "About.zvp");
    ASSERT_TRUE(pw);
    ASSERT_TRUE(waitFor([&] { return main->pages()->count() == 1; }));
    QWidget* view = main->pages()->currentWidget();
    ASSERT_TRUE(view);
    EXPECT_EQ(main->pages()->tabText(0), "About.html");
    screenshot("zvfphost-page.png");

    // The user switches to the source, puts the caret before "</body>" and types.
    auto* views = view->findChild<QTabWidget*>();
    ASSERT_TRUE(views);
    views->setCurrentIndex(1);
    EXPECT_EQ(pw->viewMode(), hostViewHtml);
    auto* source = view->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->toPlainText().toStdString(), before);
    const int at = source->toPlainText().indexOf("</body>");
    ASSERT_GE(at, 0);
    QTextCursor caret = source->textCursor();
    caret.setPosition(at);
    source->setTextCursor(caret);
    source->setFocus();
    const QString typed = QString::fromUtf8("<p>typed \u00e4\u00f6 & more</p>");
    for (QChar c : typed) {
        // Characters beyond ASCII come as text, as an input method gives them.
        if (c.unicode() < 128)
            QTest::keyClick(source, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, source, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    EXPECT_TRUE(source->toPlainText().contains(typed));
    screenshot("zvfphost-source.png");

    // File > Save.
    QMenu* file = menuOf(main, "&File");
    ASSERT_TRUE(file);
    QAction* save = actionOf(file, "&Save");
    ASSERT_TRUE(save);
    save->trigger();
    std::string expected = before;
    expected.insert(expected.find("</body>"), typed.toStdString());
    EXPECT_EQ(pageHtml(demo / "About.zvp"), expected);
    EXPECT_EQ(zv::test::readFile(demo / "About.html"), expected);
}

}  // namespace zv::frontpage::test
