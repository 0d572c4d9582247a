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

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QDockWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "commandids.h"
#include "common/zvdialogs.h"
#include "common/zvheldcode.h"
#include "common/zvoptions.h"
#include "framedockingfeature.h"
#include "frameworkapp.h"
#include "mainframe.h"
#include "platform/com/classregistry.h"
#include "platform/paths/files.h"
#include "platform/text/blockcrc.h"
#include "platform/text/utf.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/shownboxes.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/qtuiservices.h"
#include "platform/ui/scriptedui.h"
#include "propertiessettled.h"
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
// Types text at the end of the editor's text, once the editor shows it.
bool typedAtEnd(QsciScintilla* e, const std::string& text)
{
    pressKeys("ctrl+End");
    typeText(text);
    return waitFor([&] { return e->text().endsWith(QString::fromStdString(text)); }, 5s);
}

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

// The Find dialog over the source editor, as its tests drive it.
class FindDialogInTheIde : public EditorInTheIde {
protected:
    // Whether the Find dialog's "Regular expression" is ticked.
    static bool regexTicked()
    {
        QDialog* d = modal("Find");
        for (QCheckBox* box : d->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Regular &expression") && box->isChecked()) return true;
        return false;
    }
    // Whether a message box took the keys and, closed by its Return, left them in the Find dialog.
    bool keysBackInFind() const
    {
        QDialog* d = modal("Find");
        QWidget* focus = QApplication::focusWidget();
        return ui.focusTaken && d && !qobject_cast<QMessageBox*>(d) && focus && focus->window() == d;
    }
    // Runs find to its end, the Find dialog closed: a key that goes astray fails the test instead of holding it
    // in the dialog's loop.
    ::testing::AssertionResult ranToTheEnd(Script& find, QObject* context)
    {
        bool stuck = false;
        QTimer::singleShot(60s, context, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                stuck = true;
                d->reject();
            }
        });
        if (!waitFor([&] { return find.done() && !QApplication::activeModalWidget(); }, 90s))
            return ::testing::AssertionFailure() << "the search did not end";
        if (stuck) return ::testing::AssertionFailure() << "the Find dialog was still up after its Escape";
        return ::testing::AssertionSuccess();
    }
};

// A pattern that backtracks at every position of a long comment line: the search
// stops with its message within its budget (seconds a position, in machine code
// too; far longer for the line when each position had a budget of its own). A
// suite of its own: one frame a process.
class EditorSearchInTheIde : public FindDialogInTheIde {};

TEST_F(EditorSearchInTheIde, APathologicalSearchStopsWithinItsBudget)
{
    QsciScintilla* code = codeSheet();
    ASSERT_TRUE(code);
    code->insertAt(QStringLiteral("// ") + QString(3000, QLatin1Char('a')) + QLatin1Char('\n'), 0, 0);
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
                 [] { return regexTicked(); },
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
                 [&] { return keysBackInFind(); },
                 [] {
                     pressKeys("Escape");
                     return true;
                 }});
    ASSERT_TRUE(ranToTheEnd(find, code));
    // The editor's budget is 2 s; the rest is slack for a busy machine.
    EXPECT_LT(told - pressed, 5s);
    // The window answers again: the caret stayed where the search began.
    int line = -1, column = -1;
    code->getCursorPosition(&line, &column);
    EXPECT_EQ(std::pair(line, column), std::pair(0, 0));
}

// A pattern of thousands of letters that is too large to search by a time limit:
// the box that says so shows its reason and its OK button on the screen, and
// the OK button takes the box away. A suite of its own: one frame a process.
class EditorGiveUpBoxInTheIde : public FindDialogInTheIde {};

