// The source editor where users edit, in the IDE's own window on a display of
// its own (the shared main's, chosen with -displayfd) under a real window manager (openbox),
// driven with real key presses (xdotool through the X server): the code sheet
// shades the generated blocks of a page, an edit takes the shading of its
// block away, a change of the editor options reaches every open editor at
// once, and Ctrl+F, Ctrl+H and Ctrl+G open the editor's own dialogs; a search
// with a pattern that backtracks without end stops within its budget.
// With ZV_SHELL_SCREENSHOTS naming a folder, the code sheet and the Find
// dialog are saved there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "common/zvdialogs.h"
#include "common/zvoptions.h"
#include "frameworkapp.h"
#include "mainframe.h"
#include "platform/com/classregistry.h"
#include "platform/paths/files.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/shownboxes.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/scriptedui.h"
#include "shelltestenv.h"
#include "zvviewhelper.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zv::test::waitFor;

namespace zv::shell::test {

namespace {

// The IDE's window on a display of its own under a window manager.
const bool kEditorShown = zv::test::shownWindows();

// Real key presses through the X server to the focused window ("ctrl+f", "Escape").
void pressKeys(const std::string& keys) { zv::test::xdotool({"key", "--clearmodifiers", keys}); }
void typeText(const std::string& text) { zv::test::xdotool({"type", "--delay", "20", text}); }

void screenshot(const char* name)
{
    const char* dir = std::getenv("ZV_SHELL_SCREENSHOTS");
    if (!dir || !*dir) return;
    fs::create_directories(dir);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString((fs::path(dir) / name).string()));
}

// Runs steps one after the other from the event loop, each once the one before
// it answered true: they go on while a modal dialog runs its own loop.
class Script {
public:
    explicit Script(std::vector<std::function<bool()>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (next_ < steps_.size() && steps_[next_]()) ++next_;
            if (next_ == steps_.size()) timer_.stop();
        });
        timer_.start();
    }
    bool done() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

QDialog* modal(const char* title)
{
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() && d->windowTitle() == QLatin1String(title) ? d : nullptr;
}

