// What the engine makes and what it offers from the components folder:
// generated code with blocks the editor recognises, the published site, new
// projects and pages from templates, the toolbox data and the database definitions.

#include "enginefixture.h"

#include <regex>

#include "generatedblock.h"

#include "platform/com/dispcall.h"

namespace zv::engine::test {
namespace {

class Output : public EngineTest {};

// Every generated block of a text: its begin line names a CRC that its body has.
struct Block {
    std::string name, id, crc, body;
};
std::vector<Block> blocks(const std::string& text, const std::string& token)
{
    std::vector<Block> out;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start = p + 1))
        lines.push_back(text.substr(start, p - start));
    std::regex begin("^" + std::regex_replace(token, std::regex(R"([\\^$.|?*+()\[\]{}/])"), R"(\$&)") +
                     R"((\S+) @(\w+)-([0-9A-F]{8})$)");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, begin)) continue;
        Block b{m[1], m[2], m[3], ""};
        size_t j = i + 1;
        for (; j < lines.size() && lines[j] != token + "End " + b.name; ++j) b.body += lines[j] + "\n";
        if (j == lines.size()) continue;
        out.push_back(b);
    }
    return out;
}

TEST_F(Output, GeneratedPagesCarryBlocksTheEditorRecognises)
{
    openDemo();
    ComPtr<IZVPage> edit = page("Products/Edit.zvp");
    ASSERT_EQ(edit->generate(), S_OK) << lastError();
    Bstr file;
    edit->get_CodeFile(&file);
    EXPECT_EQ(str(file), (projectFolder() / "Products/Edit.php").string());
    std::string code = read(projectFolder() / "Products/Edit.php");
    auto server = blocks(code, "//");
    // One block per component, plus one per action (the client one in the page's script).
    ASSERT_EQ(server.size(), 8u) << code;
    EXPECT_EQ(server[0].name, "Product_Initialize");
    EXPECT_EQ(server[0].id, "1");
    for (const Block& b : server) EXPECT_EQ(b.crc, zv::engine::crcText(zv::engine::blockCrc(b.body))) << b.name;
    EXPECT_NE(code.find("//Product_BeforeUpdate @7-"), std::string::npos);
    EXPECT_NE(code.find("//Product_OnSubmit @8-"), std::string::npos);
    EXPECT_LT(code.find("<script"), code.find("</body>"));
    EXPECT_EQ(code.rfind("<?php", 0), 0u) << "server code comes first";

    // The editor's comment token comes from the project's code language.
    ComPtr<IZVCodeLanguage> lang;
    project->get_CodeLanguage(lang.put());
    Bstr comment;
    lang.as<IZVObject>()->get_Attribute(Bstr("comment"), &comment);
    EXPECT_EQ(str(comment), "//");
    ComPtr<IZVDocument> doc;
    edit->get_Document(doc.put());
    ComPtr<IZVCollection> files = doc.as<IZVCollection>();
    ASSERT_TRUE(files);
    LONG n = 0;
    files->get_Count(&n);
    ASSERT_EQ(n, 1);
    Variant item;
    files->get_Item(Variant(1), &item);
    ComPtr<IZVContextObject> codeFile = ComPtr<IDispatch>(item.pdispVal()).as<IZVContextObject>();
    ASSERT_TRUE(codeFile);
    Bstr name, text;
    codeFile->get_Name(&name);
    codeFile->get_Text(&text);
    EXPECT_EQ(str(name), "Edit.php");
    EXPECT_EQ(str(text), "");
}

TEST_F(Output, ProjectDataNeverEscapesItsStringLiterals)
{
    openDemo();
    ComPtr<IZVComponent> grid = component(page("Products/List.zvp").get(), "Products");
    ASSERT_EQ(grid->put_Attribute(Bstr("orderBy"), Bstr("x'); system('rm -rf /'); ('")), S_OK);
    ASSERT_EQ(page("Products/List.zvp")->generate(), S_OK);
    std::string code = read(projectFolder() / "Products/List.php");
    EXPECT_NE(code.find(R"($Products->set('orderBy', 'x\'); system(\'rm -rf /\'); (\'');)"), std::string::npos) << code;
    // The grid's SELECT statement, as ZVDB's SQL creator writes it, lands in a literal too.
    EXPECT_NE(code.find("$Products->set('sql', 'SELECT product_id, product_name, price, in_stock, category_name \n"
                        "FROM products INNER JOIN categories ON products.category_id = categories.category_id\n"
                        "ORDER BY x\\'); system(\\'rm -rf /\\'); (\\'');"),
              std::string::npos)
        << code;

    // The same for the VBScript language: quotes are doubled.
    ASSERT_EQ(project->put_Language(Bstr("VBS")), S_OK);
    ASSERT_EQ(page("Products/List.zvp")->generate(), S_OK) << lastError();
    std::string asp = read(projectFolder() / "Products/List.asp");
    EXPECT_NE(asp.find("'Products_Initialize @1-"), std::string::npos) << asp;
    EXPECT_NE(asp.find(R"(Products.SetValue "orderBy", "x'); system('rm -rf /'); ('")"), std::string::npos) << asp;
}