TEST_F(EditorGiveUpBoxInTheIde, TheBoxOfALargePatternFitsTheScreen)
{
    QsciScintilla* code = codeSheet();
    ASSERT_TRUE(code);
    code->insertAt(QStringLiteral("abab\n"), 0, 0);
    code->setFocus();
    code->setCursorPosition(0, 0);
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    QString pattern;
    for (int i = 0; i < 3000; ++i) pattern += QStringLiteral("[ab]*");
    const QString reason = QStringLiteral("the pattern is too large to search within a time limit.");
    bool fits = false, okShown = false;
    QString said;
    ui.whileUp = [&](QMessageBox& box) {
        said = box.text();
        const QRect screen = box.screen()->availableGeometry();
        // Where it is, and as large as it asks to be (a window manager may squeeze a taller box onto the screen).
        fits = screen.contains(box.frameGeometry()) && box.sizeHint().width() <= screen.width() &&
               box.sizeHint().height() <= screen.height();
        const QAbstractButton* ok = box.button(QMessageBox::Ok);
        okShown = ok && ok->isVisible() && screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
    };
    Script find({[] {
                     pressKeys("ctrl+f");
                     return true;
                 },
                 [] { return modal("Find") != nullptr; },
                 [&] {
                     // Thousands of letters: set as a paste would set them, not typed one by one.
                     modal("Find")->findChild<QComboBox*>()->setEditText(pattern);
                     pressKeys("alt+e");  // Regular expression
                     return true;
                 },
                 [] { return regexTicked(); },
                 [] {
                     pressKeys("Return");
                     return true;
                 },
                 // The box took the keys, was looked at and closed by its Return: the keys are back in the dialog.
                 [&] { return !said.isEmpty() && keysBackInFind(); },
                 [] {
                     pressKeys("Escape");
                     return true;
                 }});
    ASSERT_TRUE(ranToTheEnd(find, code));
    EXPECT_TRUE(said.endsWith(reason)) << said.right(200).toStdString();
    EXPECT_LT(said.size(), 200) << said.left(200).toStdString();
    EXPECT_TRUE(fits);
    EXPECT_TRUE(okShown);

    // The Find dialog opened again holds the pattern in its box and its history, and still fits the screen with
    // its Find Next button on it.
    bool dialogFits = false;
    Script again({[] {
                      pressKeys("ctrl+f");
                      return true;
                  },
                  [&] {
                      QDialog* d = modal("Find");
                      // Measured once the window manager placed it and gave it the keys.
                      if (!d || !d->isActiveWindow() || d->findChild<QComboBox*>()->currentText() != pattern)
                          return false;
                      const QRect screen = d->screen()->availableGeometry();
                      QPushButton* next = nullptr;
                      for (QPushButton* b : d->findChildren<QPushButton*>())
                          if (b->text() == QLatin1String("&Find Next")) next = b;
                      dialogFits = d->sizeHint().width() <= screen.width() && screen.contains(d->frameGeometry()) &&
                                   next && screen.contains(QRect(next->mapToGlobal(QPoint(0, 0)), next->size()));
                      return true;
                  },
                  [] {
                      pressKeys("Escape");
                      return true;
                  }});
    ASSERT_TRUE(ranToTheEnd(again, code));
    EXPECT_TRUE(dialogFits);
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
    // File > Exit answered No at the page's question and Cancel at the project's.
    bool exitNoThenCancel()
    {
        ui.pushButton(IDNO);
        ui.pushButton(IDCANCEL);
        pressKeys("alt+f");
        pressKeys("x");
        return waitFor([&] { return ui.calls().size() == 2; }, 20s);
    }
    // A code file of the user's own beside the page.
    std::string writeCode(const std::string& page, const std::string& bytes, mode_t mode = 0644)
    {
        const std::string path = (folder() / (page + ".php")).string();
        EXPECT_EQ(zv::paths::writeFileAtomically(path, bytes, 0644), 0);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // Types text into the HTML sheet just before its </body>.
    static void typeBeforeBody(QsciScintilla* html, const std::string& text)
    {
        const int at = html->text().indexOf("</body>");
        ASSERT_GE(at, 0);
        html->SendScintilla(QsciScintilla::SCI_GOTOPOS,
                            static_cast<unsigned long>(html->text().left(at).toUtf8().size()));
        typeText(text);
        ASSERT_TRUE(waitFor([&] { return html->text().contains(QString::fromStdString(text)); }, 5s));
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
    auto engineHtml = [&] {
        Bstr text;
        page->get_Content(0, &text);
        return text.toUtf8();
    };

    // Typed text marks the page as changed; Project > Sync takes it into the page.
    typeBeforeBody(html, "<p>synced</p>");
    EXPECT_TRUE(waitFor([&] { return pageCaption() == name + " *"; }, 5s)) << pageCaption().toStdString();
    pressKeys("alt+p");
    pressKeys("y");
    EXPECT_TRUE(waitFor([&] { return engineHtml().find("<p>synced</p>") != std::string::npos; }, 10s));

    // File > Save All writes what the sheet holds, and the mark goes.
    typeBeforeBody(html, "<p>saved</p>");
    pressKeys("alt+f");
    pressKeys("l");
    EXPECT_TRUE(waitFor(
        [&] { return zv::test::readFile(folder() / "About.zvp").find("<p>saved</p>") != std::string::npos; }, 10s));
    EXPECT_TRUE(waitFor([&] { return pageCaption() == name; }, 5s)) << pageCaption().toStdString();

    // F9 publishes the page as the sheet shows it.
    typeBeforeBody(html, "<p>published</p>");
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

// F9 regenerates the blocks of an older Windows-1252 code file, whose CRCs were
// taken over that code page, and starts a new section of a file that ends
// without a line break on a line of its own, out of the user's last comment.
TEST_F(PageTextInTheIde, PublishUpdatesBlocksOfAWindows1252FileAndStartsSectionsOnTheirOwnLine)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    ComPtr<IZVComponent> grid;
    ASSERT_EQ(page->ComponentByName(Bstr("Products"), grid.put()), S_OK);
    ASSERT_EQ(grid->put_Attribute(Bstr("title"), Bstr(u"Caf\u00e9 cr\u00e8me")), S_OK);
    ASSERT_EQ(page->generate(), S_OK);
    const fs::path list = folder() / "Products" / "List.php";
    // The file as an older version kept it: in Windows-1252, each block's CRC over those bytes.
    std::string text = zv::test::readFile(list);
    ASSERT_NE(text.find("Caf\u00e9 cr\u00e8me"), std::string::npos) << text;
    const size_t begin = text.find("//Products_Initialize @"), dash = text.find('-', begin);
    const size_t body = text.find('\n', begin) + 1, end = text.find("//End Products_Initialize", begin);
    ASSERT_NE(end, std::string::npos) << text;
    std::string bytes = *zv::text::utf16ToWindows1252(zv::text::utf8ToUtf16(text.substr(body, end - body)));
    std::erase_if(bytes, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", zv::text::crc32(bytes));
    text.replace(dash + 1, 8, crc);
    writeCode("Products/List", *zv::text::utf16ToWindows1252(zv::text::utf8ToUtf16(text)));
    const std::string edit = "<?php\n// mine\n?>\n<p>form</p>\n// the user's last line";
    writeCode("Products/Edit", edit);

    ASSERT_EQ(grid->put_Attribute(Bstr("recordsPerPage"), Bstr("25")), S_OK);
    ASSERT_EQ(page->put_Mode(zvModeCode), S_OK);
    ASSERT_TRUE(focusedSheet("codeSheet"));
    pressKeys("F9");
    const fs::path published = folder() / "publish" / "Products" / "List.php";
    EXPECT_TRUE(
        waitFor([&] { return zv::test::readFile(published).find("'recordsPerPage', '25'") != std::string::npos; }, 20s))
        << zv::test::readFile(published);
    const std::string now = zv::test::readFile(list);
    EXPECT_NE(now.find("'recordsPerPage', '25'"), std::string::npos) << now;
    EXPECT_NE(now.find("Caf\xE9 cr\xE8me"), std::string::npos) << now;  // still in its code page
    const std::string editNow = zv::test::readFile(folder() / "Products" / "Edit.php");
    EXPECT_NE(editNow.find(edit + "\n<script type=\"text/javascript\">\n"), std::string::npos) << editNow;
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

// Every file of the project, byte for byte (the test's own checks name the ones an operation may change).
static std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out[e.path().lexically_relative(folder).generic_string()] = zv::test::readFile(e.path());
    return out;
}

// Code typed into the Code sheet and not saved goes with F9 into the code file and the published site, and
// with File > Save Page As into the copy's code file; the page itself keeps every byte it had.
TEST_F(PageTextInTheIde, F9AndSavePageAsTakeTheCodeSheetsUnsavedCode)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    ASSERT_TRUE(typedAtEnd(code, "// MINE_F9"));
    const fs::path list = folder() / "Products" / "List.php",
                   published = folder() / "publish" / "Products" / "List.php";
    pressKeys("F9");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(published).find("// MINE_F9") != std::string::npos; }, 20s))
        << zv::test::readFile(published);
    EXPECT_NE(zv::test::readFile(list).find("// MINE_F9"), std::string::npos);
    EXPECT_TRUE(waitFor([&] { return !pageCaption().endsWith("*"); }, 5s)) << pageCaption().toStdString();

    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    ASSERT_TRUE(typedAtEnd(code, " MINE_SAVEAS"));
    const auto before = filesOf(folder());
    ui.pushPath((folder() / "Products" / "List2.zvp").string());
    pressKeys("alt+f");
    pressKeys("a");
    const fs::path copy = folder() / "Products" / "List2.php";
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(copy).find("MINE_SAVEAS") != std::string::npos; }, 20s));
    const auto after = filesOf(folder());
    for (const auto& [name, bytes] : before) {
        if (name != "Demo.zvs") {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
    }
    EXPECT_NE(after.at("Demo.zvs").find("Products/List2.zvp"), std::string::npos);
    EXPECT_TRUE(after.count("Products/List2.zvp"));
    EXPECT_EQ(after.size(), before.size() + 2);
    EXPECT_TRUE(ui.calls().size() == 1 && ui.calls()[0].kind == zv::ui::UiCallKind::SaveFile);
}

// File > Exit from the Code sheet, No to the page, Cancel to the project: the program stays with the typed
// code and its mark, and no file changes; Ctrl+S then writes it.
TEST_F(PageTextInTheIde, ExitNoThenCancelKeepsTheTypedCode)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    // A change of the project too, so that the project's question is asked after the page's No.
    ComPtr<IZVComponent> grid;
    ASSERT_EQ(page->ComponentByName(Bstr("Products"), grid.put()), S_OK);
    ASSERT_EQ(grid->put_Attribute(Bstr("recordsPerPage"), Bstr("25")), S_OK);
    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    ASSERT_TRUE(typedAtEnd(code, "// MINE_EXIT"));
    const auto before = filesOf(folder());
    ASSERT_TRUE(exitNoThenCancel());
    EXPECT_EQ(ui.calls()[0].text, "Do you want to save the changes to the page \"List\"?");
    // The page counts the typed code as a change again.
    VARIANT_BOOL modified = VARIANT_FALSE;
    EXPECT_TRUE(waitFor([&] { return page->get_Modified(&modified) == S_OK && modified != VARIANT_FALSE; }, 10s));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(code->text().endsWith("// MINE_EXIT"));
    EXPECT_EQ(filesOf(folder()), before);

    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    pressKeys("ctrl+s");
    const fs::path list = folder() / "Products" / "List.php";
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(list).find("// MINE_EXIT") != std::string::npos; }, 10s));
}

// The same with the typed code the page's only change (another page's edit brings the project's question): the
// tab's mark comes back with the Cancel, and Undo in the sheet still takes the typed text away.
TEST_F(PageTextInTheIde, ExitNoThenCancelGivesTheTabItsMarkBack)
{
    ComPtr<IZVPage> about;
    ASSERT_EQ(app->pages()->Open(Bstr((folder() / "About.zvp").string()), about.put()), S_OK);
    Bstr html;
    ASSERT_EQ(about->get_Content(0, &html), S_OK);
    ASSERT_EQ(about->put_Content(0, Bstr(html.str() + u"<p>other</p>")), S_OK);
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    const QString name = pageCaption();
    ASSERT_TRUE(typedAtEnd(code, "// MINE_MARK"));
    ASSERT_TRUE(waitFor([&] { return pageCaption() == name + " *"; }, 5s)) << pageCaption().toStdString();
    const auto before = filesOf(folder());
    ASSERT_TRUE(exitNoThenCancel());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(waitFor([&] { return pageCaption() == name + " *"; }, 10s)) << pageCaption().toStdString();
    EXPECT_TRUE(code->text().endsWith("// MINE_MARK"));
    EXPECT_EQ(filesOf(folder()), before);

    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
    pressKeys("ctrl+z");
    EXPECT_TRUE(waitFor([&] { return !code->text().endsWith("// MINE_MARK"); }, 5s)) << code->text().toStdString();
    EXPECT_EQ(filesOf(folder()), before);
}