class EditorInTheIde : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        env.unregister(CLSID_DialogsMngr);
        demo = env.copyDemo();
        app = std::make_unique<CZVFrameworkApp>();
        frame = std::make_unique<CMainFrame>(*app);
        ASSERT_TRUE(frame->create());
        frame->showFrame();
        frame->activateWindow();
        app->OpenStartupProject(demo.string(), [this](const std::string& n) { frame->UpdateTitle(n); });
        ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow(); }, 10s));
    }
    void TearDown() override
    {
        frame.reset();
        app.reset();
        CoUninitialize();
    }

    // The window of the editor control in a sheet of the page view.
    QsciScintilla* sheetEditor(const char* sheet) const
    {
        auto* control = frame->viewHelper()->findChild<QWidget*>(QLatin1String(sheet));
        return control ? control->findChild<QsciScintilla*>() : nullptr;
    }
    // The Code sheet of a Demo page, shown.
    QsciScintilla* codeSheet()
    {
        ComPtr<IZVPage> page;
        EXPECT_EQ(app->pages()->Open(Bstr((demo.parent_path() / "Products" / "Edit.zvp").string()), page.put()), S_OK);
        if (!page) return nullptr;
        EXPECT_EQ(page->put_Mode(zvModeCode), S_OK);
        QsciScintilla* code = nullptr;
        EXPECT_TRUE(
            waitFor([&] { return (code = sheetEditor("codeSheet")) && code->isVisible() && code->lines() > 1; }));
        return code;
    }
    static bool shaded(QsciScintilla* e, int line) { return e->markersAtLine(line) & (1 << 1); }
    static int fontSize(QsciScintilla* e) { return int(e->SendScintilla(QsciScintilla::SCI_STYLEGETSIZE, 0UL)); }

    ShellTestEnv env;
    zv::test::ShownBoxesUi ui;
    zv::ui::ScopedInstall scope{&ui};
    fs::path demo;
    std::unique_ptr<CZVFrameworkApp> app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(EditorInTheIde, TheCodeSheetIsTheSourceEditor)
{
    ComPtr<IZVPage> page;
    ASSERT_EQ(app->pages()->Open(Bstr((demo.parent_path() / "Products" / "Edit.zvp").string()), page.put()), S_OK);
    ASSERT_EQ(page->generate(), S_OK);
    ASSERT_EQ(page->put_Mode(zvModeHTML), S_OK);
    QsciScintilla* html = nullptr;
    ASSERT_TRUE(waitFor([&] { return (html = sheetEditor("htmlSheet")) && html->isVisible(); }));
    ASSERT_EQ(page->put_Mode(zvModeCode), S_OK);
    QsciScintilla* code = nullptr;
    ASSERT_TRUE(waitFor([&] { return (code = sheetEditor("codeSheet")) && code->isVisible() && code->lines() > 10; }));

    // Generated blocks are shaded: the begin line of one and its body.
    int begin = -1;
    ASSERT_TRUE(waitFor([&] {
        for (int l = 0; l < code->lines() && begin < 0; ++l)
            if (code->text(l).startsWith("//") && code->text(l).contains(" @") && shaded(code, l)) begin = l;
        return begin >= 0;
    })) << code->text().left(400).toStdString();
    EXPECT_TRUE(shaded(code, begin + 1));
    code->setFirstVisibleLine(std::max(begin - 3, 0));
    QTest::qWait(200);
    screenshot("zvs-code-blocks.png");

    // A character typed into the body takes the block's shading away at once; undo brings it back.
    code->setFocus();
    code->setCursorPosition(begin + 1, 0);
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    typeText("x");
    ASSERT_TRUE(waitFor([&] { return !shaded(code, begin); }, 5s));
    pressKeys("ctrl+z");
    ASSERT_TRUE(waitFor([&] { return shaded(code, begin); }, 5s));

    // The editor options reach every open editor at once.
    // The Options dialog writes the engine's options store.
    ComPtr<IDispatch> store;
    ASSERT_EQ(app->application()->get_Options(store.put()), S_OK);
    ComPtr<IOptionsData> options = store.as<IOptionsData>();
    ASSERT_TRUE(options);
    ASSERT_EQ(options->put_item(Bstr("CodeEditor"), Bstr("Size"), Bstr("15")), S_OK);
    EXPECT_TRUE(waitFor([&] { return fontSize(code) == 15 && fontSize(html) == 15; }, 5s))
        << fontSize(code) << " " << fontSize(html);

    // Ctrl+F: the editor's Find dialog, where typed text is found; Escape closes it.
    code->setCursorPosition(0, 0);
    bool found = false;
    Script find({[] {
                     pressKeys("ctrl+f");
                     return true;
                 },
                 [] { return modal("Find") != nullptr; },
                 [] {
                     QDialog* d = modal("Find");
                     d->findChild<QComboBox*>()->lineEdit()->selectAll();
                     typeText("Initialize");
                     return true;
                 },
                 [] {
                     QTest::qWait(300);
                     screenshot("zvs-find-dialog.png");
                     pressKeys("Return");
                     return true;
                 },
                 [&] { return found = code->selectedText() == "Initialize"; },
                 [] {
                     pressKeys("Escape");
                     return true;
                 }});
    EXPECT_TRUE(waitFor([&] { return find.done() && !QApplication::activeModalWidget(); }, 30s));
    EXPECT_TRUE(found);

    // Ctrl+H: the Replace dialog.
    bool replaceShown = false;
    Script replace({[] {
                        pressKeys("ctrl+h");
                        return true;
                    },
                    [&] { return replaceShown = modal("Replace") != nullptr; },
                    [] {
                        pressKeys("Escape");
                        return true;
                    }});
    EXPECT_TRUE(waitFor([&] { return replace.done() && !QApplication::activeModalWidget(); }, 30s));
    EXPECT_TRUE(replaceShown);

    // Ctrl+G: Go To Line takes the typed digits only.
    code->setFocus();
    QString typed;
    Script goTo({[] {
                     pressKeys("ctrl+g");
                     return true;
                 },
                 [] { return modal("Go To Line") != nullptr; },
                 [&] {
                     QLineEdit* edit = modal("Go To Line")->findChild<QLineEdit*>();
                     edit->selectAll();
                     typeText("1a2b");
                     return true;
                 },
                 [&] {
                     // The keys arrive through the X server: the edit shows them a moment later.
                     typed = modal("Go To Line")->findChild<QLineEdit*>()->text();
                     return typed == "12";
                 },
                 [] {
                     pressKeys("Return");
                     return true;
                 }});
    EXPECT_TRUE(waitFor([&] { return goTo.done() && !QApplication::activeModalWidget(); }, 30s));
    EXPECT_EQ(typed, "12");
    int line = 0, column = 0;
    code->getCursorPosition(&line, &column);
    EXPECT_EQ(line, 11);
}

