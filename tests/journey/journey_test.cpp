// A new user's whole road through the real IDE, driven with real input on real
// windows: the Demo opened, a connection to its SQLite database and one to a
// PostgreSQL server added, a page made through the Add New Page dialog, a grid
// put on it from the toolbox, its tables joined in the data source dialog, the
// page seen in its sheets, the site generated and published, the published
// folder uploaded to an FTP server, and the generated SELECT run on both
// databases. Each step leaves a picture in the test's screenshots folder.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "desktop.h"
#include "ftpfixture.h"
#include "odbctestenv.h"
#include "pgtestserver.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/demoengine.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zv::journey::Desktop;
using zv::journey::waitUntil;

namespace {

const char* const kMainWindow = "^Demo - ZorvaneStudio";
constexpr const char* kPgDsn = "ShopPG";

std::string readText(const fs::path& p) { return zv::test::readFile(p); }

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

bool contains(const fs::path& file, const std::string& text) { return readText(file).find(text) != std::string::npos; }

// The statements of the Demo's database script, for another database.
std::vector<std::string> demoSchema()
{
    std::string script;
    std::istringstream lines(readText(zv::test::sourceDir() / "examples/Demo/demo.sql"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("--", 0) != 0) script += line + "\n";
    std::vector<std::string> out;
    std::istringstream parts(script);
    for (std::string s; std::getline(parts, s, ';');) {
        s.erase(0, s.find_first_not_of(" \n"));
        if (!s.empty() && s.rfind("PRAGMA", 0) != 0) out.push_back(s);
    }
    return out;
}

// The text of a PHP single-quoted literal that follows `marker` in code.
std::string phpLiteralAfter(const std::string& code, const std::string& marker)
{
    size_t at = code.find(marker);
    if (at == std::string::npos) return {};
    std::string out;
    for (size_t i = at + marker.size(); i < code.size(); ++i) {
        char c = code[i];
        if (c == '\\' && i + 1 < code.size() && (code[i + 1] == '\\' || code[i + 1] == '\'')) {
            out += code[++i];
        } else if (c == '\'') {
            return out;
        } else {
            out += c;
        }
    }
    return {};
}

std::vector<std::vector<std::string>> sorted(std::vector<std::vector<std::string>> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The places of the join designer's table windows on the screen: the left end
// of each caption bar (drawn in the caption colours, active or not), top to bottom, left to right.
std::vector<QPoint> tableCaptions(const QImage& screen, const QRect& area)
{
    auto isCaption = [](QRgb p) { return p == qRgb(0x80, 0x80, 0x80) || p == qRgb(0x0A, 0x24, 0x6A); };
    std::vector<QPoint> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isCaption(screen.pixel(x, y)) || isCaption(screen.pixel(x - 1, y)) ||
                isCaption(screen.pixel(x, y - 1)))
                continue;
            // A caption bar is a wide band of that start colour's gradient, 18 pixels high.
            if (!isCaption(screen.pixel(x, y + 17)) || isCaption(screen.pixel(x, y + 18))) continue;
            bool near = false;
            for (const QPoint& q : found) near = near || (std::abs(q.x() - x) < 30 && std::abs(q.y() - y) < 30);
            if (!near) found.emplace_back(x, y);
        }
    }
    return found;
}

