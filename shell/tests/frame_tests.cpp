// The main frame with real widgets (shown, under a window manager), the stand-in engine on a copy
// of the sample project, and the test page view: its creation and closing,
// the panes and their saved layout, the bars, the status line and the keys.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QImage>
#include <QScreen>
#include <QSet>

#include "commandactions.h"
#include "commandids.h"
#include "common/zvoptions.h"
#include "customizedialog.h"
#include "floatablegrippernode.h"
#include "framedockingfeature.h"
#include "frameworkapp.h"
#include "layoutstore.h"
#include "mainframe.h"
#include "menubar.h"
#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/errorinfo.h"
#include "platform/control/controlhost.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/scriptedui.h"
#include "shellcodes.h"
#include "shellstyle.h"
#include "shelltestenv.h"
#include "statusbar.h"
#include "toolbarmanager.h"
#include "zvviewhelper.h"

using namespace std::chrono_literals;

namespace zv::shell::test {

namespace {

// The shell's own style on the test program's application, as the shell sets it at start.
const bool kShellStyle = zv::test::beforeTests(installShellStyle);
// Panes that float, bars and boxes behave as on a desktop only with shown windows.
const bool kShown = zv::test::shownWindows();

using zv::test::waitFor;

// Fires an event to every sink connected to a source's outgoing interface.
void fireEvent(IUnknown* source, REFIID events, DISPID id, std::vector<Variant> args)
{
    ComPtr<IConnectionPointContainer> cpc;
    source->QueryInterface(IID_IConnectionPointContainer, cpc.putVoid());
    ASSERT_TRUE(cpc);
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(events, cp.put()), S_OK);
    ComPtr<IEnumConnections> list;
    cp->EnumConnections(list.put());
    std::vector<Variant> reversed(args.rbegin(), args.rend());
    CONNECTDATA cd;
    ULONG fetched = 0;
    while (list->Next(1, &cd, &fetched) == S_OK && fetched == 1) {
        ComPtr<IDispatch> sink;
        cd.pUnk->QueryInterface(IID_IDispatch, sink.putVoid());
        cd.pUnk->Release();
        DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        if (sink) sink->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
    }
}

// With ZV_SHELL_SCREENSHOTS naming a folder, a widget is saved there for review.
void screenshot(QWidget* w, const char* name)
{
    const char* dir = std::getenv("ZV_SHELL_SCREENSHOTS");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    w->grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        env.useTestEngine("");
        if (testView()) env.useTestView("ok");
        demo = env.copyDemo();
    }
    void TearDown() override
    {
        frame.reset();
        app.reset();
        CoUninitialize();
    }

    virtual bool testView() const { return true; }

    // A frame on the sample project (without: no project open yet), shown and laid out.
    CMainFrame* open(bool project = true)
    {
        app = std::make_unique<CZVFrameworkApp>();
        frame = std::make_unique<CMainFrame>(*app);
        if (!frame->create()) return nullptr;
        frame->showFrame();
        if (project) openProject();
        // The saved layout is applied once the frame has its size.
        if (!waitFor([&] { return frame->laidOut(); })) return nullptr;
        return frame.get();
    }
    void openProject()
    {
        app->OpenStartupProject(demo.string(), [this](const std::string& n) { frame->UpdateTitle(n); });
    }
    void closeFrame()
    {
        frame->close();
        frame.reset();
        app.reset();
    }
    ZVFloatableGripperNode* node(int pane) const { return frame->docking()->PaneByNumber(pane); }

    ShellTestEnv env;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    std::filesystem::path demo;
    std::unique_ptr<CZVFrameworkApp> app;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace

TEST_F(FrameTest, OpensTheSampleProjectWithItsBarsAndPanes)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Demo - ZorvaneStudio"));
    screenshot(frame.get(), "zvs-frame-offscreen.png");
    EXPECT_EQ(env.calls("view SetApplication"), (std::vector<std::string>{"view SetApplication engine"}));

