// The page view as the shell and the engine use it: which page and sheet it
// shows and the events that say so, edits of either sheet reaching the
// engine's page, the browse sheet, inserting at the caret, the selection
// followed by the properties window, and input that must not hurt it.

#include <fstream>

#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "common/markupkit.h"
#include "pageviewfixture.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include <Qsci/qsciscintilla.h>

namespace zv::views::test {

namespace {

namespace vd = zv::views::dispid;

IUnknown* pageOf(const Recorder::Event& e)
{
    return e.args.size() > 1 && e.args[1].vt() == VT_DISPATCH ? e.args[1].pdispVal() : nullptr;
}

void clickTab(QTabBar* bar, const QString& text)
{
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == text) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            return;
        }
    FAIL() << "no tab " << text.toStdString();
}

// The edit helper the Properties window's last Format request hands over.
ComPtr<IHTMLEditHelper> formatHelper(const Recorder& shown)
{
    ComPtr<IHTMLEditHelper> helper;
    for (const auto& e : shown.of(zv::om::dispid::ShowProperties)) {
        if (e.args[0].toInt() != zvPropertiesFormat) continue;
        Variant object = e.args[1].isByRef() ? e.args[1].dereferenced() : e.args[1];
        helper = nullptr;
        if (object.vt() == VT_DISPATCH && object.pdispVal())
            object.pdispVal()->QueryInterface(uuidof<IHTMLEditHelper>(), helper.putVoid());
    }
    return helper;
}

// A title given to a tag read by an edit helper, as the Format tab's cell writes it.
bool addTitle(IHTMLTag* tag, const char* value)
{
    ComPtr<IHTMLTagAttributes> attributes;
    ComPtr<IHTMLTagAttr> title;
    if (!tag || FAILED(tag->get_Attributes(attributes.put())) || !attributes ||
        FAILED(zv::createInstance("MarkupKit.HTMLTagAttr", &title)))
        return false;
    title->put_name(Bstr("title"));
    title->put_value(Bstr(value));
    title->put_isDirty(VARIANT_TRUE);
    return attributes->Add(title.get()) == S_OK;
}

}  // namespace

TEST_F(PageViewTest, EventsFollowThePagesAndSheetsShown)
{
    ComPtr<IZVPage> page = openDesign("First.zvp", "<p>one</p>");
    auto windows = events.of(vd::PageWindowChanged);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows[0].args[0].toInt(), 0);
    EXPECT_TRUE(IsSameObject(pageOf(windows[0]), page.get()));
    ASSERT_EQ(events.of(vd::PageSheetChanged).size(), 1u);
    EXPECT_EQ(events.of(vd::PageSheetChanged)[0].args[0].toInt(), zvSheetDesign);

    // The engine's modes choose the sheet; 5 is the browse sheet.
    events.clear();
    for (LONG mode : {zvModeHTML, zvModeCode, zvModeBrowse, zvModeDesign})
        ASSERT_EQ(app->ShowPage(page.get(), mode), S_OK);
    auto sheets = events.of(vd::PageSheetChanged);
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[2].args[0].toInt(), zvSheetBrowse);
    EXPECT_EQ(sheets[3].args[0].toInt(), zvSheetDesign);
    EXPECT_TRUE(events.of(vd::PageWindowChanged).empty());

    // A second page, then the user's click on the first page's tab.
    events.clear();
    ComPtr<IZVPage> second = openDesign("Second.zvp", "<p>two</p>");
    ASSERT_EQ(events.of(vd::PageWindowChanged).size(), 1u);
    EXPECT_TRUE(IsSameObject(pageOf(events.of(vd::PageWindowChanged)[0]), second.get()));
    clickTab(host->findChild<QTabBar*>("pageTabs"), "First");
    ASSERT_EQ(events.of(vd::PageWindowChanged).size(), 2u);
    EXPECT_TRUE(IsSameObject(pageOf(events.of(vd::PageWindowChanged)[1]), page.get()));
    ComPtr<IZVPage> active;
    pages->get_ActivePage(active.put());
    EXPECT_TRUE(IsSameObject(active.get(), page.get()));

    // Closing both leaves no page: window 0 and sheet 0.
    events.clear();
    ASSERT_EQ(view->ClosePage(), S_OK);
    ASSERT_EQ(view->ClosePage(), S_OK);
    auto last = events.of(vd::PageWindowChanged);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().args[0].toInt(), 0);
    EXPECT_EQ(pageOf(last.back()), nullptr);
    EXPECT_EQ(events.of(vd::PageSheetChanged).back().args[0].toInt(), zvSheetNone);
    EXPECT_EQ(view->ClosePage(), S_FALSE);
}

