// The model as clients see it: the Demo project read and written back, the
// objects' identities, LastError, and the page's scripting surface through IDispatch.

#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

#include "enginefixture.h"

#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/paths/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/messagebox.h"

namespace zv::engine::test {
namespace {

class Model : public EngineTest {
protected:
    // The project's connection from renamed to, not saved.
    void renameConnection(const char* from, const char* to)
    {
        ComPtr<IZVCollection> conns;
        project->get_Collection(Bstr("Connections"), conns.put());
        Variant conn;
        conns->get_Item(Variant(from), &conn);
        ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr(to)), S_OK);
    }
};

TEST_F(Model, DemoSavesByteForByteAndTwoSavesAreEqual)
{
    fs::path zvs = demoCopy();
    auto before = snapshot(projectFolder());
    open(zvs);
    ASSERT_EQ(project->Save(), S_OK) << lastError();
    // Opening every page and saving touches nothing that did not change.
    LONG count = 0;
    pages->get_Count(&count);
    EXPECT_EQ(count, 5);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IZVPage> p;
        ASSERT_EQ(pages->get_Item(Variant(i), p.put()), S_OK);
        ASSERT_EQ(p->Save(), S_OK) << lastError();
    }
    EXPECT_EQ(differing(before, snapshot(projectFolder())), "");

    // A change is written, and a second save of the unchanged model writes the same bytes.
    ComPtr<IZVPage> list = page("Products/List.zvp");
    ComPtr<IZVComponent> grid = component(list.get(), "Products");
    ASSERT_EQ(grid->put_Attribute(Bstr("recordsPerPage"), Bstr("5")), S_OK);
    ASSERT_EQ(project->Save(), S_OK);
    std::string first = read(projectFolder() / "Products/List.zvp");
    ASSERT_EQ(project->Save(), S_OK);
    list->Save();
    EXPECT_EQ(read(projectFolder() / "Products/List.zvp"), first);
    EXPECT_NE(first, before["Products/List.zvp"]);

    // Read again, the change is there.
    ASSERT_EQ(project->Close(), S_OK);
    open(zvs);
    Bstr value;
    component(page("Products/List.zvp").get(), "Products")->get_Attribute(Bstr("recordsPerPage"), &value);
    EXPECT_EQ(str(value), "5");
}

TEST_F(Model, DemoContentAsCallersReadIt)
{
    openDemo();
    Bstr name, lang;
    project->get_Name(&name);
    project->get_Language(&lang);
    EXPECT_EQ(str(name), "Demo");
    EXPECT_EQ(str(lang), "PHP");
    LONG state = 0;
    project->get_State(&state);
    EXPECT_EQ(state, zvStateOpen);

    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    Bstr type;
    grid->get_TypeName(&type);
    EXPECT_EQ(str(type), "Grid");
    struct Case {
        const char* collection;
        LONG count;
        const char* attribute;
        const char* first;
    } cases[] = {
        {"Fields", 5, "fieldName", "product_id"},
        {"JoinLinks", 1, "tableRight", "categories"},
        {"TableParameters", 0, "", ""},
    };
    for (const Case& c : cases) {
        ComPtr<IZVCollection> coll;
        ASSERT_EQ(grid->get_Collection(Bstr(c.collection), coll.put()), S_OK) << c.collection;
        LONG n = -1;
        coll->get_Count(&n);
        EXPECT_EQ(n, c.count) << c.collection;
        if (n == 0) continue;
        Variant item;
        ASSERT_EQ(coll->get_Item(Variant(1), &item), S_OK);
        ComPtr<IZVObject> obj = ComPtr<IDispatch>(item.pdispVal()).as<IZVObject>();
        Bstr v;
        obj->get_Attribute(Bstr(c.attribute), &v);
        EXPECT_EQ(str(v), c.first) << c.collection;
    }
    // A missing attribute reads as null with S_FALSE.
    Bstr missing;
    EXPECT_EQ(grid->get_Attribute(Bstr("noSuchProperty"), &missing), S_FALSE);
    EXPECT_TRUE(missing.isNull());

    // The connection as ZVDB reads it: the project folder replaces its placeholder.
    ComPtr<IZVCollection> conns;
    ASSERT_EQ(project->get_Collection(Bstr("Connections"), conns.put()), S_OK);
    Variant conn;
    ASSERT_EQ(conns->get_Item(Variant(u"demodb"), &conn), S_OK);
    Bstr cs;
    ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->get_Attribute(Bstr("connectionString"), &cs);
    EXPECT_EQ(str(cs), "Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + projectFolder().string() +
                           "/demo.db\"");
}