    // The bars: shown as defined, buttons in their order.
    struct Bar {
        int id;
        bool shown;
    };
    for (const Bar& b : {Bar{kBarStandard, true}, Bar{kBarTable, true}, Bar{kBarFormatting, true},
                         Bar{kBarPositioning, false}, Bar{kBarWebBar, false}}) {
        ZVCustomToolBar* bar = frame->toolBarManager()->bar(b.id);
        ASSERT_TRUE(bar);
        EXPECT_EQ(!bar->isHidden(), b.shown) << b.id;
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        std::vector<int> shown;
        for (QAction* a : bar->actions())
            shown.push_back(a->isSeparator() ? kSeparator : a->data().isValid() ? a->data().toInt() : -1);
        std::vector<int> expected = toolBarDef(b.id)->buttons;
        for (int& e : expected)
            if (frame->toolBarManager()->controlWidget(e)) e = -1;  // a combo or the address box
        EXPECT_EQ(shown, expected) << b.id;
    }
    // Standard and Table share the first line, Formatting starts the next.
    EXPECT_EQ(frame->toolBarManager()->bar(kBarStandard)->y(), frame->toolBarManager()->bar(kBarTable)->y());
    EXPECT_LT(frame->toolBarManager()->bar(kBarStandard)->y(), frame->toolBarManager()->bar(kBarFormatting)->y());
    // Buttons are their image's height and 5 pixels.
    QWidget* save =
        frame->toolBarManager()->bar(kBarStandard)->widgetForAction(frame->commandActions()->action(ID_FILE_SAVE));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->height(), 21);

    // First run: the explorer on the left, the toolbox above the larger
    // properties pane on the right, the messages hidden at the bottom.
    ASSERT_TRUE(waitFor([&] { return node(kPaneProperties)->height() > 2 * node(kPaneToolbox)->height(); }));
    EXPECT_EQ(frame->dockWidgetArea(node(kPaneProjectExplorer)), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(node(kPaneToolbox)), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(node(kPaneProperties)), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(node(kPaneMessages)), Qt::BottomDockWidgetArea);
    EXPECT_LT(node(kPaneToolbox)->y(), node(kPaneProperties)->y());
    EXPECT_FALSE(node(kPaneProjectExplorer)->isHidden());
    EXPECT_TRUE(node(kPaneMessages)->isHidden());
    // Each gave or took 60 % of its own height: the properties pane has several times the toolbox's.
    EXPECT_GT(double(node(kPaneProperties)->height()) / node(kPaneToolbox)->height(), 3.0);
    EXPECT_EQ(node(kPaneProperties)->windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(node(kPaneProjectExplorer)->windowTitle(), QStringLiteral("Project Explorer"));

    // Menu captions from the shipped English texts, the status bar simple.
    EXPECT_EQ(frame->menuBarWidget()->popup(0)->title().remove(QLatin1Char('&')), QStringLiteral("File"));
    EXPECT_FALSE(frame->statusBarWidget()->showsPanes());
    // The panes whose controls are not installed are empty, and that is no fault.
    for (int code : env.frameworkCodes()) EXPECT_EQ(code, 0) << "logged " << code;
}

TEST_F(FrameTest, EachPaneHandsItsControlTheEngine)
{
    env.useTestPanes();
    ASSERT_TRUE(open());
    std::vector<std::string> calls = env.calls("pane ");
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"pane 1001 member 1 engine", "pane 1002 member 5 engine",
                                               "pane 1003 member 1 engine", "pane 1004 member 3 engine"}));
    // The control fills its pane.
    CPaneDialog* explorer = frame->paneDialog(kPaneProjectExplorer);
    QWidget* control = explorer->host()->controlWidget();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->width(), explorer->width());
}