// The explorer's Delete on a folder holding a read-only page file (the page open, code typed into its Code
// sheet): a box says why, the folder's node stays, every file keeps its bytes and the sheet its typed code.
TEST_F(PageTextInTheIde, DeleteOfAFolderWithAReadOnlyPageFileDeletesNothing)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    ASSERT_TRUE(typedAtEnd(code, "// MINE_DELETE"));
    ASSERT_EQ(::chmod((folder() / "Products" / "List.zvp").c_str(), 0444), 0);
    const auto before = filesOf(folder());
    auto* tree = frame->findChild<QTreeWidget*>(QStringLiteral("projectTree"));
    ASSERT_TRUE(tree);
    auto products = [&] {
        const auto found = tree->findItems(QStringLiteral("Products"), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(waitFor([&] { return products() != nullptr; }, 10s));
    tree->scrollToItem(products());
    tree->setCurrentItem(products());
    tree->setFocus();
    ASSERT_TRUE(waitFor([&] { return tree->hasFocus() && tree->currentItem() == products(); }, 5s));
    pressKeys("Delete");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 1 && !QApplication::activeModalWidget(); }, 20s));
    EXPECT_NE(ui.calls()[0].text.find("read-only"), std::string::npos) << ui.calls()[0].text;
    EXPECT_TRUE(products() != nullptr);
    EXPECT_EQ(filesOf(folder()), before);
    EXPECT_TRUE(code->text().endsWith("// MINE_DELETE"));
    ::chmod((folder() / "Products" / "List.zvp").c_str(), 0644);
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

// A code file another program changed while the Code sheet holds edits: Ctrl+S asks in the program's
// real box, answered with a real key. No and Escape leave the file as the other program left it and
// the typed code in the sheet (the next Ctrl+S asks again); Yes writes the sheet's text over it.
TEST_F(PageTextInTheIde, CodeSheetAsksAboutAFileChangedOutside)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    pressKeys("ctrl+End");
    typeText("x");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("x"); }, 5s));
    std::ofstream(path, std::ios::app | std::ios::binary) << "// outside\n";
    const std::string theirs = original + "// outside\n";

    zv::ui::ScopedInstall realBoxes{zv::ui::qtServices()};
    const struct {
        const char* key;
        std::string file;  // what the file holds after the answer
    } answers[] = {{"alt+n", theirs}, {"Escape", theirs}, {"alt+y", original + "x"}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.key);
        zv::test::RealBoxAnswer box(a.key);
        code->setFocus();
        ASSERT_TRUE(waitFor([&] { return code->hasFocus() && frame->isActiveWindow(); }, 5s));
        pressKeys("ctrl+s");
        ASSERT_TRUE(waitFor([&] { return box.answered(); }, 20s));
        EXPECT_EQ(box.asked.toStdString().rfind("The file \"" + path + "\" was changed by another program", 0), 0u)
            << box.asked.toStdString();
        EXPECT_TRUE(waitFor([&] { return zv::test::readFile(path) == a.file; }, 10s)) << zv::test::readFile(path);
        EXPECT_TRUE(code->text().endsWith("x")) << code->text().toStdString();
    }
    EXPECT_FALSE(code->isModified());
}

// A code file another program made after the Code sheet read the page's code (there was none) is
// asked about as a changed one. No to writing over another program's file keeps the sheet's
// edits and what holds them: closing the page (Ctrl+F4) and File > Exit stop, the file stays theirs.
TEST_F(PageTextInTheIde, CodeSheetCancelKeepsTheEditsOnEveryWayOut)
{
    const fs::path file = folder() / "About.php";
    ASSERT_FALSE(fs::exists(file));
    ComPtr<IZVPage> page = showPage("About.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    const std::string changed = "The file \"" + file.string() + "\" was changed by another program";
    auto typeAtEnd = [&](const char* text) {
        code->setFocus();
        ASSERT_TRUE(waitFor([&] { return code->hasFocus(); }, 5s));
        pressKeys("ctrl+End");
        typeText(text);
        ASSERT_TRUE(waitFor([&] { return code->text().endsWith(QLatin1String(text)); }, 5s));
    };

    typeAtEnd("x");
    std::string theirs = "<?php // theirs ?>\n";
    ASSERT_EQ(zv::paths::writeFileAtomically(file.string(), theirs, 0644), 0);
    ui.pushButton(IDNO);
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 1; }, 10s));
    EXPECT_EQ(ui.calls()[0].text.rfind(changed, 0), 0u) << ui.calls()[0].text;
    EXPECT_EQ(zv::test::readFile(file), theirs);

    typeAtEnd("y");
    theirs += "// again\n";
    std::ofstream(file, std::ios::app | std::ios::binary) << "// again\n";
    const struct {
        std::vector<std::string> keys;
        std::vector<int> answers;
    } waysOut[] = {{{"ctrl+F4"}, {IDYES, IDNO}}, {{"alt+f", "x"}, {IDYES, IDNO}}};
    for (const auto& way : waysOut) {
        const size_t before = ui.calls().size();
        for (int answer : way.answers) ui.pushButton(answer);
        for (const std::string& keys : way.keys) pressKeys(keys);
        const std::string name = way.keys.front();
        ASSERT_TRUE(waitFor([&] { return ui.calls().size() == before + way.answers.size(); }, 10s)) << name;
        EXPECT_EQ(ui.calls().back().text.rfind(changed, 0), 0u) << ui.calls().back().text;
        waitFor([] { return false; }, 500ms);  // what the answer sets going, closing or not
        EXPECT_TRUE(frame->isVisible()) << name;
        LONG mode = zvModeHidden;
        page->get_Mode(&mode);
        EXPECT_EQ(mode, zvModeCode) << name;
        EXPECT_TRUE(code->text().endsWith("y")) << name;
        EXPECT_EQ(zv::test::readFile(file), theirs) << name;
    }
    code->setModified(false);  // the fixture's end closes the program without questions
    page->Update(zvUpdateDropCode);
}

// A page file and the project file another program changed while the page holds edits: Ctrl+S and
// File > Save All ask before writing over them; No keeps the other program's file byte for byte.
// A mere chmod is no change: the next save asks nothing.
TEST_F(PageTextInTheIde, SaveAndSaveAllAskAboutFilesChangedOutside)
{
    ComPtr<IZVPage> page = showPage("About.zvp", zvModeHTML);
    ASSERT_TRUE(page);
    QsciScintilla* html = focusedSheet("htmlSheet");
    ASSERT_TRUE(html);
    const fs::path file = folder() / "About.zvp";
    const std::string changed = "The file \"" + file.string() + "\" was changed by another program";
    auto changeOutside = [](const fs::path& path, const std::string& from, const std::string& to) {
        std::string text = zv::test::readFile(path);
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << path;
        text.replace(at, from.size(), to);
        EXPECT_EQ(zv::paths::writeFileAtomically(path.string(), text, 0644), 0);
        return text;
    };

    typeBeforeBody(html, "<p>mine</p>");
    const std::string theirs = changeOutside(file, "<body>", "<body><p>theirs</p>");
    ui.pushButton(IDNO);
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 1; }, 10s));
    EXPECT_EQ(ui.calls()[0].text.rfind(changed, 0), 0u) << ui.calls()[0].text;
    EXPECT_EQ(zv::test::readFile(file), theirs);

    // Save All asks again for the page, and for the project file another program changed too: a No to either
    // writes neither.
    const fs::path project = demo;
    const std::string theirProject = changeOutside(project, "<Pages>", "<Pages><!-- theirs -->");
    ui.pushButton(IDYES);
    ui.pushButton(IDNO);
    pressKeys("alt+f");
    pressKeys("l");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 3; }, 10s));
    EXPECT_EQ(ui.calls()[1].text.rfind(changed, 0), 0u) << ui.calls()[1].text;
    EXPECT_EQ(ui.calls()[2].text.rfind("The file \"" + project.string() + "\" was changed by another program", 0), 0u)
        << ui.calls()[2].text;
    EXPECT_EQ(zv::test::readFile(file), theirs);
    EXPECT_EQ(zv::test::readFile(project), theirProject);

    // Ctrl+S asks once more for the page file, Yes writes it; then a chmod and a touch leave the bytes as they
    // were: Ctrl+S writes without a question.
    html->setFocus();
    ASSERT_TRUE(waitFor([&] { return html->hasFocus(); }, 5s));
    ui.pushButton(IDYES);
    pressKeys("ctrl+s");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(file).find("<p>mine</p>") != std::string::npos; }, 10s));
    ::chmod(file.c_str(), 0600);
    fs::last_write_time(file, fs::file_time_type::clock::now());
    typeBeforeBody(html, "<p>again</p>");
    pressKeys("ctrl+s");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(file).find("<p>again</p>") != std::string::npos; }, 10s));
    EXPECT_EQ(ui.calls().size(), 4u) << ui.calls().back().text;

    // Closing the page (Ctrl+F4), Yes to saving, No to writing over another program's file: the file
    // stays theirs, and the page stays open with its changes.
    typeBeforeBody(html, "<p>closing</p>");
    const std::string theirsAgain = changeOutside(file, "<body>", "<body><p>theirs again</p>");
    ui.pushButton(IDYES);
    ui.pushButton(IDNO);
    pressKeys("ctrl+F4");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() == 6; }, 10s));
    EXPECT_EQ(ui.calls()[4].text, "Do you want to save the changes to the page \"About\"?");
    EXPECT_EQ(ui.calls()[5].text.rfind(changed, 0), 0u) << ui.calls()[5].text;
    EXPECT_EQ(zv::test::readFile(file), theirsAgain);
    LONG mode = zvModeHidden;
    page->get_Mode(&mode);
    EXPECT_NE(mode, zvModeHidden);
}

