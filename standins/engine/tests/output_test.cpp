// What the engine makes and what it offers from the components folder:
// generated code with blocks the editor recognises, the published site, new
// projects and pages from templates, the toolbox data and the database definitions.

#include "enginefixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>

#include "generatedblock.h"
#include "publisher.h"

#include "platform/com/dispcall.h"

namespace zv::engine::test {
namespace {

// Output adds nothing to EngineTest, so these tests share its setup, helpers and members under a
// suite name of their own.
class Output : public EngineTest {};

// Every generated block of a text: its begin line names a CRC that its body has.
struct Block {
    // name, id and crc are the three captures of a begin line, and body is every line between that
    // begin line and its end line, each with a "\n" restored.
    std::string name, id, crc, body;
};
// Splits the text into lines and matches each against token + name + " @" + id + "-" + eight
// uppercase hex digits. For example "//Product_Initialize @1-0A1B2C3D" with token "//" gives name
// Product_Initialize, id 1 and crc 0A1B2C3D. The body runs up to the line token + "End " + name.
std::vector<Block> blocks(const std::string& text, const std::string& token)
{
    std::vector<Block> out;
    std::vector<std::string> lines;
    size_t start = 0;
    // start is reset in the loop's increment, so each substring runs from just after one '\n' to
    // the next; only lines ended by '\n' are kept.
    for (size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start = p + 1))
        lines.push_back(text.substr(start, p - start));
    // Backslash-escapes every regex metacharacter of the token ($& is the whole match), so "//"
    // becomes "\/\/" and matches literally; an apostrophe token passes through unchanged.
    std::regex begin("^" + std::regex_replace(token, std::regex(R"([\\^$.|?*+()\[\]{}/])"), R"(\$&)") +
                     R"((\S+) @(\w+)-([0-9A-F]{8})$)");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, begin)) continue;
        Block b{m[1], m[2], m[3], ""};
        size_t j = i + 1;
        // The end line must equal token + "End " + name exactly, so a block ends only at the end
        // line carrying its own name.
        for (; j < lines.size() && lines[j] != token + "End " + b.name; ++j) b.body += lines[j] + "\n";
        // A begin line with no matching end line yields no block. The outer loop resumes at i + 1,
        // not j, so lines inside a body are still tried as begin lines.
        if (j == lines.size()) continue;
        out.push_back(b);
    }
    return out;
}

// Generates the Edit page and checks where its code goes, the block layout, and that every block's
// CRC agrees with its body.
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
    // The CRC is recomputed from the captured body, including the "\n" after each line, and
    // compared as the eight-character text the begin line carries.
    for (const Block& b : server) EXPECT_EQ(b.crc, zv::engine::crcText(zv::engine::blockCrc(b.body))) << b.name;
    EXPECT_NE(code.find("//Product_BeforeUpdate @7-"), std::string::npos);
    EXPECT_NE(code.find("//Product_OnSubmit @8-"), std::string::npos);
    // The client script must open before </body>, so the client action's block sits inside the
    // page markup.
    EXPECT_LT(code.find("<script"), code.find("</body>"));
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // "<?php".
    EXPECT_EQ(code.rfind("<?php", 0), 0u) << "server code comes first";

    // The editor's comment token comes from the project's code language.
    ComPtr<IZVCodeLanguage> lang;
    project->get_CodeLanguage(lang.put());
    Bstr comment;
    // The code language's "comment" attribute is the token that blocks() was given above.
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
    // The document's collection is indexed from 1, and its only item is the page's code file.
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
    // The orderBy value is set with single quotes and parentheses of its own, to see how the
    // generator quotes it.
    ASSERT_EQ(grid->put_Attribute(Bstr("orderBy"), Bstr("x'); system('rm -rf /'); ('")), S_OK);
    ASSERT_EQ(page("Products/List.zvp")->generate(), S_OK);
    std::string code = read(projectFolder() / "Products/List.php");
    // In the PHP output every single quote of the value is preceded by a backslash, so the whole
    // value stays one string argument of set().
    EXPECT_NE(code.find(R"($Products->set('orderBy', 'x\'); system(\'rm -rf /\'); (\'');)"), std::string::npos) << code;
    // The grid's SELECT statement, as ZVDB's SQL creator writes it, lands in a literal too.
    EXPECT_NE(code.find("$Products->set('sql', 'SELECT product_id, product_name, price, in_stock, category_name \n"
                        "FROM products INNER JOIN categories ON products.category_id = categories.category_id\n"
                        "ORDER BY x\\'); system(\\'rm -rf /\\'); (\\'');"),
              std::string::npos)
        << code;

    // The same for the VBScript language: quotes are doubled.
    ASSERT_EQ(project->put_Language(Bstr("VBS")), S_OK);
    // Switching the language to VBS makes the page generate an .asp file, whose block lines start
    // with an apostrophe instead of "//".
    ASSERT_EQ(page("Products/List.zvp")->generate(), S_OK) << lastError();
    std::string asp = read(projectFolder() / "Products/List.asp");
    EXPECT_NE(asp.find("'Products_Initialize @1-"), std::string::npos) << asp;
    // In VBScript the value sits in a double-quoted literal; it holds no double quote, so its
    // single quotes appear unchanged.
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
                          "Common.php", "style.css"})
        EXPECT_TRUE(fs::exists(site / f)) << f;
    // The project's data is not part of the site.
    for (const char* f : {"demo.db", "demo.sql", "Demo.png"}) EXPECT_FALSE(fs::exists(site / f)) << f;
    // Walks the whole published tree; no page source (.zvp) or project file (.zvs) may appear
    // anywhere in it.
    for (const auto& e : fs::recursive_directory_iterator(site)) {
        std::string ext = e.path().extension().string();
        EXPECT_TRUE(ext != ".zvp" && ext != ".zvs") << e.path();
    }
    // The publish folder lies inside the project folder, so copying the project folder must skip
    // it.
    EXPECT_FALSE(fs::exists(site / "publish")) << "the publish folder is not copied into itself";
    // The common file names the connection, never a password.
    std::string common = read(site / "Common.php");
    EXPECT_NE(common.find("//Connection_DemoDB @C1-"), std::string::npos) << common;

    // A page alone, to the address of the site when the project has one.
    ASSERT_EQ(project->put_Attribute(Bstr("publishURL"), Bstr("http://localhost/demo/")), S_OK);
    // With publishURL set, the page's address is that URL followed by the page's relative path
    // with the generated .php extension.
    ASSERT_EQ(app->PublishPage(page("Products/List.zvp").get(), -1, &address), S_OK);
    EXPECT_EQ(str(address), "http://localhost/demo/Products/List.php");
}

