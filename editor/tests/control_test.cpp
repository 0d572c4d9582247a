// The editor control over the engine stand-in, with the real options store
// and translation service: the wiring of SetZorvane, index conversions and
// scrolling on a real editor, events, languages, options that follow changes,
// blocks on generated code, commands, keys, find and go-to-line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTest>

#include <sys/stat.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "common/zveditor.h"
#include "common/zvom.h"
#include "common/zvviews.h"
#include "blocks.h"
#include "editorfile.h"
#include "editorlog.h"
#include "finddialog.h"
#include "findreplacestate.h"
#include "gotolinedialog.h"
#include "languages.h"
#include "textlines.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/com/sink.h"
#include "platform/control/controlhost.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/sanitizer/slowdown.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/demoengine.h"
#include "platform/text/boundedmatch.h"
#include "platform/ui/qttexts.h"
#include "platform/ui/scriptedui.h"
#include "zveditorctrl.h"

namespace zv::editor::test {
namespace {

namespace fs = std::filesystem;

std::string str(const Bstr& b) { return b.toUtf8(); }

QString lines(int count)
{
    QStringList l;
    for (int i = 0; i < count; ++i) l << QStringLiteral("line %1").arg(i);
    return l.join('\n');
}

class EditorTest : public ::testing::Test {
protected:
    EditorTest()
    {
        previous_ = setLogHook([this](int code) { codes.push_back(code); });
        zv::test::unregisterProgId("ZVDialogs.DialogsMngr");
    }
    ~EditorTest() override
    {
        hosts.clear();
        editors.clear();
        if (app) app->Quit();
        app = nullptr;
        setLogHook(previous_);
    }

    ComPtr<IZVApplication> startEngine()
    {
        ComPtr<IZVApplication> a;
        EXPECT_EQ(zv::createInstance("ZVOM.Application", &a), S_OK);
        if (a) {
            EXPECT_EQ(a->Initialize(0, -1), S_OK);
        }
        return a;
    }
    // An editor in a shown host of a fixed size, bound to the engine when there is one.
    CZVEditorCtrl* editor(bool bind = true)
    {
        ComPtr<CZVEditorCtrl> e = CZVEditorCtrl::create();
        auto host = std::make_unique<zv::ControlHost>();
        host->resize(500, 300);
        EXPECT_TRUE(host->createControl(e->identity()));
        host->show();
        if (bind && app) {
            EXPECT_EQ(e->SetZorvane(app.get()), S_OK);
        }
        editors.push_back(e);
        hosts.push_back(std::move(host));
        return e.get();
    }
    // A copy of the Demo project, opened: its code language gives the comment token.
    fs::path openDemo() { return zv::test::openDemoCopy(app.get(), temp); }
    ComPtr<IOptionsData> options()
    {
        ComPtr<IDispatch> d;
        app->get_Options(d.put());
        return d ? d.as<IOptionsData>() : nullptr;
    }
    void setOption(const char* folder, const char* name, const char* value)
    {
        ASSERT_EQ(options()->put_item(Bstr(folder), Bstr(name), Bstr(value)), S_OK);
    }
    void setText(CZVEditorCtrl* e, const QString& text) { ASSERT_EQ(e->put_text(Bstr(text.toStdU16String())), S_OK); }