// A chmod of the code file is no change by another program: Ctrl+S of the Code sheet asks nothing.
TEST_F(PageTextInTheIde, CodeSheetSavesAfterAChmodWithoutAsking)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    ::chmod(path.c_str(), 0600);
    typeAtEndAndSave(code, "x");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(path) == original + "x"; }, 10s))
        << testing::PrintToString(zv::test::readFile(path));
    EXPECT_TRUE(ui.calls().empty()) << ui.calls()[0].text;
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

// A suite of its own: the Code sheet's undo across a save.
class CodeSheetUndoInTheIde : public PageTextInTheIde {};

// Ctrl+S writes the Code sheet and the sheet reads the file again: the same text keeps what the user may
// undo. Ctrl+Z takes back what was typed before the save, and Ctrl+S writes that.
TEST_F(CodeSheetUndoInTheIde, CtrlZAfterASaveUndoesWhatWasTyped)
{
    const std::string original = "<?php\n// mine\n?>\n";
    const std::string path = writeCode("About", original);
    ASSERT_TRUE(showPage("About.zvp", zvModeCode));
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    const QString before = code->text();
    typeAtEndAndSave(code, "x");
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(path) == original + "x" && !code->isModified(); }, 10s))
        << testing::PrintToString(zv::test::readFile(path));
    pressKeys("ctrl+z");
    EXPECT_TRUE(waitFor([&] { return code->text() == before; }, 10s)) << code->text().toStdString();
    pressKeys("ctrl+s");
    EXPECT_TRUE(waitFor([&] { return zv::test::readFile(path) == original; }, 10s))
        << testing::PrintToString(zv::test::readFile(path));
    EXPECT_TRUE(ui.calls().empty());
}

}  // namespace

// The Properties window's tab strip fits its texts in the language the IDE starts in, also where the
// layout saved by an earlier session (in English) gives the pane less room than the German texts need.
TEST_F(EditorInTheIde, ThePropertiesTabsFitTheLanguageTheIdeStartsIn)
{
    auto tabStrip = [&]() -> QWidget* {
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("zv::properties::tamsin::ExTabCtrl") &&
                w->isVisible())
                return w;
        return nullptr;
    };
    QWidget* tabs = nullptr;
    ASSERT_TRUE(waitFor([&] { return frame->laidOut() && (tabs = tabStrip()) && tabs->sizeHint().width() > 40; }));
    // The user narrows the pane to its English tabs; the session's layout is saved as the IDE closes.
    QDockWidget* pane = frame->docking()->PaneByNumber(kPaneProperties);
    ASSERT_TRUE(pane);
    const int english = tabs->sizeHint().width();
    frame->resizeDocks({pane}, {english + 4}, Qt::Horizontal);
    ASSERT_TRUE(waitFor([&] { return tabs->width() <= english + 4; }, 5s)) << tabs->width();
    frame->close();
    frame.reset();
    app.reset();

    {
        ComPtr<IOptionsData> options;
        ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &options), S_OK);
        ASSERT_EQ(options->put_item(Bstr("general"), Bstr("Internationalization"), Bstr("German")), S_OK);
    }
    app = std::make_unique<CZVFrameworkApp>();
    frame = std::make_unique<CMainFrame>(*app);
    ASSERT_TRUE(frame->create());
    frame->showFrame();
    app->OpenStartupProject(demo.string(), [this](const std::string& n) { frame->UpdateTitle(n); });
    ASSERT_TRUE(waitFor([&] { return frame->laidOut() && (tabs = tabStrip()) && tabs->sizeHint().width() > english; }))
        << "the tabs are not in German";
    // Once the pane has laid itself out anew for the longer captions.
    waitFor([&] { return tabs->width() >= tabs->sizeHint().width(); }, 5s);
    EXPECT_GE(tabs->width(), tabs->sizeHint().width()) << "the German tabs need scroll arrows";
}

// The design sheet and the Properties window beside it: elements clicked in the sheet, the sheet
// tabs clicked, and what the Format tab shows meanwhile.
class DesignSheetInTheIde : public PageTextInTheIde {
protected:
    QsciScintilla* editTheGridsCustomCode(IZVPage* page);
    static bool clickAt(QPoint at)
    {
        return zv::test::xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }
    QWebEngineView* designSheet()
    {
        QWebEngineView* design = nullptr;
        EXPECT_TRUE(waitFor(
            [&] {
                return (design = frame->findChild<QWebEngineView*>(QStringLiteral("designSheet"))) &&
                       design->isVisible();
            },
            10s));
        return design;
    }
    // Where the element a script finds lies on the screen, once the sheet has loaded it. The answer
    // may come after a wait gave up: it goes to shared state, never to a frame that has returned.
    std::optional<QPoint> elementAt(QWebEngineView* design, const QString& find)
    {
        auto cell = std::make_shared<QRect>();
        const QString script = QStringLiteral(
                                   "(function () { const e = %1; if (!e) return [];"
                                   " const r = e.getBoundingClientRect();"
                                   " return [r.left, r.top, r.width, r.height]; })()")
                                   .arg(find);
        const bool found = waitFor(
            [&] {
                auto done = std::make_shared<bool>(false);
                design->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                              [cell, done](const QVariant& r) {
                                                  const QVariantList l = r.toList();
                                                  if (l.size() == 4)
                                                      *cell = QRect(int(l[0].toDouble()), int(l[1].toDouble()),
                                                                    int(l[2].toDouble()), int(l[3].toDouble()));
                                                  *done = true;
                                              });
                waitFor([&] { return *done; }, 5s);
                return cell->width() > 4 && cell->height() > 4;
            },
            20s);
        if (!found) return std::nullopt;
        return design->mapToGlobal(cell->center());
    }
    // What a click at a point of the screen met, for a failure to show: the window there, the sheet's element there
    // and the element that holds the sheet's selection, and what the Format tab lists.
    std::string whatAClickMet(QWebEngineView* design, QPoint at) const
    {
        const QWidget* there = QApplication::widgetAt(at);
        const QPoint in = design->mapFromGlobal(at);
        auto answer = std::make_shared<QString>();
        design->page()->runJavaScript(
            QStringLiteral(
                "(function () { const d = e => e ? '<' + e.tagName + '>' + e.textContent.slice(0, 12) : 'none';"
                " const s = getSelection(), n = s.rangeCount ? s.getRangeAt(0).startContainer : null;"
                " return 'the sheet has ' + d(document.elementFromPoint(%1, %2)) + ' there, its selection"
                " is in ' + d(n && n.nodeType !== 1 ? n.parentElement : n); })()")
                .arg(in.x() / design->zoomFactor())
                .arg(in.y() / design->zoomFactor()),
            QWebEngineScript::ApplicationWorld, [answer](const QVariant& r) { *answer = r.toString(); });
        waitFor([&] { return !answer->isEmpty(); }, 5s);
        std::string tab = "nothing";
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("zv::properties::tamsin::TamsinInfoBar") &&
                w->isVisible())
                tab = w->accessibleName().toStdString();
        return "the click at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " met " +
               (there ? there->metaObject()->className() : "no window of the IDE") + "; " + answer->toStdString() +
               "; the Format tab lists " + tab;
    }
    // Whether the page view and the Properties window have followed the last move of the selection.
    bool followed() const
    {
        const QWidget* view = frame->findChild<QWidget*>(QStringLiteral("pageView"));
        return view && !view->property("following").toBool() && propertiesSettled(frame.get());
    }
    // The Format tab's caption bar while it lists an element of that tag ("<TH>").
    const QWidget* formatCaption(const char* tag) const
    {
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("zv::properties::tamsin::TamsinInfoBar") &&
                w->accessibleName() == QLatin1String(tag))
                return w;
        return nullptr;
    }
    // A click on a sheet's tab below the page (0 Design, 1 HTML, 2 Code, 3 Browse), and the wait for it.
    bool clickSheet(IZVPage* page, int sheet)
    {
        auto* tabs = frame->viewHelper()->findChild<QTabBar*>(QStringLiteral("sheetTabs"));
        if (!tabs || sheet >= tabs->count()) return false;
        const LONG modes[] = {zvModeDesign, zvModeHTML, zvModeCode, zvModeBrowse};
        return clickAt(tabs->mapToGlobal(tabs->tabRect(sheet).center())) && waitFor([&] {
                   LONG mode = -1;
                   return SUCCEEDED(page->get_Mode(&mode)) && mode == modes[sheet];
               });
    }
    // Products/List.zvp with these lines put before the end of its body, shown in the design sheet beside the
    // Properties window's Format tab: the tab's cell editor (nullptr on a failure), and the page's text as written.
    QLineEdit* showOnTheFormatTab(const std::string& lines, ComPtr<IZVPage>& page, QWebEngineView*& design,
                                  std::string* written = nullptr)
    {
        const fs::path file = folder() / "Products" / "List.zvp";
        std::string text = zv::test::readFile(file);
        const size_t at = text.find("</body>");
        if (at == std::string::npos) return nullptr;
        text.insert(at, lines);
        if (zv::paths::writeFileAtomically(file.string(), text, 0644) != 0) return nullptr;
        if (written) *written = text;
        page = showPage("Products/List.zvp", zvModeDesign);
        design = designSheet();
        ComPtr<IZVPropertiesWindow> window;
        if (!page || !design || FAILED(app->application()->get_PropertiesWindow(window.put())) || !window)
            return nullptr;
        window->SetActiveTab(1);
        QWidget* format = frame->findChild<QWidget*>(QStringLiteral("formatList"));
        return format ? format->findChild<QLineEdit*>(QStringLiteral("editor")) : nullptr;
    }
    void expectNoInternalBox() const
    {
        for (const auto& call : ui.calls()) EXPECT_EQ(call.text.find("GetTagString"), std::string::npos) << call.text;
    }
};