TEST_F(Model, ObjectsKeepTheirIdentity)
{
    openDemo();
    ComPtr<IZVProject> again;
    app->get_Project(again.put());
    EXPECT_TRUE(same(project.get(), again.get()));
    ComPtr<IZVPages> pages2;
    project->get_Pages(pages2.put());
    EXPECT_TRUE(same(pages.get(), pages2.get()));

    ComPtr<IZVPage> byPath = page("Products/List.zvp");
    ComPtr<IZVPage> opened;
    ASSERT_EQ(pages->Open(Bstr((projectFolder() / "Products/List.zvp").string()), opened.put()), S_OK);
    ComPtr<IZVPage> byIndex;
    pages->get_Item(Variant(3), byIndex.put());
    EXPECT_TRUE(same(byPath.get(), opened.get()));
    EXPECT_TRUE(same(byPath.get(), byIndex.get()));

    ComPtr<IZVComponent> byName = component(byPath.get(), "Products");
    ComPtr<IZVCollection> comps;
    byPath->get_Components(comps.put());
    Variant first;
    comps->get_Item(Variant(1), &first);
    Bstr html;
    byPath->get_Content(0, &html);
    LONG inGrid = static_cast<LONG>(html.str().find(u"<th>Product"));
    ComPtr<IZVComponent> found;
    ASSERT_EQ(byPath->Find(Bstr(), inGrid, found.put()), S_OK);
    EXPECT_TRUE(same(found.get(), byName.get()));
    ComPtr<IDispatch> parent;
    ComPtr<IZVComponent> label = component(byPath.get(), "price");
    label->get_Parent(parent.put());
    EXPECT_TRUE(same(byName.get(), first.pdispVal()));
    EXPECT_TRUE(same(byName.get(), parent.get()));

    // Through an event argument the same object arrives.
    EventRecorder rec;
    rec.watch(project.get(), uuidof<_IZorvaneEvents>());
    ASSERT_EQ(byName->put_Attribute(Bstr("orderBy"), Bstr("price")), S_OK);
    ASSERT_EQ(rec.events().size(), 1u);
    EXPECT_TRUE(same(rec.events()[0].args[0].pdispVal(), byName.get()));

    // Collections and their items, events and actions.
    ComPtr<IZVCollection> f1, f2;
    byName->get_Collection(Bstr("Fields"), f1.put());
    byName->get_Collection(Bstr("fields"), f2.put());
    EXPECT_TRUE(same(f1.get(), f2.get()));
    ComPtr<IZVEvents> ev1, ev2;
    byName->get_ServerEvents(ev1.put());
    byName->get_ServerEvents(ev2.put());
    EXPECT_TRUE(same(ev1.get(), ev2.get()));
    ComPtr<IZVEvent> e1, e2;
    ev1->get_Item(Variant(u"BeforeShow"), e1.put());
    ev2->get_Item(Variant(1), e2.put());
    EXPECT_TRUE(same(e1.get(), e2.get()));

    // The project object outlives its projects: the same object after closing and opening.
    ui.pushButton(IDNO);
    ASSERT_EQ(project->Close(), S_OK);
    LONG state = 0;
    project->get_State(&state);
    EXPECT_EQ(state, zvStateClosed);
    ComPtr<IZVProject> afterClose;
    app->get_Project(afterClose.put());
    EXPECT_TRUE(same(project.get(), afterClose.get()));
    // Objects of the closed project answer errors, never crash.
    Bstr n;
    EXPECT_EQ(byName->get_Name(&n), E_FAIL);
    EXPECT_FALSE(lastError().empty());
}

TEST_F(Model, LastErrorFollowsEachCall)
{
    openDemo();
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(grid->put_Name(Bstr("two words")), E_INVALIDARG);
    std::string text = lastError();
    EXPECT_NE(text.find("two words"), std::string::npos) << text;
    EXPECT_EQ(lastError(), text) << "reading LastError must not clear it";
    Bstr name;
    EXPECT_EQ(grid->get_Name(&name), S_OK);
    EXPECT_EQ(lastError(), "");
    // A name another component has is refused too, and the old name stays.
    EXPECT_EQ(grid->put_Name(Bstr("price")), E_INVALIDARG);
    grid->get_Name(&name);
    EXPECT_EQ(str(name), "Products");
    EXPECT_EQ(grid->put_Name(Bstr("AllProducts")), S_OK);
    EXPECT_EQ(lastError(), "");
}

TEST_F(Model, PageScriptingSurfaceThroughDispatch)
{
    openDemo();
    ComPtr<IZVPage> about = page("About.zvp");
    ComPtr<IDispatch> zvPage = about.as<IDispatch>();
    // What the toolbox's Grid item script does.
    Variant grid = zv::disp::call(
        zvPage.get(), u"InsertComponent",
        {Variant(u"Grid"), Variant(u""), Variant(u"<table zvid=\"{id}\"><tr><td>{name}</td></tr></table>")});
    ASSERT_EQ(grid.vt(), VT_DISPATCH);
    std::string gridName = zv::disp::get(grid.pdispVal(), u"Name").toUtf8();
    EXPECT_EQ(gridName, "Grid1");
    std::string id = zv::disp::get(grid.pdispVal(), u"ID").toUtf8();
    std::string html = zv::disp::get(zvPage.get(), u"Content").toUtf8();
    size_t at = html.find("<table zvid=\"" + id + "\"><tr><td>Grid1</td></tr></table>");
    ASSERT_NE(at, std::string::npos) << html;
    EXPECT_LT(at, html.find("</body>")) << "inserted before </body> when no caret is known";
    // The caret decides where the next one goes, and its container becomes the parent.
    zv::disp::put(zvPage.get(), u"Selection", Variant(int32_t(at + html.substr(at).find("</td>"))));
    Variant label = zv::disp::call(zvPage.get(), u"InsertComponent", {Variant(u"Label")});
    Variant parent = zv::disp::get(label.pdispVal(), u"Parent");
    EXPECT_TRUE(same(parent.pdispVal(), grid.pdispVal()));
    zv::disp::call(zvPage.get(), u"InsertHTML", {Variant(u"<hr>")});
    EXPECT_NE(zv::disp::get(zvPage.get(), u"Content").toUtf8().find("<hr>"), std::string::npos);
    // Errors reach scripts as exceptions with the engine's text.
    try {
        zv::disp::call(zvPage.get(), u"InsertComponent", {Variant(u"Not A Type")});
        ADD_FAILURE() << "a bad type was accepted";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALIDARG);
        EXPECT_NE(e.description().toUtf8().find("Not A Type"), std::string::npos);
    }
}