TEST_F(Output, PublishingCopiesTheGeneratedSite)
{
    openDemo();
    Bstr address;
    ASSERT_EQ(app->PublishProject(&address), S_OK) << lastError();
    fs::path site = projectFolder() / "publish";
    EXPECT_EQ(str(address), "file://" + site.string());
    for (const char* f : {"Default.php", "About.php", "Products/List.php", "Products/Edit.php", "Customers/List.php",
                          "Common.php", "style.css", "demo.db"})
        EXPECT_TRUE(fs::exists(site / f)) << f;
    for (const auto& e : fs::recursive_directory_iterator(site)) {
        std::string ext = e.path().extension().string();
        EXPECT_TRUE(ext != ".zvp" && ext != ".zvs") << e.path();
    }
    EXPECT_FALSE(fs::exists(site / "publish")) << "the publish folder is not copied into itself";
    // The common file names the connection, never a password.
    std::string common = read(site / "Common.php");
    EXPECT_NE(common.find("//Connection_DemoDB @C1-"), std::string::npos) << common;

    // A page alone, to the address of the site when the project has one.
    ASSERT_EQ(project->put_Attribute(Bstr("publishURL"), Bstr("http://localhost/demo/")), S_OK);
    ASSERT_EQ(app->PublishPage(page("Products/List.zvp").get(), -1, &address), S_OK);
    EXPECT_EQ(str(address), "http://localhost/demo/Products/List.php");
}

TEST_F(Output, ProjectsAndPagesFromTemplates)
{
    for (LONG kind : {zvTemplateProject, zvTemplatePage, zvTemplateExample}) {
        ComPtr<IZVList> list;
        ASSERT_EQ(app->Templates(kind, list.put()), S_OK);
        LONG count = 0;
        list->get_Count(&count);
        EXPECT_GE(count, 1) << kind;
        for (LONG i = 1; i <= count; ++i) {
            Variant v;
            list->get_Item(Variant(i), &v);
            ComPtr<IZVTemplate> t = ComPtr<IDispatch>(v.pdispVal()).as<IZVTemplate>();
            ASSERT_TRUE(t);
            LONG index = -1;
            Bstr icon, path;
            t->get_Index(&index);
            t->get_IconFile(&icon);
            t->get_Path(&path);
            EXPECT_EQ(index, i - 1);
            EXPECT_TRUE(fs::exists(str(path))) << str(path);
            EXPECT_TRUE(fs::exists(str(icon))) << str(icon);
        }
    }
    ComPtr<IZVList> bad;
    EXPECT_EQ(app->Templates(3, bad.put()), E_INVALIDARG);

    // A project from the first template, with its first page.
    ASSERT_EQ(app->CreateProject(Bstr("Shop"), Bstr(temp.path().string()), Bstr("PHP"), Bstr("")), S_OK) << lastError();
    Bstr path;
    project->get_Path(&path);
    EXPECT_EQ(str(path), (temp.path() / "Shop/Shop.zvs").string());
    EXPECT_TRUE(fs::exists(temp.path() / "Shop/NewPage1.zvp"));
    EXPECT_EQ(app->CreateProject(Bstr("Shop"), Bstr(temp.path().string()), Bstr(""), Bstr("")), E_FAIL)
        << "an existing project is never overwritten";

    // A new page from the page template, named after the first free number.
    ComPtr<IZVPage> created;
    ASSERT_EQ(app->NewPage(Bstr(""), created.put()), S_OK) << lastError();
    Bstr newPath;
    created->get_Path(&newPath);
    EXPECT_EQ(str(newPath), (temp.path() / "Shop/NewPage2.zvp").string());
    VARIANT_BOOL isNew = VARIANT_FALSE;
    created->get_IsNew(&isNew);
    EXPECT_EQ(isNew, VARIANT_TRUE);
    // Closed without a save, a new page goes with its file.
    ASSERT_EQ(pages->Close(created.get()), S_OK);
    EXPECT_FALSE(fs::exists(temp.path() / "Shop/NewPage2.zvp"));

    // New Project without the project dialogs asks for the file with the save dialog.
    ui.pushPath((temp.path() / "Other/Other.zvs").string());
    ASSERT_EQ(app->NewProject(), S_OK) << lastError();
    project->get_Path(&path);
    EXPECT_EQ(str(path), (temp.path() / "Other/Other/Other.zvs").string());
    EXPECT_EQ(app->NewProject(), S_FALSE) << "a cancelled dialog creates nothing";
}

