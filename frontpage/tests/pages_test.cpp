// Pages of a project in the host's windows as the engine changes them: new
// unsaved pages, pages renamed and deleted by the engine, pages saved under a new
// name, markup inserted by a toolbox item's script in either view.

#include <QApplication>
#include <QElapsedTimer>

#include "addinfixture.h"
#include "platform/testsupport/demoengine.h"
#include "platform/paths/files.h"
#include "platform/registry/registry.h"

using namespace zv::fphost;

namespace zv::frontpage::test {
namespace {

std::u16string u16(const fs::path& p) { return Bstr(p.string()).str(); }

// Files of the folder whose name (without extension) is stem.
std::vector<std::string> filesNamed(const fs::path& folder, const std::string& stem)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().stem() == stem) names.push_back(e.path().filename().string());
    return names;
}

class PageFlowTest : public AddInTest {
protected:
    // A components folder of the test's own: the build's, with one more toolbox
    // item, "Test Step", running script.
    void addToolboxStep(const std::string& script)
    {
        fs::path components = temp.path() / "Components";
        fs::copy(zv::test::buildRoot() / "Components", components, fs::copy_options::recursive);
        fs::path xml = components / "ToolBox" / "ToolBox.xml";
        std::string text = zv::test::readFile(xml);
        const std::string sheet = "<Sheet name=\"Forms\" key=\"TB_Sheet_Forms\">";
        size_t at = text.find(sheet);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + sheet.size(),
                    "\n    <Item caption=\"Test Step\" tooltip=\"A step of a test\" type=\"Label\" "
                    "script=\"Scripts/TestStep.js\" icon=\"Icons/Label.png\"/>");
        ASSERT_EQ(zv::paths::writeFileAtomically(xml.string(), text, 0644), 0);
        ASSERT_EQ(
            zv::paths::writeFileAtomically((components / "ToolBox" / "Scripts" / "TestStep.js").string(), script, 0644),
            0);
        ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths",
                                     "components", components.string()),
                  ERROR_SUCCESS);
    }

    CHostWeb* openDemo()
    {
        if (startHost() != 1) return nullptr;
        ui.pushPath((demo / "Demo.zvs").string());
        click(u"zv_open_project");
        return app->webs().size() == 1 ? app->webs()[0].get() : nullptr;
    }

    zv::fphost::CCommandBarControlImpl* toolboxItem(const std::u16string& caption) const
    {
        for (int n = 1; n < 500; ++n)
            if (auto* b = button(u"zvtbx_" + Bstr(std::to_string(n)).str()); b && b->caption() == caption) return b;
        return nullptr;
    }

    void runToolboxItem(const std::u16string& caption)
    {
        auto* item = toolboxItem(caption);
        ASSERT_TRUE(item) << Bstr(caption).toUtf8();
        app->commandBars()->click(item);
    }
};

// A JavaScript string literal.
std::string jsString(const std::string& text)
{
    std::string s = "\"";
    for (char c : text) s += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return s + "\"";
}

}  // namespace
TEST_F(PageFlowTest, SavingAndSynchronizingAPageWithoutItsDocumentLosesNothing)
{
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    const std::string html = pageHtml(demo / "Default.zvp");
    ASSERT_NE(html.find("zvid=\"3\""), std::string::npos);
    ASSERT_FALSE(fs::exists(demo / "Default.html"));
    CHostPageWindow* pw = openEnginePage(web, "Default.zvp");
    ASSERT_TRUE(pw);
    // The new window shows the page, and its file holds what it shows.
    EXPECT_EQ(Bstr(pw->document()->html()).toUtf8(), html);
    EXPECT_EQ(zv::test::readFile(demo / "Default.html"), html);

    for (const char16_t* tag : {u"zv_save_project", u"zv_sync_page", u"zv_save_project"}) {
        ASSERT_TRUE(clickWhenEnabled(tag)) << Bstr(tag).toUtf8();
        EXPECT_EQ(pageHtml(demo / "Default.zvp"), html) << Bstr(tag).toUtf8();
    }
    const std::string page = zv::test::readFile(demo / "Default.zvp");
    for (const char* component : {"ProductsLink", "CustomersLink", "Intro"})
        EXPECT_NE(page.find(component), std::string::npos) << component;
    EXPECT_EQ(zv::test::readFile(demo / "Default.html"), html);
}