// A renamed connection keeps its users: the components and pages that name it
// (in any case) and the project's default connection follow it, and so do the
// code files generated before; the files say so once saved.
TEST_F(Model, RenamingAConnectionTakesItsUsersAlong)
{
    openDemo();
    ASSERT_EQ(page("Default.zvp")->put_Attribute(Bstr("connection"), Bstr("demodb")), S_OK);
    ASSERT_EQ(project->put_Attribute(Bstr("defaultConnection"), Bstr("DemoDB")), S_OK);
    ASSERT_EQ(project->Save(), S_OK);
    ComPtr<IZVPage> list = page("Products/List.zvp");
    ASSERT_EQ(list->generate(), S_OK);
    ASSERT_EQ(project->generate(), S_OK);
    const fs::path code = projectFolder() / "Products" / "List.php", common = projectFolder() / "Common.php";
    ASSERT_NE(read(code).find("'DemoDB'"), std::string::npos);

    ComPtr<IZVCollection> conns;
    project->get_Collection(Bstr("Connections"), conns.put());
    Variant conn;
    conns->get_Item(Variant("DemoDB"), &conn);
    ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("Shop Data")), S_OK);

    auto connectionOf = [](IZVObject* o) {
        Bstr v;
        o->get_Attribute(Bstr("connection"), &v);
        return str(v);
    };
    EXPECT_EQ(connectionOf(component(list.get(), "Products").get()), "Shop Data");
    EXPECT_EQ(connectionOf(page("Default.zvp").get()), "Shop Data");
    EXPECT_EQ(read(code).find("DemoDB"), std::string::npos);
    EXPECT_NE(read(code).find("'Shop Data'"), std::string::npos);
    EXPECT_EQ(read(common).find("DemoDB"), std::string::npos);
    ASSERT_EQ(project->Save(), S_OK);
    for (const char* file : {"Demo.zvs", "Default.zvp", "Products/List.zvp", "Products/Edit.zvp", "Customers/List.zvp"})
        EXPECT_EQ(read(projectFolder() / file).find("DemoDB"), std::string::npos) << file;
    EXPECT_NE(read(projectFolder() / "Demo.zvs").find("defaultConnection=\"Shop Data\""), std::string::npos);
    EXPECT_NE(read(projectFolder() / "Customers/List.zvp").find("connection=\"Shop Data\""), std::string::npos);
}

// The code files a connection's rename rewrote go back byte for byte on every way its change is
// dropped, so that none names a connection the saved project lacks; a file written since stays.
TEST_F(Model, ADroppedConnectionRenameTakesItsCodeBack)
{
    struct Way {
        const char* name;
        std::function<void()> drop;
    };
    const Way ways[] = {
        {"Close, No",
         [&] {
             ui.pushButton(IDNO);
             EXPECT_EQ(project->Close(), S_OK);
         }},
        {"Quit, No",
         [&] {
             ui.pushButton(IDNO);
             EXPECT_EQ(app->Quit(), S_OK);
         }},
        {"Save All asking, No",
         [&] {
             ui.pushButton(IDNO);
             EXPECT_EQ(app->SaveAll(0), S_OK);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openDemo();
        ComPtr<IZVPage> list = page("Products/List.zvp"), edit = page("Products/Edit.zvp");
        ASSERT_EQ(list->generate(), S_OK);
        ASSERT_EQ(edit->generate(), S_OK);
        ASSERT_EQ(project->generate(), S_OK);
        const fs::path code = projectFolder() / "Products" / "List.php", common = projectFolder() / "Common.php",
                       other = projectFolder() / "Products" / "Edit.php";
        const std::string codeBefore = read(code), commonBefore = read(common);

        ComPtr<IZVCollection> conns;
        project->get_Collection(Bstr("Connections"), conns.put());
        Variant conn;
        conns->get_Item(Variant("DemoDB"), &conn);
        ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData")), S_OK);
        ASSERT_NE(read(code).find("'ShopData'"), std::string::npos);
        // The user's own code written into another of them after the rename is theirs.
        Bstr text;
        ASSERT_EQ(edit->get_Content(1, &text), S_OK);
        ASSERT_EQ(edit->put_Content(1, Bstr(str(text) + "// mine\n")), S_OK);

        way.drop();
        EXPECT_EQ(read(code), codeBefore);
        EXPECT_EQ(read(common), commonBefore);
        EXPECT_NE(read(other).find("// mine"), std::string::npos);
        if (LONG state = 0; SUCCEEDED(project->get_State(&state)) && state != zvStateClosed) {
            ui.pushButton(IDNO);
            project->Close();
        }
    }
}

// A page saved alone while a connection rename is unsaved carries the rename into every file that
// names the connection, or into none: a No to writing over the project file another program changed
// leaves every file as it was; Yes writes them all, and the code rewritten for the rename stays.
TEST_F(Model, APageSavedAloneCarriesAConnectionRenameIntoEveryFileOrNone)
{
    openDemo();
    ComPtr<IZVPage> list = page("Products/List.zvp");
    ASSERT_EQ(list->generate(), S_OK);
    ComPtr<IZVCollection> conns;
    project->get_Collection(Bstr("Connections"), conns.put());
    Variant conn;
    conns->get_Item(Variant("DemoDB"), &conn);
    ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData")), S_OK);
    const fs::path code = projectFolder() / "Products" / "List.php";
    auto filesNow = [&] {
        return std::vector<fs::path>{projectFolder() / "Demo.zvs", projectFolder() / "Products/List.zvp",
                                     projectFolder() / "Products/Edit.zvp", projectFolder() / "Customers/List.zvp",
                                     projectFolder() / "Products" / "List.php"};
    };
    std::vector<fs::path> files = filesNow();
    std::string theirs = read(files[0]);
    theirs.insert(theirs.find("<Pages>"), "<!-- theirs -->");
    ASSERT_EQ(zv::paths::writeFileAtomically(files[0].string(), theirs, 0644), 0);
    std::vector<std::string> before;
    for (const fs::path& f : files) before.push_back(read(f));

    ui.pushButton(IDNO);
    EXPECT_EQ(list->Save(), S_FALSE);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_NE(ui.calls()[0].text.find("changed by another program"), std::string::npos) << ui.calls()[0].text;
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read(files[i]), before[i]) << files[i];

    ui.pushButton(IDYES);
    EXPECT_EQ(list->Save(), S_OK) << lastError();
    for (const fs::path& f : files) {
        EXPECT_EQ(read(f).find("DemoDB"), std::string::npos) << f;
        EXPECT_NE(read(f).find("ShopData"), std::string::npos) << f;
    }
    // Nothing else was changed: closing asks nothing and the code stays as the saved project has it.
    LONG state = 0;
    project->get_State(&state);
    EXPECT_EQ(state, zvStateOpen);
    const std::string codeSaved = read(code);
    EXPECT_EQ(project->Close(), S_OK);
    EXPECT_EQ(ui.calls().size(), 2u) << ui.calls().back().text;
    EXPECT_EQ(read(code), codeSaved);

    // Save All the same way: a No for one page file another program changed writes no file at all.
    openDemo();
    files = filesNow();
    conns = nullptr;
    project->get_Collection(Bstr("Connections"), conns.put());
    conns->get_Item(Variant("DemoDB"), &conn);
    ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData")), S_OK);
    std::string edit = read(files[2]);
    edit.insert(edit.find("<Html>"), "<!-- theirs -->");
    ASSERT_EQ(zv::paths::writeFileAtomically(files[2].string(), edit, 0644), 0);
    before.clear();
    for (const fs::path& f : files) before.push_back(read(f));
    ui.pushButton(IDNO);
    EXPECT_EQ(app->SaveAll(1), S_FALSE);
    EXPECT_EQ(ui.calls().size(), 3u);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read(files[i]), before[i]) << files[i];
}