// A pattern that backtracks at every position of a long comment line: the search
// stops with its message within its budget (about 0.2 s a position; 41 s for the
// line when each position had a budget of its own). A suite of its own: one frame a process.
class EditorSearchInTheIde : public EditorInTheIde {};

TEST_F(EditorSearchInTheIde, APathologicalSearchStopsWithinItsBudget)
{
    QsciScintilla* code = codeSheet();
    ASSERT_TRUE(code);
    code->insertAt(QStringLiteral("// ") + QString(1000, QLatin1Char('a')) + QLatin1Char('\n'), 0, 0);
    code->setFocus();
    code->setCursorPosition(0, 0);
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    const std::string stopped = "The search for 'a*a*a*[bc]' was stopped: the pattern takes too long on this text.";
    auto stopShown = [&] {
        for (const zv::ui::UiCall& c : ui.calls())
            if (c.text == stopped) return true;
        return false;
    };
    std::chrono::steady_clock::time_point pressed, told;
    Script find({[] {
                     pressKeys("ctrl+f");
                     return true;
                 },
                 [] { return modal("Find") != nullptr; },
                 [] {
                     modal("Find")->findChild<QComboBox*>()->lineEdit()->selectAll();
                     typeText("a*a*a*[bc]");
                     pressKeys("alt+e");  // Regular expression
                     return true;
                 },
                 [] {
                     QDialog* d = modal("Find");
                     for (QCheckBox* box : d->findChildren<QCheckBox*>())
                         if (box->text() == QLatin1String("Regular &expression") && box->isChecked()) return true;
                     return false;
                 },
                 [] { return modal("Find")->findChild<QComboBox*>()->currentText() == QLatin1String("a*a*a*[bc]"); },
                 [&] {
                     pressed = std::chrono::steady_clock::now();
                     pressKeys("Return");
                     return true;
                 },
                 [&] {
                     if (!stopShown()) return false;
                     told = std::chrono::steady_clock::now();
                     return true;
                 },
                 // The message is a box of its own over the dialog, closed by its Return;
                 // then the keys are back in the Find dialog.
                 [&] {
                     QDialog* d = modal("Find");
                     QWidget* focus = QApplication::focusWidget();
                     return ui.focusTaken && d && !qobject_cast<QMessageBox*>(d) && focus && focus->window() == d;
                 },
                 [] {
                     pressKeys("Escape");
                     return true;
                 }});
    // A key that goes astray fails the test instead of holding it in the dialog's loop.
    bool stuck = false;
    QTimer::singleShot(60s, code, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            stuck = true;
            d->reject();
        }
    });
    ASSERT_TRUE(waitFor([&] { return find.done() && !QApplication::activeModalWidget(); }, 90s));
    ASSERT_FALSE(stuck) << "the Find dialog was still up after its Escape";
    // The editor's budget is 2 s; the rest is slack for a busy machine.
    EXPECT_LT(told - pressed, 5s);
    // The window answers again: the caret stayed where the search began.
    int line = -1, column = -1;
    code->getCursorPosition(&line, &column);
    EXPECT_EQ(std::pair(line, column), std::pair(0, 0));
}