TEST_F(PageFlowTest, APageEditedBeforeItsProjectOpenedBindsToItsOpenWindowWithTheEdit)
{
    // The page's document on disk, opened and edited in the host while no project is loaded.
    const std::string html = pageHtml(demo / "Default.zvp");
    ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Default.html").string(), html, 0644), 0);
    ASSERT_EQ(startHost(), 1);
    CHostWeb* web = app->openWeb(demo.string());
    ASSERT_TRUE(web);
    CHostPageWindow* edited = app->openPage(web->window(), (demo / "Default.html").string());
    ASSERT_TRUE(edited);
    std::u16string text = edited->document()->html();
    text.insert(text.find(u" small shop"), u"HE");
    ASSERT_EQ(edited->document()->put_Html(Bstr(text)), S_OK);

    // Open Project, then Open Page of the same page: the open window is the page's, with the edit.
    ui.pushPath((demo / "Demo.zvs").string());
    click(u"zv_open_project");
    ASSERT_EQ(app->webs().size(), 1u);
    EXPECT_EQ(openEnginePage(web, "Default.zvp"), edited);
    EXPECT_EQ(web->window()->pages().size(), 1u);
    EXPECT_EQ(edited->document()->html(), text);

    // Save All takes the edit into both files.
    ASSERT_TRUE(clickWhenEnabled(u"zv_save_project"));
    EXPECT_NE(pageHtml(demo / "Default.zvp").find("AHE small shop"), std::string::npos)
        << pageHtml(demo / "Default.zvp");
    EXPECT_EQ(zv::test::readFile(demo / "Default.html"), pageHtml(demo / "Default.zvp"));

    // The host's own Save of the window writes the page file with its document.
    text.insert(text.find(u" small shop"), u"X");
    ASSERT_EQ(edited->document()->put_Html(Bstr(text)), S_OK);
    ASSERT_TRUE(app->savePage(edited, false));
    EXPECT_NE(pageHtml(demo / "Default.zvp").find("AHEX small shop"), std::string::npos)
        << pageHtml(demo / "Default.zvp");
    EXPECT_EQ(zv::test::readFile(demo / "Default.html"), pageHtml(demo / "Default.zvp"));
}

TEST_F(PageFlowTest, AProjectThatCannotBeWrittenSaysWhyOnceAndStaysOpen)
{
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "Default.zvp");
    ASSERT_TRUE(pw);
    // The project file cannot be written (a folder took its name; a read-only file does not stop root).
    fs::remove(demo / "Demo.zvs");
    fs::create_directory(demo / "Demo.zvs");
    auto errorsNaming = [&](const std::string& file) {
        int n = 0;
        for (const auto& call : ui.calls())
            if (call.kind == zv::ui::UiCallKind::MessageBox && (call.type & MB_ICONERROR) &&
                call.text.find(file) != std::string::npos)
                ++n;
        return n;
    };

    // Save All names the file and the reason.
    ui.clear();
    ASSERT_TRUE(clickWhenEnabled(u"zv_save_project"));
    EXPECT_EQ(errorsNaming("Demo.zvs"), 1);

    // A change, then closing the web (as Exit does): one question, one error, and the web and the change stay.
    std::u16string text = pw->document()->html();
    text.insert(text.find(u" small shop"), u"HE");
    ASSERT_EQ(pw->document()->put_Html(Bstr(text)), S_OK);
    ASSERT_TRUE(clickWhenEnabled(u"zv_sync_page"));
    ui.clear();
    ui.pushButton(IDYES);
    EXPECT_FALSE(app->closeWeb(web));
    int questions = 0;
    for (const auto& call : ui.calls())
        questions += call.kind == zv::ui::UiCallKind::MessageBox && (call.type & MB_YESNOCANCEL) == MB_YESNOCANCEL;
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(errorsNaming("Demo.zvs"), 1);
    ASSERT_EQ(app->webs().size(), 1u);
    EXPECT_NE(pw->document()->html().find(u"AHE small"), std::u16string::npos);
}