// Save Page As while a connection rename is unsaved writes the copy as the saved project names the
// connection; the copy follows the rename, and the project's answer at close covers it as every file.
TEST_F(Model, SavePageAsKeepsAnUnsavedConnectionRenameTheProjectsChange)
{
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No at close" : "Yes at close");
        openDemo();
        ComPtr<IZVPage> list = page("Products/List.zvp");
        ASSERT_EQ(list->generate(), S_OK);
        const fs::path zvs = projectFolder() / "Demo.zvs", copyFile = projectFolder() / "Products/Copy.zvp";
        fs::remove(copyFile);
        fs::remove(projectFolder() / "Products/Copy.php");
        const std::string zvsBefore = read(zvs);
        renameConnection("DemoDB", "ShopData");
        ASSERT_EQ(app->ShowPage(list.get(), zvModeDesign), S_OK) << lastError();
        ui.pushPath(copyFile.string());
        ASSERT_EQ(app->SavePageAs(), S_OK) << lastError();
        // The files on disk agree: the saved project and the copy both name the old connection.
        EXPECT_EQ(read(zvs).find("ShopData"), std::string::npos);
        EXPECT_NE(read(copyFile).find("DemoDB"), std::string::npos);
        EXPECT_EQ(read(copyFile).find("ShopData"), std::string::npos);
        ComPtr<IZVPage> copy = page("Products/Copy.zvp");
        ASSERT_TRUE(copy);
        Bstr connection;
        component(copy.get(), "Products")->get_Attribute(Bstr("connection"), &connection);
        EXPECT_EQ(str(connection), "ShopData");

        ui.pushButton(answer);
        EXPECT_EQ(project->Close(), S_OK) << lastError();
        for (const fs::path& f : {zvs, copyFile, projectFolder() / "Products/List.zvp",
                                  projectFolder() / "Products/List.php", projectFolder() / "Products/Copy.php"}) {
            if (!fs::exists(f)) continue;
            EXPECT_EQ(read(f).find(answer == IDNO ? "ShopData" : "DemoDB"), std::string::npos) << f;
        }
        if (answer == IDNO) {
            EXPECT_NE(read(zvs).find("Copy.zvp"), std::string::npos);
        }
    }
}

// A page or project file read-only by its mode is written over by no one (the superuser neither): a
// save that would write it is refused before any file is written, and says why.
TEST_F(Model, AReadOnlyPageOrProjectFileRefusesTheWholeSave)
{
    struct Way {
        const char* name;
        const char* readOnly;
        bool rename;
        bool wholeProject;
    };
    // clang-format off
    const Way ways[] = {
        {"the page saved",                           "Products/List.zvp",  false, false},
        {"the project saved, another page",          "Products/Edit.zvp",  false, true},
        {"the project saved, its own file",          "Demo.zvs",           false, true},
        {"the page saved with a rename, another page", "Customers/List.zvp", true, false},
        {"the page saved with a rename, the project", "Demo.zvs",           true,  false},
    };
    // clang-format on
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openDemo();
        const std::vector<fs::path> files{projectFolder() / "Demo.zvs", projectFolder() / "Products/List.zvp",
                                          projectFolder() / "Products/Edit.zvp",
                                          projectFolder() / "Customers/List.zvp"};
        ComPtr<IZVPage> list = page("Products/List.zvp");
        ASSERT_EQ(list->put_Attribute(Bstr("connection"), Bstr("demodb")), S_OK);
        ASSERT_EQ(page("Products/Edit.zvp")->put_Attribute(Bstr("connection"), Bstr("demodb")), S_OK);
        if (way.rename) renameConnection("DemoDB", "ShopData");
        const fs::path readOnly = projectFolder() / way.readOnly;
        ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
        std::vector<std::string> before;
        for (const fs::path& f : files) before.push_back(read(f));

        const HRESULT hr = way.wholeProject ? project->Save() : list->Save();
        EXPECT_TRUE(FAILED(hr)) << hr;
        EXPECT_NE(lastError().find("read-only"), std::string::npos) << lastError();
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read(files[i]), before[i]) << files[i];
        EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all, fs::perms(0444));

        ASSERT_EQ(::chmod(readOnly.c_str(), 0644), 0);
        ui.pushButton(IDNO);
        project->Close();
    }
}