TEST_F(Output, ToolBoxDataFromTheComponentsFolder)
{
    ComPtr<IZVToolBoxData> tb;
    ASSERT_EQ(app->get_ToolBoxData(tb.put()), S_OK);
    LONG sheets = 0;
    tb->get_SheetCount(&sheets);
    ASSERT_GE(sheets, 2);
    Bstr sheetName;
    tb->get_SheetName(0, &sheetName);
    EXPECT_EQ(str(sheetName), "Forms");
    LONG items = 0;
    tb->get_ItemCount(0, &items);
    ASSERT_GT(items, 0);
    for (LONG i = 0; i < items; ++i) {
        Bstr caption, tip, script;
        LONG icon = 0;
        ASSERT_EQ(tb->GetItem(0, i, &caption, &tip, &script, &icon), S_OK);
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_TRUE(fs::path(str(script)).is_absolute());
        EXPECT_TRUE(fs::exists(str(script))) << str(script);
        Bstr iconFile;
        EXPECT_EQ(app->get_IconFile(icon, &iconFile), S_OK) << str(caption);
        EXPECT_TRUE(fs::exists(str(iconFile)));
    }
    Bstr c, t, s;
    LONG icon = 0;
    EXPECT_EQ(tb->GetItem(0, items, &c, &t, &s, &icon), E_INVALIDARG);
    EXPECT_EQ(tb->GetItem(sheets, 0, &c, &t, &s, &icon), E_INVALIDARG);

    // Through IDispatch the icon is the result and the strings come back by reference.
    Bstr dc, dt, ds;
    Variant r = zv::disp::call(tb.as<IDispatch>().get(), u"GetItem",
                               {Variant(0), Variant(0), Variant::byRef(VT_BSTR, &dc), Variant::byRef(VT_BSTR, &dt),
                                Variant::byRef(VT_BSTR, &ds)});
    EXPECT_GT(r.toInt(), 0);
    EXPECT_EQ(str(dc), "Grid");
}

TEST_F(Output, DatabaseDefinitions)
{
    ComPtr<IZVList> dbs;
    ASSERT_EQ(app->get_Databases(dbs.put()), S_OK);
    struct Case {
        const char* name;
        const char* attribute;
        const char* value;
    } cases[] = {
        {"ANSI", "fieldLeftDelim", "\""},       {"MSSQL", "fieldLeftDelim", "["}, {"MSSQL", "fieldRightDelim", "]"},
        {"PostgreSQL", "fieldLeftDelim", "\""}, {"MySQL", "fieldLeftDelim", "`"}, {"Oracle", "joinSyntax", "WHERE"},
        {"MSAccess", "dateLeftDelim", "#"},     {"SQLite", "joinSyntax", "ANSI"},
    };
    for (const Case& c : cases) {
        Variant v;
        ASSERT_EQ(dbs->get_Item(Variant(c.name), &v), S_OK) << c.name;
        ComPtr<IZVDatabase> db = ComPtr<IDispatch>(v.pdispVal()).as<IZVDatabase>();
        ASSERT_TRUE(db);
        Bstr value;
        db->get_Attribute(Bstr(c.attribute), &value);
        EXPECT_EQ(str(value), c.value) << c.name << "." << c.attribute;
    }
    Variant ansi;
    dbs->get_Item(Variant(u"ANSI"), &ansi);
    Bstr keyWords;
    ComPtr<IDispatch>(ansi.pdispVal()).as<IZVObject>()->get_Attribute(Bstr("keyWords"), &keyWords);
    EXPECT_NE(str(keyWords).find(",ORDER,"), std::string::npos);
    EXPECT_EQ(str(keyWords).find(' '), std::string::npos);
}

}  // namespace
}  // namespace zv::engine::test
