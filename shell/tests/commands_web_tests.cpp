// The main frame over a copy of the sample project, with the stand-in engine
// and the build's own page view (its commands written down by the test
// module): every command of the menus, toolbars and accelerators is run
// through the frame's own actions and checked where it arrives, the engine,
// the page view, a dialog page (the test module's launcher, which shows no
// window) or the frame. Then the project sequences, the Recent Projects and
// Language menus, the interface texts and the update check at start.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "commandactions.h"
#include "commandids.h"
#include "common/zvdialogs.h"
#include "common/zvoptions.h"
#include "framedockingfeature.h"
#include "frameworkapp.h"
#include "mainframe.h"
#include "menubar.h"
#include "menuresource.h"
#include "platform/com/classregistry.h"
#include "platform/com/sink.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/testenv.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/scriptedui.h"
#include "shell/commands/commandrouter.h"
#include "shell/texts/recentprojects.h"
#include "shell/update/updatecheck.h"
#include "shell/widgets/cmbbtn.h"
#include "shell/widgets/editbtn.h"
#include "shell/widgets/twopartbtn.h"
#include "shellstyle.h"
#include "shelltestenv.h"
#include "statusbar.h"
#include "toolbarmanager.h"
#include "zvviewhelper.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace zv::shell::test {

namespace {

// The shell's own style on the test program's application, as the shell sets it at start.
const bool kShellStyle = zv::test::beforeTests(installShellStyle);

using zv::test::waitFor;

// With ZV_SHELL_SCREENSHOTS naming a folder, a widget is saved there for review.
void screenshot(QWidget* w, const char* name)
{
    const char* dir = std::getenv("ZV_SHELL_SCREENSHOTS");
    if (!dir || !*dir) return;
    fs::create_directories(dir);
    // grab() renders the widget as it looks at this moment, and the file name's extension picks
    // the image format QPixmap::save writes; a file of the same name in the folder is replaced.
    w->grab().save(QString::fromStdString((fs::path(dir) / name).string()));
}

// Records each address in call order and reports success without opening anything, so help
// commands are checked by what lands in opened.
class RecordingOpener : public IUrlOpener {
public:
    // Tests clear this list before the step they check, so its size counts only the addresses from
    // that step.
    std::vector<std::string> opened;
    bool open(const std::string& address) override
    {
        opened.push_back(address);
        return true;
    }
};

// Accepts connections and never answers: a page loaded from it keeps loading.
class StallingServer {
public:
    // listen() with only an address binds a free port on the loopback interface; address() reads
    // that port back.
    StallingServer()
    {
        server_.listen(QHostAddress::LocalHost);
        // Each pending connection is taken and kept but never read or written, so a browser
        // request waits for an answer that never comes; the loop drains every connection queued
        // before one signal.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) kept_.push_back(s);
        });
    }
    // The path part is never served, since no reply is ever sent; only the port matters.
    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/slow.html"; }

private:
    QTcpServer server_;
    // Accepted sockets are children of the server, so they are deleted with it when the server
    // object goes.
    std::vector<QTcpSocket*> kept_;
};