// The texts of the messages window so far; kind 0: of every kind.
std::vector<std::string> messages(IZVApplication* app, LONG kind = 0)
{
    // Message indexes run from 1 to Count. A kind of 0 keeps every message; any other kind keeps
    // only messages whose kind equals it.
    ComPtr<IZVMessagesWindow> window;
    app->get_MessagesWindow(window.put());
    std::vector<std::string> out;
    LONG count = 0;
    window->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        LONG k = 0;
        window->get_MessageKind(i, &k);
        Bstr m;
        window->get_Message(i, &m);
        if (kind == 0 || k == kind) out.push_back(str(m));
    }
    return out;
}

// What a user keeps beside the pages: the site's own assets, the project's data and private files.
TEST_F(Output, PublishingTakesWhatThePagesUseAndWhatTheUserNames)
{
    // Works on a copy of the demo, so the files written beside the project do not touch the shared
    // demo.
    const fs::path zvs = demoCopy();
    const fs::path folder = zvs.parent_path();
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((folder / rel).parent_path());
        // Binary mode writes each text byte for byte, with no newline translation.
        std::ofstream(folder / rel, std::ios::binary) << text;
    };
    // The style sheet every page links draws on images and another sheet.
    write("style.css", read(folder / "style.css") +
                           "@import 'css/print.css';\nbody { background: url( \"img/Back%20Ground.png\" ); }\n"
                           ".x { background: url(http://cdn.example/x.png), url(data:image/png;base64,AAAA); }\n");
    // The relative url in css/print.css resolves against that sheet's folder to img/logo.svg, with
    // ?v=2 and #frag dropped.
    write("css/print.css", ".logo { background-image: url('../img/logo.svg?v=2#frag'); }\n");
    // style.css names this file as img/Back%20Ground.png; the %20 must be decoded to a space for
    // the file to be found.
    write("img/Back Ground.png", "png");
    write("img/logo.svg", "<svg/>");
    write("img/unused.png", "png");
    write("notes.txt", "server password: hunter2");
    write("private/keys.txt", "secret");
    write("backup.sqlite", "SQLite format 3");
    write("dump.bak", "dump");
    write("robots.txt", "User-agent: *");
    write("downloads/a.zip", "zip");
    write("downloads/sub/b.zip", "zip");
    // A data file in a folder with a non-ASCII name that nothing references; it and its folder
    // must stay out of the site.
    write("Straße/ünïcode.sql", "-- a dump in a folder with a non-ASCII name");
    // An earlier publish copied the project's data; a file of the user's own lives in the publish folder.
    write("publish/demo.db", "SQLite format 3");
    write("publish/notes.txt", "server password: hunter2");
    write("publish/own.txt", "mine");
    // The user names files to publish; a named database goes too.
    std::string project = read(zvs);
    // Inserts a publishInclude attribute just before publishFolder=. Its entries are separated by
    // semicolons and padded with spaces, so they must be trimmed. "downloads" names a folder,
    // taken with its subfolder. backup.sqlite is a data file, yet it goes because it is named.
    project.replace(project.find("publishFolder="), 0, "publishInclude=\" robots.txt; downloads ;backup.sqlite\" ");
    write("Demo.zvs", project);
    open(zvs);

    Bstr address;
    ASSERT_EQ(app->PublishProject(&address), S_OK) << lastError();
    const fs::path site = folder / "publish";
    for (const char* f :
         {"Default.php", "Common.php", "Products/List.php", "style.css", "css/print.css", "img/Back Ground.png",
          "img/logo.svg", "robots.txt", "downloads/a.zip", "downloads/sub/b.zip", "backup.sqlite"})
        EXPECT_TRUE(fs::exists(site / f)) << f;
    for (const char* f :
         {"demo.db", "demo.sql", "Demo.png", "notes.txt", "private", "dump.bak", "img/unused.png", "Straße"})
        EXPECT_FALSE(fs::exists(site / f)) << f;
    // The user's own file in the publish folder survives the publish.
    EXPECT_TRUE(fs::exists(site / "own.txt"));

    // The messages say how many files went where and what stayed behind; the status bar says where.
    std::string all;
    for (const std::string& m : messages(app.get())) all += m + "\n";
    // The count is 14: seven generated or linked site files (five pages, Common.php, style.css),
    // three assets reached through the style sheets, and four named entries (robots.txt, a.zip,
    // b.zip, backup.sqlite). own.txt is not counted.
    EXPECT_NE(all.find("Published 14 files to " + site.string() + "."), std::string::npos) << all;
    EXPECT_NE(all.find("demo.db"), std::string::npos) << all;
    EXPECT_NE(all.find("notes.txt"), std::string::npos) << all;
    EXPECT_NE(all.find("Also publish"), std::string::npos) << all;
    // Files left over from the earlier publish are listed as removed, comma-separated, in a single
    // message.
    EXPECT_NE(all.find("no longer published: demo.db, notes.txt."), std::string::npos) << all;
    Bstr status;
    app->get_StatusText(&status);
    // The status bar carries the same summary sentence as the message window.
    EXPECT_EQ(str(status), "Published 14 files to " + site.string() + ".");
}