class Journey : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("ZV_JOURNEY_SHOTS"))
            shots = std::getenv("ZV_JOURNEY_SHOTS");
        else
            shots = fs::path(std::getenv("ZV_TEST_HOME") ? std::getenv("ZV_TEST_HOME") : ".") / "screenshots";
        fs::remove_all(shots);
    }

    void shoot(const std::string& name, std::optional<QRect> r = {}) { desktop.shoot(shots, name, r); }

    // The IDE on the project in folder, with settings, state and cache of its own
    // below home; main is its window (empty when none came).
    std::unique_ptr<zv::test::ChildProcess> startIde(const fs::path& folder)
    {
        for (const char* sub : {"config", "state", "cache"}) fs::create_directories(home.path() / sub);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
        if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        auto ide = std::make_unique<zv::test::ChildProcess>(
            std::vector<std::string>{(zv::test::buildRoot() / "zvs").string(), (folder / "Demo.zvs").string()});
        main = ide->started() ? expectWindow(kMainWindow, "start", 120s) : std::string();
        if (!main.empty()) desktop.activate(main);
        return ide;
    }
    // The screen, and the window alone with its title bar (small pictures for the documentation).
    void shootWithWindow(const std::string& name, const std::string& window)
    {
        shoot(name);
        const QRect frame = desktop.geometry(window).adjusted(-1, -kTitleBar, 1, 1);
        shoot(name + "-window", frame.intersected(QRect(0, 0, Desktop::kWidth, Desktop::kHeight)));
    }
    static constexpr int kTitleBar = 20;

    // The dialog page is shown once the page has named and sized its window; then it takes the keys.
    bool pageReady(const std::string& window)
    {
        if (desktop.geometry(window).width() < 300) return false;
        desktop.activate(window);
        desktop.settled(5s);
        return true;
    }

    // Waits for a window; when none comes, the screen is kept as failed-<step>.png to show why.
    std::string expectWindow(const std::string& titlePattern, const std::string& step, std::chrono::seconds t = 60s)
    {
        std::string w = desktop.waitForWindow(titlePattern, t);
        if (w.empty()) shoot("failed-" + step);
        return w;
    }
    bool expectGone(const std::string& titlePattern, const std::string& step)
    {
        const bool gone = desktop.waitUntilGone(titlePattern);
        if (!gone) shoot("failed-" + step);
        return gone;
    }

    // A point of a window's inside: x from its left edge (negative: from its right edge), y from its top
    // (negative: from its bottom), so that places near an edge hold whatever the window's size.
    QPoint in(const std::string& window, int x, int y)
    {
        const QRect g = desktop.geometry(window);
        return QPoint(x >= 0 ? g.left() + x : g.right() + 1 + x, y >= 0 ? g.top() + y : g.bottom() + 1 + y);
    }

    // Selects the explorer's node of that label (below the project) and opens its context menu with the keyboard.
    void openExplorerMenuOn(const std::string& label)
    {
        desktop.activate(main);
        desktop.click(in(main, kExplorerEmpty.x(), kExplorerEmpty.y()));
        // Typed, the label selects its node (a node whose properties show may take the focus: no Home key).
        desktop.type(label);
        desktop.key("Menu");
        desktop.settled(5s);
        desktop.key("Down");
        desktop.key("Return");
    }

    void insertGridFromToolbox()
    {
        desktop.activate(main);
        desktop.click(in(main, kToolboxGrid.x(), kToolboxGrid.y()));
    }

    // The grid selected in the explorer (below its page), the Properties window shows its Data tab: the
    // Data Source row's button.
    void openDataSourceDialogOfGrid()
    {
        // A node chosen in the explorer with the keyboard brings the Properties window to its Data tab.
        desktop.click(in(main, kShopExpander.x() + 50, kShopExpander.y()));
        desktop.key("Up");
        desktop.key("Down");
        desktop.settled(5s);
        desktop.click(in(main, kShopExpander.x(), kShopExpander.y()));
        desktop.settled(5s);
        desktop.click(in(main, kGridNode.x(), kGridNode.y()));
        desktop.settled(5s);
        desktop.click(in(main, kDataSourceValue.x(), kDataSourceValue.y()));
        desktop.settled(5s);
        shoot("06-grid-properties");
        desktop.click(in(main, kDataSourceButton.x(), kDataSourceButton.y()));
    }

    // In the data source dialog: the SQLite connection, products and categories, joined on category_id,
    // with product_name and category_name ticked.
    void designJoin(const std::string& dialog)
    {
        desktop.click(in(dialog, 100, 38));  // the connection list opens
        desktop.settled(5s);
        desktop.type("DemoLite");
        desktop.key("Return");
        desktop.settled(5s);
        desktop.click(in(dialog, 90, 300));  // into the tables list, below its items
        for (const char* table : {"products", "categories"}) {
            desktop.type(table);
            desktop.key("Return");
            std::this_thread::sleep_for(1200ms);  // the list's type-ahead forgets the last word
        }
        const QRect area = desktop.geometry(dialog).adjusted(200, 0, 0, -100);
        std::vector<QPoint> captions;
        ASSERT_TRUE(waitUntil([&] { return (captions = tableCaptions(desktop.settled(5s), area)).size() == 2; }, 30s))
            << "the two tables did not show (" << captions.size() << ")";
        std::sort(captions.begin(), captions.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
        // A field list's rows are 16 pixels high below the 18-pixel caption; the check box comes first.
        auto row = [](QPoint caption, int i) { return caption + QPoint(40, 26 + 16 * i); };
        auto box = [](QPoint caption, int i) { return caption + QPoint(7, 26 + 16 * i); };
        const QPoint products = captions[0], categories = captions[1];
        // products: added, category_id, in_stock, price, product_id, product_name; categories: category_id,
        // category_name
        desktop.drag(row(products, 1), row(categories, 0));
        desktop.click(box(products, 5));
        desktop.click(box(categories, 1));
        shootWithWindow("07-join-designed", dialog);
        desktop.click(in(dialog, 668, 518));  // OK
    }

    void showSheetsOfThePage()
    {
        desktop.activate(main);
        const struct {
            QPoint tab;
            const char* shot;
        } sheets[] = {{kDesignTab, "08a-design"}, {kHtmlTab, "08b-html"}, {kCodeTab, "08c-code"}};
        for (const auto& s : sheets) {
            desktop.click(in(main, s.tab.x(), s.tab.y()));
            shoot(s.shot);
        }
        // The generated code's first lines, with the grid's SELECT statement.
        shoot("08c-code-top", QRect(in(main, 128, 90), QSize(880, 230)));
        desktop.click(in(main, kDesignTab.x(), kDesignTab.y()));
    }

    // Places in the main window in the default layout of a first start (see in()): the explorer's empty
    // part, the toolbox's first item (Grid), the new page's node and the grid's below it, the Data Source row
    // of the Properties window (the fourth row of a grid) and its dialog button, the sheet tabs.
    static constexpr QPoint kExplorerEmpty{60, 580};
    static constexpr QPoint kToolboxGrid{-128, 131};
    static constexpr QPoint kShopExpander{50, 230};  // the eighth node: Demo, Common Files, Pages, two folders,
    static constexpr QPoint kGridNode{110, 248};     // About, Default, Shop; the grid below it
    static constexpr QPoint kDataSourceValue{-60, 326};
    static constexpr QPoint kDataSourceButton{-24, 327};
    static constexpr QPoint kDesignTab{179, -38};
    static constexpr QPoint kHtmlTab{241, -38};
    static constexpr QPoint kCodeTab{297, -38};
    static inline fs::path shots;
    zv::test::PrivateHives hives;
    zv::test::TempDir home;
    zv::test::OdbcTestEnv odbc;
    Desktop desktop;
    std::string main;
};