// Turns s into a JavaScript string literal, quotes and escapes included: s is wrapped in a
// one-element JSON array, serialised compactly, and the brackets are cut off. For example #t
// becomes ["#t"] and then "#t" with its quotes, ready to be pasted into a script.
QString jsString(const QString& s)
{
    QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // The compact form has no spaces, so mid(1, size - 2) removes exactly the leading [ and the
    // trailing ].
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Each id is a target for select(): h the heading, t the text paragraph, g a two-by-two table
// whose first cell is c, u a tail paragraph to cut and l the paragraph used for the list caret.
constexpr const char* kFixtureBody =
    "<h1 id=\"h\">Title</h1><p id=\"t\">Hello world</p>"
    "<table id=\"g\"><tbody><tr><td id=\"c\">A</td><td>B</td></tr><tr><td>C</td><td>D</td></tr></tbody></table>"
    "<p id=\"u\">Tail text</p><p id=\"l\">List item</p>";

// Each test gets a fresh environment: the test engine, the recording view and the windowless
// dialogs, plus a copy of the sample project with Commands.zvp written beside it; open() then
// builds the app and the frame.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM is initialised for each test and released in TearDown, after the frame and the app
        // are gone.
        CoInitialize(nullptr);
        env.useTestEngine("");
        // The recording view writes each command it receives as a line in the environment's log,
        // the lines that logged() and log() read.
        env.useTestView("record");
        env.useTestDialogs();
        // The explorer, properties and toolbox panes are not what is tested here: small stand-ins.
        env.useTestPanes(true);
        // Without the project dialogs the engine asks for projects with the file dialogs.
        env.unregister(CLSID_DialogsMngr);
        // copyDemo returns the copied project file; its parent folder is where pages are written
        // and opened.
        demo = env.copyDemo();
        // Written after the copy, so the page lands in the copied project folder.
        writePage("Commands.zvp", kFixtureBody);
    }
    void TearDown() override
    {
        // The frame goes before the app because it was built with a reference to the app; in the
        // other order that reference would outlive the app while the frame is destroyed.
        frame.reset();
        app.reset();
        CoUninitialize();
    }

    // Wraps body in a minimal HTML document inside the page XML's CDATA section, with the file
    // name as the title, and returns the full path. A file of the same name is overwritten, and
    // body must not contain the sequence that ends a CDATA section.
    fs::path writePage(const std::string& name, const std::string& body)
    {
        fs::path file = demo.parent_path() / name;
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Page format=\"1\" nextId=\"1\">\n"
                               "  <Html><![CDATA[<html><head><title>"
                            << name << "</title></head><body>" << body << "</body></html>]]></Html>\n</Page>\n";
        return file;
    }

    // ASSERT in a void helper only returns from the helper: a failure marks the test failed, but
    // the caller goes on.
    void setOption(const char* name, const std::string& value)
    {
        ComPtr<IOptionsData> options;
        ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &options), S_OK);
        ASSERT_EQ(options->put_item(Bstr("general"), Bstr(name), Bstr(value)), S_OK);
    }

    // Builds the app, then the frame that refers to it, gives the frame the recording opener and
    // creates it; a failed create returns null, which callers check with ASSERT_TRUE(open()). The
    // frame is then shown and made the active window, so key clicks reach it, and the copied
    // project is opened as at start.
    CMainFrame* open()
    {
        app = std::make_unique<CZVFrameworkApp>();
        frame = std::make_unique<CMainFrame>(*app);
        frame->setUrlOpener(&opener);
        if (!frame->create()) return nullptr;
        // The router is given the path of the built program under the build root.
        frame->router()->setProgramPath((zv::test::buildRoot() / "zvs").string());
        frame->showFrame();
        QApplication::setActiveWindow(frame.get());
        // The callback puts the opened project's name into the title, which later checks expect as
        // "Demo - ZorvaneStudio".
        app->OpenStartupProject(demo.string(), [this](const std::string& n) { frame->UpdateTitle(n); });
        return frame.get();
    }

    // Opens a page of the project folder; it is shown in the design sheet.
    ComPtr<IZVPage> openPage(const std::string& name)
    {
        ComPtr<IZVPage> page;
        // EXPECT rather than ASSERT, because the function returns a value; on failure the returned
        // page is empty and the caller's checks fail.
        EXPECT_EQ(app->pages()->Open(Bstr((demo.parent_path() / name).string()), page.put()), S_OK);
        return page;
    }

    // Reads the frame's computed state for the command; trigger() calls updateCommands before it
    // reads the action's own enabled flag.
    bool enabled(int command) { return frame->commandState(command).enabled; }
    // A command sent straight to the page view, as a step of a test's setup.
    void viewExec(LONG command, const Variant& in)
    {
        Variant out;
        ASSERT_TRUE(frame->viewHelper()->hasView());
        // The out value is not checked; the effect is seen in the recording view's log.
        frame->viewHelper()->view()->ExecCommand(command, DECMDEXECOPT_DODEFAULT, in, &out);
    }

    // Runs a command as the menu or a toolbar does: its action, once the frame shows it enabled.
    bool trigger(int command, std::chrono::milliseconds wait = 20s)
    {
        // The view reports states asynchronously, so the frame's state is polled for up to wait,
        // 20 s by default; a timeout returns false, and the callers report that the command stayed
        // disabled.
        if (!waitFor([&] { return enabled(command); }, wait)) return false;
        // Copies the frame's states onto the actions, so the action's enabled flag below agrees
        // with the state just seen.
        frame->updateCommands();
        QAction* action = frame->commandActions()->action(command);
        if (!action->isEnabled()) return false;
        // The log is cleared right before the trigger, so a later logged() match can only come
        // from this command.
        env.clearLog();
        action->trigger();
        // Recorded only after the action ran; the set feeds the check for commands left out at the
        // end of EveryCommandReachesItsTarget.
        ran.insert(command);
        return true;
    }

    // Whole-line comparison: a line that only contains the text does not match.
    bool logged(const std::string& line)
    {
        for (const std::string& l : env.logLines())
            if (l == line) return true;
        return false;
    }
    // Joins every log line with newlines, for failure messages.
    std::string log()
    {
        std::string all;
        for (const std::string& l : env.logLines()) all += l + "\n";
        return all;
    }

    // Found by object name among the frame's descendants; null when no design sheet exists, and
    // runInDesign then returns an empty QVariant.
    QWebEngineView* designView() const { return frame->findChild<QWebEngineView*>(QStringLiteral("designSheet")); }

    // Runs the script in the application world, which shares the page's DOM but not its script
    // variables, and waits until the callback hands back the last value, converted to a QVariant.
    QVariant runInDesign(const QString& script)
    {
        QWebEngineView* v = designView();
        if (!v) return {};
        bool done = false;
        QVariant result;
        v->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& r) {
            result = r;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    }

    // Selects an element's content in the design sheet, or puts the caret at its start.
    bool select(const char* selector, bool caretOnly)
    {
        // The selector goes in through jsString, so its quotes cannot break the script; %2 set to
        // true collapses the range to its start, which leaves only a caret. A selector that
        // matches nothing gives false; "#g td" takes the first cell, the one holding A.
        QVariant ok = runInDesign(QStringLiteral("(function () {"
                                                 "  const e = document.querySelector(%1);"
                                                 "  if (!e) return false;"
                                                 "  const r = document.createRange();"
                                                 "  r.selectNodeContents(e);"
                                                 "  if (%2) r.collapse(true);"
                                                 "  const s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                                                 "  return true; })()")
                                      .arg(jsString(QString::fromLatin1(selector)),
                                           caretOnly ? QStringLiteral("true") : QStringLiteral("false")));
        return ok.toBool();
    }

    // env is declared first, so it is built before the other members and destroyed after them.
    ShellTestEnv env;
    zv::ui::ScriptedUi ui;
    // scope is declared after ui, so it is destroyed before the ui whose address it holds.
    zv::ui::ScopedInstall scope{&ui};
    // opener is declared before frame, so it outlives the frame that was given its address.
    RecordingOpener opener;
    fs::path demo;
    std::unique_ptr<CZVFrameworkApp> app;
    std::unique_ptr<CMainFrame> frame;
    // Commands reach this set only through trigger(); widgets clicked directly and menu items
    // triggered by hand are not in it.
    std::set<int> ran;  // the commands trigger() ran
};

