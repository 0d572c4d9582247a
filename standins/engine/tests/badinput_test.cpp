// Bad project and page files, and paths that would leave the project folder:
// a clear LastError, an error result, no project open and no file touched.

#include "enginefixture.h"

namespace zv::engine::test {
namespace {

// Adds nothing to EngineTest; it only groups these tests under their own name.
class BadInput : public EngineTest {};

// A valid page with one Label whose zvid matches the paragraph in its Html; the cases cut it short
// or pair it with broken projects.
const char* kPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<Page format="1" nextId="3">
  <Html><![CDATA[<p zvid="1">x</p>]]></Html>
  <Components>
    <Label zvid="1" name="One"/>
  </Components>
</Page>
)";

// When rootAttributes is given, it must begin with a space, because it is appended right after the
// language attribute inside the root tag.
std::string projectText(const std::string& inside, const std::string& rootAttributes = "")
{
    return "<?xml version=\"1.0\"?>\n<Project format=\"1\" name=\"P\" language=\"PHP\"" + rootAttributes + ">\n" +
           inside + "</Project>\n";
}

TEST_F(BadInput, BrokenProjectsAreRefusedAndLeftAlone)
{
    // Each case gives the project text, an optional page text and a fragment that the engine's
    // LastError must contain.
    struct Case {
        const char* what;
        std::string zvs;
        std::string page;  // written as A.zvp when not empty
        const char* mentions;
    } cases[] = {
        {"not XML at all", "this is not a project", "", "well-formed"},
        {"truncated", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n").substr(0, 60), kPage, "well-formed"},
        {"another root element", "<?xml version=\"1.0\"?><Site/>", "", "not a project file"},
        {"unknown attribute on a structural element", projectText("<Pages color=\"red\"/>\n"), "",
         "unknown attribute \"color\""},
        {"unknown element", projectText("<Widgets/>\n"), "", "unknown element <Widgets>"},
        {"newer format", "<?xml version=\"1.0\"?><Project format=\"7\" name=\"P\"/>", "", "newer version"},
        {"a page file missing on disk", projectText("<Pages><Page path=\"Missing.zvp\"/></Pages>\n"), "",
         "does not exist"},
        {"a page path leaving the folder", projectText("<Pages><Page path=\"../Outside.zvp\"/></Pages>\n"), "",
         "leaves the project folder"},
        {"an absolute page path", projectText("<Pages><Page path=\"/etc/passwd.zvp\"/></Pages>\n"), "",
         "leaves the project folder"},
        {"a page listed twice", projectText("<Pages><Page path=\"A.zvp\"/><Page path=\"./A.zvp\"/></Pages>\n"), kPage,
         "listed twice"},
        {"two connections of one name",
         projectText("<Connections><Connection name=\"a\"/><Connection name=\"A\"/></Connections>\n"), "",
         "two connections"},
        {"a page with duplicate component identifiers", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"),
         "<Page><Components><Label zvid=\"1\" name=\"a\"/><Label zvid=\"1\" name=\"b\"/></Components></Page>",
         "identifier 1"},
        {"a page with a duplicate action identifier", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"),
         "<Page><Components><Label zvid=\"2\" name=\"a\"><ServerEvents><Event name=\"E\"><Action id=\"2\" name=\"X\"/>"
         "</Event></ServerEvents></Label></Components></Page>",
         "identifier 2"},
        {"a component without identifier", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"),
         "<Page><Components><Label name=\"a\"/></Components></Page>", "no valid identifier"},
        {"a component with a bad name", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"),
         "<Page><Components><Label zvid=\"1\" name=\"a b\"/></Components></Page>", "no valid name"},
        {"a structural element as a component", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"),
         "<Page><Components><Event zvid=\"1\" name=\"a\"/></Components></Page>", "cannot be a component"},
        {"markup inside Html", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"),
         "<Page><Html><b>x</b></Html></Page>", "other than text"},
        {"a truncated page", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"), std::string(kPage).substr(0, 90),
         "well-formed"},
        {"a page that is a project", projectText("<Pages><Page path=\"A.zvp\"/></Pages>\n"), projectText(""),
         "not a page file"},
    };
    // Each case gets its own folder, p0, p1 and so on, so files left by one case cannot sway the
    // next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = "p" + std::to_string(n++);
        fs::path zvs = temp.write(dir + "/P.zvs", c.zvs);
        if (!c.page.empty()) temp.write(dir + "/A.zvp", c.page);
        // The snapshot is taken after the files are written, so any file the failed open adds,
        // removes or rewrites shows in the final comparison.
        auto before = snapshot(zvs.parent_path());
        // Every case requires E_FAIL exactly, not just any failure code.
        EXPECT_EQ(app->OpenProjectFile(Bstr(zvs.string())), E_FAIL);
        std::string text = lastError();
        EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        // Besides the case's own fragment, the message must name the project file.
        EXPECT_NE(text.find("P.zvs"), std::string::npos) << "the text names the project: " << text;
        LONG state = 0;
        project->get_State(&state);
        // No project was open before this loop, so a refused open must leave the state closed.
        EXPECT_EQ(state, zvStateClosed);
        // differing returns an empty string only when both snapshots hold the same files with the
        // same contents.
        EXPECT_EQ(differing(before, snapshot(zvs.parent_path())), "");
    }
}

TEST_F(BadInput, AFailedOpenKeepsTheOpenProject)
{
    openDemo();
    // The change puts the open project into the modified state, which is checked again after the
    // failed open.
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    grid->put_Attribute(Bstr("orderBy"), Bstr("price"));
    // An unterminated root tag, which cannot parse.
    fs::path bad = temp.write("bad/P.zvs", "<Project");
    EXPECT_EQ(app->OpenProjectFile(Bstr(bad.string())), E_FAIL);
    EXPECT_TRUE(ui.calls().empty()) << "nothing was asked: the open project was never closed";
    LONG state = 0;
    project->get_State(&state);
    // The state is still modified, so the pending change was neither saved nor discarded.
    EXPECT_EQ(state, zvStateModified);
    Bstr path;
    project->get_Path(&path);
    // The open project is still the Demo copy in the same folder.
    EXPECT_EQ(str(path), (projectFolder() / "Demo.zvs").string());
}

TEST_F(BadInput, PathsOutsideTheProjectAreRefused)
{
    openDemo();
    // A valid page written outside the project folder, the target of the Open and ItemByPath
    // cases.
    fs::path outside = temp.write("elsewhere/Page.zvp", kPage);
    // A shared out pointer for the page calls; the cases check only the HRESULT.
    ComPtr<IZVPage> p;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    } cases[] = {
        {"Open", [&] { return pages->Open(Bstr(outside.string()), p.put()); }},
        {"ItemByPath", [&] { return pages->ItemByPath(Bstr(outside.string()), p.put()); }},
        {"ItemByPath with ..",
         [&] { return pages->ItemByPath(Bstr((projectFolder() / "../elsewhere/Page.zvp").string()), p.put()); }},
        {"NewPage", [&] { return app->NewPage(Bstr((projectFolder() / "..").string()), p.put()); }},
        {"CreateFolder",
         [&] {
             Bstr out;
             return app->CreateFolder(Bstr(temp.path().string()), Bstr(""), &out);
         }},
        {"CreateFolder with a path as name",
         [&] {
             Bstr out;
             // An empty parent with a name that climbs one level: the name itself must be refused
             // when it is a path.
             return app->CreateFolder(Bstr(""), Bstr("../x"), &out);
         }},
        {"DeleteFolder of the project folder", [&] { return app->DeleteFolder(Bstr(projectFolder().string())); }},
        {"DeleteFolder outside", [&] { return app->DeleteFolder(Bstr(outside.parent_path().string())); }},
        {"RenameFolder out of the project",
         [&] {
             return app->RenameFolder(Bstr((projectFolder() / "Products").string()),
                                      Bstr((temp.path() / "Stolen").string()));
         }},
        {"Page Rename out of the project",
         [&] { return page("About.zvp")->Rename(Bstr((temp.path() / "About.zvp").string())); }},
        {"Page Move out of the project", [&] { return page("About.zvp")->Move(Bstr(temp.path().string())); }},
        {"publish folder outside", [&] { return project->put_Attribute(Bstr("publishFolder"), Bstr("../../out")); }},
    };
    // The snapshot covers the whole temporary folder, so a file written, moved or deleted anywhere
    // in it by any case fails the final check.
    auto before = snapshot(temp.path());
    for (const Case& c : cases) {
        HRESULT hr = c.call();
        // Unlike the open cases, any failure code passes here, but each must leave a LastError
        // text.
        EXPECT_TRUE(FAILED(hr)) << c.what;
        EXPECT_FALSE(lastError().empty()) << c.what;
    }
    EXPECT_EQ(differing(before, snapshot(temp.path())), "");
}