TEST_F(Journey, FromTheDemoToAnUploadedDataBoundSite)
{
    // ---- the servers a user would have: PostgreSQL with the shop's tables, an FTP server
    zv::test::PgTestServer& pg = zv::test::PgTestServer::instance();
    ASSERT_NO_THROW(zv::test::runSql(pg.connectionString(), demoSchema()));
    odbc.addPostgresDsn(kPgDsn, pg.port(), zv::test::PgTestServer::kDatabase);
    zv::uploader::test::FtpTestServer ftp;

    // ---- the IDE on a copy of the Demo, in a home of its own
    const fs::path demo = zv::test::copyDemo(home);
    auto ide = startIde(demo);
    ASSERT_FALSE(main.empty()) << "the IDE showed no window";
    shoot("01-start");

    // ---- a connection to the Demo's SQLite database: Connections > New Connection
    openExplorerMenuOn("Connections");
    std::string dialog = expectWindow("^New Connection$", "sqlite-connection");
    ASSERT_FALSE(dialog.empty()) << "New Connection did not open";
    ASSERT_TRUE(waitUntil([&] { return pageReady(dialog); }, 60s));
    desktop.type("DemoLite");
    desktop.key("Tab");
    desktop.type("SQLite");
    desktop.key("Tab");
    desktop.key("Down");  // the connection string, not a data source
    desktop.key("Tab");
    desktop.type("Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + (demo / "demo.db").string() +
                 "\"");
    shoot("02-sqlite-connection");
    desktop.key("Return");
    ASSERT_TRUE(expectGone("^New Connection$", "sqlite-accepted")) << "the SQLite connection was not accepted";

    // ---- one to the PostgreSQL server, through its ODBC data source, tried first
    openExplorerMenuOn("Connections");
    dialog = expectWindow("^New Connection$", "postgresql-connection");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(waitUntil([&] { return pageReady(dialog); }, 60s));
    desktop.type("ShopPG");
    desktop.key("Tab");
    desktop.type("PostgreSQL");
    desktop.key("Tab");
    desktop.key("Tab");
    desktop.type(kPgDsn);
    desktop.key("Tab");
    desktop.type(zv::test::PgTestServer::kUser);
    desktop.key("Tab");
    desktop.type(zv::test::PgTestServer::kPassword);
    desktop.key("Tab");
    desktop.key("space");  // Test
    shootWithWindow("03-postgresql-tested", dialog);
    desktop.key("shift+Tab");
    desktop.key("Return");
    ASSERT_TRUE(expectGone("^New Connection$", "postgresql-accepted")) << "the PostgreSQL connection was not accepted";

    // ---- a new page through the Add New Page dialog
    desktop.activate(main);
    desktop.key("ctrl+n");
    dialog = expectWindow("^Add New Page$", "new-page");
    ASSERT_FALSE(dialog.empty()) << "File > New > Page showed no dialog";
    desktop.activate(dialog);
    desktop.key("alt+n");  // the Name box, by its label's key
    desktop.key("ctrl+a");
    desktop.type("Shop");
    shoot("04-new-page");
    desktop.key("Return");
    ASSERT_TRUE(expectGone("^Add New Page$", "new-page-accepted"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "Shop.zvp"); }, 30s)) << "no page file";

    // ---- a grid from the toolbox
    insertGridFromToolbox();
    shoot("05-grid-inserted");

    // ---- its data source: two tables joined on a key, two columns ticked
    openDataSourceDialogOfGrid();
    dialog = expectWindow("^Data Source", "data-source");
    ASSERT_FALSE(dialog.empty()) << "the data source dialog did not open";
    ASSERT_TRUE(waitUntil([&] { return pageReady(dialog); }, 60s));
    designJoin(dialog);
    ASSERT_TRUE(expectGone("^Data Source", "data-source-accepted")) << "the data source dialog did not take the design";

    // ---- the grid in the Design, HTML and Code sheets
    showSheetsOfThePage();

    // ---- save, generate and publish (F9), then upload the published folder
    desktop.activate(main);
    desktop.key("alt+f");
    desktop.key("l");  // Save All
    ASSERT_TRUE(waitUntil([&] { return contains(demo / "Demo.zvs", "ShopPG"); }, 30s)) << readText(demo / "Demo.zvs");
    desktop.key("F9");
    const fs::path published = demo / "publish";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(published / "Shop.php"); }, 60s)) << "nothing was published";
    shoot("09-published");

    zv::test::ChildProcess upload({(zv::test::buildRoot() / "siteuploader").string(), "/S:127.0.0.1",
                                   "/P:" + std::to_string(ftp.port()), "/L:" + std::string(ftp.kUser),
                                   "/W:" + std::string(ftp.kPassword), "/F:web", "/D:" + published.string(), "/R:no"});
    ASSERT_TRUE(upload.started());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(ftp.root() / "web" / "Shop.php"); }, 120s)) << "nothing arrived";
    shoot("10-uploaded");
    if (upload.wait(60s) < 0) {
        // The uploader's window stays open for the user to read: close it as one would.
        desktop.key("Escape");
        EXPECT_GE(upload.wait(60s), 0);
    }

    // ---- what arrived, and what the generated SELECT gives on both databases
    for (const char* file : {"Shop.php", "Default.php", "Products/List.php", "style.css", "Common.php"})
        EXPECT_EQ(readText(ftp.root() / "web" / file), readText(published / file)) << file;
    const std::string code = readText(published / "Shop.php");
    const std::string select = phpLiteralAfter(code, "->set('sql', '");
    ASSERT_FALSE(select.empty()) << code;
    EXPECT_NE(select.find("INNER JOIN"), std::string::npos) << select;
    const std::vector<std::vector<std::string>> expected = {
        {"A Field Guide to Moths", "Books"}, {"Cooking with Lentils", "Books"}, {"Copper Watering Can", "Garden"},
        {"Harbour Songs (CD)", "Music"},     {"Night Train (Vinyl)", "Music"},  {"Seed Tray, 24 Cells", "Garden"}};
    EXPECT_EQ(sorted(zv::test::queryRows(zv::test::sqliteConnectionString(demo / "demo.db"), select)), expected)
        << select;
    EXPECT_EQ(sorted(zv::test::queryRows(pg.connectionString(), select)), expected) << select;
    // Both connections are in the project; no password is.
    const std::string project = readText(demo / "Demo.zvs");
    EXPECT_NE(project.find("name=\"DemoLite\""), std::string::npos) << project;
    EXPECT_EQ(project.find(zv::test::PgTestServer::kPassword), std::string::npos);

    // ---- the IDE closes as a user closes it
    desktop.activate(main);
    desktop.key("alt+F4");
    if (ide->wait(60s) < 0) ide->stop(5s, SIGTERM);
}