TEST_F(PageViewTest, RenamesTheCodeSheetAndClosingTheProject)
{
    ComPtr<IZVStatusBar> bar;
    app->get_StatusBar(bar.put());
    Recorder statusBar;
    statusBar.watch(bar.get(), uuidof<_IStatusBarEvents>());
    ComPtr<IZVPage> page = openDesign("Named.zvp", "<p>x</p>");
    ComPtr<IZVPage> other = openDesign("Other.zvp", "<p>y</p>");
    auto* tabs = host->findChild<QTabBar*>("pageTabs");
    ASSERT_EQ(tabs->count(), 2);
    ASSERT_EQ(page->put_Name(Bstr("Renamed")), S_OK) << lastError();
    EXPECT_EQ(tabs->tabText(0), "Renamed");

    // The code sheet shows the page's server code; text sheets tell the status bar where the caret is.
    ASSERT_EQ(app->ShowPage(other.get(), zvModeCode), S_OK);
    auto* code = sheetEditor("codeSheet");
    ASSERT_NE(code, nullptr);
    Bstr generated;
    other->get_Content(1, &generated);
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_EQ(code->text().toStdString(), str(generated));
    EXPECT_EQ(status(DECMD_BOLD), DECMDF_DISABLED);
    EXPECT_EQ(status(VIEWCMD_GOTO), DECMDF_ENABLED);
    auto caret = statusBar.of(zv::om::dispid::SetData);
    ASSERT_FALSE(caret.empty());
    EXPECT_EQ(caret.back().args[0].toInt(), 1);
    EXPECT_EQ(caret.back().args[1].toUtf8(), "Ln 1, Col 1");

    // Closing the project closes its pages in the view.
    events.clear();
    ASSERT_EQ(project->Close(), S_OK);
    EXPECT_EQ(tabs->count(), 0);
    ASSERT_FALSE(events.of(vd::PageWindowChanged).empty());
    EXPECT_EQ(pageOf(events.of(vd::PageWindowChanged).back()), nullptr);
    EXPECT_EQ(status(VIEWCMD_SAVE), DECMDF_DISABLED);
}

TEST_F(PageViewTest, EditsOfEitherSheetReachTheEnginesPage)
{
    ComPtr<IZVPage> page = openDesign("Edit.zvp", "<p id=\"t\">Hello</p>");
    // An edit in the design sheet goes with the user's switch to the HTML sheet.
    select(QStringLiteral("#t"));
    ASSERT_EQ(exec(DECMD_BOLD), S_OK);
    ASSERT_TRUE(waitFor([&] { return status(DECMD_BOLD) == DECMDF_LATCHED; }));
    clickTab(host->findChild<QTabBar*>("sheetTabs"), "HTML");
    LONG mode = 0;
    page->get_Mode(&mode);
    EXPECT_EQ(mode, zvModeHTML);
    auto* editor = sheetEditor("htmlSheet");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->text().contains("<b>Hello</b>"));
    Bstr text;
    page->get_Content(0, &text);
    EXPECT_NE(str(text).find("<b>Hello</b>"), std::string::npos);

    // An edit in the HTML sheet shows in the design sheet and in the engine.
    int at = editor->text().indexOf("<b>Hello</b>");
    ASSERT_GE(at, 0);
    editor->setSelection(0, 0, 0, 0);
    editor->findFirst("<b>Hello</b>", false, true, false, true);
    editor->replaceSelectedText("<i>Changed</i>");
    clickTab(host->findChild<QTabBar*>("sheetTabs"), "Design");
    ASSERT_TRUE(waitFor([&] { return designReady() && designText("#t") == "Changed"; }))
        << designText("#t").toStdString();
    page->get_Content(0, &text);
    EXPECT_NE(str(text).find("<i>Changed</i>"), std::string::npos);
    VARIANT_BOOL modified = VARIANT_FALSE;
    page->get_Modified(&modified);
    EXPECT_EQ(modified, VARIANT_TRUE);

    // Saving writes the page file with the edit.
    ASSERT_EQ(exec(VIEWCMD_SAVE), S_OK) << lastError();
    std::ifstream in(folder / "Edit.zvp");
    std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(saved.find("<i>Changed</i>"), std::string::npos);
}