// The common code file is written as a page's code file is: the program's own writes are no other
// program's change, and a file read-only by its mode is left as it was.
TEST_F(Model, TheCommonCodeFileIsWrittenAsAPagesCodeFileIs)
{
    openDemo();
    const fs::path common = projectFolder() / "Common.php";
    ASSERT_EQ(project->generate(), S_OK);
    const zv::paths::FileVersion generated = zv::paths::FileVersion::ofBytes(read(common));
    renameConnection("DemoDB", "ShopData");  // written again for the rename
    ASSERT_NE(read(common).find("ShopData"), std::string::npos);
    EXPECT_FALSE(zv::paths::changedSince(common.string(), generated));

    const std::string before = read(common);
    ASSERT_EQ(::chmod(common.c_str(), 0444), 0);
    EXPECT_TRUE(FAILED(project->generate()));
    EXPECT_NE(lastError().find("read-only"), std::string::npos) << lastError();
    EXPECT_EQ(read(common), before);
    EXPECT_EQ(fs::status(common).permissions() & fs::perms::all, fs::perms(0444));
    ASSERT_EQ(::chmod(common.c_str(), 0644), 0);
    ui.pushButton(IDNO);
    project->Close();
}

// The common code file is generated over what the user wrote in it, as a page's code file is: code around
// the blocks stays (in the file's own encoding), and only the blocks the user left untouched follow the model.
TEST_F(Model, TheCommonCodeFileKeepsWhatTheUserWroteInIt)
{
    openDemo();
    const fs::path common = projectFolder() / "Common.php";
    ASSERT_EQ(project->generate(), S_OK);
    const std::string generated = read(common);
    ASSERT_EQ(generated.rfind("<?php\n", 0), 0u) << generated;
    const std::string mine = "<?php\n// Caf\xe9 written by hand\n$zv_extra = 1;\n";
    const std::string file = mine + generated.substr(6);
    std::ofstream(common, std::ios::binary | std::ios::trunc) << file;

    ASSERT_EQ(project->generate(), S_OK) << lastError();
    EXPECT_EQ(read(common), file);

    renameConnection("DemoDB", "ShopData");  // generated again for the rename
    const std::string renamed = read(common);
    EXPECT_NE(renamed.find(mine), std::string::npos) << renamed;
    EXPECT_NE(renamed.find("Connection_ShopData"), std::string::npos) << renamed;
    EXPECT_EQ(renamed.find("DemoDB"), std::string::npos) << renamed;
    ui.pushButton(IDNO);
    project->Close();
}

// No to saving a page that a connection rename changed drops the page's own changes, not the
// project's rename: the page keeps the new name and the project's question covers it.
TEST_F(Model, NoToSavingAPageKeepsTheProjectsRenameInIt)
{
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No at close" : "Yes at close");
        openDemo();
        ComPtr<IZVPage> list = page("Products/List.zvp");
        ASSERT_EQ(list->generate(), S_OK);
        const fs::path code = projectFolder() / "Products" / "List.php", file = projectFolder() / "Products/List.zvp",
                       zvs = projectFolder() / "Demo.zvs";
        const std::string codeBefore = read(code), fileBefore = read(file), zvsBefore = read(zvs);
        ComPtr<IZVCollection> conns;
        project->get_Collection(Bstr("Connections"), conns.put());
        Variant conn;
        conns->get_Item(Variant("DemoDB"), &conn);
        ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData")), S_OK);
        ui.pushButton(IDNO);
        ASSERT_EQ(app->QueryClosePage(list.get(), 0), S_OK);
        EXPECT_EQ(read(file), fileBefore);
        Bstr connection;
        component(list.get(), "Products")->get_Attribute(Bstr("connection"), &connection);
        EXPECT_EQ(str(connection), "ShopData");

        ui.pushButton(answer);
        EXPECT_EQ(project->Close(), S_OK);
        if (answer == IDNO) {
            EXPECT_EQ(read(code), codeBefore);
            EXPECT_EQ(read(file), fileBefore);
            EXPECT_EQ(read(zvs), zvsBefore);
        } else {
            for (const fs::path& f : {code, file, zvs}) EXPECT_EQ(read(f).find("DemoDB"), std::string::npos) << f;
        }
    }
}