// Walks the menu tree depth-first and collects each nonzero command; entries without a command add
// only their children. The set drops duplicates, so a command in two menus counts once.
void menuCommands(const std::vector<MenuEntry>& entries, std::set<int>& out)
{
    for (const MenuEntry& e : entries) {
        if (e.command) out.insert(e.command);
        menuCommands(e.items, out);
    }
}

}  // namespace

TEST_F(CommandsTest, EveryCommandReachesItsTarget)
{
    ASSERT_TRUE(open());
    // After open() the title joins the project's name and the program's name.
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("Demo - ZorvaneStudio"));
    // The toolbar widgets stand in place of their plain buttons.
    ZVToolBarManager* bars = frame->toolBarManager();
    auto* style = qobject_cast<CCmbBtn*>(bars->controlWidget(ID_FORMAT_STYLE));
    auto* font = qobject_cast<CCmbBtn*>(bars->controlWidget(ID_FORMAT_FONT));
    auto* size = qobject_cast<CCmbBtn*>(bars->controlWidget(ID_FORMAT_SIZE));
    auto* address = qobject_cast<ZVEditBtn*>(bars->controlWidget(ID_WEB_ADDRESS));
    auto* textColor = qobject_cast<CTwoPartBtn*>(bars->controlWidget(ID_FORMAT_FORECOLOR));
    auto* backColor = qobject_cast<CTwoPartBtn*>(bars->controlWidget(ID_FORMAT_BACKCOLOR));
    ASSERT_TRUE(style && font && size && address && textColor && backColor);
    // The New and Open toolbar buttons are split buttons, each with a drop menu of two items.
    for (int split : {int(ID_FILE_NEW), int(ID_FILE_OPEN)}) {
        auto* button = qobject_cast<QToolButton*>(bars->controlWidget(split));
        ASSERT_TRUE(button) << split;
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
        ASSERT_TRUE(button->menu());
        EXPECT_EQ(button->menu()->actions().size(), 2);
    }

    // --- the design sheet of a page with text and a table -----------------------------
    ComPtr<IZVPage> page = openPage("Commands.zvp");
    // Bold turning enabled is the sign that the design sheet has come up and reported its state.
    ASSERT_TRUE(waitFor([&] { return enabled(ID_FORMAT_BOLD); })) << "the design sheet never reported";

    // The selection a row needs before its command can run; for example, the table rows need the
    // caret inside a cell.
    enum class Setup { None, SelectText, CaretInText, CaretInList, CaretInCell, SelectTail, SelectTitle, AfterFind };
    struct ViewRow {
        int command;
        Setup setup;
        const char* logged;
    };
    // The rows run in order on one document, so each setup depends on what earlier rows left. Cut
    // and Delete act on #u and #h, not on #t, which the colour and box checks select again
    // afterwards. Each expected line is matched whole, argument field included.
    const ViewRow viewRows[] = {
        {ID_VIEW_SHOWBORDERS, Setup::None, "view ExecCommand 5061 true"},
        {ID_VIEW_REVEALTAGS, Setup::None, "view ExecCommand 5062 true"},
        {ID_POSITION_SNAPTOGRID, Setup::None, "view ExecCommand 5064 true"},
        {ID_FORMAT_BOLD, Setup::SelectText, "view ExecCommand 5000 -"},
        {ID_FORMAT_ITALIC, Setup::SelectText, "view ExecCommand 5023 -"},
        {ID_FORMAT_UNDERLINE, Setup::SelectText, "view ExecCommand 5048 -"},
        {ID_FORMAT_LEFT, Setup::CaretInText, "view ExecCommand 5025 -"},
        {ID_FORMAT_CENTER, Setup::CaretInText, "view ExecCommand 5024 -"},
        {ID_FORMAT_RIGHT, Setup::CaretInText, "view ExecCommand 5026 -"},
        {ID_FORMAT_INDENT, Setup::CaretInText, "view ExecCommand 5018 -"},
        {ID_FORMAT_OUTDENT, Setup::CaretInText, "view ExecCommand 5031 -"},
        {ID_FORMAT_NUMBERS, Setup::CaretInList, "view ExecCommand 5030 -"},
        {ID_FORMAT_BULLETS, Setup::None, "view ExecCommand 5051 -"},
        {ID_POSITION_ABSOLUTE, Setup::CaretInText, "view ExecCommand 5028 -"},
        {ID_POSITION_LOCK, Setup::None, "view ExecCommand 5027 -"},
        {ID_TABLE_MERGECELLS, Setup::CaretInCell, "view ExecCommand 5029 -"},
        {ID_TABLE_SPLITCELL, Setup::CaretInCell, "view ExecCommand 5047 -"},
        {ID_TABLE_INSERTROW, Setup::CaretInCell, "view ExecCommand 5021 -"},
        {ID_TABLE_INSERTCOL, Setup::CaretInCell, "view ExecCommand 5020 -"},
        {ID_TABLE_INSERTCELL, Setup::CaretInCell, "view ExecCommand 5019 -"},
        {ID_TABLE_DELETECELLS, Setup::CaretInCell, "view ExecCommand 5005 -"},
        {ID_TABLE_DELETECOLS, Setup::CaretInCell, "view ExecCommand 5006 -"},
        {ID_TABLE_DELETEROWS, Setup::CaretInCell, "view ExecCommand 5007 -"},
        {ID_EDIT_SELECTALL, Setup::None, "view ExecCommand 5035 -"},
        {ID_EDIT_COPY, Setup::SelectText, "view ExecCommand 5002 -"},
        {ID_EDIT_CUT, Setup::SelectTail, "view ExecCommand 5003 -"},
        {ID_EDIT_PASTE, Setup::None, "view ExecCommand 5032 -"},
        {ID_EDIT_UNDO, Setup::None, "view ExecCommand 5049 -"},
        {ID_EDIT_REDO, Setup::None, "view ExecCommand 5033 -"},
        {ID_EDIT_DELETE, Setup::SelectTitle, "view ExecCommand 5004 -"},
        {ID_EDIT_FIND, Setup::None, "view ExecCommand 5008 -"},
        {ID_EDIT_FINDNEXT, Setup::AfterFind, "view ExecCommand 5070 -"},
        {ID_FILE_SAVE, Setup::None, "view ExecCommand 5067 -"},
    };
    for (const ViewRow& row : viewRows) {
        switch (row.setup) {
        case Setup::None: break;
        case Setup::SelectText: ASSERT_TRUE(select("#t", false)) << row.command; break;
        case Setup::CaretInText: ASSERT_TRUE(select("#t", true)) << row.command; break;
        case Setup::CaretInList: ASSERT_TRUE(select("#l", true)) << row.command; break;
        case Setup::CaretInCell: ASSERT_TRUE(select("#g td", true)) << row.command; break;
        case Setup::SelectTail: ASSERT_TRUE(select("#u", false)) << row.command; break;
        case Setup::SelectTitle: ASSERT_TRUE(select("#h", false)) << row.command; break;
        // Find Next needs an earlier search, so a find for "Hello" is sent straight to the view
        // first.
        case Setup::AfterFind: viewExec(DECMD_FINDTEXT, Variant("Hello")); break;
        }
        // ASSERT stops at the first row that never enables, since the later rows build on the rows
        // before them.
        ASSERT_TRUE(trigger(row.command)) << row.command << " stayed disabled";
        EXPECT_TRUE(waitFor([&] { return logged(row.logged); }, 5s)) << row.command << "\n" << log();
    }
    // Checked commands carry their view's check mark through the frame's action.
    ASSERT_TRUE(waitFor([&] { return frame->commandState(ID_VIEW_SHOWBORDERS).checked; }, 5s));
    frame->updateCommands();
    EXPECT_TRUE(frame->commandActions()->action(ID_VIEW_SHOWBORDERS)->isChecked());

    // Insert Table: the table wizard page with the project's active page.
    ASSERT_TRUE(trigger(ID_TABLE_INSERTTABLE));
    // The dialog is recorded by the test launcher rather than shown.
    EXPECT_TRUE(logged("dialog Dialogs/HTML/Table/TableWizard.html page null")) << log();

    // The colour buttons send their colour; "More colors..." asks the colour page.
    ASSERT_TRUE(select("#t", false));
    frame->updateCommands();
    ASSERT_TRUE(waitFor([&] { return textColor->isEnabled() && backColor->isEnabled(); }, 5s));
    env.clearLog();
    // A click on the main part sends the button's current colour: by the expected lines, #000000
    // for text and #FFFFFF for the background.
    textColor->click();
    backColor->click();
    EXPECT_TRUE(logged("view ExecCommand 5046 \"#000000\"")) << log();
    EXPECT_TRUE(logged("view ExecCommand 5042 \"#FFFFFF\"")) << log();
    // From here the test dialogs answer with #00FF80, which the colour page then returns.
    env.useTestDialogs("#00FF80");
    env.clearLog();
    textColor->openPopup();
    ASSERT_TRUE(textColor->popupWidget());
    QTest::mouseMove(textColor->popupWidget(), QPoint(76, 114));
    QTest::mouseClick(textColor->popupWidget(), Qt::LeftButton, {}, QPoint(76, 114));
    // The colour page opens with the button's current colour, and its answer goes to the view as
    // the new text colour.
    EXPECT_TRUE(logged("dialog Dialogs/HTML/Standard/Color/colordlg.html project #000000")) << log();
    EXPECT_TRUE(logged("view ExecCommand 5046 \"#00FF80\"")) << log();
    // Back to dialogs without a set answer for the rest of the test.
    env.useTestDialogs();

    // The Formatting boxes: filled from the view, and a choice goes to the view.
    ASSERT_TRUE(waitFor([&] { return style->isEnabled() && font->isEnabled() && size->isEnabled(); }, 5s));
    ASSERT_GT(style->count(), 1);
    ASSERT_GT(font->count(), 0);
    // Seven sizes; choosing index 2 sends 3 below, so index i sends size i + 1.
    ASSERT_EQ(size->count(), 7);
    screenshot(frame.get(), "zvs-commands-design.png");
    env.clearLog();
    // The base-class call sets the index, and activated is emitted by hand because setCurrentIndex
    // alone never emits it.
    style->QComboBox::setCurrentIndex(1);
    emit style->activated(1);
    // Style and font are sent as the item's text, in quotes; the size goes as a bare number.
    EXPECT_TRUE(logged("view ExecCommand 5043 \"" + style->itemText(1) + "\"")) << log();
    env.clearLog();
    font->QComboBox::setCurrentIndex(0);
    emit font->activated(0);
    EXPECT_TRUE(logged("view ExecCommand 5044 \"" + font->itemText(0) + "\"")) << log();
    env.clearLog();
    size->QComboBox::setCurrentIndex(2);
    emit size->activated(2);
    EXPECT_TRUE(logged("view ExecCommand 5045 3")) << log();
    // A typed size goes with Enter.
    env.clearLog();
    // A typed 6 goes out as 6 once Return reaches the box's line edit, like a chosen size.
    size->setText("6");
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(logged("view ExecCommand 5045 6")) << log();

    // --- the HTML sheet --------------------------------------------------------------
    ASSERT_EQ(page->put_Mode(zvModeHTML), S_OK);
    // The editor's Replace and Go To Line dialogs are modal: each is closed once it shows.
    auto closeDialog = [](const char* title) {
        // Shared, so the timer's lambda and the returned check see the same string after
        // closeDialog has returned.
        auto closed = std::make_shared<std::string>();
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, closed] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No modal dialog is up yet, so polling goes on.
            if (!d) return;
            *closed = d->windowTitle().toStdString();
            d->reject();
            timer->stop();
            timer->deleteLater();
        });
        timer->start();
        // title is a string literal, so the captured pointer stays valid for as long as the check
        // is kept.
        return [closed, title] { return *closed == title; };
    };
    auto replaceShown = closeDialog("Replace");
    ASSERT_TRUE(trigger(ID_EDIT_REPLACE)) << "Replace stayed disabled";
    EXPECT_TRUE(logged("view ExecCommand 5053 -")) << log();
    EXPECT_TRUE(replaceShown());
    auto goToShown = closeDialog("Go To Line");
    ASSERT_TRUE(trigger(ID_EDIT_GOTO)) << "Go To stayed disabled";
    EXPECT_TRUE(logged("view ExecCommand 5054 -")) << log();
    EXPECT_TRUE(goToShown());
    // The HTML sheet shows the status bar's panes.
    EXPECT_TRUE(frame->statusBarWidget()->showsPanes());
    // The OVR pane is lit while the editor overtypes.
    auto* overtype = frame->statusBarWidget()->findChild<QLabel*>(QStringLiteral("StatusPane59145"));
    ASSERT_TRUE(overtype);
    EXPECT_FALSE(overtype->isEnabled());
    QWidget* editor = nullptr;
    // The editor is found by class name among the view helper's children; if several are visible,
    // the last one in the search order wins.
    for (QWidget* w : frame->viewHelper()->findChildren<QWidget*>())
        if (w->inherits("QsciScintilla") && w->isVisible()) editor = w;
    ASSERT_TRUE(editor);
    // Insert switches the editor to overtype; the pane is polled with updateCommands each time,
    // because its state reaches it through that call.
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_TRUE(waitFor(
        [&] {
            frame->updateCommands();
            return overtype->isEnabled();
        },
        5s));
    // A second Insert puts the editor back into insert mode.
    QTest::keyClick(editor, Qt::Key_Insert);

    // --- the browse sheet (F10) and the Web Bar -----------------------------------------
    ASSERT_TRUE(trigger(ID_VIEW_F10));
    EXPECT_TRUE(logged("view ExecCommand 5071 i2:0")) << log();
    // Go turning enabled is the sign that the browse sheet is up.
    ASSERT_TRUE(waitFor([&] { return enabled(ID_WEB_GO); })) << "the browse sheet never came";
    ASSERT_TRUE(waitFor([&] { return !bars->bar(kBarWebBar)->isHidden() && address->isEnabled(); }, 5s));
    // Two local pages in the environment's folder give Back and Forward a history to move through.
    const fs::path first = env.dir().path() / "first.html";
    const fs::path second = env.dir().path() / "second.html";
    std::ofstream(first) << "<html><body>first</body></html>";
    std::ofstream(second) << "<html><body>second</body></html>";
    // Turned into file: URLs, the form the view logs and the frame keeps.
    const std::string firstUrl = QUrl::fromLocalFile(QString::fromStdString(first.string())).toString().toStdString();
    const std::string secondUrl = QUrl::fromLocalFile(QString::fromStdString(second.string())).toString().toStdString();
    // Enter in the address box, then the Go command.
    env.clearLog();
    // The box keeps what is typed while it has the focus.
    address->setFocus();
    address->setText(firstUrl);
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(logged("view ExecCommand 5057 \"" + firstUrl + "\"")) << log();
    // keptAddress is the frame's copy of the address; its change shows the navigation came back to
    // the frame.
    ASSERT_TRUE(waitFor([&] { return frame->keptAddress().toStdString() == firstUrl; }));
    ASSERT_TRUE(waitFor([&] { return enabled(ID_WEB_GO); }));
    frame->updateCommands();
    address->setFocus();
    address->setText(secondUrl);
    // Go sends whatever the box holds at that moment.
    ASSERT_TRUE(trigger(ID_WEB_GO));
    EXPECT_TRUE(logged("view ExecCommand 5057 \"" + secondUrl + "\"")) << log();
    ASSERT_TRUE(waitFor([&] { return frame->keptAddress().toStdString() == secondUrl; }));
    struct WebRow {
        int command;
        const char* logged;
    };
    // Run in this order: Back needs the two navigations above, and Forward needs the Back before
    // it.
    for (const WebRow& row :
         {WebRow{ID_WEB_BACK, "view ExecCommand 5059 -"}, WebRow{ID_WEB_FORWARD, "view ExecCommand 5060 -"},
          WebRow{ID_WEB_REFRESH, "view ExecCommand 5058 -"}}) {
        ASSERT_TRUE(trigger(row.command)) << row.command << " stayed disabled";
        EXPECT_TRUE(logged(row.logged)) << row.command << "\n" << log();
    }
    // Stop, while a page keeps loading.
    StallingServer slow;
    ASSERT_TRUE(waitFor([&] { return enabled(ID_WEB_GO); }));
    // The navigation goes straight to the view, so a load is under way and Stop can enable.
    viewExec(VIEWCMD_NAVIGATE, Variant(slow.address()));
    ASSERT_TRUE(trigger(ID_WEB_STOP)) << "Stop stayed disabled";
    EXPECT_TRUE(logged("view ExecCommand 5056 -")) << log();

    // Close Page goes to the view's own ClosePage.
    ASSERT_TRUE(trigger(ID_FILE_CLOSE));
    EXPECT_TRUE(logged("view ClosePage")) << log();

    // --- the engine, the dialog pages and the frame --------------------------------------
    struct Row {
        int command;
        std::function<void()> before;
        std::function<bool()> reached;
    };
    // logs(line) builds the check for one exact log line; the line is copied into the check, so it
    // outlives the call.
    auto logs = [this](std::string line) { return [this, line] { return logged(line); }; };
    std::vector<std::string> pageEvents;
    zv::EventConnection pageSink;
    // Live Page and Publish Page are both expected to log the same engine line.
    const std::vector<Row> rows = {
        {ID_FILE_NEW, nullptr, logs("engine NewPage \"\"")},
        {ID_FILE_OPEN, nullptr, logs("engine OpenPage")},
        {ID_FILE_SAVEALL, nullptr, logs("engine SaveAll -1")},
        {ID_FILE_SAVE_AS, nullptr, logs("engine SavePageAs")},
        {ID_PROJECT_RENAME, nullptr, logs("engine RenameProject")},
        {ID_PROJECT_PUBLISH, nullptr, logs("engine PublishProject")},
        {ID_PROJECT_PUBLISHPAGE, nullptr, logs("engine PublishPage -1")},
        {ID_PROJECT_LIVEPAGE, nullptr, logs("engine PublishPage -1")},
        {ID_PROJECT_SYNC,
         [&] {
             // Sync is checked by the page's own events: a sink on the active page collects each
             // event's dispatch id, and the row passes once UpdatePageContent is among them.
             ComPtr<IZVPage> active;
             app->pages()->get_ActivePage(active.put());
             ASSERT_TRUE(active);
             pageSink.connect(active.get(), uuidof<_IPageEvents>(), [&](DISPID id, std::vector<Variant>&) {
                 pageEvents.push_back(std::to_string(id));
                 return S_OK;
             });
         },
         [&] {
             return std::find(pageEvents.begin(), pageEvents.end(),
                              std::to_string(zv::om::dispid::UpdatePageContent)) != pageEvents.end();
         }},
        {ID_APP_ABOUT, nullptr, logs("engine ShowAbout")},
        {ID_PROJECT_SETTINGS, nullptr, logs("dialog Dialogs/Project/project.html project null")},
        {ID_PROJECT_CHANGETHEME, nullptr, logs("dialog Dialogs/Project/ChangeTheme.html project null")},
        {ID_TOOLS_OPTIONS, nullptr, logs("dialog Dialogs/Options/Options.html project null")},
        {ID_TOOLS_THEMES, nullptr, logs("dialog Dialogs/Themes/Themes.html project null")},
        {ID_HELP_FINDER, [&] { opener.opened.clear(); },
         [&] { return opener.opened.size() == 1 && opener.opened[0].ends_with("/zvs.html"); }},
    };
    for (const Row& row : rows) {
        if (row.before) row.before();
        ASSERT_TRUE(trigger(row.command)) << row.command << " stayed disabled";
        EXPECT_TRUE(waitFor(row.reached, 5s)) << row.command << "\n" << log();
    }
    // Disconnected so that no later page event is added to pageEvents.
    pageSink.disconnect();

    // The frame's own: panes, bars and the status bar show and hide; Next and Previous Pane do nothing.
    struct Toggle {
        int command;
        std::function<bool()> shown;
    };
    const Toggle toggles[] = {
        {ID_VIEW_PROJECTEXPLORER, [&] { return frame->docking()->isPaneShown(kPaneProjectExplorer); }},
        {ID_VIEW_PROPERTIES, [&] { return frame->docking()->isPaneShown(kPaneProperties); }},
        {ID_VIEW_TOOLBOX, [&] { return frame->docking()->isPaneShown(kPaneToolbox); }},
        {ID_VIEW_MESSAGES, [&] { return frame->docking()->isPaneShown(kPaneMessages); }},
        {ID_VIEW_TB_STANDARD, [&] { return bars->isBarShown(kBarStandard); }},
        {ID_VIEW_TB_TABLE, [&] { return bars->isBarShown(kBarTable); }},
        {ID_VIEW_TB_FORMATTING, [&] { return bars->isBarShown(kBarFormatting); }},
        {ID_VIEW_TB_POSITIONING, [&] { return bars->isBarShown(kBarPositioning); }},
        {ID_VIEW_TB_WEBBAR, [&] { return bars->isBarShown(kBarWebBar); }},
        {ID_VIEW_STATUS_BAR, [&] { return !frame->statusBarWidget()->isHidden(); }},
    };
    // Each toggle runs twice: the first run must flip the state and the second must put it back,
    // so later toggles and steps see the layout as it was.
    for (const Toggle& t : toggles) {
        const bool before = t.shown();
        ASSERT_TRUE(trigger(t.command)) << t.command;
        EXPECT_NE(t.shown(), before) << t.command;
        ASSERT_TRUE(trigger(t.command)) << t.command;
        EXPECT_EQ(t.shown(), before) << t.command;
    }
    // Next and Previous Pane are only checked to be enabled and to run.
    for (int command : {int(ID_NEXT_PANE), int(ID_PREV_PANE)}) EXPECT_TRUE(trigger(command)) << command;
    bool customized = false;
    // The Customize dialog is modal: the zero-time shot runs inside its event loop, records that
    // it came up and rejects it; if no modal dialog is up when it fires, customized stays false.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            customized = true;
            dialog->reject();
        }
    });
    ASSERT_TRUE(trigger(ID_VIEW_CUSTOMIZE));
    EXPECT_TRUE(customized);

    // F1 asks for help as Help Topics does.
    opener.opened.clear();
    // Made the active window again, so the key click goes to the frame.
    QApplication::setActiveWindow(frame.get());
    QTest::keyClick(frame.get(), Qt::Key_F1);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(opener.opened[0].ends_with("/zvs.html")) << opener.opened[0];

    // --- the project commands ---------------------------------------------------------
    ASSERT_TRUE(trigger(ID_FILE_CLOSE_PROJECT));
    // With no project open, the title is the program name alone, and Close Project disables
    // itself.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZorvaneStudio"));
    EXPECT_FALSE(enabled(ID_FILE_CLOSE_PROJECT));
    // The scripted UI answers the next path request with the project file, so Open Project opens
    // the copy again.
    ui.pushPath(demo.string());
    ASSERT_TRUE(trigger(ID_FILE_OPEN_PROJECT));
    EXPECT_TRUE(logged("engine OpenProject 0")) << log();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Demo - ZorvaneStudio"));
    // New Project still closes the open project, but the cancel means nothing new opens, so the
    // title is left bare.
    ui.pushCancel();
    ASSERT_TRUE(trigger(ID_FILE_NEW_PROJECT));
    EXPECT_TRUE(logged("engine NewProject")) << log();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZorvaneStudio"));

    // Exit closes the frame.
    ASSERT_TRUE(trigger(ID_APP_EXIT));
    EXPECT_FALSE(frame->isVisible());

    // No command of the menus, the toolbars or the accelerators was left out. The boxes
    // and the colour buttons were driven through their widgets above, the items of the
    // Language and Recent Projects menus have tests of their own, and Print has no handler.
    std::set<int> all;
    // Every command the user can reach is gathered from the menus, the toolbar buttons and the
    // accelerators; toolbar ids of zero or less are skipped.
    menuCommands(mainMenu(), all);
    for (const ToolBarDef& d : toolBarDefs())
        for (int button : d.buttons)
            if (button > 0) all.insert(button);
    for (const Accelerator& a : acceleratorTable()) all.insert(a.command);
    for (int c :
         {int(ID_FORMAT_STYLE), int(ID_FORMAT_FONT), int(ID_FORMAT_SIZE), int(ID_WEB_ADDRESS), int(ID_FORMAT_FORECOLOR),
          int(ID_FORMAT_BACKCOLOR), int(ID_LANGUAGE_FIRST), int(ID_FILE_MRU_FIRST), int(ID_FILE_PRINT)})
        all.erase(c);
    std::vector<int> missing;
    // set_difference needs sorted ranges, which std::set gives; commands that ran but are not in
    // all are ignored.
    std::set_difference(all.begin(), all.end(), ran.begin(), ran.end(), std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << "not run: " << ::testing::PrintToString(missing);
    // Exit reached the engine's Quit exactly once.
    EXPECT_EQ(env.calls("engine Quit").size(), 1u);
}