// Replace All from the Replace dialog, typed as the user types it: a pattern that
// matches the empty text at each line end, replaced in one edit that one undo takes back.
class EditorReplaceInTheIde : public EditorInTheIde {};

TEST_F(EditorReplaceInTheIde, ReplaceAllAtEveryLineEndIsOneEdit)
{
    QsciScintilla* code = codeSheet();
    ASSERT_TRUE(code);
    code->setText(QStringLiteral("a = 1\nb = 2\r\n\nc = 3"));
    const QString before = code->text();
    code->setFocus();
    code->setCursorPosition(0, 0);
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    Script replace({[] {
                        pressKeys("ctrl+h");
                        return true;
                    },
                    [] { return modal("Replace") != nullptr; },
                    [] {
                        modal("Replace")->findChildren<QComboBox*>()[0]->lineEdit()->selectAll();
                        typeText("$");
                        pressKeys("alt+p");  // Replace with
                        typeText(";");
                        pressKeys("alt+e");  // Regular expression
                        return true;
                    },
                    [] {
                        QDialog* d = modal("Replace");
                        const auto boxes = d->findChildren<QComboBox*>();
                        bool regex = false;
                        for (QCheckBox* box : d->findChildren<QCheckBox*>())
                            if (box->text() == QLatin1String("Regular &expression")) regex = box->isChecked();
                        return regex && boxes[0]->currentText() == QLatin1String("$") &&
                               boxes[1]->currentText() == QLatin1String(";");
                    },
                    [] {
                        pressKeys("alt+a");  // Replace All
                        return true;
                    },
                    [&] { return code->text() != before; },
                    [] {
                        pressKeys("Escape");
                        return true;
                    }});
    ASSERT_TRUE(waitFor([&] { return replace.done() && !QApplication::activeModalWidget(); }, 60s));
    EXPECT_EQ(code->text(), QStringLiteral("a = 1;\nb = 2;\r\n;\nc = 3;"));
    EXPECT_TRUE(ui.calls().empty());
    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    pressKeys("ctrl+z");
    EXPECT_TRUE(waitFor([&] { return code->text() == before; }, 5s));
}