class ConnectionRename : public Journey {};

// The Demo's connection renamed in its Edit dialog while three components use
// it: they follow the new name, and so does the code generated before, with
// the grid's SELECT statement; Save All writes no old name anywhere.
TEST_F(ConnectionRename, ItsComponentsAndTheirCodeFollowTheNewName)
{
    const fs::path demo = zv::test::copyDemo(home);
    auto ide = startIde(demo);
    ASSERT_FALSE(main.empty()) << "the IDE showed no window";
    // The site published once: every page has its code file.
    desktop.key("F9");
    const fs::path code = demo / "Products" / "List.php";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(demo / "publish" / "Products" / "List.php"); }, 60s));
    ASSERT_TRUE(contains(code, "'DemoDB'")) << readText(code);

    // Connections opened, its first node (DemoDB), the context menu's first item: Edit.
    desktop.click(in(main, kExplorerEmpty.x(), kExplorerEmpty.y()));
    desktop.type("Connections");
    desktop.key("Right");
    desktop.key("Down");
    desktop.key("Menu");
    desktop.settled(5s);
    desktop.key("Down");
    desktop.key("Return");
    const std::string dialog = expectWindow("^Connection \"DemoDB\"$", "rename-dialog");
    ASSERT_FALSE(dialog.empty()) << "the connection's Edit dialog did not open";
    ASSERT_TRUE(waitUntil([&] { return pageReady(dialog); }, 60s));
    desktop.key("ctrl+a");  // the name box has the focus
    desktop.type("ShopData");
    shoot("rename-1-dialog");
    desktop.key("Return");  // tried, then stored
    ASSERT_TRUE(expectGone("^Connection ", "rename-accepted")) << "the new name was not accepted";

    // The code generated before names the new connection and still has its SELECT.
    ASSERT_TRUE(waitUntil([&] { return contains(code, "'ShopData'"); }, 30s)) << readText(code);
    EXPECT_FALSE(contains(code, "DemoDB")) << readText(code);
    EXPECT_FALSE(phpLiteralAfter(readText(code), "->set('sql', '").empty()) << readText(code);
    EXPECT_FALSE(contains(demo / "Common.php", "DemoDB"));

    desktop.activate(main);
    desktop.key("alt+f");
    desktop.key("l");  // Save All
    ASSERT_TRUE(waitUntil([&] { return contains(demo / "Demo.zvs", "name=\"ShopData\""); }, 30s))
        << readText(demo / "Demo.zvs");
    shoot("rename-2-saved");
    for (const char* page : {"Products/List.zvp", "Products/Edit.zvp", "Customers/List.zvp"}) {
        EXPECT_TRUE(waitUntil([&] { return contains(demo / page, "connection=\"ShopData\""); }, 10s))
            << page << "\n"
            << readText(demo / page);
        EXPECT_FALSE(contains(demo / page, "DemoDB")) << page;
    }
    EXPECT_FALSE(contains(demo / "Demo.zvs", "DemoDB"));

    desktop.activate(main);
    desktop.key("alt+F4");
    if (ide->wait(60s) < 0) ide->stop(5s, SIGTERM);
}