// For each of New Project and Open Project, a changed page makes closing ask about saving;
// cancelling that question must leave the engine untouched and the project open.
TEST_F(CommandsTest, NewAndOpenProjectGoOnOnlyWhenTheProjectClosed)
{
    ASSERT_TRUE(open());
    // Default.zvp is a page of the copied sample project.
    ComPtr<IZVPage> page = openPage("Default.zvp");
    ASSERT_TRUE(page);
    for (int command : {int(ID_FILE_NEW_PROJECT), int(ID_FILE_OPEN_PROJECT)}) {
        // A changed page: closing asks to save, and the user cancels.
        ASSERT_EQ(page->put_Content(0, Bstr("<html><body>changed " + std::to_string(command) + "</body></html>")),
                  S_OK);
        // The scripted UI is emptied of earlier calls, so the next call recorded is the save
        // question, answered with the Cancel button queued here.
        ui.clear();
        ui.pushButton(IDCANCEL);
        ASSERT_TRUE(trigger(command)) << command;
        ASSERT_EQ(ui.calls().size(), 1u) << command;
        EXPECT_NE(ui.calls()[0].text.find("save the changes"), std::string::npos) << ui.calls()[0].text;
        EXPECT_TRUE(env.calls("engine NewProject").empty()) << command;
        EXPECT_TRUE(env.calls("engine OpenProject").empty()) << command;
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Demo - ZorvaneStudio")) << command;
        EXPECT_TRUE(enabled(ID_FILE_CLOSE_PROJECT)) << command;
    }
}