// The text of a page, as the user edits it in a sheet, reaches the page's files
// by every command that saves or publishes, and comes back byte for byte.
class PageTextInTheIde : public EditorInTheIde {
protected:
    fs::path folder() const { return demo.parent_path(); }
    ComPtr<IZVPage> showPage(const std::string& relative, LONG mode)
    {
        ComPtr<IZVPage> page;
        EXPECT_EQ(app->pages()->Open(Bstr((folder() / relative).string()), page.put()), S_OK);
        if (page) {
            EXPECT_EQ(page->put_Mode(mode), S_OK);
        }
        return page;
    }
    // The sheet's editor once it is shown and holds text, with the keyboard focus.
    QsciScintilla* focusedSheet(const char* sheet)
    {
        QsciScintilla* e = nullptr;
        EXPECT_TRUE(waitFor([&] { return (e = sheetEditor(sheet)) && e->isVisible() && e->length() > 0; }, 10s));
        if (!e) return nullptr;
        e->setFocus();
        EXPECT_TRUE(waitFor([&] { return e->hasFocus(); }, 5s));
        return e;
    }
    QString pageCaption() const
    {
        auto* tabs = frame->viewHelper()->findChild<QTabBar*>(QStringLiteral("pageTabs"));
        return tabs && tabs->count() > 0 ? tabs->tabText(tabs->currentIndex()) : QString();
    }
    // A code file of the user's own beside the page.
    std::string writeCode(const std::string& page, const std::string& bytes, mode_t mode = 0644)
    {
        const std::string path = (folder() / (page + ".php")).string();
        EXPECT_EQ(zv::paths::writeFileAtomically(path, bytes, 0644), 0);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // Types at the end of the sheet's text and saves with Ctrl+S.
    static void typeAtEndAndSave(QsciScintilla* e, const std::string& text)
    {
        // Counted in bytes: the widget's text() would stop at a NUL.
        const int before = e->length();
        pressKeys("ctrl+End");
        typeText(text);
        ASSERT_TRUE(waitFor([&] { return e->length() == before + int(text.size()); }, 5s));
        pressKeys("ctrl+s");
    }
};

TEST_F(PageTextInTheIde, HtmlSheetEditsReachSyncSaveAllAndPublish)
{
    ComPtr<IZVPage> page = showPage("About.zvp", zvModeHTML);
    ASSERT_TRUE(page);
    QsciScintilla* html = focusedSheet("htmlSheet");
    ASSERT_TRUE(html);
    const QString name = pageCaption();
    auto typeBeforeBody = [&](const std::string& text) {
        const int at = html->text().indexOf("</body>");
        ASSERT_GE(at, 0);
        html->SendScintilla(QsciScintilla::SCI_GOTOPOS,
                            static_cast<unsigned long>(html->text().left(at).toUtf8().size()));
        typeText(text);
        ASSERT_TRUE(waitFor([&] { return html->text().contains(QString::fromStdString(text)); }, 5s));
    };
    auto engineHtml = [&] {
        Bstr text;
        page->get_Content(0, &text);
        return text.toUtf8();
    };

    // Typed text marks the page as changed; Project > Sync takes it into the page.
    typeBeforeBody("<p>synced</p>");
    EXPECT_TRUE(waitFor([&] { return pageCaption() == name + " *"; }, 5s)) << pageCaption().toStdString();
    pressKeys("alt+p");
    pressKeys("y");
    EXPECT_TRUE(waitFor([&] { return engineHtml().find("<p>synced</p>") != std::string::npos; }, 10s));

    // File > Save All writes what the sheet holds, and the mark goes.
    typeBeforeBody("<p>saved</p>");
    pressKeys("alt+f");
    pressKeys("l");
    EXPECT_TRUE(waitFor(
        [&] { return zv::test::readFile(folder() / "About.zvp").find("<p>saved</p>") != std::string::npos; }, 10s));
    EXPECT_TRUE(waitFor([&] { return pageCaption() == name; }, 5s)) << pageCaption().toStdString();

    // F9 publishes the page as the sheet shows it.
    typeBeforeBody("<p>published</p>");
    pressKeys("F9");
    EXPECT_TRUE(waitFor(
        [&] {
            return zv::test::readFile(folder() / "publish" / "About.php").find("<p>published</p>") != std::string::npos;
        },
        20s));
    EXPECT_TRUE(ui.calls().empty()) << ui.calls()[0].text;
}

// A code file in Windows-1252 shows its characters and is saved in it: only the typed byte is new.
TEST_F(PageTextInTheIde, CodeSheetKeepsAWindows1252File)
{
    const std::string original = "<?php\n// Caf\xE9 cr\xE8me \x96 na\xEFve \x80\n?>\n";
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->text().contains(QString::fromUtf8("Caf\u00e9 cr\u00e8me \u2013 na\u00efve \u20ac")))
        << code->text().toStdString();
    typeAtEndAndSave(code, "x");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(path) == original + "x"; }, 10s))
        << testing::PrintToString(zv::test::readFile(path));
    EXPECT_TRUE(ui.calls().empty());
}

// A NUL in the code is a character like any other: nothing after it is lost.
TEST_F(PageTextInTheIde, CodeSheetKeepsTextAfterANul)
{
    const std::string original = std::string("<?php\n// a\0b\n?>\n", 16);
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    typeAtEndAndSave(code, "x");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(path) == original + "x"; }, 10s))
        << testing::PrintToString(zv::test::readFile(path));
    EXPECT_TRUE(ui.calls().empty());
}

// A read-only code file: Ctrl+S says so in a box and changes nothing.
TEST_F(PageTextInTheIde, CodeSheetRefusesAReadOnlyFile)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original, 0444);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    typeAtEndAndSave(code, "x");
    ASSERT_TRUE(waitFor([&] { return !ui.calls().empty(); }, 10s));
    EXPECT_NE(ui.calls()[0].text.find("read-only"), std::string::npos) << ui.calls()[0].text;
    EXPECT_TRUE(ui.focusTaken);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(zv::test::readFile(path), original);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0444u);
}