TEST_F(FrameTest, ClosingSavesEverythingAndTheNextStartRestoresIt)
{
    ASSERT_TRUE(open());
    frame->showPane(kPaneMessages);
    node(kPaneToolbox)->setFloating(true);
    node(kPaneToolbox)->setGeometry(120, 140, 300, 260);
    frame->toolBarManager()->showBar(kBarPositioning, true);
    ASSERT_TRUE(waitFor([&] { return node(kPaneToolbox)->geometry() == QRect(120, 140, 300, 260); }));
    closeFrame();

    EXPECT_EQ(env.calls("engine Quit").size(), 1u);
    EXPECT_EQ(env.calls("view CanClose").size(), 1u);
    EXPECT_EQ(zv::reg::valueNames(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Cells\\2"),
              (std::vector<std::string>{"1003"}));
    EXPECT_EQ(zv::reg::valueNames(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Cells\\3"),
              (std::vector<std::string>{"1001"}));
    EXPECT_EQ(zv::reg::valueNames(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Cells\\1"),
              (std::vector<std::string>{"1004"}));
    EXPECT_EQ(zv::reg::valueNames(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Floating"),
              (std::vector<std::string>{"1002"}));
    auto placement = zv::reg::getBinary(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Frame", "Frame");
    ASSERT_TRUE(placement);
    ASSERT_TRUE(decodePlacement(*placement));
    EXPECT_EQ(decodePlacement(*placement)->showCmd, SW_SHOWMAXIMIZED);  // the first run's
    EXPECT_TRUE(zv::reg::keyExists(HKEY_CURRENT_USER, std::string(kToolBarsKey) + "\\Bar59403"));

    ASSERT_TRUE(open());
    EXPECT_TRUE(node(kPaneToolbox)->isFloating());
    // The window manager may place the restored window a moment after the frame's layout.
    EXPECT_TRUE(waitFor([&] { return node(kPaneToolbox)->geometry() == QRect(120, 140, 300, 260); }))
        << node(kPaneToolbox)->geometry().x() << "," << node(kPaneToolbox)->geometry().y();
    EXPECT_FALSE(node(kPaneMessages)->isHidden());
    EXPECT_EQ(frame->dockWidgetArea(node(kPaneMessages)), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(frame->toolBarManager()->bar(kBarPositioning)->isHidden());
}

// At the first start the Properties window shows its three tabs without scrolling them.
TEST_F(FrameTest, AtTheFirstStartThePanesShowTheirTabs)
{
    ASSERT_TRUE(open());
    QWidget* properties = frame->findChild<QWidget*>(QStringLiteral("propertiesView"));
    ASSERT_TRUE(properties);
    const QFontMetrics fm(QApplication::font());
    int tabs = 6;  // the strip's margins
    for (const char* caption : {"Format", "Data", "Events"}) tabs += fm.horizontalAdvance(QLatin1String(caption)) + 10;
    EXPECT_GE(properties->width(), tabs);
}

TEST_F(FrameTest, ASavedLayoutWithoutTheMessagesPaneGetsItHidden)
{
    ASSERT_TRUE(open());
    frame->showPane(kPaneMessages);
    closeFrame();
    zv::reg::deleteValue(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Cells\\1", "1004");
    // And a floating pane saved on a screen that is gone.
    PaneRecord far;
    far.word0 = 1;
    far.floating = 1;
    far.floatRect = {9000, 7000, 9300, 7300};
    zv::reg::deleteValue(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Cells\\2", "1003");
    zv::reg::setBinary(HKEY_CURRENT_USER, std::string(kLayoutKey) + "\\Floating", "1003", encodePaneRecord(far));

    ASSERT_TRUE(open());
    EXPECT_TRUE(node(kPaneMessages)->isHidden());
    EXPECT_EQ(frame->dockWidgetArea(node(kPaneMessages)), Qt::BottomDockWidgetArea);
    ASSERT_TRUE(node(kPaneProjectExplorer)->isFloating());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(node(kPaneProjectExplorer)->geometry()));
}

TEST_F(FrameTest, APageThatMayNotGoKeepsTheFrameOpen)
{
    ASSERT_TRUE(open());
    setenv("ZV_SHELL_TEST_CANCLOSE", "no", 1);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CURRENT_USER, kLayoutKey));
    unsetenv("ZV_SHELL_TEST_CANCLOSE");
    EXPECT_TRUE(frame->close());
}

TEST_F(FrameTest, CancelInTheSaveQuestionKeepsTheProgramOpen)
{
    ASSERT_TRUE(open());
    ASSERT_EQ(app->project()->put_Attribute(Bstr("publishURL"), Bstr("https://example.test/shop")), S_OK);
    ui.clear();
    ui.pushButton(IDCANCEL);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
    LONG state = 0;
    app->project()->get_State(&state);
    EXPECT_NE(state, 1) << "the project stays open";
    // No: the program ends after that one question.
    ui.pushButton(IDNO);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ui.calls().size(), 2u);
}

TEST_F(FrameTest, PageViewFaultsEndTheFrame)
{
    struct Case {
        const char* variant;
        std::vector<int> codes;
        const char* box;
    };
    const Case cases[] = {
        {"nointerface", {kCodeViewNoInterface}, nullptr},
        {"noaccelerators", {kCodeViewNoAccelerators}, nullptr},
        {"refuse", {}, "The view refused the engine."},
        {"refuse-silent", {kCodeViewCreateRaised}, nullptr},
    };
    for (const Case& c : cases) {
        env.clearLog();
        ui.clear();
        env.useTestView(c.variant);
        CZVFrameworkApp a;
        CMainFrame f(a);
        EXPECT_FALSE(f.create()) << c.variant;
        EXPECT_EQ(env.frameworkCodes(), c.codes) << c.variant;
        ASSERT_EQ(ui.calls().size(), c.box ? 1u : 0u) << c.variant;
        if (c.box) {
            EXPECT_EQ(ui.calls()[0].text, c.box);
        }
    }
}

TEST_F(FrameTest, WithoutAnInstalledPageViewTheFrameGoesOnEmpty)
{
    env.unregister(CLSID_ZVView);
    ASSERT_TRUE(open());
    EXPECT_FALSE(frame->viewHelper()->hasView());
    EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{kCodeViewNotCreated}));
    EXPECT_TRUE(frame->close());
}

// The build's own page view and messages view, where they are installed.
class InstalledViewsTest : public FrameTest {
protected:
    bool testView() const override { return false; }
};

TEST_F(InstalledViewsTest, OpenAndClose)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(std::string_view("ZVViews.ZVView"), &clsid)))
        GTEST_SKIP() << "the page view is not installed";
    ASSERT_TRUE(open());
    EXPECT_TRUE(frame->viewHelper()->hasView());
    EXPECT_TRUE(frame->sinks().connected());
    app->messagesWindow()->Show(1);
    EXPECT_FALSE(node(kPaneMessages)->isHidden());
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(env.calls("engine Quit").size(), 1u);
    EXPECT_TRUE(env.frameworkCodes().empty());
}