// The recent list lives in the registry: Document1 is a project that does not exist, and Document2
// is the copied project, written after the start so the list is set by the test alone.
TEST_F(CommandsTest, ARecentProjectThatFailsToOpenLeavesTheList)
{
    ASSERT_TRUE(open());
    // The engine keeps the list too (the project it opened comes first): written after the start.
    const std::string gone = (env.dir().path() / "Gone" / "Gone.zvs").string();
    zv::reg::deleteTree(HKEY_CURRENT_USER, kRecentKey);
    zv::reg::setString(HKEY_CURRENT_USER, kRecentKey, "Document1", gone);
    zv::reg::setString(HKEY_CURRENT_USER, kRecentKey, "Document2", demo.string());
    QMenu* recent = frame->menuBarWidget()->submenu("Recent &Projects");
    ASSERT_TRUE(recent);

    // aboutToShow lets the menu rebuild from the registry; only the visible actions are returned,
    // in menu order.
    auto items = [&] {
        emit recent->aboutToShow();
        std::vector<QAction*> shown;
        for (QAction* a : recent->actions())
            if (a->isVisible()) shown.push_back(a);
        return shown;
    };
    std::vector<QAction*> shown = items();
    ASSERT_EQ(shown.size(), 2u);
    // Entries are shown as the number from 1, a dot, a space and the full path.
    EXPECT_EQ(shown[0]->text().toStdString(), "1. " + gone);
    EXPECT_EQ(shown[1]->text().toStdString(), "2. " + demo.string());

    ui.clear();
    // A failed open shows one message, removes the failed entry and moves the next one up; the
    // project that was open is closed before the attempt, so the title is bare.
    shown[0]->trigger();
    // The error is shown, the entry leaves the profile, and the project that was open is closed.
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, kRecentKey, "Document1").value_or(""), demo.string());
    EXPECT_FALSE(zv::reg::getString(HKEY_CURRENT_USER, kRecentKey, "Document2"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZorvaneStudio"));

    shown = items();
    ASSERT_EQ(shown.size(), 1u);
    shown[0]->trigger();
    // Two calls for the copy: one from the start and one from this menu item.
    EXPECT_EQ(env.calls("engine OpenProjectFile " + demo.string()).size(), 2u);  // at start and now
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Demo - ZorvaneStudio"));
}

// Choosing a language writes it to the options for the next start and tells the user once, in the
// translation service's ZVS_RESTART text, under the program's caption.
TEST_F(CommandsTest, TheLanguageMenuWritesTheLanguageForTheNextStart)
{
    ASSERT_TRUE(open());
    QMenu* languages = frame->menuBarWidget()->submenu("&Language");
    ASSERT_TRUE(languages);
    emit languages->aboutToShow();
    QAction* german = nullptr;
    QAction* english = nullptr;
    // The languages are matched by the text after the item's number, in any case.
    for (QAction* a : languages->actions()) {
        if (!a->isVisible()) continue;
        if (a->text().endsWith(QStringLiteral(". German"), Qt::CaseInsensitive)) german = a;
        if (a->text().endsWith(QStringLiteral(". English"), Qt::CaseInsensitive)) english = a;
    }
    ASSERT_TRUE(german && english);
    EXPECT_FALSE(german->isChecked());
    ui.clear();
    german->trigger();
    Bstr value;
    ASSERT_EQ(app->options()->get_item(Bstr("general"), Bstr("Internationalization"), &value), S_OK);
    // The value is compared without regard to case.
    EXPECT_TRUE(zv::text::equalsNoCase(value.toUtf8(), "German")) << value.toUtf8();
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].caption, "Zorvane Studio");
    // The restart notice, in the words the translation service has for it.
    Bstr notice;
    ASSERT_EQ(app->translations()->get_resourceString(Bstr("ZVS_RESTART"), &notice), S_OK);
    EXPECT_FALSE(notice.isEmpty());
    EXPECT_EQ(ui.calls()[0].text, notice.toUtf8());
    // Shown again, the menu checks the chosen language.
    emit languages->aboutToShow();
    for (QAction* a : languages->actions()) {
        if (a->isVisible() && a->text().endsWith(QStringLiteral(". German"), Qt::CaseInsensitive)) {
            EXPECT_TRUE(a->isChecked());
        }
    }
}