TEST_F(PageFlowTest, AnEnginePageWithoutItsDocumentOpensAsANewSavedPage)
{
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    ASSERT_FALSE(fs::exists(demo / "About.html"));
    CHostPageWindow* pw = openEnginePage(web, "About.zvp");
    ASSERT_TRUE(pw);
    // The host refused the missing file; the new window was saved under the document's name at once.
    EXPECT_EQ(pw->file(), u16(demo / "About.html"));
    EXPECT_TRUE(fs::is_regular_file(demo / "About.html"));
    EXPECT_EQ(web->window()->pages().size(), 1u);
    Bstr location;
    pw->document()->get_Location(&location);
    EXPECT_EQ(location.str(), u"file://" + u16(demo / "About.html"));
}

TEST_F(PageFlowTest, AToolboxItemFillsANewUnsavedPageSavedUnderItsPagesName)
{
    if (!registerOptionalModule("BrowserScriptRunner")) GTEST_SKIP() << "no script runner in this build";
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    // The engine's page for the host's first new page.
    fs::copy_file(demo / "About.zvp", demo / "new_page_1.zvp");
    CHostPageWindow* pw = app->openPage(web->window(), "");
    Bstr location;
    pw->document()->get_Location(&location);
    ASSERT_EQ(location.str().rfind(u"unsaved:", 0), 0u);

    // The script asks the engine for the active page, which binds the new document:
    // the host saves it under the page's name first.
    runToolboxItem(u"Text Box");
    EXPECT_EQ(pw->file(), u16(demo / "new_page_1.htm"));
    EXPECT_TRUE(fs::is_regular_file(demo / "new_page_1.htm"));
    // The item's markup went into the host's document.
    const std::u16string& html = pw->document()->html();
    EXPECT_NE(html.find(u"type=\"text\""), std::u16string::npos) << Bstr(html).toUtf8();
    EXPECT_NE(html.find(u"zvid="), std::u16string::npos);
}

TEST_F(PageFlowTest, AToolboxItemInTheSourceViewInsertsItsMarkupAtTheViewsSelection)
{
    if (!registerOptionalModule("BrowserScriptRunner")) GTEST_SKIP() << "no script runner in this build";
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "About.zvp");
    ASSERT_TRUE(pw);
    pw->document()->put_Html(u"<html>\r\n<body>\r\n</body>\r\n</html>");
    pw->put_ViewMode(hostViewHtml);
    CHostSourceView* view = pw->sourceView();
    ASSERT_TRUE(view);
    // Before "</body>": 14 in the view's own count, 16 in its text.
    view->setSelection(14, 14);
    runToolboxItem(u"Text Box");
    std::u16string text = view->text();
    EXPECT_EQ(text.find(u"<input"), 16u) << Bstr(text).toUtf8();
    EXPECT_EQ(text.substr(0, 16), u"<html>\r\n<body>\r\n");
    EXPECT_NE(text.find(u"</body>\r\n</html>"), std::u16string::npos);
    // The document takes the view's text when the user leaves the view.
    pw->put_ViewMode(hostViewNormal);
    EXPECT_NE(pw->document()->html().find(u"type=\"text\""), std::u16string::npos);
}

TEST_F(PageFlowTest, APageRenamedByTheEngineTakesItsHostWindowAlong)
{
    addToolboxStep("zvPage.Rename(" + jsString((demo / "Info.zvp").string()) + ");\n");
    if (!registerOptionalModule("BrowserScriptRunner")) GTEST_SKIP() << "no script runner in this build";
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "About.zvp");
    ASSERT_TRUE(pw);
    int refreshes = web->refreshes;

    runToolboxItem(u"Test Step");
    // The window follows its file; the page file follows the page; nothing of the old name stays.
    EXPECT_EQ(pw->file(), u16(demo / "Info.html"));
    ASSERT_EQ(web->window()->pages().size(), 1u);
    EXPECT_EQ(web->window()->activePage(), pw);
    EXPECT_TRUE(fs::is_regular_file(demo / "Info.html"));
    EXPECT_TRUE(fs::is_regular_file(demo / "Info.zvp"));
    EXPECT_EQ(filesNamed(demo, "About"), std::vector<std::string>{});
    EXPECT_GT(web->refreshes, refreshes);
    // Still the project's page: saving it writes the new page file.
    pw->document()->put_Html(u"<html><body><p>saved after the rename</p></body></html>");
    app->savePage(pw, false);
    EXPECT_NE(zv::test::readFile(demo / "Info.zvp").find("saved after the rename"), std::string::npos);
}