// A pane restored floating at start shows over the frame, with its control painted: the
// window manager stacks a window under a frame that is shown after it.
TEST_F(InstalledViewsTest, AFloatingPaneRestoredAtStartShowsOverTheFrame)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(std::string_view("ZVViews.ZVView"), &clsid)))
        GTEST_SKIP() << "the page view is not installed";
    ASSERT_TRUE(open());
    node(kPaneToolbox)->setFloating(true);
    node(kPaneToolbox)->setGeometry(300, 200, 320, 280);
    ASSERT_TRUE(waitFor([&] { return node(kPaneToolbox)->geometry() == QRect(300, 200, 320, 280); }));
    closeFrame();

    app = std::make_unique<CZVFrameworkApp>();
    frame = std::make_unique<CMainFrame>(*app);
    ASSERT_TRUE(frame->create());
    frame->showFrame();
    app->OpenStartupProject(demo.string(), [this](const std::string& n) { frame->UpdateTitle(n); });
    ZVFloatableGripperNode* toolbox = node(kPaneToolbox);
    ASSERT_TRUE(toolbox->isFloating());
    auto onTop = [&] {
        if (!toolbox->isVisible()) return false;
        const QRect r = toolbox->geometry();
        const QImage seen = toolbox->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        const QImage own = toolbox->grab().toImage();
        int same = 0, total = 0;
        for (int y = 0; y < std::min(seen.height(), own.height()); y += 4)
            for (int x = 0; x < std::min(seen.width(), own.width()); x += 4, ++total)
                same += seen.pixel(x, y) == own.pixel(x, y);
        return total > 0 && same * 10 >= total * 9;
    };
    EXPECT_TRUE(waitFor(onTop, 10s));
    EXPECT_TRUE(frame->commandState(ID_VIEW_TOOLBOX).checked);
}