// The cases show which references count. Absolute, protocol-relative, mailto, fragment-only and
// javascript: URLs are skipped, and so are values holding server code or ${} placeholders.
// data-src is ignored while poster and background are read. Queries and fragments are stripped,
// %20 is decoded, and root paths are kept as written.
TEST_F(Output, ReferencesThePagesMake)
{
    // clang-format off
    struct Case { const char* text; std::vector<std::string> refs; } cases[] = {
        {"<img src=\"a.png\"><a href='b c.htm'>", {"a.png", "b c.htm"}},
        {"<IMG SRC = x.gif alt=y><link HREF=\"s.css?v=1#top\">", {"x.gif", "s.css"}},
        {"<a href=\"http://x/y.png\"></a><a href=\"//x/y\"></a><a href=\"mailto:a@b\"></a><a href=\"#top\"></a>", {}},
        {"<a href=\"javascript:go()\"></a><img src=\"<?php echo $x ?>\"><img src=\"${x}\">", {}},
        {"<img data-src=\"lazy.png\"><video poster=\"p.jpg\"></video><td background=\"bg.gif\">", {"bg.gif", "p.jpg"}},
        {"a { background: url( 'i%20j.png' ) } @import \"k.css\"; @import url(l.css);", {"i j.png", "k.css", "l.css"}},
        {"<a href=\"/root/r.htm\">", {"/root/r.htm"}},
        {"<img src=\"unterminated", {}},
        {"<img src=\"%00x\">", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // referencesIn's order is not relied on, so both lists are sorted before the comparison.
        std::vector<std::string> refs = referencesIn(c.text);
        std::sort(refs.begin(), refs.end());
        std::vector<std::string> expected = c.refs;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(refs, expected);
    }
    // The extension test ignores case (b.SQLITE) and also covers journal files such as
    // .db-journal.
    for (const char* f : {"a.db", "b.SQLITE", "c.sql", "d.bak", "e.mdb", "f.db-journal"})
        EXPECT_TRUE(isDataFile(f)) << f;
    // ".dbx" is not a data extension, and a bare name "sql" with no dot has no extension at all.
    for (const char* f : {"a.css", "b.png", "c.dbx", "sql"}) EXPECT_FALSE(isDataFile(f)) << f;
}

TEST_F(Output, GeneratingAndPublishingReportComponentsWithoutTheirConnection)
{
    // The Demo's connection deleted (and the project saved) while three components still use it.
    const fs::path zvs = demoCopy();
    std::string text = read(zvs);
    size_t from = text.find("<Connections>");
    size_t to = text.find("</Connections>");
    ASSERT_NE(to, std::string::npos);
    // Replaces the whole Connections element, from its opening tag to the end of its closing tag,
    // with an empty element, so DemoDB is gone while components still name it.
    text.replace(from, to + std::strlen("</Connections>") - from, "<Connections/>");
    std::ofstream(zvs, std::ios::binary) << text;
    open(zvs);

    // Reads the window afresh on every call, so each call sees the messages logged up to that
    // point.
    auto warnings = [&] { return messages(app.get(), zvMessageWarning); };
    ASSERT_EQ(app->GenerateProject(), S_OK) << lastError();
    auto generated = warnings();
    // One warning per component that uses the missing connection.
    ASSERT_EQ(generated.size(), 3u);
    EXPECT_EQ(generated[0],
              "The component \"Products\" on the page \"Products/List.zvp\" uses the connection "
              "\"DemoDB\", which does not exist: its code reads no data.");

    ComPtr<IZVMessagesWindow> window;
    app->get_MessagesWindow(window.put());
    // Cleared so the count after publishing holds only what publishing itself reports.
    window->Clear();
    Bstr address;
    ASSERT_EQ(app->PublishProject(&address), S_OK) << lastError();
    // Publishing reports the same three components again.
    EXPECT_EQ(warnings().size(), 3u);
    Bstr status;
    app->get_StatusText(&status);
    EXPECT_NE(str(status).find("3 components use a connection that does not exist"), std::string::npos) << str(status);
}

TEST_F(Output, ProjectsAndPagesFromTemplates)
{
    // Each kind's list must be non-empty. get_Item is 1-based, but a template's own Index is
    // 0-based, so item i has index i - 1.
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
    // 3 is outside the three kinds looped over above and is rejected.
    EXPECT_EQ(app->Templates(3, bad.put()), E_INVALIDARG);

    // A project from the first template, with its first page.
    ASSERT_EQ(app->CreateProject(Bstr("Shop"), Bstr(temp.path().string()), Bstr("PHP"), Bstr("")), S_OK) << lastError();
    Bstr path;
    project->get_Path(&path);
    EXPECT_EQ(str(path), (temp.path() / "Shop/Shop.zvs").string());
    EXPECT_TRUE(fs::exists(temp.path() / "Shop/NewPage1.zvp"));
    // The second call names the same project in the same folder and must fail rather than replace
    // it.
    EXPECT_EQ(app->CreateProject(Bstr("Shop"), Bstr(temp.path().string()), Bstr(""), Bstr("")), E_FAIL)
        << "an existing project is never overwritten";

    // A new page from the page template, named after the first free number.
    ComPtr<IZVPage> created;
    // NewPage1 already exists, so the first free number gives NewPage2.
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
    // No path is queued for this second call, and it is expected to return S_FALSE.
    EXPECT_EQ(app->NewProject(), S_FALSE) << "a cancelled dialog creates nothing";
}

TEST_F(Output, ToolBoxDataFromTheComponentsFolder)
{
    ComPtr<IZVToolBoxData> tb;
    // Sheets and items are indexed from 0 here, unlike the 1-based COM collections above.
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
        // The item's icon is a number that the application turns into an existing file.
        EXPECT_EQ(app->get_IconFile(icon, &iconFile), S_OK) << str(caption);
        EXPECT_TRUE(fs::exists(str(iconFile)));
    }
    Bstr c, t, s;
    LONG icon = 0;
    // An item index equal to the item count, or a sheet index equal to the sheet count, is one
    // past the end and gives E_INVALIDARG.
    EXPECT_EQ(tb->GetItem(0, items, &c, &t, &s, &icon), E_INVALIDARG);
    EXPECT_EQ(tb->GetItem(sheets, 0, &c, &t, &s, &icon), E_INVALIDARG);

    // Through IDispatch the icon is the result and the strings come back by reference.
    Bstr dc, dt, ds;
    // Called by name through IDispatch with five arguments; the three strings are filled through
    // the by-reference BSTRs, and the icon comes back as the call's result.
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
        // Databases are looked up by name, through a VARIANT string key.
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
    // Keywords are a comma-separated list with no spaces, so ",ORDER," finds ORDER as a whole word
    // between two other entries.
    EXPECT_NE(str(keyWords).find(",ORDER,"), std::string::npos);
    EXPECT_EQ(str(keyWords).find(' '), std::string::npos);
}

}  // namespace
}  // namespace zv::engine::test