// The Data Source dialog of a grid over a PostgreSQL connection with a password, in two sessions of the
// IDE, opened from the Properties window's "..." and left every way a user leaves it: the password is
// asked once a session, and no way out but a confirmed change alters the page file.
class DataSourceJourney : public Journey {
protected:
    // The Demo with a page Shop whose grid reads products and categories through ShopPG, a connection
    // with a user and (as in every new session) no password.
    fs::path prepareDemo()
    {
        zv::test::PgTestServer& pg = zv::test::PgTestServer::instance();
        EXPECT_NO_THROW(zv::test::runSql(pg.connectionString(), demoSchema()));
        odbc.addPostgresDsn(kPgDsn, pg.port(), zv::test::PgTestServer::kDatabase);
        const fs::path demo = zv::test::copyDemo(home);
        std::string page = readText(demo / "Products/List.zvp");
        page.replace(page.find("connection=\"DemoDB\""), 19, "connection=\"ShopPG\"");
        writeText(demo / "Shop.zvp", page);
        std::string project = readText(demo / "Demo.zvs");
        project.replace(project.find("  </Connections>"), 0,
                        "    <Connection name=\"ShopPG\" connectionString=\"ShopPG\" connectionType=\"ODBC\" login=\"" +
                            std::string(zv::test::PgTestServer::kUser) + "\" database=\"PostgreSQL\"/>\n");
        project.replace(project.find("  </Pages>"), 0, "    <Page path=\"Shop.zvp\"/>\n");
        writeText(demo / "Demo.zvs", project);
        for (const char* sub : {"config", "state", "cache"}) fs::create_directories(home.path() / sub);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
        if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        return demo;
    }