TEST_F(FrameTest, TheIdlePromptComesBackAfterTheLastMessage)
{
    ASSERT_TRUE(open());
    frame->setIdleInterval(40);
    app->statusBar()->SetData(0, Variant("Publishing ..."));
    EXPECT_EQ(frame->statusBarWidget()->messageText(), QStringLiteral("Publishing ..."));
    ASSERT_TRUE(
        waitFor([&] { return frame->statusBarWidget()->messageText() == QStringLiteral("For Help, press F1"); }));
    // A number is shown as text; another pane's text goes to that pane.
    app->statusBar()->SetData(0, Variant(int32_t(7)));
    EXPECT_EQ(frame->statusBarWidget()->messageText(), QStringLiteral("7"));
    app->statusBar()->SetData(1, Variant("Ln 3, Col 9"));
    app->statusBar()->SetData(9, Variant("nowhere"));
    EXPECT_EQ(frame->statusBarWidget()->paneText(1), QStringLiteral("Ln 3, Col 9"));
}

// F9 as the user presses it, on a project folder that keeps the site's database, a dump and a private file.
class PublishKeyTest : public FrameTest {
protected:
    void writeFile(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path p = demo.parent_path() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Opens the frame and makes it the active window, then opens the project and presses F9 on the X server at
    // once: no event loop runs in between, so the frame's command states are those it had with no project.
    void pressF9()
    {
        ASSERT_TRUE(open(false));
        frame->activateWindow();
        frame->raise();
        ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow(); }));
        openProject();
        ASSERT_TRUE(zv::test::xdotool({"key", "F9"}));
    }
    std::filesystem::path site() const { return demo.parent_path() / "publish"; }
    QString status() const { return frame->statusBarWidget()->messageText(); }
};

TEST_F(PublishKeyTest, F9PublishesTheSiteAloneAndSaysWhere)
{
    writeFile("notes.txt", "admin password: hunter2");
    writeFile("backup/shop.sql", "INSERT INTO customers VALUES ('private');");
    ASSERT_TRUE(std::filesystem::exists(demo.parent_path() / "demo.db"));
    pressF9();
    const QString folder = QString::fromStdString(site().string());
    ASSERT_TRUE(waitFor([&] { return status().contains(folder); }, 20s)) << status().toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Published "))) << status().toStdString();
    for (const char* f : {"Default.php", "Products/List.php", "Common.php", "style.css"})
        EXPECT_TRUE(std::filesystem::exists(site() / f)) << f;
    for (const char* f : {"demo.db", "demo.sql", "notes.txt", "backup"})
        EXPECT_FALSE(std::filesystem::exists(site() / f)) << f;
    EXPECT_TRUE(ui.calls().empty());
}