// The Format tab lets go of an element of the design sheet once its page is closed (Ctrl+F4): it
// never lists the closed page's element, nor hands it to the edit helper after the page is open again.
TEST_F(DesignSheetInTheIde, AClosedPageTakesItsElementOffTheFormatTab)
{
    ComPtr<IZVPage> page = showPage("Customers/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    QWebEngineView* design = designSheet();
    ASSERT_TRUE(design);
    const std::optional<QPoint> cell = elementAt(design, QStringLiteral("document.querySelector('th')"));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(clickAt(*cell));
    ASSERT_TRUE(waitFor([&] { return formatCaption("<TH>") != nullptr; }, 10s)) << "the Format tab shows the cell";

    pressKeys("ctrl+F4");
    ASSERT_TRUE(waitFor([&] {
        LONG mode = -1;
        return SUCCEEDED(page->get_Mode(&mode)) && mode == zvModeHidden;
    }));
    EXPECT_TRUE(waitFor([&] { return formatCaption("<TH>") == nullptr; }, 5s)) << "the closed page's cell stays listed";

    // Open again: the Format tab shows nothing of the old sheet, and no box comes up.
    page = showPage("Customers/List.zvp", zvModeDesign);
    // Once the new sheet has loaded and the Properties window has shown what it chose.
    design = designSheet();
    ASSERT_TRUE(design);
    ASSERT_TRUE(waitFor([&] { return design->property("takesKeys").toBool(); }, 20s));
    ASSERT_TRUE(waitFor([&] { return propertiesSettled(frame.get()); }, 20s));
    EXPECT_EQ(formatCaption("<TH>"), nullptr);
    expectNoInternalBox();
}

// The Format tab edits only the element the user sees: a cell picked in the design sheet leaves the
// tab when the HTML or Code sheet is shown (whose text it is not), stays gone when the design sheet
// loads the page anew, and a cell picked in the new sheet is listed again without any box.
TEST_F(DesignSheetInTheIde, TheFormatTabListsOnlyAnElementOfTheShownDesignSheet)
{
    const fs::path file = folder() / "Products" / "List.zvp";
    std::string text = zv::test::readFile(file);
    const size_t at = text.find("<th>Category</th>");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 17, "<th nowrap>Category</th>");
    ASSERT_EQ(zv::paths::writeFileAtomically(file.string(), text, 0644), 0);
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    const QString category =
        QStringLiteral("[...document.querySelectorAll('th')].find(e => e.textContent.trim() === 'Category')");

    for (int sheet : {1, 2}) {
        SCOPED_TRACE(sheet == 1 ? "HTML sheet" : "Code sheet");
        QWebEngineView* design = designSheet();
        ASSERT_TRUE(design);
        // The sheet follows the selection once its page's script has reported.
        ASSERT_TRUE(waitFor([&] { return design->property("ready").toBool(); }, 20s));
        const std::optional<QPoint> cell = elementAt(design, category);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(clickAt(*cell));
        ASSERT_TRUE(waitFor([&] { return formatCaption("<TH>") != nullptr; }, 10s)) << "the Format tab shows the cell";
        ASSERT_TRUE(clickSheet(page.get(), sheet));
        EXPECT_TRUE(waitFor([&] { return formatCaption("<TH>") == nullptr; }, 5s))
            << "the Format tab still lists the design sheet's cell";

        // An edit in the sheet's text; back in the design sheet, which loads it anew, the edit is kept
        // and a cell picked there is listed again.
        QsciScintilla* editor = focusedSheet(sheet == 1 ? "htmlSheet" : "codeSheet");
        ASSERT_TRUE(editor);
        pressKeys("ctrl+End");
        typeText(sheet == 1 ? "<!-- kept -->" : "// kept");
        ASSERT_TRUE(waitFor([&] { return editor->text().contains(QLatin1String("kept")); }, 5s));
        ASSERT_TRUE(clickSheet(page.get(), 0));
        Bstr now;
        page->get_Content(sheet == 1 ? 0 : 1, &now);
        EXPECT_NE(now.toUtf8().find("kept"), std::string::npos) << "the sheet's edit was lost";
    }
    const std::optional<QPoint> cell = elementAt(designSheet(), category);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(clickAt(*cell));
    EXPECT_TRUE(waitFor([&] { return formatCaption("<TH>") != nullptr; }, 10s));
    expectNoInternalBox();
}

// A suite of its own: each of its seventeen picks waits for the sheet to settle on the element and for the
// Properties window to show it, about a second and a half each, several times that on a loaded machine.
// A value typed in the Format tab for the link listed there goes to that link when the tab takes the next element
// picked (its click followed late, as on a loaded machine): never to the next, whose text and title stay as they were.
TEST_F(DesignSheetInTheIde, AValueTypedForTheListedElementGoesToItWhenTheNextIsTaken)
{
    ComPtr<IZVPage> page;
    QWebEngineView* design = nullptr;
    QLineEdit* editor = showOnTheFormatTab(
        "<p><a id=\"l1\" title=\"one\">First</a></p>\n<p><a id=\"l2\" title=\"two\">Second</a></p>\n", page, design);
    ASSERT_TRUE(editor);
    QWidget* list = editor->parentWidget();
    auto run = [&](const QString& script) {
        auto answer = std::make_shared<std::optional<QString>>();
        design->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                      [answer](const QVariant& r) { *answer = r.toString(); });
        waitFor([&] { return answer->has_value(); }, 5s);
        return answer->value_or(QString()).toStdString();
    };

    // The first link picked, and its title's cell open with a letter typed after the value.
    bool open = false;
    for (int attempt = 0; attempt < 5 && !open; ++attempt) {
        const std::optional<QPoint> link = elementAt(design, QStringLiteral("document.getElementById('l1')"));
        ASSERT_TRUE(link);
        ASSERT_TRUE(clickAt(*link));
        if (!waitFor([&] { return formatCaption("<A>") != nullptr && list->isVisible() && followed(); }, 15s)) continue;
        ASSERT_TRUE(clickAt(list->mapToGlobal(QPoint(list->width() - 30, 16 + 8))));
        if (!waitFor([&] { return editor->isVisible(); }, 5s)) continue;
        // Down to the title's row: each Down moves the editor to the next row.
        for (int k = 0; k < 24 && editor->isVisible() && editor->text() != "one"; ++k) {
            const QRect was = editor->geometry();
            pressKeys("Down");
            waitFor([&] { return editor->isVisible() && editor->geometry() != was; }, 5s);
        }
        open = waitFor([&] { return editor->isVisible() && editor->hasFocus() && editor->text() == "one"; }, 5s);
    }
    ASSERT_TRUE(open) << "the title's cell was not reached";
    pressKeys("End");
    typeText("X");
    ASSERT_TRUE(waitFor([&] { return editor->text() == "oneX"; }, 5s));

    // The second link's click, followed while the cell is still open: the sheet's selection moves to it.
    ASSERT_EQ(
        run(QStringLiteral("(function () { const r = document.createRange();"
                           " r.selectNodeContents(document.getElementById('l2'));"
                           " getSelection().removeAllRanges(); getSelection().addRange(r); return 'moved'; })()")),
        "moved");
    ASSERT_TRUE(waitFor([&] { return !editor->isVisible() && followed(); }, 20s))
        << "the tab did not take the next link";
    EXPECT_EQ(run(QStringLiteral("[...document.querySelectorAll('a[id]')].map(e => e.outerHTML).join('\\n')")),
              "<a id=\"l1\" title=\"oneX\">First</a>\n<a id=\"l2\" title=\"two\">Second</a>");
}