TEST_F(CommandsTest, MenusPromptsAndTooltipsComeFromTheInterfaceTexts)
{
    // Set before open(), so the frame builds its texts from the German interface texts.
    setOption("Internationalization", "German");
    ASSERT_TRUE(open());
    ZVMenuBar* bar = frame->menuBarWidget();
    EXPECT_EQ(bar->popup(0)->title(), QStringLiteral("&Datei"));
    // Showing the File menu fills its actions' texts.
    emit bar->popup(0)->aboutToShow();
    QAction* save = frame->commandActions()->action(ID_FILE_SAVE);
    EXPECT_TRUE(save->text().startsWith(QStringLiteral("Seite &speichern"))) << save->text().toStdString();
    QAction* newPage = frame->commandActions()->action(ID_FILE_NEW);
    EXPECT_TRUE(newPage->text().startsWith(QStringLiteral("&Seite ..."))) << newPage->text().toStdString();
    EXPECT_EQ(save->toolTip(), QStringLiteral("Speichern"));
    save->hover();
    // Hovering an action puts its prompt on the status bar.
    EXPECT_EQ(frame->statusBarWidget()->messageText(), QStringLiteral("Speichert die Seite"));
    // The idle prompt comes back after the prompt.
    frame->setIdleInterval(40);
    save->hover();
    EXPECT_TRUE(waitFor(
        [&] {
            return frame->statusBarWidget()->messageText() == QStringLiteral("Drücken Sie F1, um Hilfe zu erhalten");
        },
        5s));
}