TEST_F(BadInput, ValuesThatCannotBeStoredAreRefused)
{
    openDemo();
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    // A value holding the control character U+0001 is refused as an invalid argument.
    EXPECT_EQ(grid->put_Attribute(Bstr("orderBy"), Bstr(std::u16string(u"a\x01b"))), E_INVALIDARG);
    // An attribute name containing a space is refused in the same way.
    EXPECT_EQ(grid->put_Attribute(Bstr("bad name"), Bstr("x")), E_INVALIDARG);
    // Writing zvid gives E_ACCESSDENIED, a different code from the bad-value cases.
    EXPECT_EQ(grid->put_Attribute(Bstr("zvid"), Bstr("99")), E_ACCESSDENIED);
    // Components names a container element of the page file and is refused as a component type.
    EXPECT_EQ(grid->ChangeType(Bstr("Components")), E_INVALIDARG);
    // Values with markup, quotes and line breaks are kept exactly.
    std::string tricky = "a \"quoted\" <b>&amp;</b>\nline\ttab";
    // ASSERT stops the test here, since the save-and-reopen round trip below depends on this
    // write.
    ASSERT_EQ(grid->put_Attribute(Bstr("fieldsList"), Bstr(tricky)), S_OK);
    ASSERT_EQ(project->Save(), S_OK);
    ASSERT_EQ(project->Close(), S_OK);
    // Reopening reads the value back from the saved page file, so equality shows that saving
    // escapes and loading restores every character.
    open(projectFolder() / "Demo.zvs");
    Bstr back;
    component(page("Products/List.zvp").get(), "Products")->get_Attribute(Bstr("fieldsList"), &back);
    EXPECT_EQ(str(back), tricky);
}

}  // namespace
}  // namespace zv::engine::test