class FormatTabInTheIde : public DesignSheetInTheIde {};

// Attribute values on the Format tab read as the page holds them and go back as the page writes them:
// each cell shows the text the attribute stands for (its references read), a cell left as it was
// leaves the page's bytes alone, and an edit saved with Ctrl+S is written once, as markup.
TEST_F(FormatTabInTheIde, TheFormatTabShowsAndWritesAttributeValuesAsThePageHoldsThem)
{
    struct Case {
        const char* attribute;
        std::string written;  // in the page's file
        std::string shown;    // in the Format tab's cell
        const char* keys;     // after End in the cell's editor; then `typed`
        const char* typed;
        std::string saved;            // the attribute in the file after the edit
        const char* holds = nullptr;  // what the element holds after the edit, when not what was typed
    };
    // Longer than a line edit holds unless told otherwise.
    const std::string longText(100000, 'x');
    // clang-format off
    const Case cases[] = {
        {"href",    "List.php?a=1&amp;b=2",                  "List.php?a=1&b=2",                  "BackSpace", "3",  "href=\"List.php?a=1&amp;b=3\""},
        {"title",   "say &quot;hi&quot;",                    "say \"hi\"",                        "",          "!",  "title=\"say &quot;hi&quot;!\""},
        {"title",   "&lt;x&gt;",                             "<x>",                               "",          "y",  "title=\"<x>y\""},
        {"title",   "&#39;",                                 "'",                                 "",          "s",  "title=\"'s\""},
        {"title",   "&#xFEFF;a",                             "\xEF\xBB\xBF" "a",                  "",          "b",  "title=\"\xEF\xBB\xBF" "ab\""},
        {"onclick", "alert('a&amp;b')",                      "alert('a&b')",                      "",          ";",  "onclick=\"alert('a&amp;b');\""},
        {"style",   "font-family: &quot;Times New Roman&quot;", "font-family: \"Times New Roman\"", "",          "; color: red",
                    "style=\"font-family: &quot;Times New Roman&quot;; color: red;\"",
                    "font-family: \"Times New Roman\"; color: red;"},
        {"title",   longText,                                longText,                            "",          "y",  "title=\"" + longText + "y\""},
    };
    // clang-format on
    // A value as a failure shows it: its length and how it begins.
    auto brief = [](const std::string& v) { return std::to_string(v.size()) + " bytes: " + v.substr(0, 60); };
    const size_t count = std::size(cases);
    const fs::path file = folder() / "Products" / "List.zvp";
    std::string links;
    for (size_t i = 0; i < count; ++i)
        links += "<p><a " + std::string(cases[i].attribute) + "=\"" + cases[i].written + "\">L" + std::to_string(i) +
                 "</a></p>\n";
    // And one whose list row is chosen again: the reference beside it must stay as written.
    links += "<p><a target=\"_self\" title=\"&#39;\">L" + std::to_string(count) + "</a></p>\n";
    std::string original;
    ComPtr<IZVPage> page;
    QWebEngineView* design = nullptr;
    QLineEdit* editor = showOnTheFormatTab(links, page, design, &original);
    ASSERT_TRUE(editor);
    QWidget* list = editor->parentWidget();

    // An element clicked in the sheet until the Format tab lists it: the sheet follows the selection only
    // once its page has settled, and a click before that is not taken.
    auto select = [&](const QString& find, const char* caption) -> testing::AssertionResult {
        std::optional<QPoint> at;
        for (int attempt = 0; attempt < 5; ++attempt) {
            at = elementAt(design, find);
            if (!at || !clickAt(*at)) return testing::AssertionFailure() << "no place to click";
            // The Properties window follows a click after the sheet's selection settles: seconds on a loaded machine.
            // Once nothing more of it is on its way, the Format tab is not filled again under the clicks that follow.
            if (waitFor([&] { return formatCaption(caption) != nullptr && list->isVisible() && followed(); }, 15s))
                return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << whatAClickMet(design, *at);
    };
    // The link of a case picked in the sheet (after a cell of the table, so that the Format tab is
    // seen to change), and the editor open on its value's cell; the events are a collapsed group below the
    // attributes, shown by collapsing the attributes and opening the events with their expand boxes. The
    // Format tab is filled anew when the sheet's selection settles late: the way to the cell is then taken again.
    auto pick = [&](size_t i, bool event) {
        auto row = [&](int n) { return list->mapToGlobal(QPoint(list->width() - 30, 16 * n + 8)); };
        auto box = [&](int n) { return list->mapToGlobal(QPoint(8, 16 * n + 8)); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_TRUE(select(QStringLiteral("document.querySelector('th')"), "<TH>"));
            ASSERT_TRUE(select(
                QStringLiteral("[...document.querySelectorAll('a')].find(e => e.textContent === 'L%1')").arg(int(i)),
                "<A>"));
            if (event) {
                ASSERT_TRUE(clickAt(box(0)));  // the attributes collapse
                ASSERT_TRUE(clickAt(box(1)));  // the events open
                ASSERT_TRUE(clickAt(row(2)));
            } else {
                ASSERT_TRUE(clickAt(row(1)));
            }
            if (!waitFor([&] { return editor->isVisible(); }, 5s)) continue;
            // Down to the one row that has a value: each Down moves the editor to the next row.
            for (int k = 0; k < 24 && editor->isVisible() && editor->text().isEmpty(); ++k) {
                const QRect at = editor->geometry();
                pressKeys("Down");
                waitFor([&] { return editor->isVisible() && (editor->geometry() != at || !editor->text().isEmpty()); },
                        5s);
            }
            if (waitFor([&] { return editor->isVisible() && editor->hasFocus() && !editor->text().isEmpty(); }, 5s))
                return;
        }
        FAIL() << "the value's cell was not reached";
    };

    // The value the live element holds for a case's attribute; it comes between brackets, since the
    // way back from the page drops a leading U+FEFF of a text.
    auto held = [&](size_t i) {
        auto value = std::make_shared<std::string>();
        auto done = std::make_shared<bool>(false);
        design->page()->runJavaScript(
            QStringLiteral(
                "'[' + [...document.querySelectorAll('a')].find(e => e.textContent === 'L%1').getAttribute('%2') + ']'")
                .arg(int(i))
                .arg(QLatin1String(cases[i].attribute)),
            QWebEngineScript::ApplicationWorld, [value, done](const QVariant& r) {
                const QString text = r.toString();
                *value = text.mid(1, text.size() - 2).toStdString();
                *done = true;
            });
        waitFor([&] { return *done; }, 5s);
        return *value;
    };

    auto isEvent = [&](size_t i) { return std::string(cases[i].attribute) == "onclick"; };

    // Shown, and left as they were (Return in the cell): nothing is written.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(brief(cases[i].written));
        pick(i, isEvent(i));
        if (HasFatalFailure()) return;
        EXPECT_EQ(brief(editor->text().toStdString()), brief(cases[i].shown));
        pressKeys("Return");
        EXPECT_TRUE(waitFor([&] { return editor->text().toStdString() != cases[i].shown; }, 5s));
    }
    // The value a list row holds, chosen again from its drop-down list (Alt+Down, Return).
    pick(count, false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(editor->text().toStdString(), "_self");
    QWidget* dropDown = list->findChild<QWidget*>(QStringLiteral("Tamsin::DropDownList"));
    ASSERT_TRUE(dropDown);
    pressKeys("alt+Down");
    ASSERT_TRUE(waitFor([&] { return dropDown->isVisible(); }, 5s));
    pressKeys("Return");
    ASSERT_TRUE(waitFor([&] { return !dropDown->isVisible(); }, 5s));
    EXPECT_FALSE(pageCaption().endsWith(QLatin1String(" *"))) << pageCaption().toStdString();
    pressKeys("ctrl+s");

    // Edited and saved: each value written once, as markup.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(brief(cases[i].written));
        pick(i, isEvent(i));
        if (HasFatalFailure()) return;
        // The clicks of the pick came after Ctrl+S: the save of the unchanged page is done, and kept its bytes.
        if (i == 0) {
            EXPECT_TRUE(zv::test::readFile(file) == original) << "the unchanged page was written";
        }
        pressKeys("End");
        if (*cases[i].keys) pressKeys(cases[i].keys);
        typeText(cases[i].typed);
        const std::string edited =
            cases[i].shown.substr(0, cases[i].shown.size() - (*cases[i].keys ? 1 : 0)) + cases[i].typed;
        ASSERT_TRUE(waitFor([&] { return editor->text().toStdString() == edited; }, 5s))
            << brief(editor->text().toStdString());
        pressKeys("Return");
        const std::string holds = cases[i].holds ? cases[i].holds : edited;
        EXPECT_TRUE(waitFor([&] { return held(i) == holds; }, 5s)) << brief(held(i));
    }
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(file) != original; }, 10s));
    const std::string saved = zv::test::readFile(file);
    for (size_t i = 0; i < count; ++i) {
        const std::string tag = "<a " + cases[i].saved + ">L" + std::to_string(i) + "</a>";
        EXPECT_NE(saved.find(tag), std::string::npos) << brief(tag) << "\n"
                                                      << brief(saved.substr(saved.find("<p><a ")));
    }
    expectNoInternalBox();
}