TEST_F(PageFlowTest, APageDeletedByTheEngineClosesItsHostWindow)
{
    addToolboxStep("zvPage.Delete();\n");
    if (!registerOptionalModule("BrowserScriptRunner")) GTEST_SKIP() << "no script runner in this build";
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "About.zvp");
    ASSERT_TRUE(pw);
    ASSERT_TRUE(fs::exists(demo / "About.html"));
    int refreshes = web->refreshes;

    runToolboxItem(u"Test Step");
    EXPECT_TRUE(web->window()->pages().empty());
    EXPECT_EQ(filesNamed(demo, "About"), std::vector<std::string>{});
    EXPECT_GT(web->refreshes, refreshes);
    // The other pages stay.
    EXPECT_TRUE(fs::exists(demo / "Default.zvp"));
    EXPECT_EQ(zv::test::readFile(demo / "Demo.zvs").find("About"), std::string::npos);
}

TEST_F(PageFlowTest, APageSavedUnderANewNameFollowsItsFile)
{
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "About.zvp");
    ASSERT_TRUE(pw);
    pw->document()->put_Html(u"<html><body><p>saved as Contact</p></body></html>");
    app->savePage(pw, true, (demo / "Contact.html").string());
    EXPECT_NE(zv::test::readFile(demo / "Contact.zvp").find("saved as Contact"), std::string::npos);
    EXPECT_NE(zv::test::readFile(demo / "Demo.zvs").find("Contact.zvp"), std::string::npos);
}

TEST_F(PageFlowTest, TheEngineFindsTheComponentAtTheHostsCaret)
{
    addToolboxStep(
        "var c = zvPage.SelectedComponent;\n"
        "zvPage.InsertHTML(\"<b>picked \" + (c ? c.Name : \"none\") + \"</b>\");\n");
    if (!registerOptionalModule("BrowserScriptRunner")) GTEST_SKIP() << "no script runner in this build";
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "Default.zvp");
    ASSERT_TRUE(pw);
    // The document shows the page's own text.
    ASSERT_EQ(Bstr(pw->document()->html()).toUtf8(), pageHtml(demo / "Default.zvp"));
    struct Case {
        const char16_t* at;
        const char16_t* tag;
        const char16_t* expect;
    } cases[] = {
        {u"Customers</a>", u"a", u"picked CustomersLink"},
        {u"small shop", u"span", u"picked Intro"},
        {u"About</a>", u"a", u"picked none"},
    };
    // The engine takes the document's text back after each insertion, so both stay alike.
    for (const Case& c : cases) {
        size_t caret = pw->document()->html().find(c.at);
        ASSERT_NE(caret, std::u16string::npos);
        pw->document()->setCaret(static_cast<LONG>(caret), c.tag);
        runToolboxItem(u"Test Step");
        EXPECT_NE(pw->document()->html().find(c.expect), std::u16string::npos)
            << Bstr(c.at).toUtf8() << ": " << Bstr(pw->document()->html()).toUtf8();
    }
}

TEST_F(PageFlowTest, InsertedIconsAreFoundFromThePagesFolderInTheNormalViewOnly)
{
    const fs::path icon = temp.path() / "Components" / "Icons" / "BlockBegin.gif";
    addToolboxStep("zvPage.InsertHTML(" + jsString("<img src=\"" + icon.string() + "\">") + ");\n");
    if (!registerOptionalModule("BrowserScriptRunner")) GTEST_SKIP() << "no script runner in this build";
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "Products/List.zvp");
    ASSERT_TRUE(pw);
    runToolboxItem(u"Test Step");
    EXPECT_NE(pw->document()->html().find(u"<img src=\"../_zv_img/BlockBegin.gif\">"), std::u16string::npos)
        << Bstr(pw->document()->html()).toUtf8();
    // The source view takes the markup as it stands.
    pw->put_ViewMode(hostViewHtml);
    ASSERT_TRUE(pw->sourceView());
    pw->sourceView()->setSelection(0, 0);
    runToolboxItem(u"Test Step");
    EXPECT_EQ(pw->sourceView()->text().find(u"<img src=\"" + u16(icon) + u"\">"), 0u)
        << Bstr(pw->sourceView()->text()).toUtf8();
}