TEST_F(PageViewTest, SwitchingSheetsWithoutEditsKeepsTheEnginesText)
{
    // The browser would write this page its own way; unedited, the engine keeps the author's.
    const std::string body = "<P ID=t>Unclosed <B>markup<TABLE><TD>cell</TABLE>";
    ComPtr<IZVPage> page = openDesign("Author.zvp", body);
    Bstr before;
    page->get_Content(0, &before);
    for (LONG mode : {zvModeHTML, zvModeDesign, zvModeCode, zvModeDesign})
        ASSERT_EQ(app->ShowPage(page.get(), mode), S_OK);
    Bstr after;
    page->get_Content(0, &after);
    EXPECT_EQ(str(after), str(before));
    VARIANT_BOOL modified = VARIANT_TRUE;
    page->get_Modified(&modified);
    EXPECT_EQ(modified, VARIANT_FALSE);
}

TEST_F(PageViewTest, FindReplaceAndGoToInTheHtmlSheet)
{
    ComPtr<IZVPage> page = openDesign("Find.zvp", "<p>cat</p>\n<p>cat</p>\n<p>dog</p>");
    ASSERT_EQ(app->ShowPage(page.get(), zvModeHTML), S_OK);
    auto* editor = sheetEditor("htmlSheet");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(exec(DECMD_FINDTEXT, Variant("cat")), S_OK);
    EXPECT_EQ(editor->selectedText(), "cat");
    EXPECT_EQ(status(VIEWCMD_FINDNEXT), DECMDF_ENABLED);
    int line1 = 0, index = 0;
    editor->getCursorPosition(&line1, &index);
    // Find next goes on with the selected text.
    ASSERT_EQ(exec(VIEWCMD_FINDNEXT), S_OK);
    int line2 = 0;
    editor->getCursorPosition(&line2, &index);
    EXPECT_GT(line2, line1);

    // Replace opens the editor's Replace dialog; Replace All changes every match in one step.
    bool answered = false;
    QTimer::singleShot(0, [&] {
        waitFor([] { return QApplication::activeModalWidget() != nullptr; });
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        answered = d->windowTitle() == "Replace";
        auto boxes = d->findChildren<QComboBox*>();
        if (boxes.size() == 2) {
            boxes[0]->setCurrentText("cat");
            boxes[1]->setCurrentText("bird");
        }
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Replace &All") b->click();
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_EQ(exec(VIEWCMD_REPLACE), S_OK);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(editor->text().contains("cat"));
    EXPECT_EQ(editor->text().count("bird"), 2);
    ASSERT_EQ(exec(DECMD_UNDO), S_OK);
    EXPECT_EQ(editor->text().count("cat"), 2);

    ASSERT_EQ(exec(VIEWCMD_GOTO, Variant(int32_t(3))), S_OK);
    editor->getCursorPosition(&line1, &index);
    EXPECT_EQ(line1, 2);
    EXPECT_EQ(status(DECMD_BOLD), DECMDF_DISABLED);
}

TEST_F(PageViewTest, BrowseSheetNavigatesAndReportsItsAddress)
{
    fs::path a = temp.write("site/a.html", "<html><body><a id='next' href='b.html'>b</a></body></html>");
    fs::path b = temp.write("site/b.html", "<html><head><title>B</title></head><body>b</body></html>");
    ComPtr<IZVPage> page = openDesign("Browse.zvp", "<p>x</p>");
    EXPECT_EQ(status(VIEWCMD_NAVIGATE), DECMDF_DISABLED);
    ASSERT_EQ(app->ShowPage(page.get(), zvModeBrowse), S_OK);
    EXPECT_EQ(status(VIEWCMD_NAVIGATE), DECMDF_ENABLED);
    EXPECT_EQ(status(VIEWCMD_READONLY), DECMDF_ENABLED);
    EXPECT_EQ(status(DECMD_BOLD), DECMDF_DISABLED);

    events.clear();
    const std::string aUrl = "file://" + a.string();
    const std::string bUrl = "file://" + b.string();
    ASSERT_EQ(exec(VIEWCMD_NAVIGATE, Variant(a.string())), S_OK);
    ASSERT_TRUE(waitFor([&] {
        auto u = events.of(vd::URLChanged);
        return !u.empty() && u.back().args[0].toUtf8() == aUrl;
    }));
    Variant address;
    ASSERT_EQ(exec(VIEWCMD_GETURL, Variant(), &address), S_OK);
    EXPECT_EQ(address.toUtf8(), aUrl);
    ASSERT_EQ(exec(VIEWCMD_NAVIGATE, Variant(bUrl)), S_OK);
    ASSERT_TRUE(
        waitFor([&] { return status(VIEWCMD_BACK) == DECMDF_ENABLED && status(VIEWCMD_STOP) == DECMDF_DISABLED; }));
    ASSERT_EQ(exec(VIEWCMD_BACK), S_OK);
    ASSERT_TRUE(waitFor([&] { return events.of(vd::URLChanged).back().args[0].toUtf8() == aUrl; }));
    ASSERT_TRUE(waitFor([&] { return status(VIEWCMD_FORWARD) == DECMDF_ENABLED; }));
    ASSERT_EQ(exec(VIEWCMD_FORWARD), S_OK);
    ASSERT_TRUE(waitFor([&] { return events.of(vd::URLChanged).back().args[0].toUtf8() == bUrl; }));
    EXPECT_EQ(exec(VIEWCMD_REFRESH), S_OK);

    for (const char* refused : {"javascript:alert(1)", "data:text/html,x", ""})
        EXPECT_EQ(exec(VIEWCMD_NAVIGATE, Variant(refused)), E_INVALIDARG) << refused;
}

TEST_F(PageViewTest, F10PublishesThePageAndBrowsesIt)
{
    ComPtr<IZVPage> page = demoPage("About.zvp");
    ASSERT_TRUE(waitFor([&] { return designReady(); }));
    ASSERT_EQ(exec(VIEWCMD_F10, Variant::fromI2(0)), S_OK) << lastError();
    LONG mode = 0;
    page->get_Mode(&mode);
    EXPECT_EQ(mode, zvModeBrowse);
    EXPECT_EQ(events.of(vd::PageSheetChanged).back().args[0].toInt(), zvSheetBrowse);
    EXPECT_TRUE(fs::exists(folder / "publish" / "About.php"));
}

TEST_F(PageViewTest, EngineInsertsAtTheCaretOfEitherSheet)
{
    ComPtr<IZVPage> page = openDesign("Insert.zvp", "<p id=\"t\">Hello</p><p id=\"u\">World</p>");
    select(QStringLiteral("#u"), true);
    ASSERT_EQ(page->InsertHTML(Bstr("<b>NEW</b>")), S_OK) << lastError();
    std::string html = engineHtml(page.get());
    EXPECT_NE(html.find("<p id=\"u\"><b>NEW</b>World</p>"), std::string::npos) << html;
    // The design sheet shows the engine's new text.
    EXPECT_TRUE(waitFor([&] { return designReady() && designText("#u") == "NEWWorld"; }));

    ASSERT_EQ(app->ShowPage(page.get(), zvModeHTML), S_OK);
    auto* editor = sheetEditor("htmlSheet");
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0, 0);
    ASSERT_EQ(page->InsertHTML(Bstr("<!--first-->")), S_OK) << lastError();
    EXPECT_TRUE(editor->text().startsWith("<!--first-->")) << editor->text().left(40).toStdString();
}

TEST_F(PageViewTest, PropertiesFollowTheDesignSelection)
{
    ComPtr<IZVPropertiesWindow> properties;
    app->get_PropertiesWindow(properties.put());
    ASSERT_TRUE(properties);
    Recorder shown;
    shown.watch(properties.get(), uuidof<_IPropertiesWindowEvents>());
    ComPtr<IZVPage> page = demoPage("Default.zvp");
    ASSERT_TRUE(waitFor([&] { return designReady(); }));

    // The caret in the label's text: its component goes to the properties window.
    shown.clear();
    select(QStringLiteral("span[zvid='3']"), true);
    ASSERT_TRUE(waitFor([&] { return !shown.of(zv::om::dispid::ShowProperties).empty(); }));
    ComPtr<IZVComponent> component;
    for (const auto& e : shown.of(zv::om::dispid::ShowProperties)) {
        if (e.args[0].toInt() != zvPropertiesData) continue;
        Variant object = e.args[1].isByRef() ? e.args[1].dereferenced() : e.args[1];
        if (object.vt() == VT_DISPATCH && object.pdispVal())
            object.pdispVal()->QueryInterface(uuidof<IZVComponent>(), component.putVoid());
    }
    ASSERT_TRUE(component);
    Bstr name;
    component->get_Name(&name);
    EXPECT_EQ(str(name), "Intro");

    // The format tab gets the edit helper over the live page: it reads and rewrites the element.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& e : shown.of(zv::om::dispid::ShowProperties))
            if (e.args[0].toInt() == zvPropertiesFormat) return true;
        return false;
    }));
    ComPtr<IHTMLEditHelper> helper = formatHelper(shown);
    ASSERT_TRUE(helper);
    ASSERT_EQ(helper->parse(), S_OK);
    ComPtr<IHTMLTag> tag;
    helper->getTag(tag.put());
    Bstr tagName;
    tag->get_name(&tagName);
    EXPECT_EQ(str(tagName), "span");
    ASSERT_TRUE(addTitle(tag.get(), "greeting"));
    ASSERT_EQ(helper->setTag(), S_OK);
    EXPECT_EQ(runInDesign("document.querySelector(\"span[zvid='3']\").title").toString(), "greeting");
    EXPECT_NE(engineHtml(page.get()).find("title=\"greeting\""), std::string::npos);
}