// Edit on the Products grid's Custom Code action of a page (a double click on it in the Properties
// window's Events tab): the Code sheet shows the action's block and has the keys.
QsciScintilla* DesignSheetInTheIde::editTheGridsCustomCode(IZVPage* page)
{
    ComPtr<IZVComponent> grid;
    EXPECT_EQ(page->ComponentByName(Bstr("Products"), grid.put()), S_OK);
    ComPtr<IZVPropertiesWindow> window;
    EXPECT_EQ(app->application()->get_PropertiesWindow(window.put()), S_OK);
    if (!grid || !window) return nullptr;
    window->ShowProperties(zvPropertiesData, Variant(static_cast<IDispatch*>(grid.get())), 0);
    window->SetActiveTab(3);
    auto* events = frame->findChild<QTreeWidget*>(QStringLiteral("eventsTree"));
    EXPECT_TRUE(events);
    if (!events) return nullptr;
    QTreeWidgetItem* action = nullptr;
    EXPECT_TRUE(waitFor(
        [&] {
            if (!events->isVisible() || events->topLevelItemCount() == 0) return false;
            QTreeWidgetItem* server = events->topLevelItem(0);
            for (int i = 0; i < server->childCount(); ++i)
                for (int j = 0; j < server->child(i)->childCount(); ++j)
                    if (server->child(i)->child(j)->text(0).contains(QLatin1String("Custom Code")))
                        action = server->child(i)->child(j);
            return action != nullptr;
        },
        10s));
    if (!action) return nullptr;
    events->scrollToItem(action);
    const QRect r = events->visualItemRect(action);
    const QPoint at = events->viewport()->mapToGlobal(QPoint(std::min(r.left() + 24, r.right()), r.center().y()));
    EXPECT_TRUE(zv::test::xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click",
                                   "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(waitFor([&] {
        LONG mode = -1;
        return SUCCEEDED(page->get_Mode(&mode)) && mode == zvModeCode;
    }));
    QsciScintilla* code = nullptr;
    EXPECT_TRUE(waitFor([&] { return (code = sheetEditor("codeSheet")) && code->isVisible() && code->hasFocus(); }, 5s))
        << "the Code sheet did not take the keys";
    return code && code->hasFocus() ? code : nullptr;
}

// The Code sheet reached from the design sheet (an action's Edit, the Design tab, the ways out): a suite of its
// own, so that each suite's cases together stay well inside its time limit on a loaded machine.
class CodeFromTheDesignSheetInTheIde : public DesignSheetInTheIde {};

// The line of text that holds at, and the line before it.
static std::pair<std::string, std::string> lineAndLineBefore(const std::string& text, size_t at)
{
    const size_t start = text.rfind('\n', at) + 1;
    const size_t end = text.find('\n', at);
    const size_t before = start >= 2 ? text.rfind('\n', start - 2) + 1 : 0;
    return {text.substr(start, end - start), start >= 1 ? text.substr(before, start - 1 - before) : std::string()};
}

static size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Edit on an action of the Events tab (a double click) shows the action's code in the page's Code
// sheet with the caret in it: the next keys land in the action's block, not before the page's code.
TEST_F(CodeFromTheDesignSheetInTheIde, EditOfAnActionShowsItsCodeInTheCodeSheet)
{
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeDesign);
    ASSERT_TRUE(page);
    ASSERT_TRUE(designSheet());
    QsciScintilla* code = editTheGridsCustomCode(page.get());
    ASSERT_TRUE(code);
    typeText("zqz");
    ASSERT_TRUE(waitFor([&] { return code->text().contains(QLatin1String("zqz")); }, 5s));
    int line = -1, column = -1;
    code->getCursorPosition(&line, &column);
    int block = -1;
    for (int l = 0; l <= line; ++l)
        if (code->text(l).contains(QLatin1String("BeforeShow"))) block = l;
    EXPECT_GE(block, 0) << "the keys landed above the action's block, on line " << line + 1;
    EXPECT_FALSE(code->text().startsWith(QLatin1String("zqz")));
    expectNoInternalBox();
}

// Edit of an action while the Code sheet holds edits, on a page whose code file did not exist: the
// engine merges the action's block into the code the sheet holds, writing nothing. Code typed next lands in
// the block's body below its begin line, and Ctrl+S asks nothing and writes the block once, with both edits.
TEST_F(CodeFromTheDesignSheetInTheIde, EditOfAnActionUnderTheSheetsEditsSavesThemWithoutAQuestion)
{
    const fs::path file = folder() / "Products" / "List.php";
    ASSERT_FALSE(fs::exists(file));
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    pressKeys("ctrl+End");
    typeText("// mine");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith("// mine"); }, 5s));
    ASSERT_TRUE(editTheGridsCustomCode(page.get()));
    EXPECT_FALSE(fs::exists(file)) << "the Edit wrote the code file under the sheet's edits";
    typeText("zq7();");
    ASSERT_TRUE(waitFor([&] { return code->text().contains(QLatin1String("zq7();")); }, 5s));
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(file).find("zq7();") != std::string::npos; }, 10s))
        << zv::test::readFile(file);
    EXPECT_TRUE(ui.calls().empty()) << ui.calls()[0].text;
    const std::string saved = zv::test::readFile(file);
    EXPECT_NE(saved.find("// mine"), std::string::npos) << saved;
    const auto [typedLine, lineBefore] = lineAndLineBefore(saved, saved.find("zq7();"));
    EXPECT_EQ(typedLine.rfind("zq7();", 0), 0u) << saved;
    ASSERT_EQ(lineBefore.rfind("//", 0), 0u) << saved;
    EXPECT_NE(lineBefore.find("BeforeShow @"), std::string::npos) << saved;
    EXPECT_EQ(occurrences(saved, lineBefore.substr(0, lineBefore.find('-') + 1)), 1u) << saved;
    EXPECT_FALSE(code->isModified());
}