    std::unique_ptr<zv::test::ChildProcess> startIde(const fs::path& demo)
    {
        auto ide = std::make_unique<zv::test::ChildProcess>(
            std::vector<std::string>{(zv::test::buildRoot() / "zvs").string(), (demo / "Demo.zvs").string()});
        EXPECT_TRUE(ide->started());
        main = expectWindow(kMainWindow, "start", 120s);
        EXPECT_FALSE(main.empty()) << "the IDE showed no window";
        desktop.activate(main);
        return ide;
    }
    void closeIde(zv::test::ChildProcess& ide)
    {
        desktop.activate(main);
        desktop.key("alt+F4");
        if (ide.wait(60s) < 0) ide.stop(5s, SIGTERM);
    }

    // Opens the dialog of the Shop grid from the Properties window; answers the password box first when
    // one comes (with the password, or Escape when none is given). The dialog's window, shown and ready.
    std::string openDialog(const std::string& step, std::optional<std::string> password, bool expectPasswordBox)
    {
        if (!shopExpanded) {
            openDataSourceDialogOfGrid();
            shopExpanded = true;
        } else {
            // The page's node is open already: its grid is chosen again from the page's node.
            desktop.activate(main);
            desktop.click(in(main, kShopExpander.x() + 50, kShopExpander.y()));
            desktop.settled(5s);
            desktop.click(in(main, kGridNode.x(), kGridNode.y()));
            desktop.settled(5s);
            desktop.click(in(main, kDataSourceValue.x(), kDataSourceValue.y()));
            desktop.settled(5s);
            desktop.click(in(main, kDataSourceButton.x(), kDataSourceButton.y()));
        }
        if (expectPasswordBox) {
            const std::string box = expectWindow("^Password$", step + "-password");
            EXPECT_FALSE(box.empty()) << "no password was asked";
            if (!box.empty()) {
                desktop.activate(box);
                shoot(step + "-password");
                if (password) {
                    desktop.type(*password);
                    desktop.key("Return");
                } else {
                    desktop.key("Escape");
                }
                EXPECT_TRUE(expectGone("^Password$", step + "-password-answered"));
            }
        }
        const std::string dialog = expectWindow("^Data Source", step);
        EXPECT_FALSE(dialog.empty()) << "the data source dialog did not open";
        if (dialog.empty()) return dialog;
        EXPECT_TRUE(waitUntil([&] { return pageReady(dialog); }, 60s));
        if (!expectPasswordBox) {
            EXPECT_TRUE(windows("^Password$").empty()) << "the password was asked again";
        }
        shoot(step);
        return dialog;
    }
    std::vector<std::string> windows(const std::string& pattern) { return desktop.windows(pattern); }
    bool shopExpanded = false;  // the Shop page's node in the explorer, after the first open of a session

    // In the dialog: the connection list set to another connection.
    void chooseOtherConnection(const std::string& dialog)
    {
        desktop.click(in(dialog, 100, 38));
        desktop.settled(5s);
        desktop.type("DemoDB");
        desktop.key("Return");
        desktop.settled(5s);
    }