// After a change of the page's properties, the code sheet shows the code the page generates now.
TEST_F(PageTextInTheIde, CodeSheetFollowsPropertyChanges)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->generate(), S_OK);
    ASSERT_EQ(page->put_Mode(zvModeCode), S_OK);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    ASSERT_FALSE(code->text().contains("allowDelete"));
    ComPtr<IZVComponent> grid;
    ASSERT_EQ(page->ComponentByName(Bstr("Products"), grid.put()), S_OK);
    ASSERT_EQ(grid->put_Attribute(Bstr("allowDelete"), Bstr("True")), S_OK);
    EXPECT_TRUE(waitFor([&] { return code->text().contains("->set('allowDelete', 'True');"); }, 5s))
        << code->text().left(600).toStdString();
}

// F9 regenerates only the generated blocks of a code file: the code the user
// wrote in the Code sheet, inside an event's block or around the blocks, and a
// hand-made file's bytes stay, in the file and in its published copy.
TEST_F(PageTextInTheIde, PublishKeepsTheUsersCode)
{
    const std::string about = "<?php $custom = 43; ?>\n<p>Caf\xE9 cr\xE8me \x80</p>\n";
    writeCode("About", about);
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    const int begin = int(code->text().left(code->text().indexOf("//Products_BeforeShow @")).count('\n'));
    ASSERT_GT(begin, 0) << code->text().toStdString();
    code->setCursorPosition(begin + 1, 0);
    typeText("$mine = 1; ");
    ASSERT_TRUE(waitFor([&] { return code->text().contains("$mine = 1; //"); }, 5s));
    pressKeys("ctrl+s");
    const fs::path list = folder() / "Products" / "List.php";
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(list).find("$mine = 1;") != std::string::npos; }, 10s));

    // A property changed since: its block takes the new value.
    ComPtr<IZVComponent> grid;
    ASSERT_EQ(page->ComponentByName(Bstr("Products"), grid.put()), S_OK);
    ASSERT_EQ(grid->put_Attribute(Bstr("recordsPerPage"), Bstr("25")), S_OK);
    pressKeys("F9");
    const fs::path published = folder() / "publish" / "Products" / "List.php";
    EXPECT_TRUE(
        waitFor([&] { return zv::test::readFile(published).find("'recordsPerPage', '25'") != std::string::npos; }, 20s))
        << zv::test::readFile(published);
    for (const fs::path& file : {list, published}) {
        const std::string text = zv::test::readFile(file);
        EXPECT_NE(text.find("$mine = 1; // Runs before the grid is shown.\n//End Products_BeforeShow\n"),
                  std::string::npos)
            << file << ":\n"
            << text;
        EXPECT_NE(text.find("'recordsPerPage', '25'"), std::string::npos) << text;
    }
    EXPECT_EQ(zv::test::readFile(folder() / "About.php"), about);
    EXPECT_EQ(zv::test::readFile(folder() / "publish" / "About.php"), about);
    EXPECT_TRUE(ui.calls().empty()) << ui.calls()[0].text;
}

// File > Exit asks before the Code sheet's text reaches the code file: No leaves the file as it was.
TEST_F(PageTextInTheIde, ExitAsksBeforeWritingTheCodeSheet)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    pressKeys("ctrl+End");
    typeText("x");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("x"); }, 5s));
    ui.pushButton(IDNO);
    pressKeys("alt+f");
    pressKeys("x");
    ASSERT_TRUE(waitFor([&] { return !ui.calls().empty() && !frame->isVisible(); }, 20s)) << zv::test::readFile(path);
    EXPECT_EQ(ui.calls()[0].text, "Do you want to save the changes to the page \"About\"?");
    EXPECT_EQ(zv::test::readFile(path), original);
}