// A page renamed or moved (or its folder renamed) after a connection rename takes the rename's code back
// in its new place when the project closes unsaved: every code file names the connection as the saved
// project does, each page's code is where its page is, and nothing names the new connection.
TEST_F(Model, ADroppedConnectionRenameTakesTheCodeOfAMovedPageBackInItsNewPlace)
{
    struct Way {
        const char* name;
        const char* code;  // where List.php is afterwards, in the project folder
        std::function<HRESULT(IZVPage*)> move;
    };
    const Way ways[] = {
        {"renamed", "Products/Goods.php",
         [&](IZVPage* list) { return list->Rename(Bstr((projectFolder() / "Products/Goods.zvp").string())); }},
        {"moved", "Customers/List.php",
         [&](IZVPage* list) {
             EXPECT_EQ(page("Customers/List.zvp")->Rename(Bstr((projectFolder() / "Customers/All.zvp").string())),
                       S_OK);
             return list->Move(Bstr((projectFolder() / "Customers").string()));
         }},
        {"its folder renamed", "Stock/List.php",
         [&](IZVPage*) {
             return app->RenameFolder(Bstr((projectFolder() / "Products").string()),
                                      Bstr((projectFolder() / "Stock").string()));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openDemo();
        ComPtr<IZVPage> list = page("Products/List.zvp");
        ASSERT_EQ(list->generate(), S_OK);
        ASSERT_EQ(project->generate(), S_OK);
        const std::string codeBefore = read(projectFolder() / "Products/List.php"),
                          commonBefore = read(projectFolder() / "Common.php");
        renameConnection("DemoDB", "ShopData");
        ASSERT_EQ(way.move(list.get()), S_OK) << lastError();
        ASSERT_NE(read(projectFolder() / way.code).find("'ShopData'"), std::string::npos);

        ui.pushButton(IDNO);
        ASSERT_EQ(project->Close(), S_OK);
        EXPECT_EQ(read(projectFolder() / way.code), codeBefore);
        EXPECT_EQ(read(projectFolder() / "Common.php"), commonBefore);
        for (const auto& [file, bytes] : snapshot(projectFolder()))
            EXPECT_EQ(bytes.find("ShopData"), std::string::npos) << file;
    }
}

// A save with a connection rename pending writes every file or none: a page file in a folder read-only by its
// mode (or read-only itself) refuses the whole save before any file is written, and says so; the project's
// No at close then takes the rename's code back, so no file names the new connection.
TEST_F(Model, ASaveWithAPendingRenameThatCannotWriteOneFileWritesNone)
{
    struct Way {
        const char* name;
        const char* readOnly;  // chmod 0555 (a folder) or 0444 (a file)
        const char* named;     // what the refusal names
        std::function<HRESULT()> save;
    };
    const Way ways[] = {
        {"Save All, a folder", "Customers", "Customers", [&] { return app->SaveAll(1); }},
        {"Save All, a page file", "Customers/List.zvp", "Customers/List.zvp", [&] { return app->SaveAll(1); }},
        {"one page saved, another's folder", "Customers", "Customers",
         [&] { return page("Products/List.zvp")->Save(); }},
        {"one page saved, its own folder", "Products", "Products", [&] { return page("Products/List.zvp")->Save(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openDemo();
        ASSERT_EQ(page("Products/List.zvp")->generate(), S_OK);
        ASSERT_EQ(project->generate(), S_OK);
        const std::map<std::string, std::string> before = snapshot(projectFolder());
        renameConnection("DemoDB", "ShopData");
        const std::map<std::string, std::string> renamed = snapshot(projectFolder());
        const fs::path locked = projectFolder() / way.readOnly;
        const auto mode = fs::status(locked).permissions();
        fs::permissions(locked, fs::is_directory(locked) ? fs::perms(0555) : fs::perms(0444));

        EXPECT_EQ(way.save(), E_ACCESSDENIED);
        EXPECT_NE(lastError().find((projectFolder() / way.named).string()), std::string::npos) << lastError();
        EXPECT_NE(lastError().find("Nothing was saved"), std::string::npos) << lastError();
        EXPECT_EQ(differing(snapshot(projectFolder()), renamed), "");
        fs::permissions(locked, mode);

        ui.pushButton(IDNO);
        ASSERT_EQ(project->Close(), S_OK);
        EXPECT_EQ(differing(snapshot(projectFolder()), before), "");
    }
}

TEST_F(Model, ConnectionPasswordsStayOutOfTheProjectFile)
{
    openDemo();
    const fs::path zvs = projectFolder() / "Demo.zvs";
    ComPtr<IZVCollection> conns;
    project->get_Collection(Bstr("Connections"), conns.put());
    Variant conn;
    conns->get_Item(Variant(1), &conn);
    ComPtr<IZVObject> c = ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>();
    ASSERT_EQ(c->put_Attribute(Bstr("password"), Bstr("s3cret")), S_OK);
    Bstr pw;
    c->get_Attribute(Bstr("password"), &pw);
    EXPECT_EQ(str(pw), "s3cret");
    ASSERT_EQ(project->Save(), S_OK);
    EXPECT_EQ(read(zvs).find("s3cret"), std::string::npos);

    // A password in a hand-written project file is read but not written back.
    std::string text = read(zvs);
    text.replace(text.find("connectionType"), 0, "password=\"old\" ");
    temp.write("Demo/Demo.zvs", text);
    ASSERT_EQ(project->Close(), S_OK);
    open(zvs);
    conns->get_Item(Variant(1), &conn);
    ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->get_Attribute(Bstr("password"), &pw);
    EXPECT_EQ(str(pw), "old");
    project->Update(1);
    EXPECT_EQ(read(zvs).find("old\""), std::string::npos);
}

TEST_F(Model, CloseAsksForModifiedProjects)
{
    openDemo();
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    grid->put_Attribute(Bstr("orderBy"), Bstr("price DESC"));
    LONG state = 0;
    project->get_State(&state);
    EXPECT_EQ(state, zvStateModified);

    ui.pushButton(IDCANCEL);
    EXPECT_EQ(project->Close(), S_FALSE);
    project->get_State(&state);
    EXPECT_EQ(state, zvStateModified);

    ui.pushButton(IDNO);
    EXPECT_EQ(project->Close(), S_OK);
    project->get_State(&state);
    EXPECT_EQ(state, zvStateClosed);
    EXPECT_EQ(read(projectFolder() / "Products/List.zvp").find("price DESC"), std::string::npos);
    ASSERT_EQ(ui.calls().size(), 2u);
    EXPECT_EQ(ui.calls()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
}

// A closed page whose file was edited outside is read again when it is opened; with changes of its
// own not saved, the user is asked which to keep.
TEST_F(Model, AClosedPageEditedOutsideIsReadAgainWhenOpened)
{
    openDemo();
    struct Case {
        const char* page;
        const char* grid;  // changed here before the outside edit, when named
        int answer;        // to the question, when one comes
        bool readAgain;
    } cases[] = {
        {"About.zvp", nullptr, 0, true},
        {"Customers/List.zvp", "Customers", IDYES, true},
        {"Products/List.zvp", "Products", IDNO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ComPtr<IZVPage> p = page(c.page);
        ASSERT_TRUE(p);
        if (c.grid) {
            ASSERT_EQ(component(p.get(), c.grid)->put_Attribute(Bstr("orderBy"), Bstr("name DESC")), S_OK);
        }
        const fs::path file = projectFolder() / c.page;
        std::string text = read(file);
        ASSERT_NE(text.find("<body>"), std::string::npos);
        text.replace(text.find("<body>"), 6, "<body>\n<p>Edited outside</p>");
        ASSERT_EQ(zv::paths::writeFileAtomically(file.string(), text, 0644), 0);

        const size_t asked = ui.calls().size();
        if (c.answer) ui.pushButton(c.answer);
        ComPtr<IZVPage> opened;
        ASSERT_EQ(pages->Open(Bstr(file.string()), opened.put()), S_OK) << lastError();
        ASSERT_EQ(ui.calls().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(ui.calls().back().type & MB_TYPEMASK, MB_YESNO);
        }
        Bstr html;
        p->get_Content(0, &html);
        EXPECT_EQ(html.toUtf8().find("Edited outside") != std::string::npos, c.readAgain);
        ASSERT_EQ(p->Save(), S_OK);
        const std::string saved = read(file);
        EXPECT_EQ(saved.find("Edited outside") != std::string::npos, c.readAgain);
        if (c.grid) {
            EXPECT_EQ(saved.find("name DESC") != std::string::npos, !c.readAgain);
        }
        // Asked once: opening the shown page again asks nothing.
        ASSERT_EQ(pages->Open(Bstr(file.string()), opened.put()), S_OK);
        EXPECT_EQ(ui.calls().size(), asked + (c.answer ? 1 : 0));
    }
}

TEST_F(Model, RecentProjectsFollowOpening)
{
    openDemo();
    const fs::path zvs = projectFolder() / "Demo.zvs";
    ComPtr<IZVProjectList> list;
    app->get_ProjectList(list.put());
    Bstr first;
    ASSERT_EQ(list->get_Item(1, &first), S_OK);
    EXPECT_EQ(str(first), zvs.string());
    auto stored =
        zv::reg::getString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Recent Document List", "Document1");
    EXPECT_EQ(stored.value_or(""), zvs.string());
}

}  // namespace
}  // namespace zv::engine::test

namespace zv::engine::test {
namespace {

// With the component schema installed, each object's definition comes from it.
TEST_F(Model, DefinitionsComeFromTheSchemaWhenInstalled)
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(std::string_view("ZVSchema.SchemaComponent"), &clsid))) GTEST_SKIP() << "no ZVSchema";
    openDemo();
    ComPtr<IZVPage> list = page("Products/List.zvp");
    ComPtr<IZVComponent> grid = component(list.get(), "Products");
    struct Case {
        const char* what;
        ComPtr<IZVObject> object;
        const char* name;
    } cases[] = {
        {"project", project.as<IZVObject>(), "Site"},
        {"page", list.as<IZVObject>(), "Page"},
        {"grid", grid.as<IZVObject>(), "Grid"},
        {"label", component(list.get(), "price").as<IZVObject>(), "Label"},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> schema;
        ASSERT_EQ(c.object->get_Schema(schema.put()), S_OK) << c.what;
        EXPECT_EQ(zv::disp::get(schema.get(), u"Name").toUtf8(), c.name) << c.what;
    }
    // A collection item's definition is its collection's object definition.
    ComPtr<IZVCollection> fields;
    grid->get_Collection(Bstr("Fields"), fields.put());
    Variant item;
    fields->get_Item(Variant(1), &item);
    ComPtr<IDispatch> itemSchema;
    EXPECT_EQ(ComPtr<IDispatch>(item.pdispVal()).as<IZVObject>()->get_Schema(itemSchema.put()), S_OK);
    // The grid is a container by its definition: a label goes inside it.
    ComPtr<IZVComponent> added;
    EXPECT_EQ(grid->AddComponent(Bstr("Label"), Bstr(""), added.put()), S_OK) << lastError();
}

}  // namespace
}  // namespace zv::engine::test

namespace zv::engine::test {
namespace {

TEST_F(Model, CopyAndPasteMakeAnIndependentComponent)
{
    openDemo();
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    ASSERT_EQ(grid->Copy(), S_OK);
    ComPtr<IZVPage> about = page("About.zvp");
    Bstr markup;
    about->get_PasteHTML(&markup);
    EXPECT_NE(str(markup).find("zvGrid"), std::string::npos);
    Bstr none;
    component(page("Products/List.zvp").get(), "price")->get_PasteHTML(&none);
    EXPECT_TRUE(none.isEmpty()) << "a label holds no components";

    ASSERT_EQ(about->Paste(), S_OK) << lastError();
    ComPtr<IZVComponent> copy;
    ASSERT_EQ(about->ComponentByName(Bstr("Products"), copy.put()), S_OK) << "no clash on another page: the name stays";
    ComPtr<IZVCollection> fields;
    copy->get_Collection(Bstr("Fields"), fields.put());
    LONG n = 0;
    fields->get_Count(&n);
    EXPECT_EQ(n, 5);
    Bstr html;
    about->get_Content(0, &html);
    ComPtr<IZVComponent> found;
    size_t at = html.str().find(u"zvGrid");
    ASSERT_NE(at, std::u16string::npos);
    ASSERT_EQ(about->Find(Bstr(), LONG(at), found.put()), S_OK);
    EXPECT_TRUE(same(found.get(), copy.get()));

    // Pasting again on the same page numbers the name, and the markers follow the new identifiers.
    ASSERT_EQ(about->Paste(), S_OK);
    ComPtr<IZVComponent> second;
    ASSERT_EQ(about->ComponentByName(Bstr("Products1"), second.put()), S_OK);
    Bstr id1, id2;
    copy->get_ID(&id1);
    second->get_ID(&id2);
    EXPECT_NE(str(id1), str(id2));
    about->get_Content(0, &html);
    EXPECT_NE(str(html).find("zvid=\"" + str(id2) + "\""), std::string::npos);
    // The copies are the page's own: saving and reading again keeps them.
    ASSERT_EQ(project->Save(), S_OK);
    ASSERT_EQ(project->Close(), S_OK);
    open(projectFolder() / "Demo.zvs");
    EXPECT_TRUE(component(page("About.zvp").get(), "Products1"));
}

TEST_F(Model, APastedComponentBringsFreshIdentifiersForComponentsInsideItsMarkup)
{
    openDemo();
    // A label whose markup the user put inside the Intro label's element; in the model they are siblings.
    ComPtr<IZVPage> home = page("Default.zvp");
    ComPtr<IZVComponent> inner;
    ASSERT_EQ(home->AddComponent(Bstr("Label"), Bstr(""), inner.put()), S_OK) << lastError();
    Bstr innerId;
    inner->get_ID(&innerId);
    Bstr html;
    home->get_Content(0, &html);
    std::string text = str(html);
    const std::string span = "<span zvid=\"" + str(innerId) + "\">Label1</span>";
    if (const size_t at = text.find(span); at != std::string::npos) text.erase(at, span.size());
    text.insert(text.find("</span>", text.find("zvid=\"3\"")), span);
    ASSERT_EQ(home->put_Content(0, Bstr(text)), S_OK) << lastError();
    ASSERT_EQ(component(home.get(), "Intro")->Copy(), S_OK) << lastError();

    // Pasted into the product form, whose fields already use the label's identifier.
    ComPtr<IZVPage> edit = page("Products/Edit.zvp");
    ASSERT_EQ(component(edit.get(), "Product")->Paste(), S_OK) << lastError();
    edit->get_Content(0, &html);
    const std::string pasted = str(html);
    std::set<std::string> ids;
    for (size_t p = pasted.find("zvid=\""); p != std::string::npos; p = pasted.find("zvid=\"", p + 1)) {
        const std::string id = pasted.substr(p + 6, pasted.find('"', p + 6) - p - 6);
        EXPECT_TRUE(ids.insert(id).second) << "zvid " << id << " twice in " << pasted;
        ComPtr<IZVComponent> found;
        EXPECT_EQ(edit->Find(Bstr(), LONG(p), found.put()), S_OK);
        Bstr foundId;
        if (found) found->get_ID(&foundId);
        EXPECT_EQ(str(foundId), id) << "the page's components hold the marker's component";
    }
    EXPECT_TRUE(component(edit.get(), "Intro"));
    EXPECT_TRUE(component(edit.get(), "Label1"));
}

TEST_F(Model, SyncDropsComponentsWhoseMarkersAreGone)
{
    openDemo();
    ComPtr<IZVPage> home = page("Default.zvp");
    Bstr html;
    home->get_Content(0, &html);
    std::string text = str(html);
    size_t from = text.find("<p><span zvid=\"3\">");
    size_t to = text.find("</p>", from) + 4;
    text.erase(from, to - from);
    // The host hands the edited text back when asked.
    EventRecorder rec;
    rec.onPageEvent = [&](DISPID id, std::vector<Variant>&) {
        if (id == zv::om::dispid::UpdatePageContent) home->put_Content(0, Bstr(text));
    };
    rec.watch(home.get(), uuidof<_IPageEvents>());
    ASSERT_EQ(home->Sync(), S_OK);
    ComPtr<IZVComponent> gone;
    EXPECT_EQ(home->ComponentByName(Bstr("Intro"), gone.put()), S_FALSE);
    ComPtr<IZVComponent> kept;
    EXPECT_EQ(home->ComponentByName(Bstr("ProductsLink"), kept.put()), S_OK);
}

TEST_F(Model, FoldersCarryTheirPages)
{
    openDemo();
    Bstr folder;
    ASSERT_EQ(app->CreateFolder(Bstr(""), Bstr(""), &folder), S_OK);
    EXPECT_EQ(str(folder), (projectFolder() / "NewFolder").string());
    ComPtr<IZVPage> created;
    ASSERT_EQ(app->NewPage(folder, created.put()), S_OK);
    ASSERT_EQ(created->Save(), S_OK);
    // A folder renamed to its own name: nothing to do, nothing said.
    EXPECT_EQ(app->RenameFolder(folder, folder), S_OK) << lastError();
    EXPECT_TRUE(fs::is_directory(str(folder)));
    fs::path renamed = projectFolder() / "Shop";
    ASSERT_EQ(app->RenameFolder(folder, Bstr(renamed.string())), S_OK) << lastError();
    Bstr path;
    created->get_Path(&path);
    EXPECT_EQ(str(path), (renamed / "NewPage1.zvp").string());
    EXPECT_NE(read(projectFolder() / "Demo.zvs").find("Shop/NewPage1.zvp"), std::string::npos);

    ASSERT_EQ(app->DeleteFolder(Bstr(renamed.string())), S_OK) << lastError();
    EXPECT_FALSE(fs::exists(renamed));
    EXPECT_EQ(read(projectFolder() / "Demo.zvs").find("Shop/"), std::string::npos);
    Bstr name;
    EXPECT_EQ(created->get_Name(&name), E_FAIL) << "the page went with its folder";
    // The project still opens: its file lists no missing page.
    ui.pushButton(IDNO);
    ASSERT_EQ(project->Close(), S_OK);
    open(projectFolder() / "Demo.zvs");
}

}  // namespace
}  // namespace zv::engine::test