// A selection that settles while the Properties window is still busy with the one before (its Format tab reads the
// page, and events are handled meanwhile) reaches it once that is done: the selection is not reported again while it
// stays put, so one dropped then would never be shown.
TEST_F(PageViewTest, ASelectionSettledWhileThePropertiesWindowIsBusyReachesItAfterwards)
{
    ComPtr<IZVPropertiesWindow> properties;
    app->get_PropertiesWindow(properties.put());
    ASSERT_TRUE(properties);
    openDesign("Busy.zvp", "<p id=\"a\">First</p><p id=\"b\">Second</p>");
    QWidget* pageView = host->findChild<QWidget*>(QStringLiteral("pageView"));
    ASSERT_TRUE(pageView);
    QSignalSpy settled(pageView, SIGNAL(selectionSettled()));
    Recorder shown;
    bool busy = false;
    size_t requestsWhenDone = 0;
    shown.onEvent = [&](DISPID id, std::vector<Variant>& args) {
        const Variant kind = args.empty() ? Variant() : args[0].isByRef() ? args[0].dereferenced() : args[0];
        if (id != zv::om::dispid::ShowProperties || kind.toInt() != zvPropertiesFormat || busy) return;
        busy = true;
        // While the window takes the first paragraph, the user selects the second and the selection settles.
        const qsizetype before = settled.count();
        select(QStringLiteral("#b"));
        EXPECT_TRUE(waitFor([&] { return settled.count() > before; }));
        requestsWhenDone = shown.of(zv::om::dispid::ShowProperties).size() + 1;
    };
    shown.watch(properties.get(), uuidof<_IPropertiesWindowEvents>());
    select(QStringLiteral("#a"));
    ASSERT_TRUE(waitFor([&] { return busy && requestsWhenDone > 0; }));
    auto shownText = [&] {
        ComPtr<IHTMLEditHelper> helper = formatHelper(shown);
        ComPtr<IHTMLTag> tag;
        Bstr inner;
        if (helper && helper->parse() == S_OK && SUCCEEDED(helper->getTag(tag.put()))) tag->get_innerHTML(&inner);
        return str(inner);
    };
    EXPECT_TRUE(waitFor([&] {
        return shown.of(zv::om::dispid::ShowProperties).size() > requestsWhenDone && shownText() == "Second";
    })) << shownText();
}