    zv::test::PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    zv::test::TempDir temp;
    ComPtr<IZVApplication> app;
    std::vector<int> codes;
    std::vector<ComPtr<CZVEditorCtrl>> editors;
    std::vector<std::unique_ptr<zv::ControlHost>> hosts;

private:
    std::function<void(int)> previous_;
};

// --- wiring -------------------------------------------------------------------

TEST_F(EditorTest, SetZorvaneBindsTheEngine)
{
    app = startEngine();
    CZVEditorCtrl* e = editor(false);
    EXPECT_EQ(e->SetZorvane(nullptr), S_OK);
    EXPECT_TRUE(codes.empty());
    // Not the application: the options store itself.
    EXPECT_EQ(e->SetZorvane(options().get()), E_POINTER);
    EXPECT_EQ(codes, std::vector<int>{29});
    codes.clear();
    EXPECT_EQ(e->SetZorvane(app.get()), S_OK);
    EXPECT_TRUE(codes.empty());
    // The window goes: its sink is disconnected without complaint.
    hosts.back()->destroyControl();
    EXPECT_TRUE(codes.empty());
}

TEST_F(EditorTest, AMissingServiceStopsTheWiring)
{
    struct Case {
        const char* missing;
        std::vector<int> codes;
    } cases[] = {{"ZVOptions.OptionsData", {31}}, {"ZVLang.ZVTranslations", {32}}};
    for (const Case& c : cases) {
        zv::test::PrivateHives own;
        zv::test::unregisterProgId(c.missing);
        app = startEngine();
        codes.clear();
        CZVEditorCtrl* e = editor();
        EXPECT_EQ(codes, c.codes) << c.missing;
        // The sink was never connected: undoing it at window destruction fails.
        codes.clear();
        hosts.back()->destroyControl();
        EXPECT_EQ(codes, std::vector<int>{19}) << c.missing;
        VARIANT_BOOL ok = VARIANT_TRUE;
        codes.clear();
        e->SetLang(Bstr("PHP"), &ok);
        if (c.codes == std::vector<int>{31}) {
            EXPECT_EQ(ok, VARIANT_FALSE);  // no options store
            EXPECT_EQ(codes, std::vector<int>{40});
        }
        hosts.clear();
        editors.clear();
        app->Quit();
        app = nullptr;
    }
}

TEST_F(EditorTest, CreatedByItsProgId)
{
    zv::ControlHost host;
    ASSERT_TRUE(host.createControl(QStringLiteral("ZVEDITOR.ZVEditorCtrl.1"))) << std::hex << host.lastError();
    EXPECT_TRUE(zv::isControlClass(CLSID_ZVEditor));
    EXPECT_TRUE(zv::isCreatableFromPages(CLSID_ZVEditor));
    EXPECT_NE(host.findChild<QFrame*>(QStringLiteral("_ZVEditHost")), nullptr);
    EXPECT_NE(host.findChild<QsciScintilla*>(QStringLiteral("_ZVEditCtrl")), nullptr);
    // Through its dispatch table, as a page's script calls it.
    ComPtr<IDispatch> d = host.queryControl<IDispatch>();
    ASSERT_TRUE(d);
    zv::disp::put(d.get(), u"text", Variant("a\nb"));
    EXPECT_EQ(str(zv::disp::get(d.get(), u"text").bstrVal()), "a\nb");
    // GetSel's two values come back through by-reference arguments.
    zv::disp::call(d.get(), u"SetSel", {Variant(int32_t(1)), Variant(int32_t(3))});
    EXPECT_EQ(zv::disp::get(d.get(), u"CursorPos").intValue(), 3);
    host.destroyControl();
}

// --- indexes, caret and events ---------------------------------------------------

TEST_F(EditorTest, IndexesCountUtf16Units)
{
    CZVEditorCtrl* e = editor(false);
    // é is two bytes in the editor and one unit here; CR LF counts twice.
    setText(e, QStringLiteral("\u00e9t\u00e9\r\nab\ncd"));
    struct Case {
        LONG put, get;
        int line, column;
    } cases[] = {{0, 0, 0, 0}, {2, 2, 0, 2}, {5, 5, 1, 0}, {6, 6, 1, 1}, {8, 8, 2, 0}, {10, 10, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(e->put_CursorPos(c.put), S_OK);
        LONG at = -1;
        e->get_CursorPos(&at);
        EXPECT_EQ(at, c.get) << c.put;
        EXPECT_EQ(e->view()->caretLineColumn(), (std::pair{c.line, c.column})) << c.put;
    }
    // An index beyond the text moves nothing.
    e->put_CursorPos(99);
    LONG at = -1;
    e->get_CursorPos(&at);
    EXPECT_EQ(at, 10);

    LONG s = -1, f = -1;
    EXPECT_EQ(e->GetSel(&s, &f), S_OK);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(0), LONG(0)));
    EXPECT_EQ(e->SetSel(1, 6, VARIANT_FALSE), S_OK);
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(1), LONG(6)));
    EXPECT_EQ(str(Bstr(e->view()->selectedText().toStdU16String())), "t\u00e9\r\na");
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(e->InsertText(-1, Bstr("<"), &ok), S_OK);  // the selection's start
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(e->InsertText(11, Bstr(">"), &ok), S_OK);  // the end of the text
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(e->InsertText(13, Bstr("x"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "\u00e9<t\u00e9\r\nab\ncd>");
    e->SetSel(2, 7, VARIANT_FALSE);
    e->ReplaceSel(Bstr("Z"), VARIANT_TRUE);
    e->get_text(&text);
    EXPECT_EQ(str(text), "\u00e9<Zb\ncd>");
}

TEST_F(EditorTest, CursorPosScrollsSevenLinesAboveTheTarget)
{
    CZVEditorCtrl* e = editor(false);
    setText(e, lines(300));
    EditView* v = e->view();
    ASSERT_GT(v->lastVisible(), 8);
    auto index = [v](int line, int column) { return v->indexOfPosition(v->positionOf(line, column)); };
    struct Case {
        int line;
        int top;
    } cases[] = {{100, 93}, {3, 0}, {95, 88}, {97, 88} /* visible: no scroll */};
    for (const Case& c : cases) {
        e->put_CursorPos(index(c.line, 2));
        EXPECT_EQ(v->firstVisible(), c.top) << c.line;
        EXPECT_EQ(v->caretLineColumn(), (std::pair{c.line, 2}));
    }
    // The last line shows, as far as the editor scrolls.
    e->put_CursorPos(index(299, 0));
    EXPECT_LE(v->firstVisible(), 292);
    EXPECT_GE(v->lastVisible(), 299);
    // The end of the text is a place like any other.
    e->put_CursorPos(v->textIndexLength());
    LONG at = 0;
    e->get_CursorPos(&at);
    EXPECT_EQ(at, v->textIndexLength());
    // An empty text: nothing happens.
    setText(e, QString());
    EXPECT_EQ(e->put_CursorPos(5), S_OK);
}

TEST_F(EditorTest, CaretEventsAndStatusText)
{
    app = startEngine();
    CZVEditorCtrl* a = editor();
    CZVEditorCtrl* b = editor();
    setText(a, QStringLiteral("one\ntwo"));
    setText(b, QStringLiteral("one\ntwo"));
    std::vector<LONG> seenA, seenB;
    int changed = 0;
    zv::EventConnection ca, cb;
    ca.connect(a->identity(), uuidof<_DZVEditorEvents>(), [&](DISPID id, std::vector<Variant>& args) {
        if (id == dispid::OnCursorPosChanged) seenA.push_back(args[0].intValue());
        if (id == dispid::OnChanged) ++changed;
        return S_OK;
    });
    cb.connect(b->identity(), uuidof<_DZVEditorEvents>(), [&](DISPID id, std::vector<Variant>& args) {
        if (id == dispid::OnCursorPosChanged) seenB.push_back(args[0].intValue());
        return S_OK;
    });
    a->put_CursorPos(6);
    a->put_CursorPos(6);  // the same index is reported once
    b->put_CursorPos(6);  // another editor's caret is its own
    EXPECT_EQ(seenA, std::vector<LONG>{6});
    EXPECT_EQ(seenB, std::vector<LONG>{6});
    ComPtr<IZVStatusBar> bar;
    app->get_StatusBar(bar.put());
    Variant status;
    bar->GetData(1, &status);
    EXPECT_EQ(str(status.bstrVal()), "Ln 2, Col 3");
    // Typing one character is one change.
    a->view()->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(a->view(), &key);
    EXPECT_EQ(changed, 1);
    Bstr text;
    a->get_text(&text);
    EXPECT_EQ(str(text), "one\ntwxo");
}

// --- languages and options ---------------------------------------------------------

TEST_F(EditorTest, LanguagesAreReadOnceAndShared)
{
    app = startEngine();
    openDemo();
    // A components folder of the test's own with one language file.
    const fs::path components = temp.path() / "Components";
    temp.write("Components/Editor/Fixture.ini", "[Editor]\nTabSize=6\n[Font]\nSize=11\n");
    setOption("paths", "components", components.string().c_str());
    CZVEditorCtrl* first = editor();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(first->SetLang(Bstr("Fixture"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(first->view()->config()->name, "Fixture");
    // The options override the file: the default tab width is 4.
    EXPECT_EQ(first->view()->config()->tabSize, 4);
    temp.write("Components/Editor/Fixture.ini", "[Font]\nFaceName=Changed\n");
    CZVEditorCtrl* second = editor();
    second->SetLang(Bstr("Fixture"), &ok);
    EXPECT_EQ(second->view()->config(), first->view()->config());
    EXPECT_NE(second->view()->config()->fontFace, "Changed");
    // A name that would leave the Editor folder is refused.
    codes.clear();
    EXPECT_EQ(first->SetLang(Bstr("../Fixture"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(codes, std::vector<int>{40});
}

TEST_F(EditorTest, SetLangFailures)
{
    CZVEditorCtrl* e = editor(false);
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(e->SetLang(Bstr("PHP"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(codes, std::vector<int>{40});
    EXPECT_TRUE(ui.calls().empty());

    // Without an open project there is no code language: the engine's text is shown.
    app = startEngine();
    codes.clear();
    CZVEditorCtrl* bound = editor();
    EXPECT_EQ(bound->SetLang(Bstr("PHP"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_TRUE(codes.empty());
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].caption, "Error");
    EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONERROR);
    Bstr last;
    app->get_LastError(&last);
    EXPECT_EQ(ui.calls()[0].text, str(last));
    // HTML needs no code language.
    EXPECT_EQ(bound->SetLang(Bstr("HTML"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(bound->view()->commentToken(), "//");
}

TEST_F(EditorTest, OptionsFollowChanges)
{
    app = startEngine();
    openDemo();
    CZVEditorCtrl* a = editor();
    CZVEditorCtrl* b = editor();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(a->SetLang(Bstr("PHP"), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    b->SetLang(Bstr("PHP"), &ok);
    std::shared_ptr<LanguageConfig> config = a->view()->config();
    EXPECT_EQ(config->fontFace, "Courier New");
    EXPECT_EQ(config->fontSize, 9);
    EXPECT_FALSE(a->view()->lineNumbers());

    setOption("CodeEditor", "Size", "14");
    EXPECT_EQ(config->fontSize, 14);
    EXPECT_EQ(b->view()->lexer()->font(styleOfGroup(config->textGroup)).pointSize(), 14);

    struct Case {
        const char* folder;
        const char* name;
        const char* value;
        std::function<bool()> holds;
    } cases[] = {
        {"CodeEditor", "LineNumeration", "tRUE", [&] { return a->view()->lineNumbers(); }},
        {"CodeEditor", "LineNumeration", "yes", [&] { return !a->view()->lineNumbers(); }},
        {"CodeEditor", "AutoIndent", "0", [&] { return config->autoIndent && a->view()->autoIndent(); }},
        {"CodeEditor", "AutoIndent", "false", [&] { return !config->autoIndent && !b->view()->autoIndent(); }},
        {"CodeEditor", "TabWidth", "8", [&] { return b->view()->tabWidth() == 8; }},
        {"CodeEditor", "TabWidth", "x", [&] { return b->view()->tabWidth() == 8; }},  // 0 keeps the width
        {"CodeEditor\\Syntax", "NormalTextForeground", "FF0000",
         [&] { return config->groups[config->textGroup].foreground == QColor(255, 0, 0); }},
        {"CodeEditor\\Syntax", "NormalTextForeground", "#FF0000",
         [&] { return config->groups[config->textGroup].foreground == QColor(0, 0, 0); }},
        {"codeeditor\\syntax", "ZorvaneBlocksBackground", "102030",
         [&] { return a->view()->blockBackground() == QColor(0x10, 0x20, 0x30); }},
    };
    for (const Case& c : cases) {
        setOption(c.folder, c.name, c.value);
        EXPECT_TRUE(c.holds()) << c.folder << "/" << c.name << "=" << c.value;
    }
    // Another subfolder does not make the editor read its options again.
    config->fontSize = 30;
    setOption("general", "Internationalization", "1");
    EXPECT_EQ(config->fontSize, 30);
}

TEST_F(EditorTest, TextIsColouredFromTheLanguageFile)
{
    app = startEngine();
    openDemo();
    CZVEditorCtrl* e = editor();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(e->SetLang(Bstr("PHP"), &ok), S_OK);
    setText(e, QStringLiteral("/* a\nb */ echo \"x\"; // c\n$n = 12;"));
    EditView* v = e->view();
    v->SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    const LanguageConfig& c = *v->config();
    auto styleAt = [&](int line, int column) {
        return int(v->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, v->positionOf(line, column)));
    };
    struct Case {
        int line, column, group;
    } cases[] = {{0, 0, c.group("Comment")}, {1, 0, c.group("Comment")},  {1, 5, c.group("Keyword")},
                 {1, 10, c.group("String")}, {1, 16, c.group("Comment")}, {2, 5, c.numberGroup},
                 {2, 3, c.operatorGroup}};
    for (const Case& k : cases)
        EXPECT_EQ(styleAt(k.line, k.column), styleOfGroup(k.group)) << k.line << "," << k.column;
}

// --- blocks -----------------------------------------------------------------------

TEST_F(EditorTest, BlocksOfGeneratedCode)
{
    app = startEngine();
    const fs::path folder = openDemo();
    ComPtr<IZVProject> project;
    app->get_Project(project.put());
    ComPtr<IZVPages> pages;
    project->get_Pages(pages.put());
    ComPtr<IZVPage> page;
    ASSERT_EQ(pages->Open(Bstr((folder / "Products/Edit.zvp").string()), page.put()), S_OK);
    ASSERT_EQ(page->generate(), S_OK);
    const std::string code = zv::test::readFile(folder / "Products/Edit.php");

    CZVEditorCtrl* e = editor();
    hosts.back()->resize(500, 2000);  // every line visible
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(e->SetLang(Bstr("PHP"), &ok), S_OK);
    EXPECT_EQ(e->view()->commentToken(), "//");  // the project's code language
    setText(e, QString::fromStdString(code));
    EXPECT_TRUE(e->view()->blocks().empty());
    e->put_EnableZVBlocks(VARIANT_TRUE);
    const std::map<int, int> all = e->view()->blocks();
    EXPECT_GE(all.size(), 4u);

    ok = VARIANT_FALSE;
    EXPECT_EQ(e->NavigateBlock(Bstr("Product_BeforeUpdate"), Bstr("7"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    const int line = e->view()->caretLineColumn().first;
    EXPECT_TRUE(e->view()->lineText(line).startsWith(QStringLiteral("//Product_BeforeUpdate @7-")));
    ASSERT_TRUE(all.count(line));
    EXPECT_EQ(e->NavigateBlock(Bstr("Product_BeforeUpdate"), Bstr("1"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);

    // An edited body loses its colour; putting it back brings it again.
    const int bodyLine = line + 1;
    const QString body = e->view()->lineText(bodyLine);
    e->view()->insertAt(QStringLiteral("x"), bodyLine, 0);
    e->view()->rebuildBlocks();
    EXPECT_FALSE(e->view()->blocks().count(line));
    e->view()->setSelection(bodyLine, 0, bodyLine, 1);
    e->view()->removeSelectedText();
    e->view()->insertAt(QStringLiteral(" \t"), bodyLine, 0);  // blanks do not count
    e->view()->rebuildBlocks();
    EXPECT_TRUE(e->view()->blocks().count(line));

    e->put_EnableZVBlocks(VARIANT_FALSE);
    EXPECT_TRUE(e->view()->blocks().empty());
    EXPECT_TRUE(e->isDirty());

    // A code file of the page gives its own comment token; another object leaves it.
    e->view()->setCommentToken(QStringLiteral("'"));
    EXPECT_EQ(e->SetContextObject(page.as<IDispatch>().get()), S_OK);
    EXPECT_EQ(e->view()->commentToken(), "'");
    ComPtr<IZVDocument> document;
    ASSERT_EQ(page->get_Document(document.put()), S_OK);
    Variant item;
    ASSERT_EQ(document->get_Item(Variant(int32_t(1)), &item), S_OK);
    ASSERT_EQ(item.vt(), VT_DISPATCH);
    EXPECT_EQ(e->SetContextObject(item.pdispVal()), S_OK);
    EXPECT_EQ(e->view()->commentToken(), "//");
}

// --- commands, keys and dialogs ------------------------------------------------------

TEST_F(EditorTest, CommandStatusFollowsTheText)
{
    CZVEditorCtrl* e = editor(false);
    auto status = [&](LONG cmd) {
        LONG s = 0;
        e->QueryStatus(cmd, &s);
        return s;
    };
    EXPECT_EQ(status(DECMD_SELECTALL), 1);
    setText(e, QStringLiteral("hello world"));
    EXPECT_EQ(status(DECMD_COPY), 1);
    EXPECT_EQ(status(VIEWCMD_GOTO), 3);
    e->SetSel(0, 5, VARIANT_FALSE);
    EXPECT_EQ(status(DECMD_COPY), 3);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    e->view()->setReadOnly(true);
    EXPECT_EQ(status(DECMD_PASTE), 1);
    EXPECT_EQ(status(VIEWCMD_READONLY), 3);
    e->view()->setReadOnly(false);
    EXPECT_EQ(status(DECMD_PASTE), 3);
    EXPECT_EQ(status(9999), 1);
    Variant out(int32_t(5));
    EXPECT_EQ(e->ExecCommand(9999, 0, Variant(), &out), S_OK);
    EXPECT_EQ(out.vt(), VT_EMPTY);
    // Copy with nothing selected leaves the clipboard alone.
    e->SetSel(0, 0, VARIANT_FALSE);
    e->ExecCommand(DECMD_COPY, 0, Variant(), &out);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    e->SetSel(0, 5, VARIANT_FALSE);
    e->ExecCommand(DECMD_CUT, 0, Variant(), &out);
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    EXPECT_EQ(status(DECMD_UNDO), 3);
    e->ExecCommand(DECMD_UNDO, 0, Variant(), &out);
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "hello world");
    EXPECT_EQ(status(DECMD_REDO), 3);
}

TEST_F(EditorTest, KeysAndGutter)
{
    CZVEditorCtrl* e = editor(false);
    EditView* v = e->view();
    setText(e, QStringLiteral("0123456789ab\nsecond"));
    auto press = [&](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent k(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(v, &k);
        return k.isAccepted();
    };
    e->SetSel(3, 9, VARIANT_FALSE);
    press(Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(v->hasSelectedText());
    EXPECT_EQ(v->caretLineColumn(), (std::pair{0, 9}));
    e->SetSel(3, 9, VARIANT_FALSE);
    press(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(v->caretLineColumn(), (std::pair{0, 3}));
    e->SetSel(3, 9, VARIANT_FALSE);
    press(Qt::Key_Right, Qt::ShiftModifier);
    LONG s = 0, f = 0;
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(3), LONG(10)));
    e->put_CursorPos(5);
    press(Qt::Key_Backspace, Qt::ShiftModifier);
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "012356789ab\nsecond");
    EXPECT_FALSE(press(Qt::Key_F9, Qt::NoModifier));  // left to the host

    // A context menu is the host's: the control reports where it was asked for.
    std::vector<std::vector<Variant>> menus;
    zv::EventConnection events;
    events.connect(e->identity(), uuidof<_DZVEditorEvents>(), [&](DISPID id, std::vector<Variant>& args) {
        if (id == dispid::OnContextMenu) menus.push_back(args);
        return S_OK;
    });
    const QPoint inside(v->viewport()->width() - 5, 3);  // right of the first line's end
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, inside, v->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(v->viewport(), &mouse);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0][1].intValue(), v->viewport()->mapToGlobal(inside).x());
    EXPECT_EQ(menus[0][2].intValue(), v->viewport()->mapToGlobal(inside).y());
    EXPECT_EQ(v->caretLineColumn(), (std::pair{0, 11}));  // the caret went to the clicked place
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(v->viewport(), &keyboard);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_NE(menus[1][1].intValue(), -1);

    v->setLineNumbers(true);
    setText(e, lines(1000));
    // Four digits of 5 pixels, or what four digits take in the font that stands for a missing Tahoma.
    const int fourDigits = std::max(
        20, QFontMetrics(v->gutterFont()).horizontalAdvance(QStringLiteral("9999")) + EditView::kGutterPadding);
    EXPECT_EQ(v->gutterPixels(), fourDigits);
    EXPECT_EQ(v->marginWidth(0), fourDigits);
    setText(e, lines(3));
    EXPECT_EQ(v->marginWidth(0), 15);
}

TEST_F(EditorTest, FindNextAndReplaceAll)
{
    CZVEditorCtrl* e = editor(false);
    setText(e, QStringLiteral("foo bar\nx foo\nfood"));
    FindReplaceState& st = FindReplaceState::forThisThread();
    st = FindReplaceState{};
    st.findText = QStringLiteral("foo");
    st.wholeWord = true;
    e->put_CursorPos(0);
    ASSERT_TRUE(e->view()->findNext());
    LONG s = 0, f = 0;
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(0), LONG(3)));
    ASSERT_TRUE(e->view()->findNext());
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(10), LONG(13)));
    // "food" is no whole word: the end is reported and the selection goes.
    EXPECT_FALSE(e->view()->findNext());
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Cannot find the string 'foo'.");
    EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_FALSE(e->view()->hasSelectedText());
    // Find next with no search text takes the selection.
    st.findText.clear();
    st.wholeWord = false;
    e->SetSel(4, 7, VARIANT_FALSE);
    Variant out;
    e->ExecCommand(VIEWCMD_FINDNEXT, 0, Variant(), &out);
    EXPECT_EQ(st.findText, "bar");

    st.findText = QStringLiteral("foo");
    st.replaceText = QStringLiteral("baz");
    EXPECT_EQ(e->view()->markAll(), 3);
    EXPECT_EQ(e->view()->markedCount(), 3);
    EXPECT_EQ(e->view()->replaceAll(), 3);
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "baz bar\nx baz\nbazd");
    st = FindReplaceState{};
}

// A pattern that matches the empty text is found at each of its places in turn,
// a character further after each empty match, to the end of the text.
TEST_F(EditorTest, EmptyMatchesAreFoundOneAfterAnother)
{
    CZVEditorCtrl* e = editor(false);
    FindReplaceState& st = FindReplaceState::forThisThread();
    struct Case {
        const char *text, *pattern;
        std::vector<std::pair<LONG, LONG>> found;
    };
    const Case cases[] = {
        {"ab\ncd", "$", {{2, 2}, {5, 5}}},
        {"axxb\nc", "x*", {{0, 0}, {1, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        {"\U0001F600\r\n", "(?=.)|^", {{0, 0}, {4, 4}}},
    };
    for (const Case& c : cases) {
        setText(e, QString::fromUtf8(c.text));
        st = FindReplaceState{};
        st.regex = true;
        st.findText = QString::fromUtf8(c.pattern);
        e->put_CursorPos(0);
        ui.clear();
        std::vector<std::pair<LONG, LONG>> found;
        while (found.size() < 10 && e->view()->findNext()) {
            LONG s = e->view()->caretIndex(), f = s;
            if (e->view()->hasSelectedText()) e->GetSel(&s, &f);
            found.emplace_back(s, f);
        }
        EXPECT_EQ(found, c.found) << c.pattern;
        ASSERT_EQ(ui.calls().size(), 1u) << c.pattern;
        EXPECT_EQ(ui.calls()[0].text, "Cannot find the string '" + std::string(c.pattern) + "'.");
    }
    st = FindReplaceState{};
}

// A pattern that reads where the search starts ("\\G") or ends it for every later
// start position ("(*COMMIT)", "(*SKIP)") finds what one PCRE2 call from the cursor
// finds: nothing, in these texts.
TEST_F(EditorTest, APatternThatReadsItsStartIsSearchedFromTheCursor)
{
    CZVEditorCtrl* e = editor(false);
    FindReplaceState& st = FindReplaceState::forThisThread();
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"xa",   "\\Ga|b"},
        {"acab", "a(*COMMIT)b"},
        {"aab",  "aa(*SKIP)x|ab"},
    };
    // clang-format on
    for (const auto& [text, pattern] : cases) {
        setText(e, QString::fromUtf8(text));
        st = FindReplaceState{};
        st.regex = true;
        st.findText = QString::fromUtf8(pattern);
        e->put_CursorPos(0);
        ui.clear();
        EXPECT_FALSE(e->view()->findNext()) << pattern;
        ASSERT_EQ(ui.calls().size(), 1u) << pattern;
        EXPECT_EQ(ui.calls()[0].text, "Cannot find the string '" + std::string(pattern) + "'.");
    }
    st = FindReplaceState{};
}

TEST_F(EditorTest, FindDialogFromTheKeyboard)
{
    CZVEditorCtrl* e = editor(false);
    setText(e, QStringLiteral("foo bar\nbar"));
    FindReplaceState& st = FindReplaceState::forThisThread();
    st = FindReplaceState{};
    e->put_CursorPos(0);
    bool wasOpen = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* d = qobject_cast<FindDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        timer->stop();
        timer->deleteLater();
        wasOpen = st.dialog == d;
        d->findChild<QComboBox*>()->setCurrentText(QStringLiteral("bar"));
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Find Next")) b->click();
        d->reject();
    });
    timer->start();
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(e->view(), &ctrlF);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(st.dialog);
    LONG s = 0, f = 0;
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(4), LONG(7)));
    EXPECT_EQ(st.findHistory.value(0), "bar");
    // Find next goes on from the selection with what the dialog remembered.
    Variant out;
    e->ExecCommand(VIEWCMD_FINDNEXT, 0, Variant(), &out);
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(8), LONG(11)));
    st = FindReplaceState{};
}

TEST_F(EditorTest, GoToLine)
{
    app = startEngine();
    CZVEditorCtrl* e = editor();
    setText(e, lines(40));
    // Answers the dialog once it shows: each entry is typed, then OK is pressed.
    auto answer = [&](std::vector<QString> entries, bool cancelAtEnd) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, entries, cancelAtEnd]() mutable {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<GoToLineDialog*>(w);
                if (!d || !d->isVisible()) continue;
                timer->stop();
                timer->deleteLater();
                for (const QString& text : entries) {
                    d->edit()->setText(text);
                    d->accept();
                }
                if (cancelAtEnd && d->isVisible()) d->reject();
                return;
            }
        });
        timer->start();
    };
    Variant out;
    answer({QStringLiteral(" 12 ")}, false);
    e->ExecCommand(VIEWCMD_GOTO, 0, Variant(), &out);
    EXPECT_EQ(e->view()->caretLineColumn(), (std::pair{11, 0}));

    answer({QStringLiteral("1x2"), QString(), QStringLiteral("0")}, false);
    e->ExecCommand(VIEWCMD_GOTO, 0, Variant(), &out);
    EXPECT_EQ(e->view()->caretLineColumn(), (std::pair{11, 0}));  // 0 moves nothing
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONERROR);
    ComPtr<IDispatch> d;
    app->get_Translations(d.put());
    Bstr expected;
    d.as<IZVTranslations>()->get_resourceString(Bstr("ED_INVALIDLINENUMBER"), &expected);
    EXPECT_EQ(ui.calls()[0].text, str(expected));
    EXPECT_FALSE(ui.calls()[0].text.empty());
}

// The Find, Replace and Go To Line dialogs keep their English texts, their buttons with them, also where
// the program has Qt's standard buttons translated.
TEST_F(EditorTest, TheEditorsDialogsShowOneLanguage)
{
    zv::ui::QtTexts german([](std::string_view key) -> std::optional<std::string> {
        if (key == "Button_OK") return "OK (de)";
        if (key == "Button_Cancel") return "Abbrechen";
        return std::nullopt;
    });
    QCoreApplication::installTranslator(&german);
    CZVEditorCtrl* e = editor(false);
    auto buttonsOf = [](QWidget& dialog) {
        QStringList texts;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text();
        texts.sort();
        return texts;
    };
    GoToLineDialog goTo(1, {});
    EXPECT_EQ(buttonsOf(goTo), (QStringList{"Cancel", "OK"}));
    FindDialog find(e->view(), false, QString());
    EXPECT_EQ(buttonsOf(find), (QStringList{"&Find Next", "&Mark All", "Cancel"}));
    FindDialog replace(e->view(), true, QString());
    EXPECT_EQ(buttonsOf(replace), (QStringList{"&Find Next", "&Replace", "Cancel", "Replace &All"}));
    // Qt's standard button itself is translated: the dialogs do not use it.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    QCoreApplication::removeTranslator(&german);
}

// A pasted pattern of thousands of letters, searched once, stays in the Find and Replace dialogs' history and
// fills their boxes when they open again: the dialogs stay as wide as the screen holds, so their buttons stay on it.
TEST_F(EditorTest, ALongSearchedPatternKeepsTheFindDialogsOnTheScreen)
{
    CZVEditorCtrl* e = editor(false);
    FindReplaceState& st = FindReplaceState::forThisThread();
    const FindReplaceState before = st;
    const QString pattern = QStringLiteral("[ab]*").repeated(3000);
    st.remember(pattern, &pattern);
    const int screen = QApplication::primaryScreen()->availableGeometry().width();
    for (const bool replace : {false, true}) {
        FindDialog d(e->view(), replace, pattern);
        EXPECT_LE(d.sizeHint().width(), screen) << replace;
        EXPECT_LE(d.minimumSizeHint().width(), screen) << replace;
        EXPECT_EQ(d.findChild<QComboBox*>()->currentText(), pattern) << replace;
    }
    st = before;
}

TEST_F(EditorTest, SaveAndLoadFiles)
{
    CZVEditorCtrl* e = editor(false);
    setText(e, QStringLiteral("caf\u00e9\n"));
    VARIANT_BOOL m = VARIANT_FALSE, ok = VARIANT_FALSE;
    e->get_modified(&m);
    EXPECT_EQ(m, VARIANT_TRUE);
    const fs::path file = temp.path() / "out.php";
    EXPECT_EQ(e->SaveFile(Bstr(file.string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(zv::test::readFile(file), "caf\u00e9\n");
    e->get_modified(&m);
    EXPECT_EQ(m, VARIANT_FALSE);

    const fs::path locked = temp.write("locked.php", "old");
    fs::permissions(locked, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(e->LoadFile(Bstr(locked.string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "old");
    EXPECT_EQ(e->LoadFile(Bstr((temp.path() / "none.php").string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

// --- faults found in use -------------------------------------------------------------

// The text property goes by length both ways: a NUL and what follows it stay.
TEST_F(EditorTest, TextWithANulComesBackWhole)
{
    CZVEditorCtrl* e = editor(false);
    const std::u16string withNul(u"a\0b\u00e9\nc", 6);
    ASSERT_EQ(e->put_text(Bstr(withNul)), S_OK);
    Bstr text;
    ASSERT_EQ(e->get_text(&text), S_OK);
    EXPECT_EQ(std::u16string(text.view()), withNul);
}

TEST_F(EditorTest, IndexesBetweenTheHalvesOfASurrogatePairNameNoCharacter)
{
    CZVEditorCtrl* e = editor(false);
    // From the line index: "ab\r\ncé\nx", line ends count as they stand, é is one unit.
    setText(e, QStringLiteral("ab\r\nc\u00e9\nx"));
    using Pos = std::optional<std::pair<int, int>>;
    struct Case {
        int index;
        Pos expected;
    } cases[] = {
        // clang-format off
        {0, std::pair{0, 0}}, {2, std::pair{0, 2}}, {3, std::pair{0, 2}},  // inside CR LF: end of line 0
        {4, std::pair{1, 0}}, {6, std::pair{1, 2}}, {7, std::pair{2, 0}},  {8, std::pair{2, 1}},
        {9, std::nullopt},    {-1, std::nullopt},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(e->view()->lineColumnOfIndex(c.index), c.expected) << c.index;

    // "a" then U+1F600 (two units) then "b": index 2 falls between the two units.
    setText(e, QStringLiteral("a\U0001F600b\nc"));
    e->put_CursorPos(4);
    e->put_CursorPos(2);
    LONG at = -1;
    e->get_CursorPos(&at);
    EXPECT_EQ(at, 4);  // the caret stays
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(e->InsertText(2, Bstr("x"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    e->SetSel(1, 3, VARIANT_FALSE);
    EXPECT_EQ(e->SetSel(2, 4, VARIANT_FALSE), S_OK);
    LONG s = -1, f = -1;
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(1), LONG(3)));
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "a\U0001F600b\nc");
    // Whole characters still convert both ways.
    e->put_CursorPos(3);
    e->get_CursorPos(&at);
    EXPECT_EQ(at, 3);
    EXPECT_EQ(e->InsertText(5, Bstr("y"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    e->get_text(&text);
    EXPECT_EQ(str(text), "a\U0001F600b\nyc");
}

TEST_F(EditorTest, ReplaceWithLookaroundsAndGroupsReplacesAtTheMatch)
{
    CZVEditorCtrl* e = editor(false);
    FindReplaceState& st = FindReplaceState::forThisThread();
    struct Case {
        const char *pattern, *with, *expected;
    } cases[] = {
        {"(?<=\\$)(\\w+)", "v_\\1", "$v_a = $v_b + c;"},  // lookbehind and a group
        {"\\w+(?= =)", "x", "$x = $b + c;"},              // lookahead
        {"(\\$)(\\w)", "\\2\\1", "a$ = b$ + c;"},
    };
    for (const Case& c : cases) {
        setText(e, QStringLiteral("$a = $b + c;"));
        st = FindReplaceState{};
        st.regex = true;
        st.findText = QString::fromUtf8(c.pattern);
        st.replaceText = QString::fromUtf8(c.with);
        e->view()->replaceAll();
        Bstr text;
        e->get_text(&text);
        EXPECT_EQ(str(text), c.expected) << c.pattern;
    }
    // Replace: the selected match is replaced in place, then the next one is found.
    setText(e, QStringLiteral("$a = $b + c;"));
    st = FindReplaceState{};
    st.regex = true;
    st.findText = QStringLiteral("(?<=\\$)\\w+");
    st.replaceText = QStringLiteral("z");
    e->put_CursorPos(0);
    ASSERT_TRUE(e->view()->findNext());
    e->view()->replaceCurrent();
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "$z = $b + c;");
    LONG s = 0, f = 0;
    e->GetSel(&s, &f);
    EXPECT_EQ(std::pair(s, f), std::pair(LONG(6), LONG(7)));
    EXPECT_TRUE(ui.calls().empty());
    st = FindReplaceState{};
}

// Replace All finds every match in the text as it stands, then replaces them:
// nothing it wrote is matched again, and an anchored pattern matches once per line.
TEST_F(EditorTest, ReplaceAllMatchesTheOriginalText)
{
    CZVEditorCtrl* e = editor(false);
    FindReplaceState& st = FindReplaceState::forThisThread();
    struct Case {
        const char *text, *pattern, *with;
        bool regex;
        const char* expected;
        int count;
    };
    // clang-format off
    const Case cases[] = {
        {"abbb",              "(?<=a)b", "a",   true,  "aabb",            1},
        {"xxx\nxx",           "^x",      "",    true,  "xx\nx",           2},
        {"   a\n  b",         "^ ",      "",    true,  "  a\n b",         2},
        {"ab ab",             "(a)(b)",  "\\2\\1", true, "ba ba",          2},
        {"aa",                "a",       "aa",  false, "aaaa",            2},
        {"aaaa",              "aa",      "a",   false, "aa",              2},
        {"caf\u00e9 caf\u00e9", "\u00e9",  "e",   false, "cafe cafe",       2},
        // Empty matches count too, one character after another.
        {"axxb",              "x*",      "-",   true,  "-a--b-",          4},
        {"ab\ncd\r\n",        "$",       ";",   true,  "ab;\ncd;\r\n;",    3},
        {"\U0001F600",        "(?=.)|$", "|",   true,  "|\U0001F600|",     2},
        // Groups counted in the line's UTF-16 units after a character outside the BMP; an unset group is empty.
        {"\U0001F600\u00e91 \u00e922", "(\u00e9)(\\d+)", "\\2\\1", true, "\U0001F6001\u00e9 22\u00e9", 2},
        {"ab",                "(a)|b",   "[\\1]", true, "[a][]",          2},
        {"a|b",               "a|b",     "<\\0>", true, "<a>|<b>",        2},
    };
    // clang-format on
    // However many matches, Replace All is one change of the text.
    int changes = 0;
    zv::EventConnection events;
    events.connect(e->identity(), uuidof<_DZVEditorEvents>(), [&](DISPID id, std::vector<Variant>&) {
        if (id == dispid::OnChanged) ++changes;
        return S_OK;
    });
    for (const Case& c : cases) {
        setText(e, QString::fromUtf8(c.text));
        st = FindReplaceState{};
        st.matchCase = true;
        st.regex = c.regex;
        st.findText = QString::fromUtf8(c.pattern);
        st.replaceText = QString::fromUtf8(c.with);
        changes = 0;
        EXPECT_EQ(e->view()->replaceAll(), c.count) << c.pattern;
        EXPECT_LE(changes, 2) << c.pattern;  // the old text out, the new one in
        Bstr text;
        e->get_text(&text);
        EXPECT_EQ(str(text), c.expected) << c.pattern;
        // One undo takes the whole replacement back.
        e->view()->undo();
        e->get_text(&text);
        EXPECT_EQ(str(text), c.text) << c.pattern;
    }
    EXPECT_TRUE(ui.calls().empty());
    st = FindReplaceState{};
}

TEST_F(EditorTest, APathologicalPatternStopsWithAMessage)
{
    CZVEditorCtrl* e = editor(false);
    FindReplaceState& st = FindReplaceState::forThisThread();
    const std::string slow = "the pattern takes too long on this text";
    const std::string memory = "the pattern needs more memory than it may have on this text";
    struct Case {
        QString text;
        std::string pattern;
        std::vector<std::string> said;  // why the search stopped: any of these
    };
    QString blocks;
    for (int i = 0; i < 40000; ++i) blocks += QString(16, QLatin1Char('a')) + QLatin1Char('b');
    auto repeated = [](const char* piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    const Case cases[] = {
        // A "b" on the line keeps the matcher from giving up at once: every way of splitting the "a"s is tried.
        {QString(3000, QLatin1Char('a')) + QStringLiteral("!b\nab"), "(a+)+b", {slow}},
        // Each step of the back-reference compares what the group holds: few steps, a long time.
        {QString(300000, QLatin1Char('a')) + QStringLiteral("bz\nab"), "(.*)\\1z", {slow}},
        // Start positions that pass by an optional group, then backtrack.
        {blocks + QStringLiteral("c\nab"), "(z+)?(a+a+)+c", {slow}},
        // A short repeated group run through a line of 1 MB: time or memory ends it, whichever comes first
        // (about as soon, on a machine of today), and the message says which.
        {QString(1 << 20, QLatin1Char('a')) + QStringLiteral("b\nab"), "(?:a|aa)+$", {slow, memory}},
        // A pattern whose forms that keep the time exceed what the matcher holds: said at once, matching text or not.
        {QStringLiteral("abab\nab"),
         repeated("[ab]*", 3000),
         {"the pattern is too large to search within a time limit"}},
        // One larger than the matcher holds at all, on a text full of what it matches: said the same.
        {QString(200000, QLatin1Char('a')) + QStringLiteral("\nab"),
         std::string(70000, 'a'),
         {"the pattern is too large to search within a time limit"}},
        // One that does not compile: the matcher's own words.
        {QStringLiteral("abab\nab"), "a(b", {"the pattern is not valid: missing closing parenthesis at character 3"}},
        // One PCRE2 stops with an error of its own while searching (a recursion that loops).
        {QStringLiteral("abab\nab"), "(?R)", {"the matcher stopped with an error on this text"}},
    };
    for (const Case& c : cases) {
        setText(e, c.text);
        st = FindReplaceState{};
        st.regex = true;
        st.findText = QString::fromStdString(c.pattern);
        e->put_CursorPos(0);
        ui.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(e->view()->findNext()) << c.pattern;
        EXPECT_LT(clock.elapsed(), kSearchBudgetMs + (zv::text::kDeadlineMargin * zv::test::kSanitizerSlowdown).count())
            << c.pattern;
        ASSERT_EQ(ui.calls().size(), 1u) << c.pattern;
        // The message shows the start of a long pattern: the reason and the box's button stay on the screen.
        const std::string shown = c.pattern.size() <= 80 ? c.pattern : c.pattern.substr(0, 80) + "\u2026";
        const std::string prefix = "The search for '" + shown + "' was stopped: ";
        std::vector<std::string> said;
        for (const std::string& why : c.said) said.push_back(prefix + why + ".");
        EXPECT_NE(std::find(said.begin(), said.end(), ui.calls()[0].text), said.end()) << ui.calls()[0].text;
        // A pattern that ends quickly is found as before, past a long line.
        st.findText = QStringLiteral("a+b");
        EXPECT_TRUE(e->view()->findNext()) << c.pattern;
    }
    st = FindReplaceState{};
}

TEST_F(EditorTest, BytesThatAreNotUtf8ComeBackAsTheyWere)
{
    CZVEditorCtrl* e = editor(false);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Windows-1252: e acute, the euro sign and a curly quote; saved in the code page it came in.
    const std::string latin = "caf\xe9 \x80 \x96x\r\n";
    const fs::path file = temp.write("latin.php", latin);
    ASSERT_EQ(e->LoadFile(Bstr(file.string()), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    Bstr text;
    e->get_text(&text);
    EXPECT_EQ(str(text), "caf\u00e9 \u20ac \u2013x\r\n");
    e->view()->insertAt(QStringLiteral("\u00fc"), 0, 0);
    ASSERT_EQ(e->SaveFile(Bstr(file.string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(zv::test::readFile(file), "\xfc" + latin);
    // A character the code page has no byte for: nothing is written, the user is told.
    e->view()->insertAt(QStringLiteral("\u4e2d"), 0, 0);
    EXPECT_EQ(e->SaveFile(Bstr(file.string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(zv::test::readFile(file), "\xfc" + latin);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_NE(ui.calls()[0].text.find("Windows-1252"), std::string::npos);
    // UTF-8 stays UTF-8, a NUL byte and what follows it too.
    const std::string utf8Bytes = std::string("caf\xc3\xa9\n\0tail\n", 12);
    const fs::path utf8 = temp.write("utf8.php", utf8Bytes);
    ASSERT_EQ(e->LoadFile(Bstr(utf8.string()), &ok), S_OK);
    ASSERT_EQ(e->SaveFile(Bstr(utf8.string()), &ok), S_OK);
    EXPECT_EQ(zv::test::readFile(utf8), utf8Bytes);
}

// A block of an older Windows-1252 file carries the CRC of its body in that code
// page: loaded from the file, it is shaded as the same block in UTF-8 is.
TEST_F(EditorTest, BlocksOfAWindows1252FileAreShaded)
{
    CZVEditorCtrl* e = editor(false);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", crc32("$t='Caf\xe9';"));
    const std::string latin = std::string("<?php\n//Title @3-") + crc + "\n$t = 'Caf\xe9';\n//End Title\n?>\n";
    const std::string utf8 = "<?php\n//Title @3-" +
                             QStringLiteral("%1")
                                 .arg(blockCrc(QStringLiteral("$t='Caf\u00e9';")), 8, 16, QLatin1Char('0'))
                                 .toUpper()
                                 .toStdString() +
                             "\n$t = 'Caf\u00e9';\n//End Title\n?>\n";
    for (const std::string& bytes : {latin, utf8}) {
        const fs::path file = temp.write("title.php", bytes);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(e->LoadFile(Bstr(file.string()), &ok), S_OK);
        e->view()->setCommentToken(QStringLiteral("//"));
        e->put_EnableZVBlocks(VARIANT_TRUE);
        e->view()->rebuildBlocks();
        EXPECT_EQ(e->view()->blocks(), (std::map<int, int>{{1, 3}})) << bytes;
        e->put_EnableZVBlocks(VARIANT_FALSE);
    }
}

TEST_F(EditorTest, OnlyRegularFilesOfABoundedSizeAreLoaded)
{
    CZVEditorCtrl* e = editor(false);
    setText(e, QStringLiteral("kept"));
    const fs::path fifo = temp.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = temp.path() / "big.php";
    {
        std::ofstream out(big);
        out.seekp(kMaxFileBytes);
        out.put('x');  // sparse: one byte more than allowed
    }
    for (const fs::path& p : {fifo, fs::path("/dev/zero"), temp.path(), big}) {
        ui.clear();
        VARIANT_BOOL ok = VARIANT_TRUE;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(e->LoadFile(Bstr(p.string()), &ok), S_OK);
        EXPECT_LT(clock.elapsed(), 5000) << p;
        EXPECT_EQ(ok, VARIANT_FALSE) << p;
        ASSERT_EQ(ui.calls().size(), 1u) << p;
        EXPECT_NE(ui.calls()[0].text.find(p.string()), std::string::npos);
        Bstr text;
        e->get_text(&text);
        EXPECT_EQ(str(text), "kept");
    }
}

TEST_F(EditorTest, ReadOnlyFilesAreRefusedByTheirModeAndSavesKeepTheMode)
{
    CZVEditorCtrl* e = editor(false);
    setText(e, QStringLiteral("new"));
    VARIANT_BOOL ok = VARIANT_TRUE;
    // Refused by its mode bits, also for the superuser (the tests run as root on CI).
    const fs::path locked = temp.write("locked.php", "old");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    EXPECT_EQ(e->SaveFile(Bstr(locked.string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text,
              "The file '" + locked.string() + "' exists and is read-only. Please save to a different filename.");
    EXPECT_EQ(zv::test::readFile(locked), "old");
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all, fs::perms(0444));
    // A writable file keeps its own mode.
    const fs::path shared = temp.write("shared.php", "old");
    fs::permissions(shared, fs::perms(0660), fs::perm_options::replace);
    EXPECT_EQ(e->SaveFile(Bstr(shared.string()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(zv::test::readFile(shared), "new");
    EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all, fs::perms(0660));
}

TEST_F(EditorTest, SmallerFaults)
{
    app = startEngine();
    CZVEditorCtrl* e = editor();
    // Enter writes the line end the text uses.
    for (const auto& [text, eol] : {std::pair{"a\r\nb", "\r\n"}, std::pair{"a\nb", "\n"}, std::pair{"a\rb", "\r"}}) {
        setText(e, QString::fromUtf8(text));
        e->put_CursorPos(1);
        QTest::keyClick(e->view(), Qt::Key_Return);
        Bstr got;
        e->get_text(&got);
        EXPECT_EQ(str(got), std::string("a") + eol + std::string(text).substr(1)) << text;
    }
    // The gutter holds the numbers in whatever font stands for the missing face.
    setText(e, lines(120));
    e->view()->setLineNumbers(true);
    const int needed = QFontMetrics(e->view()->gutterFont()).horizontalAdvance(QStringLiteral("120"));
    EXPECT_GE(e->view()->SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, 0UL), needed + EditView::kGutterPadding);
    // A failing query other than "no such interface" is passed on.
    struct Failing final : IDispatch {
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            *ppv = nullptr;
            if (riid == uuidof<IZVContextObject>()) return E_OUTOFMEMORY;
            if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
        HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(REFIID, const char16_t* const*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, Variant*, EXCEPINFO*, UINT*) override
        {
            return E_NOTIMPL;
        }
    } failing;
    EXPECT_EQ(e->SetContextObject(&failing), E_OUTOFMEMORY);
    // The go-to-line box takes typed digits only.
    GoToLineDialog dialog(1, {});
    dialog.show();
    dialog.edit()->clear();
    QTest::keyClicks(dialog.edit(), QStringLiteral("1a2-b3"));
    EXPECT_EQ(dialog.edit()->text(), "123");
}

}  // namespace
}  // namespace zv::editor::test