// F8 publishes the page shown with the style sheet and the picture it uses (not published yet),
// leaves other pages and unused files behind, and says in the status bar what went where.
TEST_F(PublishKeyTest, F8PublishesThePageWithWhatItUses)
{
    std::string about = zv::test::readFile(demo.parent_path() / "About.zvp");
    const size_t at = about.find("<h1>About</h1>");
    ASSERT_NE(at, std::string::npos);
    about.insert(at, "<img src=\"img/logo%201.png\">");
    writeFile("About.zvp", about);
    writeFile("img/logo 1.png", "picture");
    writeFile("img/unused.png", "unused");
    writeFile("Default.php", "<?php // an old copy of another page ?>");
    ASSERT_TRUE(open());
    frame->activateWindow();
    frame->raise();
    ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow(); }));
    // F8 pressed right after the page opens, no event loop in between: the frame has not brought its command
    // states up to date since, and the key still publishes the page.
    ComPtr<IZVPage> page;
    ASSERT_EQ(app->pages()->Open(Bstr((demo.parent_path() / "About.zvp").string()), page.put()), S_OK);
    ASSERT_TRUE(zv::test::xdotool({"key", "F8"}));

    const QString folder = QString::fromStdString(site().string());
    ASSERT_TRUE(waitFor([&] { return status().contains(folder); }, 20s)) << status().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Published 4 files to ") + folder + QStringLiteral("."));
    for (const char* f : {"About.php", "Common.php", "style.css", "img/logo 1.png"})
        EXPECT_TRUE(std::filesystem::exists(site() / f)) << f;
    EXPECT_EQ(zv::test::readFile(site() / "img" / "logo 1.png"), "picture");
    for (const char* f : {"Default.php", "img/unused.png", "demo.db", "About.zvp"})
        EXPECT_FALSE(std::filesystem::exists(site() / f)) << f;
    EXPECT_TRUE(ui.calls().empty()) << ui.calls()[0].text;
}

TEST_F(PublishKeyTest, F9ThatCannotWriteSaysSoInABoxAndTheStatusBar)
{
    writeFile("publish", "a file where the publish folder would be");
    pressF9();
    ASSERT_TRUE(waitFor([&] { return !ui.calls().empty(); }, 20s));
    const auto calls = ui.calls();
    EXPECT_NE(calls[0].text.find("cannot be published to " + site().string()), std::string::npos) << calls[0].text;
    EXPECT_EQ(status(), QStringLiteral("The site was not published."));
}

TEST_F(PublishKeyTest, F9ReportsComponentsWhoseConnectionWasDeleted)
{
    // The Demo's only connection deleted and the project saved: three components still name it.
    std::string project = zv::test::readFile(demo);
    const size_t from = project.find("<Connections>");
    const size_t to = project.find("</Connections>");
    ASSERT_NE(to, std::string::npos);
    project.replace(from, to + std::strlen("</Connections>") - from, "<Connections/>");
    writeFile("Demo.zvs", project);
    pressF9();
    ASSERT_TRUE(waitFor([&] { return status().contains(QStringLiteral("connection that does not exist")); }, 20s))
        << status().toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Published "))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("3 components"))) << status().toStdString();
    EXPECT_FALSE(node(kPaneMessages)->isHidden());
    LONG count = 0;
    app->messagesWindow()->get_Count(&count);
    std::string warnings;
    for (LONG i = 1; i <= count; ++i) {
        LONG kind = 0;
        app->messagesWindow()->get_MessageKind(i, &kind);
        Bstr text;
        app->messagesWindow()->get_Message(i, &text);
        if (kind == zvMessageWarning) warnings += text.toUtf8() + "\n";
    }
    EXPECT_NE(warnings.find("\"Products\" on the page \"Products/List.zvp\" uses the connection \"DemoDB\""),
              std::string::npos)
        << warnings;
}