// The Format tab may still hold the element picked before when the next one is followed (a value typed in one of its
// cells and not yet committed): what it writes through what it was handed goes to that element, never to the one
// picked since, whose own text stays as it was.
TEST_F(PageViewTest, AnEditOfTheElementPickedBeforeGoesToItAfterTheNextIsFollowed)
{
    ComPtr<IZVPropertiesWindow> properties;
    app->get_PropertiesWindow(properties.put());
    ASSERT_TRUE(properties);
    openDesign("Two.zvp", "<p id=\"a\">First</p><p id=\"b\">Second</p>");
    Recorder shown;
    shown.watch(properties.get(), uuidof<_IPropertiesWindowEvents>());
    auto followed = [&](const char* text) {
        return waitFor([&] {
            ComPtr<IHTMLEditHelper> helper = formatHelper(shown);
            ComPtr<IHTMLTag> tag;
            Bstr inner;
            if (helper && helper->parse() == S_OK && SUCCEEDED(helper->getTag(tag.put()))) tag->get_innerHTML(&inner);
            return str(inner) == text;
        });
    };
    select(QStringLiteral("#a"));
    ASSERT_TRUE(followed("First"));
    ComPtr<IHTMLEditHelper> first = formatHelper(shown);
    ComPtr<IHTMLTag> tag;
    ASSERT_EQ(first->getTag(tag.put()), S_OK);
    select(QStringLiteral("#b"));
    ASSERT_TRUE(followed("Second"));

    ASSERT_TRUE(addTitle(tag.get(), "typed"));
    first->setTag();
    EXPECT_EQ(runInDesign("document.querySelector('#a').title").toString().toStdString(), "typed");
    EXPECT_EQ(runInDesign("document.querySelector('#b').outerHTML").toString().toStdString(), "<p id=\"b\">Second</p>");
}