// Code-sheet text the file's code page cannot hold is refused by Ctrl+S; showing another
// page keeps it, with the tab's mark, until the page is shown again.
TEST_F(PageTextInTheIde, RefusedCodeSheetTextOutlivesAnotherPage)
{
    const std::string original = "<?php\n// Caf\xE9\n?>\n";
    const std::string path = writeCode("About", original);
    ComPtr<IZVPage> about = showPage("About.zvp", zvModeCode);
    ASSERT_TRUE(about);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    const QString name = pageCaption();
    code->append(QString(QChar(0x101)));  // not in Windows-1252 (the X keymap cannot type it)
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith(QChar(0x101)); }, 5s));
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 1; }, 10s));
    EXPECT_NE(ui.calls()[0].text.find("Windows-1252"), std::string::npos) << ui.calls()[0].text;

    ASSERT_TRUE(showPage("Default.zvp", zvModeDesign));
    ASSERT_TRUE(waitFor([&] { return pageCaption() != name && pageCaption() != name + " *"; }, 5s));
    ASSERT_EQ(about->put_Mode(zvModeCode), S_OK);
    EXPECT_TRUE(waitFor([&] { return pageCaption() == name + " *"; }, 5s)) << pageCaption().toStdString();
    EXPECT_TRUE(waitFor([&] { return code->text().endsWith(QChar(0x101)); }, 5s)) << code->text().toStdString();
    // Still the sheet's edits: Ctrl+S tries them again.
    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    pressKeys("ctrl+s");
    EXPECT_TRUE(waitFor([&] { return ui.calls().size() == 2; }, 10s));
    EXPECT_EQ(zv::test::readFile(path), original);
}

// File > Save All says in a box, as Ctrl+S does, that the Code sheet's text could not be saved.
TEST_F(PageTextInTheIde, SaveAllShowsAFailedSave)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original, 0444);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    pressKeys("ctrl+End");
    typeText("x");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("x"); }, 5s));
    pressKeys("alt+f");
    pressKeys("l");
    ASSERT_TRUE(waitFor([&] { return !ui.calls().empty(); }, 10s));
    EXPECT_NE(ui.calls()[0].text.find("read-only"), std::string::npos) << ui.calls()[0].text;
    EXPECT_TRUE(ui.focusTaken);
    EXPECT_EQ(zv::test::readFile(path), original);
}

// A code file another program changed while the Code sheet holds edits: Ctrl+S asks;
// No reloads the file (the outside change stays), Yes writes the sheet's text over it.
TEST_F(PageTextInTheIde, CodeSheetAsksAboutAFileChangedOutside)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    auto appendOutside = [&](const std::string& line) {
        std::ofstream(path, std::ios::app | std::ios::binary) << line;
    };
    const std::string changed = "The file \"" + path + "\" was changed by another program";

    pressKeys("ctrl+End");
    typeText("x");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("x"); }, 5s));
    appendOutside("// outside\n");
    ui.pushButton(IDNO);
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 1; }, 10s));
    EXPECT_EQ(ui.calls()[0].text.rfind(changed, 0), 0u) << ui.calls()[0].text;
    EXPECT_TRUE(waitFor([&] { return code->text().endsWith("// outside\n"); }, 5s)) << code->text().toStdString();
    EXPECT_EQ(zv::test::readFile(path), original + "// outside\n");

    pressKeys("ctrl+End");
    typeText("y");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("y"); }, 5s));
    appendOutside("// again\n");
    ui.pushButton(IDYES);
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 2; }, 10s));
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(path) == original + "// outside\ny"; }, 10s))
        << zv::test::readFile(path);
}