// Each case builds a fresh app and frame with the option set: "false" and "" leave the check off,
// and "TRUE" turns it on. LastTime is deleted first, so its presence after showFrame shows that a
// check began there, and create alone must not write it.
TEST_F(CommandsTest, TheUpdateCheckStartsWhenTheFrameIsShownAndOnlyWhenItIsOn)
{
    // Nothing answers on the address: the check fails quietly.
    setOption("UpdateAddress", "https://127.0.0.1:9/studio/update/verinfo.txt");
    struct Case {
        const char* option;
        bool runs;
    };
    for (const Case& c : {Case{"false", false}, Case{"", false}, Case{"TRUE", true}}) {
        setOption("CheckForUpdates", c.option);
        zv::reg::deleteValue(HKEY_CURRENT_USER, kUpdateKey, "LastTime");
        app = std::make_unique<CZVFrameworkApp>();
        frame = std::make_unique<CMainFrame>(*app);
        frame->setUrlOpener(&opener);
        ASSERT_TRUE(frame->create());
        // Not before the frame is shown.
        EXPECT_FALSE(zv::reg::getString(HKEY_CURRENT_USER, kUpdateKey, "LastTime")) << c.option;
        frame->showFrame();
        EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, kUpdateKey, "LastTime").has_value(), c.runs) << c.option;
        if (c.runs) {
            // The check must finish, quietly, before the frame is closed.
            EXPECT_TRUE(waitFor([&] { return frame->updateCheck()->finished(); })) << c.option;
        }
        frame->close();
        frame.reset();
        // Frame before app, as in TearDown.
        app.reset();
    }
    // No case showed a message or opened an address, so a failed check stays silent.
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace zv::shell::test