TEST_F(FrameTest, TextModesShowTheThreeStatusPanes)
{
    ASSERT_TRUE(open());
    ComPtr<IZVPage> page;
    app->pages()->get_Item(Variant("Default"), page.put());
    ASSERT_TRUE(page);
    struct Case {
        LONG mode;
        bool panes;
    };
    for (const Case& c :
         {Case{zvModeHTML, true}, Case{zvModeDesign, false}, Case{zvModeCode, true}, Case{zvModeBrowse, false}}) {
        ASSERT_EQ(page->put_Mode(c.mode), S_OK);
        frame->setStatusMode();
        EXPECT_EQ(frame->statusBarWidget()->showsPanes(), c.panes) << c.mode;
    }
}

TEST_F(FrameTest, ACaptionCloseBoxHidesThePaneAndTheViewMenuBringsItBack)
{
    ASSERT_TRUE(open());
    ZVFloatableGripperNode* toolbox = node(kPaneToolbox);
    const QRect before = toolbox->geometry();
    QTest::mouseClick(toolbox->caption(), Qt::LeftButton, {}, toolbox->caption()->closeBoxRect().center());
    EXPECT_TRUE(toolbox->isHidden());
    frame->updateCommands();
    QAction* view = frame->commandActions()->action(ID_VIEW_TOOLBOX);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(view->isChecked());
    view->trigger();
    EXPECT_FALSE(toolbox->isHidden());
    EXPECT_TRUE(view->isChecked());
    EXPECT_EQ(frame->dockWidgetArea(toolbox), Qt::RightDockWidgetArea);
    ASSERT_TRUE(waitFor([&] { return toolbox->geometry().x() == before.x(); }));
}

TEST_F(FrameTest, EngineAndViewEventsReachTheFrame)
{
    ASSERT_TRUE(open());
    app->messagesWindow()->Show(1);
    EXPECT_FALSE(node(kPaneMessages)->isHidden());
    env.clearLog();

    IUnknown* view = frame->viewHelper()->view();
    fireEvent(view, uuidof<_IDesignViewEvents>(), zv::views::dispid::PageSheetChanged, {Variant(int32_t(5))});
    ASSERT_TRUE(waitFor([&] { return !frame->toolBarManager()->bar(kBarWebBar)->isHidden(); }));
    EXPECT_TRUE(frame->toolBarManager()->bar(kBarFormatting)->isHidden());
    fireEvent(view, uuidof<_IDesignViewEvents>(), zv::views::dispid::PageSheetChanged, {Variant(int32_t(1))});
    ASSERT_TRUE(waitFor([&] { return !frame->toolBarManager()->bar(kBarFormatting)->isHidden(); }));
    EXPECT_TRUE(frame->toolBarManager()->bar(kBarWebBar)->isHidden());

    fireEvent(view, uuidof<_IDesignViewEvents>(), zv::views::dispid::URLChanged, {Variant("http://example.test/")});
    EXPECT_EQ(frame->keptAddress(), QStringLiteral("http://example.test/page"));
    EXPECT_TRUE(frame->addressChanged());

    // Showing a page activates the view.
    ComPtr<IZVPage> page;
    app->pages()->get_Item(Variant("About"), page.put());
    ASSERT_EQ(app->application()->ShowPage(page.get(), zvModeDesign), S_OK);
    EXPECT_FALSE(env.calls("view Activate 1").empty());
}