    void saveAll()
    {
        desktop.activate(main);
        desktop.key("alt+f");
        desktop.key("l");
        desktop.settled(5s);
    }
};

TEST_F(DataSourceJourney, EveryWayOutKeepsTheDesignAndThePasswordIsAskedOnceASession)
{
    const fs::path demo = prepareDemo();
    const std::string stored = readText(demo / "Shop.zvp");

    // ---- a new session: the first open asks for the password, then shows the stored design from the catalog
    auto ide = startIde(demo);
    ASSERT_FALSE(main.empty());
    std::string dialog = openDialog("s1-escape", std::string(zv::test::PgTestServer::kPassword), true);
    ASSERT_FALSE(dialog.empty());
    chooseOtherConnection(dialog);
    desktop.key("Escape");
    ASSERT_TRUE(expectGone("^Data Source", "s1-escape-gone"));

    // The close box, after another connection was chosen; the password is not asked again.
    dialog = openDialog("s1-close", std::nullopt, false);
    ASSERT_FALSE(dialog.empty());
    chooseOtherConnection(dialog);
    desktop.activate(dialog);
    desktop.key("alt+F4");
    ASSERT_TRUE(expectGone("^Data Source", "s1-close-gone"));
    saveAll();
    EXPECT_EQ(readText(demo / "Shop.zvp"), stored);

    // A table's caption double-clicked: the Alias box takes the keys typed next.
    dialog = openDialog("s1-alias", std::nullopt, false);
    ASSERT_FALSE(dialog.empty());
    const QRect area = desktop.geometry(dialog).adjusted(200, 0, 0, -100);
    std::vector<QPoint> captions;
    ASSERT_TRUE(waitUntil([&] { return (captions = tableCaptions(desktop.settled(5s), area)).size() == 2; }, 30s))
        << "the two tables did not show (" << captions.size() << ")";
    std::sort(captions.begin(), captions.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    desktop.doubleClick(captions[1] + QPoint(40, 8));  // categories
    desktop.settled(5s);
    desktop.type("cat");
    desktop.key("Return");
    shootWithWindow("s1-alias-typed", dialog);
    desktop.click(in(dialog, 668, 518));  // OK
    ASSERT_TRUE(expectGone("^Data Source", "s1-alias-accepted"));
    saveAll();
    const std::string aliased = readText(demo / "Shop.zvp");
    EXPECT_NE(aliased.find("dataSource=\"products, categories cat\""), std::string::npos) << aliased;
    closeIde(*ide);
    shopExpanded = false;

    // ---- another session, the password refused: the dialog shows the stored design, and OK keeps it
    ide = startIde(demo);
    ASSERT_FALSE(main.empty());
    dialog = openDialog("s2-refused", std::nullopt, true);
    ASSERT_FALSE(dialog.empty());
    desktop.click(in(dialog, 668, 518));  // OK
    ASSERT_TRUE(expectGone("^Data Source", "s2-refused-ok"));
    saveAll();
    EXPECT_EQ(readText(demo / "Shop.zvp"), aliased);

    // ---- the connection chosen in the explorer shows its properties, the Connection String row among them
    // Text in the Properties window's rows (dark pixels on the rows' white), where it lists a shown object.
    auto propertiesShowText = [&] {
        const QImage screen = desktop.settled(5s);
        const QRect rows(in(main, -130, 250), in(main, -15, 450));
        int dark = 0;
        for (int y = rows.top(); y <= rows.bottom(); ++y)
            for (int x = rows.left(); x <= rows.right(); ++x) dark += qGray(screen.pixel(x, y)) < 80 ? 1 : 0;
        return dark > 20;
    };
    desktop.activate(main);
    desktop.click(in(main, kExplorerEmpty.x(), kExplorerEmpty.y()));
    desktop.type("Connections");
    desktop.key("Right");  // its connections show below it
    EXPECT_FALSE(propertiesShowText()) << "the Connections folder has no properties";
    std::this_thread::sleep_for(1200ms);  // the tree's type-ahead forgets the last word
    desktop.type("ShopPG");
    EXPECT_TRUE(propertiesShowText()) << "the connection's properties did not show";
    shoot("s2-connection-properties");
    closeIde(*ide);
}

}  // namespace