TEST_F(PageViewTest, CanCloseBringsTheEditsAndClosePageAsksTheEngine)
{
    ComPtr<IZVPage> page = openDesign("Close.zvp", "<p id=\"t\">Hello</p>");
    select(QStringLiteral("#t"));
    ASSERT_EQ(exec(DECMD_ITALIC), S_OK);
    ASSERT_TRUE(waitFor([&] { return status(DECMD_ITALIC) == DECMDF_LATCHED; }));
    ASSERT_EQ(view->CanClose(), S_OK);
    Bstr text;
    page->get_Content(0, &text);
    EXPECT_NE(str(text).find("<i>Hello</i>"), std::string::npos);

    // The engine asks whether to save: Cancel keeps the page, No lets it go unsaved.
    ui.pushButton(IDCANCEL);
    EXPECT_EQ(view->ClosePage(), S_FALSE);
    LONG mode = 0;
    page->get_Mode(&mode);
    EXPECT_EQ(mode, zvModeDesign);
    ui.pushButton(IDNO);
    EXPECT_EQ(view->ClosePage(), S_OK);
    page->get_Mode(&mode);
    EXPECT_EQ(mode, zvModeHidden);
    EXPECT_EQ(ui.calls().size(), 2u);
}

// Exit from the Code sheet with a design edit and typed code: Yes to the page saves the page whole, its page file
// with the design edit as well as its code, never the code alone with markup the page file does not get.
TEST_F(PageViewTest, YesToThePageAtTheCloseFromTheCodeSheetSavesThePageWhole)
{
    ComPtr<IZVPage> page = openDesign("Exit.zvp", "<p id=\"t\">Hello</p>");
    select(QStringLiteral("#t"));
    ASSERT_EQ(exec(DECMD_ITALIC), S_OK);
    ASSERT_TRUE(waitFor([&] { return status(DECMD_ITALIC) == DECMDF_LATCHED; }));
    clickTab(host->findChild<QTabBar*>("sheetTabs"), "Code");
    auto* code = sheetEditor("codeSheet");
    ASSERT_NE(code, nullptr);
    code->setFocus();
    code->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    QTest::keyClicks(code, "// MINE_EX");
    ASSERT_TRUE(waitFor([&] { return code->text().contains("MINE_EX"); }));
    ui.pushButton(IDYES);
    EXPECT_EQ(view->CanClose(), S_OK) << lastError();
    Bstr path, codeFile;
    page->get_Path(&path);
    page->get_CodeFile(&codeFile);
    EXPECT_NE(zv::test::readFile(str(codeFile)).find("MINE_EX"), std::string::npos);
    EXPECT_NE(zv::test::readFile(str(path)).find("<i>Hello</i>"), std::string::npos);
    VARIANT_BOOL modified = VARIANT_TRUE;
    page->get_Modified(&modified);
    EXPECT_EQ(modified, VARIANT_FALSE);
}