TEST_F(FrameTest, KeysInAPaneGoToTheFrameFirst)
{
    ASSERT_TRUE(open());
    frame->updateCommands();
    CPaneDialog* pane = frame->paneDialog(kPaneProjectExplorer);
    ASSERT_TRUE(pane);
    QApplication::setActiveWindow(frame.get());
    pane->setFocusPolicy(Qt::StrongFocus);
    pane->setFocus();
    ASSERT_TRUE(waitFor([&] { return pane->hasFocus(); }));
    env.clearLog();

    // New Page reaches the engine (whose Add New Page dialog the user cancels), Save Page the page view.
    QTimer cancelNewPage;
    QObject::connect(&cancelNewPage, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("NewPageDialog"))
            if (auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("cancelButton"))) cancel->click();
    });
    cancelNewPage.start(10);
    QTest::keyClick(pane, Qt::Key_N, Qt::ControlModifier);
    cancelNewPage.stop();
    QTest::keyClick(pane, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(env.calls("engine NewPage"), (std::vector<std::string>{"engine NewPage \"\""}));
    EXPECT_EQ(env.calls("view ExecCommand 5067"), (std::vector<std::string>{"view ExecCommand 5067"}));
    // Ctrl+Tab is none of the frame's: the page view takes it.
    QTest::keyClick(pane, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(env.calls("view key"), (std::vector<std::string>{"view key Ctrl+Tab"}));
}

TEST_F(FrameTest, CustomizePutsAButtonOnABar)
{
    ASSERT_TRUE(open());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ZVCustomizeDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Customize"));
        // The Toolbars page shows the Web Bar.
        QListWidget* bars = dialog->toolBarsPage()->list();
        for (int i = 0; i < bars->count(); ++i)
            if (bars->item(i)->data(Qt::UserRole).toInt() == kBarWebBar) bars->item(i)->setCheckState(Qt::Checked);
        // The Command page adds Insert Table to Standard, after its first button.
        ZVCommandsPage* page = dialog->commandsPage();
        for (int i = 0; i < page->groups()->count(); ++i)
            if (page->groups()->item(i)->text() == QStringLiteral("Table")) page->groups()->setCurrentRow(i);
        page->buttons()->setCurrentRow(0);
        page->target()->setCurrentIndex(page->target()->findData(kBarStandard));
        page->targetButtons()->setCurrentRow(0);
        page->addSelected();
        screenshot(dialog, "zvs-customize.png");
        dialog->accept();
    });
    frame->OnCommand(ID_VIEW_CUSTOMIZE);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(frame->toolBarManager()->bar(kBarWebBar)->isHidden());
    const std::vector<int>& buttons = frame->toolBarManager()->bar(kBarStandard)->buttons();
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], ID_FILE_NEW);
    EXPECT_EQ(buttons[1], ID_TABLE_INSERTTABLE);
}

TEST_F(FrameTest, TheUsersLanguageNamesTheMenus)
{
    {
        ComPtr<IOptionsData> options;
        ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &options), S_OK);
        ASSERT_EQ(options->put_item(Bstr("general"), Bstr("Internationalization"), Bstr("German")), S_OK);
    }
    ASSERT_TRUE(open());
    EXPECT_EQ(frame->menuBarWidget()->popup(0)->title().remove(QLatin1Char('&')), QStringLiteral("Datei"));
    EXPECT_EQ(node(kPaneProjectExplorer)->windowTitle(), QStringLiteral("Projekt-Explorer"));
}

TEST_F(FrameTest, ChoosingALanguageRenamesTheMenuBarAtOnce)
{
    ASSERT_TRUE(open());
    ZVMenuBar* bar = frame->menuBarWidget();
    ASSERT_EQ(bar->popup(0)->title().remove(QLatin1Char('&')), QStringLiteral("File"));
    QMenu* languages = bar->submenu("&Language");
    ASSERT_NE(languages, nullptr);
    emit languages->aboutToShow();
    QAction* german = nullptr;
    for (QAction* a : languages->actions())
        if (a->isVisible() && a->text().endsWith(QStringLiteral("German"))) german = a;
    ASSERT_NE(german, nullptr);
    ui.clear();
    german->trigger();
    ASSERT_EQ(ui.calls().size(), 1u);  // the restart notice stays
    EXPECT_EQ(bar->popup(0)->title().remove(QLatin1Char('&')), QStringLiteral("Datei"));
}

}  // namespace zv::shell::test