// The Code sheet's No to writing over another program's change holds on every later path: the held code
// keeps the file's version it was typed over, so another page and back, then Ctrl+S asks again; one click
// on the Design tab asks once and the page stays marked; Ctrl+F4 and File > Exit from the Design sheet ask
// about the held code, and their No to the other program's file keeps it. Every file of the page is
// compared byte for byte after each answer and step.
TEST_F(CodeFromTheDesignSheetInTheIde, HeldCodeKeepsItsFileVersionOnEveryPathAfterNo)
{
    const fs::path php = folder() / "Products" / "List.php", zvp = folder() / "Products" / "List.zvp";
    const std::string original = "<?php\n// user code\n?>\n";
    writeCode("Products/List", original);
    ComPtr<IZVPage> page = showPage("Products/List.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    auto* tabs = frame->viewHelper()->findChild<QTabBar*>(QStringLiteral("pageTabs"));
    ASSERT_TRUE(tabs);
    auto listCaption = [&] {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(QLatin1String("List"))) return tabs->tabText(i);
        return QString();
    };
    auto pageFiles = [&] { return std::make_pair(zv::test::readFile(php), zv::test::readFile(zvp)); };
    const std::string changed = "The file \"" + php.string() + "\" was changed by another program";
    auto typeAtEnd = [&](const std::string& text) {
        code->setFocus();
        ASSERT_TRUE(waitFor([&] { return code->hasFocus() && frame->isActiveWindow(); }, 5s));
        pressKeys("ctrl+End");
        typeText(text);
        ASSERT_TRUE(waitFor([&] { return code->text().endsWith(QString::fromStdString(text)); }, 5s));
    };
    // The answers a step set going are given, and nothing asks after them.
    auto settled = [&](size_t calls) {
        const bool reached = waitFor([&] { return ui.calls().size() >= calls; }, 10s);
        waitFor([] { return false; }, 800ms);
        return reached && ui.calls().size() == calls;
    };

    // Written with no question; then another program appends to the file.
    typeAtEnd("// MINE1");
    pressKeys("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(php) == original + "// MINE1"; }, 10s))
        << zv::test::readFile(php);
    ASSERT_TRUE(settled(0)) << ui.calls()[0].text;
    std::ofstream(php, std::ios::app | std::ios::binary) << "\n// THEIRS\n";
    const auto theirs = pageFiles();

    // Typed again; Ctrl+S asks, No keeps their file.
    typeAtEnd(" MINE2");
    ui.pushButton(IDNO);
    pressKeys("ctrl+s");
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(ui.calls()[0].text.rfind(changed, 0), 0u) << ui.calls()[0].text;
    EXPECT_EQ(pageFiles(), theirs);

    // Another page: the same question, No; the List tab keeps its mark.
    ui.pushButton(IDNO);
    ASSERT_TRUE(showPage("Default.zvp", zvModeDesign));
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(ui.calls()[1].text.rfind(changed, 0), 0u) << ui.calls()[1].text;
    EXPECT_EQ(pageFiles(), theirs);
    EXPECT_TRUE(waitFor([&] { return listCaption() == QLatin1String("List *"); }, 5s)) << listCaption().toStdString();

    // Back by a click on its tab: the sheet shows the held code, and Ctrl+S asks again.
    int list = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).startsWith(QLatin1String("List"))) list = i;
    ASSERT_GE(list, 0);
    ASSERT_TRUE(clickAt(tabs->mapToGlobal(tabs->tabRect(list).center())));
    ASSERT_TRUE(waitFor([&] { return code->isVisible() && code->text().endsWith(QLatin1String(" MINE2")); }, 10s))
        << code->text().toStdString();
    EXPECT_TRUE(settled(2)) << ui.calls().back().text;
    code->setFocus();
    ASSERT_TRUE(waitFor([&] { return code->hasFocus() && frame->isActiveWindow(); }, 5s));
    ui.pushButton(IDNO);
    pressKeys("ctrl+s");
    ASSERT_TRUE(settled(3)) << "Ctrl+S wrote over the other program's change";
    EXPECT_EQ(ui.calls()[2].text.rfind(changed, 0), 0u) << ui.calls()[2].text;
    EXPECT_EQ(pageFiles(), theirs);

    // One click on the Design tab asks once; the page stays marked.
    ui.pushButton(IDNO);
    ASSERT_TRUE(clickSheet(page.get(), 0));
    EXPECT_TRUE(settled(4)) << ui.calls().size() << " questions";
    EXPECT_EQ(pageFiles(), theirs);
    EXPECT_TRUE(waitFor([&] { return listCaption() == QLatin1String("List *"); }, 5s)) << listCaption().toStdString();

    // Ctrl+F4 and File > Exit from the Design sheet ask about the held code; Yes, then No to writing over
    // the other program's file, keeps the page, the program and their file.
    const struct {
        std::vector<std::string> keys;
        const char* question;
    } waysOut[] = {{{"ctrl+F4"}, "Do you want to save the changes to the page \"List\"?"},
                   {{"alt+f", "x"}, "Do you want to save the changes to the project \"Demo\"?"}};
    for (const auto& way : waysOut) {
        const std::string name = way.keys.front();
        const size_t before = ui.calls().size();
        ui.pushButton(IDYES);
        ui.pushButton(IDNO);
        designSheet()->setFocus();
        for (const std::string& keys : way.keys) pressKeys(keys);
        ASSERT_TRUE(settled(before + 2)) << name << ": " << ui.calls().size() - before << " questions";
        EXPECT_EQ(ui.calls()[before].text, way.question) << name;
        EXPECT_EQ(ui.calls()[before + 1].text.rfind(changed, 0), 0u) << ui.calls()[before + 1].text;
        EXPECT_EQ(pageFiles(), theirs) << name;
        EXPECT_TRUE(frame->isVisible()) << name;
        LONG mode = zvModeHidden;
        page->get_Mode(&mode);
        ASSERT_EQ(mode, zvModeDesign) << name;
        EXPECT_EQ(listCaption(), QLatin1String("List *")) << name;
    }
    page->Update(zvUpdateDropCode);  // the fixture's end closes the program without questions
}

// Code typed over a read-only code file and held by its page after a switch to the Design sheet, then File > Exit
// and Yes to saving the project: one box says why, nothing is asked again, and the program stays open with the
// page, its code and its files as they were.
TEST_F(CodeFromTheDesignSheetInTheIde, ExitWhoseSaveCannotWriteTheCodeFileKeepsTheProgramOpen)
{
    const std::string original = "<?php\n// user code\n?>\n";
    const std::string php = writeCode("About", original, 0444);
    ComPtr<IZVPage> page = showPage("About.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    const std::string zvp = zv::test::readFile(folder() / "About.zvp");
    pressKeys("ctrl+End");
    typeText("// MINE");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith(QLatin1String("// MINE")); }, 5s));
    // The Design sheet: the page holds the code, marked, as the file cannot take it.
    ASSERT_TRUE(clickSheet(page.get(), 0));
    ASSERT_TRUE(waitFor([&] { return designSheet()->isVisible(); }, 10s));
    VARIANT_BOOL modified = VARIANT_FALSE;
    page->get_Modified(&modified);
    ASSERT_TRUE(modified);
    ui.clear();

    ui.pushButton(IDYES);
    designSheet()->setFocus();
    pressKeys("alt+f");
    pressKeys("x");
    ASSERT_TRUE(waitFor([&] { return ui.calls().size() >= 2; }, 10s)) << ui.calls().size();
    waitFor([] { return false; }, 1500ms);
    ASSERT_EQ(ui.calls().size(), 2u) << ui.calls().back().text;
    EXPECT_EQ(ui.calls()[0].text, "Do you want to save the changes to the project \"Demo\"?");
    EXPECT_NE(ui.calls()[1].text.find("read-only"), std::string::npos) << ui.calls()[1].text;
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(zv::test::readFile(php), original);
    EXPECT_EQ(zv::test::readFile(folder() / "About.zvp"), zvp);
    page->get_Modified(&modified);
    EXPECT_TRUE(modified);
    page->Update(zvUpdateDropCode);  // the fixture's end closes the program without questions
}

// Code typed over a read-only code file, then Ctrl+F4 or File > Exit from the Code sheet and Yes to saving the
// page: the next box says the file is read-only as it asks whether to close without the changes, and its No
// keeps the page, the typed code and the file.
TEST_F(CodeFromTheDesignSheetInTheIde, ClosingTheCodeSheetOverAReadOnlyFileSaysWhyAndNoKeepsTheCode)
{
    const std::string original = "<?php\n// user code\n?>\n";
    const std::string php = writeCode("About", original, 0444);
    ComPtr<IZVPage> page = showPage("About.zvp", zvModeCode);
    ASSERT_TRUE(page);
    QsciScintilla* code = focusedSheet("codeSheet");
    ASSERT_TRUE(code);
    pressKeys("ctrl+End");
    typeText("// MINE");
    ASSERT_TRUE(waitFor([&] { return code->text().endsWith(QLatin1String("// MINE")); }, 5s));
    // Both ask about the page first. Ctrl+F4's Yes says why nothing was saved and keeps the page; Exit's
    // asks whether to close without the changes.
    const struct {
        std::vector<std::string> keys;
        bool asksFirst;
    } waysOut[] = {{{"ctrl+F4"}, true}, {{"alt+f", "x"}, true}};
    for (const auto& way : waysOut) {
        SCOPED_TRACE(way.keys.front());
        const bool closePage = way.keys.front() == "ctrl+F4";
        ui.clear();
        if (way.asksFirst) ui.pushButton(IDYES);
        if (!closePage) ui.pushButton(IDNO);
        code->setFocus();
        ASSERT_TRUE(waitFor([&] { return code->hasFocus() && frame->isActiveWindow(); }, 5s));
        for (const std::string& k : way.keys) pressKeys(k);
        const size_t calls = way.asksFirst ? 2 : 1;
        ASSERT_TRUE(waitFor([&] { return ui.calls().size() >= calls; }, 10s)) << ui.calls().size();
        waitFor([] { return false; }, 1000ms);
        ASSERT_EQ(ui.calls().size(), calls) << ui.calls().back().text;
        if (way.asksFirst) {
            EXPECT_EQ(ui.calls()[0].text, "Do you want to save the changes to the page \"About\"?");
        }
        const std::string box = ui.calls().back().text;
        EXPECT_NE(box.find("About.php\" is read-only."), std::string::npos) << box;
        if (!closePage) {
            EXPECT_NE(box.find("without the changes?"), std::string::npos) << box;
        }
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(code->isVisible());
        EXPECT_TRUE(code->text().endsWith(QLatin1String("// MINE")));
        EXPECT_EQ(zv::test::readFile(php), original);
    }
    page->Update(zvUpdateDropCode);  // the fixture's end closes the program without questions
    code->setModified(false);
}

}  // namespace zv::shell::test