TEST_F(PageFlowTest, SelectionTrackingNarrowsASelectionOfAGeneratedBlock)
{
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "Default.zvp");
    ASSERT_TRUE(pw);
    const std::u16string html =
        u"<html><body><p>&nbsp;<!-- BEGIN Intro --><span zvid=\"3\">text</span><!-- END Intro --></p></body></html>";
    pw->document()->put_Html(html);
    const LONG start = static_cast<LONG>(html.find(u"&nbsp;")), end = static_cast<LONG>(html.find(u"</p>"));
    pw->document()->setSelection(start, end, u"p");
    pw->document()->mouseUp();
    // The lookup runs once the selection has been quiet for a few ticks.
    QElapsedTimer clock;
    clock.start();
    while (pw->document()->selection().first == start && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    auto [from, to] = pw->document()->selection();
    EXPECT_EQ(html.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), u"<span zvid=\"3\">text</span>");
    // Only the selection moved; the text is as it was.
    EXPECT_EQ(pw->document()->html(), html);
}

TEST_F(PageFlowTest, PasteComponentPutsTheCopiedComponentIntoTheOneAtTheCaret)
{
    CHostWeb* web = openDemo();
    ASSERT_TRUE(web);
    CHostPageWindow* pw = openEnginePage(web, "Products/Edit.zvp");
    ASSERT_TRUE(pw);
    // The Project Explorer's Copy goes to the engine's clipboard, which every engine of the process shares.
    ComPtr<IZVApplication> engine;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;
    ComPtr<IZVPage> page;
    ASSERT_TRUE(zv::test::startEngine(engine, project, pages));
    ASSERT_TRUE(zv::test::openDemo(engine.get(), demo));
    ASSERT_EQ(pages->ItemByPath(Bstr((demo / "Products" / "Edit.zvp").string()), page.put()), S_OK);
    ASSERT_TRUE(page);

    // Nothing copied yet: the command stays off through the refreshes.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(enabled(u"zv_paste_comp"));

    // The Project Explorer's Copy of the page's name box.
    const std::u16string before = pw->document()->html();
    ComPtr<IZVComponent> nameBox;
    ASSERT_EQ(page->Find(Bstr(before), static_cast<LONG>(before.find(u"name=\"product_name\"")), nameBox.put()), S_OK);
    ASSERT_TRUE(nameBox);
    ASSERT_EQ(nameBox->Copy(), S_OK);

    // The caret in the page's heading: no component there takes the copy.
    pw->document()->setCaret(static_cast<LONG>(before.find(u"Edit Product</h1>")), u"h1");
    ASSERT_TRUE(clickWhenEnabled(u"zv_paste_comp"));
    EXPECT_EQ(pw->document()->html(), before);

    // The caret in the record's "Name" cell: the record takes it.
    pw->document()->setCaret(static_cast<LONG>(before.find(u"Name</th>")), u"th");
    click(u"zv_paste_comp");
    const std::u16string after = pw->document()->html();
    auto inputs = [](const std::u16string& html) {
        size_t n = 0;
        for (size_t at = html.find(u"<input"); at != std::u16string::npos; at = html.find(u"<input", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(inputs(after), inputs(before) + 1) << Bstr(after).toUtf8();
    // It lands where the caret is, inside the record's form.
    const size_t caret = after.find(u"Name</th>");
    ASSERT_NE(caret, std::u16string::npos);
    EXPECT_EQ(after.substr(0, caret).rfind(u"<th><input zvid="), after.substr(0, caret).rfind(u"<th>"))
        << Bstr(after).toUtf8();
    EXPECT_LT(after.find(u"<form"), caret);
}

}  // namespace zv::frontpage::test