// A property changed while the Code sheet holds unsaved edits: Ctrl+S writes the
// new value with the edits, so that the code file agrees with the page file.
TEST_F(PageTextInTheIde, CodeSheetSaveAgreesWithThePage)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->generate(), S_OK);
    ASSERT_EQ(page->put_Mode(zvModeCode), S_OK);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    pressKeys("ctrl+End");
    typeText("// mine");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("// mine"); }, 5s));
    ComPtr<IZVComponent> grid;
    ASSERT_EQ(page->ComponentByName(Bstr("Products"), grid.put()), S_OK);
    ASSERT_EQ(grid->put_Attribute(Bstr("recordsPerPage"), Bstr("25")), S_OK);
    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    pressKeys("ctrl+s");
    const fs::path list = folder() / "Products" / "List.php";
    EXPECT_TRUE(waitFor(
        [&] {
            const std::string text = zv::test::readFile(list);
            return text.find("'recordsPerPage', '25'") != std::string::npos &&
                   text.find("// mine") != std::string::npos;
        },
        10s))
        << zv::test::readFile(list);
    EXPECT_EQ(zv::test::readFile(list).find("'recordsPerPage', '20'"), std::string::npos);
    EXPECT_NE(zv::test::readFile(folder() / "Products" / "List.zvp").find("recordsPerPage=\"25\""), std::string::npos);
    EXPECT_TRUE(waitFor([&] { return code->text().contains("'recordsPerPage', '25'"); }, 5s));
    EXPECT_TRUE(ui.calls().empty()) << ui.calls()[0].text;
}

}  // namespace

// The Format tab lets go of an element of the design sheet once its page is closed (Ctrl+F4): it
// never lists the closed page's element, nor hands it to the edit helper after the page is open again.
TEST_F(PageTextInTheIde, AClosedPageTakesItsElementOffTheFormatTab)
{
    ComPtr<IZVPage> page = showPage("Customers/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    QWebEngineView* design = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            return (design = frame->findChild<QWebEngineView*>(QStringLiteral("designSheet"))) && design->isVisible();
        },
        10s));
    // Where the first header cell lies in the sheet, once it is loaded. The answer may come after
    // a wait gave up: it goes to shared state, never to a frame that has returned.
    auto cell = std::make_shared<QRect>();
    ASSERT_TRUE(waitFor(
        [&] {
            auto done = std::make_shared<bool>(false);
            design->page()->runJavaScript(QStringLiteral("(function () { const e = document.querySelector('th');"
                                                         " if (!e) return []; const r = e.getBoundingClientRect();"
                                                         " return [r.left, r.top, r.width, r.height]; })()"),
                                          QWebEngineScript::ApplicationWorld, [cell, done](const QVariant& r) {
                                              const QVariantList l = r.toList();
                                              if (l.size() == 4)
                                                  *cell = QRect(int(l[0].toDouble()), int(l[1].toDouble()),
                                                                int(l[2].toDouble()), int(l[3].toDouble()));
                                              *done = true;
                                          });
            waitFor([&] { return *done; }, 5s);
            return cell->width() > 4 && cell->height() > 4;
        },
        20s));
    // The Format tab's caption bar: "<TH>" once the cell is chosen.
    auto formatCaption = [&]() -> const QWidget* {
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("zv::properties::tamsin::TamsinInfoBar") &&
                w->accessibleName() == QLatin1String("<TH>"))
                return w;
        return nullptr;
    };
    const QPoint at = design->mapToGlobal(cell->center());
    ASSERT_TRUE(
        zv::test::xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
    ASSERT_TRUE(waitFor([&] { return formatCaption() != nullptr; }, 10s)) << "the Format tab shows the cell";

    pressKeys("ctrl+F4");
    ASSERT_TRUE(waitFor([&] {
        LONG mode = -1;
        return SUCCEEDED(page->get_Mode(&mode)) && mode == zvModeHidden;
    }));
    EXPECT_TRUE(waitFor([&] { return formatCaption() == nullptr; }, 5s)) << "the closed page's cell stays listed";

    // Open again: the Format tab shows nothing of the old sheet, and no box comes up.
    page = showPage("Customers/List.zvp", zvModeDesign);
    QTest::qWait(1500);
    EXPECT_EQ(formatCaption(), nullptr);
    for (const auto& call : ui.calls()) EXPECT_EQ(call.text.find("GetTagString"), std::string::npos) << call.text;
}

}  // namespace zv::shell::test