TEST_F(PageViewTest, PageContentNeverRunsInTheSheets)
{
    // The page's own script would rewrite the paragraph and call into the system.
    fs::path probe = temp.path() / "site" / "probe.html";
    temp.write("site/probe.html",
               "<html><head><title>-</title><script>document.title = [typeof ActiveXObject,"
               " typeof window.zv, typeof qt].join(',');</script></head><body>probe</body></html>");
    ComPtr<IZVPage> page = openDesign("Script.zvp",
                                      "<p id=\"x\">static</p><script>document.getElementById('x').textContent ="
                                      " 'script ran'; window.location = 'http://example.invalid/';</script>");
    // A page's inline script runs while the page is parsed, before the view's script reports ready.
    EXPECT_EQ(designText("#x"), "static");

    // The browse sheet runs pages like a browser, without the bridge or the design sheet's objects.
    ASSERT_EQ(app->ShowPage(page.get(), zvModeBrowse), S_OK);
    ASSERT_EQ(exec(VIEWCMD_NAVIGATE, Variant(probe.string())), S_OK);
    ASSERT_TRUE(
        waitFor([&] { return browseView() && browseView()->title() != "-" && browseView()->title().contains(','); }));
    EXPECT_EQ(browseView()->title(), "undefined,undefined,undefined");
}

TEST_F(PageViewTest, BrokenPagesUnknownNumbersAndNoPage)
{
    // No page yet: everything known is disabled, the address is readable, nothing crashes.
    EXPECT_EQ(status(DECMD_BOLD), DECMDF_DISABLED);
    EXPECT_EQ(exec(DECMD_BOLD), OLECMDERR_E_DISABLED);
    EXPECT_EQ(exec(VIEWCMD_SAVE), OLECMDERR_E_DISABLED);
    Variant address(int32_t(1));
    EXPECT_EQ(exec(VIEWCMD_GETURL, Variant(), &address), S_OK);
    EXPECT_EQ(address.toUtf8(), "");
    EXPECT_EQ(view->CanClose(), S_OK);
    // Late-bound callers reach the same members through the dispatch table.
    ComPtr<IDispatch> dispatch = host->queryControl<IDispatch>();
    EXPECT_EQ(zv::disp::call(dispatch.get(), u"QueryStatus", {Variant(int32_t(DECMD_BOLD))}).toInt(), DECMDF_DISABLED);
    EXPECT_EQ(zv::disp::call(dispatch.get(), u"ExecCommand", {Variant(int32_t(VIEWCMD_GETURL))}).toUtf8(), "");
    for (LONG unknown : {0, 4999, 5001, 5063, 5068, 5069, 5072, 9999}) {
        EXPECT_EQ(status(unknown), DECMDF_NOTSUPPORTED) << unknown;
        EXPECT_EQ(exec(unknown), OLECMDERR_E_NOTSUPPORTED) << unknown;
    }

    const std::string broken = "<table><tr><td>open <b>tags <p>everywhere</i></div></tr>&bogus; <<<>>> ]]&gt;";
    ComPtr<IZVPage> page = openDesign("Broken.zvp", broken);
    EXPECT_EQ(status(DECMD_BOLD), DECMDF_ENABLED);
    ASSERT_EQ(exec(DECMD_SELECTALL), S_OK);
    ASSERT_EQ(exec(DECMD_BOLD), S_OK);
    EXPECT_TRUE(waitFor([&] { return engineHtml(page.get()).find("<b>") != std::string::npos; }));
}

TEST_F(PageViewTest, LargePagesAreShownToo)
{
    std::string body = "<p id=\"first\">first</p>";
    while (body.size() < 2 * 1024 * 1024) body += "<p>" + std::string(1000, 'x') + "</p>\n";
    body += "<p id=\"last\">last</p>";
    ComPtr<IZVPage> page = openDesign("Large.zvp", body);
    EXPECT_EQ(designText("#last"), "last");
    select(QStringLiteral("#last"));
    ASSERT_EQ(exec(DECMD_BOLD), S_OK);
    EXPECT_TRUE(waitFor([&] { return engineHtml(page.get()).find("<b>last</b>") != std::string::npos; }));
}

}  // namespace zv::views::test
