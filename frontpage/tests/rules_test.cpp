// The add-in's plain rules: path normal forms, the hand-over CRC, the log file,
// placement records and arithmetic, the tick machines and the command-bar generator.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "addinlog.h"
#include "crc16.h"
#include "fppaths.h"
#include "hostapp.h"
#include "livepage.h"
#include "pagefiles.h"
#include "sourceview.h"
#include "workspacehost.h"
#include "selection.h"
#include "menudesc.h"
#include "placement.h"
#include "platform/testsupport/testenv.h"
#include "platform/xml/document.h"

namespace zv::frontpage::test {
namespace {

// Turns an optional path into UTF-8 text, or "<null>" when it holds none, so a missing result can
// be compared like any other string.
std::string show(const OptPath& p) { return p ? Bstr(*p).toUtf8() : std::string("<null>"); }

}  // namespace

// In the Windows style, forward slashes become backslashes, doubled separators and "." and ".."
// steps go, and the lower flag lowers the whole path. A run of leading backslashes keeps two, as a
// share name does. A leading slash before a drive is dropped, and a trailing separator is kept. A
// rooted path without a drive, a bare run of backslashes and empty input all give no path.
TEST(AddInPaths, WindowsStyle)
{
    const PathStyle W = PathStyle::Windows;
    struct Case {
        const char16_t* in;
        bool lower;
        const char* expect;
    } cases[] = {
        {u"C:/Webs//Site/./a/../page.htm", false, "C:\\Webs\\Site\\page.htm"},
        {u"C:/Webs//Site/./a/../page.htm", true, "c:\\webs\\site\\page.htm"},
        {u"\\\\\\\\server\\share\\x", false, "\\\\server\\share\\x"},
        {u"\\dir\\file", false, "<null>"},
        {u"/C:/Site/sub/page.htm", false, "C:\\Site\\sub\\page.htm"},
        {u"C:\\Site\\", false, "C:\\Site\\"},
        {u"\\\\\\", false, "<null>"},
        {u"", false, "<null>"},
    };
    // Each case is printed with its input, so a failing row can be found.
    for (const Case& c : cases) EXPECT_EQ(show(NormalizePath(c.in, c.lower, W)), c.expect) << Bstr(c.in).toUtf8();

    // "C:\" is three characters, and 256 more make 259, which is accepted. One more character
    // makes 260, which gives no path.
    std::u16string long259 = u"C:\\" + std::u16string(256, u'a');
    EXPECT_TRUE(NormalizePath(long259, false, W));
    EXPECT_FALSE(NormalizePath(long259 + u"a", false, W));

    // DirectoryOf keeps the trailing separator, and a bare name with no folder has no directory.
    EXPECT_EQ(show(DirectoryOf(u"C:\\Site\\site.zvs", false, W)), "C:\\Site\\");
    EXPECT_EQ(show(DirectoryOf(u"site.zvs", false, W)), "<null>");
    EXPECT_EQ(show(StripExtension(u"C:\\Site\\page.htm", W)), "C:\\Site\\page");
    EXPECT_EQ(show(FileNameOf(u"C:\\Site\\page.htm", W)), "page.htm");
    // Paths are made relative to the project file's folder. In this style the folder matches
    // whatever its case, yet the result keeps the input's own case. A path on another drive comes
    // back exactly as it was given, slashes and all.
    EXPECT_EQ(show(RelativePath(u"/C:/Site/sub/page.htm", u"C:\\Site\\site.zvs", W)), "sub\\page.htm");
    EXPECT_EQ(show(RelativePath(u"/c:/site/Sub/Page.htm", u"C:\\SITE\\site.zvs", W)), "Sub\\Page.htm");
    EXPECT_EQ(show(RelativePath(u"D:/Other/page.htm", u"C:\\Site\\site.zvs", W)), "D:/Other/page.htm");
}

// In the host style backslashes become forward slashes, and a relative path gives no normal form,
// no folder and no name. A ".." above the root stays at the root, so "/a/../../b" gives "/b". With
// a trailing separator, the folder is the path itself and the name is its last step.
TEST(AddInPaths, HostStyle)
{
    struct Case {
        const char16_t* in;
        const char* normal;
        const char* folder;
        const char* name;
    } cases[] = {
        {u"/home/u//Site/./a/../page.htm", "/home/u/Site/page.htm", "/home/u/Site/", "page.htm"},
        {u"\\home\\u\\Site\\", "/home/u/Site/", "/home/u/Site/", "Site"},
        {u"relative/page.htm", "<null>", "<null>", "<null>"},
        {u"/a/../../b", "/b", "/", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(NormalizePath(c.in, false)), c.normal) << Bstr(c.in).toUtf8();
        EXPECT_EQ(show(DirectoryOf(c.in, false)), c.folder) << Bstr(c.in).toUtf8();
        EXPECT_EQ(show(FileNameOf(c.in)), c.name) << Bstr(c.in).toUtf8();
    }
    // The host's file system keeps case: another case is another folder.
    EXPECT_EQ(show(RelativePath(u"/w/Site/sub/p.htm", u"/w/Site/site.zvs")), "sub/p.htm");
    EXPECT_EQ(show(RelativePath(u"/w/site/sub/p.htm", u"/w/Site/site.zvs")), "/w/site/sub/p.htm");
    // The file scheme is matched in either case. In the Windows style the slash before the drive
    // is dropped, while the forward slashes stay. Any other scheme gives an empty folder.
    EXPECT_EQ(Bstr(WebFolderOfUrl(u"file:///home/u/Site")).toUtf8(), "/home/u/Site");
    EXPECT_EQ(Bstr(WebFolderOfUrl(u"FILE:///C:/Webs", PathStyle::Windows)).toUtf8(), "C:/Webs");
    EXPECT_TRUE(WebFolderOfUrl(u"http://server/web").empty());
}

TEST(AddInCrc16, CheckValueAndEdges)
{
    // The literal holds ten bytes with its terminator, and only the nine digits are passed in.
    const unsigned char digits[] = "123456789";
    // The first argument is the starting value. Null data or a length of zero returns it
    // unchanged.
    EXPECT_EQ(Crc16(0xFFFF, digits, 9), 0x6F91);
    EXPECT_EQ(Crc16(0x1234, nullptr, 5), 0x1234);
    EXPECT_EQ(Crc16(0x1234, digits, 0), 0x1234);
}

// The log file appears only once something is logged. Each logged session is appended between a
// started line and a stopped line.
TEST(AddInLog, AppendsOnlyWhenSomethingIsLogged)
{
    zv::test::TempDir temp;
    {
        CAddInLog log(temp.path());
        log.CloseLog();
    }
    // A log opened and closed with nothing written leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(temp / "zv4fp.log"));
    {
        CAddInLog log(temp.path());
        log.Log("error: InitMenu::step=%d failed\n", 3);
        // A 2000-character message is cut to 1024 characters, and no line break is added, so the
        // stopped line follows it directly.
        log.Log("%s", std::string(2000, 'x').c_str());
    }
    {
        CAddInLog log(temp.path());
        log.Log("error: InitTB() failed\n");
    }
    // The file is read only after all three logs have gone out of scope, so every session has been
    // closed and written.
    std::string text = zv::test::readFile(temp / "zv4fp.log");
    std::string cut(1024, 'x');
    EXPECT_EQ(text, "[zv4fp log file is started]\nerror: InitMenu::step=3 failed\n" + cut +
                        "[zv4fp log file is stopped]\n[zv4fp log file is started]\nerror: InitTB() failed\n"
                        "[zv4fp log file is stopped]\n");
    // A folder that cannot hold the file leaves the log silent.
    CAddInLog silent(temp / "missing" / "deeper");
    // Logging into a folder that does not exist does not create it.
    silent.Log("x\n");
    EXPECT_FALSE(silent.isOpen());
}

// A record reads visible,position,row,left,top. Fields it lacks, or does not keep, come back
// empty, which the test shows as -2.
TEST(AddInPlacement, ToolbarRecords)
{
    // clang-format off
    struct Case { const char* text; bool visible; int position, row, left, top; } cases[] = {
        // -2 stands for "not changed".
        {"0,1,2,10,-5", false, 1, 2, 10, -2},
        {"1,9,-3", true, -2, -2, -2, -2},
        {"1,4,-1,0,0", true, 4, -1, 0, 0},
        {"", false, -2, -1, -2, -2},
        {"junk", false, -2, -1, -2, -2},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A record of fewer than five fields gives only its visibility ("1,9,-3"). An empty or
        // unreadable one gives hidden with row -1. A negative top is dropped, yet a row of -1 is
        // kept.
        ToolbarChanges t = toolbarChangesOf(c.text);
        EXPECT_EQ(t.visible, c.visible) << c.text;
        EXPECT_EQ(t.position.value_or(-2), c.position) << c.text;
        EXPECT_EQ(t.row.value_or(-2), c.row) << c.text;
        EXPECT_EQ(t.left.value_or(-2), c.left) << c.text;
        EXPECT_EQ(t.top.value_or(-2), c.top) << c.text;
    }
    // Visibility is written as 1 or 0, followed by the four numbers, joined by commas.
    EXPECT_EQ(formatToolbarRecord(true, 1, 2, 10, 0), "1,1,2,10,0");
}

// Each record reads visible,left,top,width,height. The clamp answers with left, top, right and
// bottom inside a 1024 by 768 work area.
TEST(AddInPlacement, ParseAndClamp)
{
    const Rect screen{0, 0, 1024, 768};
    // clang-format off
    struct Case { const char* text; Rect expect; } cases[] = {
        {"1,0,0,230,361", {0, 0, 230, 361}},
        {"1,5000,10,200,300", {924, 10, 1124, 310}},
        {"0,10,20", {10, 20, 110, 120}},
        {"1,-50,-50,2000,2000", {0, 0, 1024, 768}},
        {"1,10,900,100,100", {10, 668, 110, 768}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // "0,10,20" has no size, and width and height default to 100. A left of 5000 comes back to
        // 924, 100 short of the right edge, while the width of 200 is kept, so the right is 1124.
        // A size of 2000 shrinks to the work area at its origin. A top of 900 moves up to 668, so
        // the bottom meets 768.
        auto p = parsePlacement(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(clampToWorkArea(p->left, p->top, p->width, p->height, screen), c.expect) << c.text;
    }
    EXPECT_FALSE(parsePlacement(""));
    // The same rectangle that parses from "1,0,0,230,361" formats back to that text.
    EXPECT_EQ(formatPlacement(true, {0, 0, 230, 361}), "1,0,0,230,361");
}

// On 1000 by 700, the explorer and the properties split a 200-wide left strip at 350. The host
// takes 200 to 999, one short of the right edge. The code window is centred at half size, and the
// messages take the host's bottom 100.
TEST(AddInPlacement, DefaultLayoutAndDocking)
{
    DefaultLayoutRects d = defaultLayout({0, 0, 1000, 700});
    EXPECT_EQ(d.explorer, (Rect{0, 0, 200, 350}));
    EXPECT_EQ(d.properties, (Rect{0, 350, 200, 700}));
    EXPECT_EQ(d.host, (Rect{200, 0, 999, 700}));
    EXPECT_EQ(d.code, (Rect{250, 175, 750, 525}));
    EXPECT_EQ(d.messages, (Rect{200, 600, 999, 700}));

    // Showing the messages puts them under the host, at the host's width, and shortens the host by
    // their height. A 150-high pane on a 600-high host gives 450/600. A 500-high pane is held to
    // half the host, which gives 300/600.
    struct Show {
        Rect host, messages, newHost, newMessages;
    } shows[] = {
        {{0, 0, 800, 600}, {0, 0, 300, 150}, {0, 0, 800, 450}, {0, 450, 800, 600}},
        {{0, 0, 800, 600}, {0, 0, 300, 500}, {0, 0, 800, 300}, {0, 300, 800, 600}},
    };
    for (const Show& s : shows) {
        DockResult r = dockShow(s.host, s.messages);
        EXPECT_EQ(r.host, s.newHost);
        EXPECT_EQ(r.messages, s.newMessages);
    }
    // Hiding gives the host back the messages' height. When the messages reach below the work
    // area's bottom of 740, the host stops at 740.
    EXPECT_EQ(dockHide({0, 0, 800, 450}, {0, 450, 800, 600}, {0, 0, 1024, 740}), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(dockHide({0, 0, 800, 450}, {0, 450, 800, 900}, {0, 0, 1024, 740}), (Rect{0, 0, 800, 740}));
}

TEST(AddInTicks, SelectionFollowsOnceAfterTheQuietPeriod)
{
    // A change, then ticks: the third tick after it shows the component, once.
    SelectionTicker t;
    t.changed();
    std::vector<bool> shown;
    for (int i = 0; i < 6; ++i) shown.push_back(t.tick());
    // After one change, only the fourth tick (index 3) reports, and later ticks stay quiet until
    // the next change.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, false, false}));
    // Changes inside the quiet period restart it: still one update.
    t.changed();
    int updates = 0;
    for (int i = 0; i < 10; ++i) {
        // The changes at ticks 1 and 2 restart the quiet count, so the ten ticks still bring a
        // single update.
        if (i == 1 || i == 2) t.changed();
        updates += t.tick();
    }
    EXPECT_EQ(updates, 1);
}

TEST(AddInTicks, RefreshPeriodAndCountdown)
{
    RefreshTicker t;
    int refreshes = 0;
    // Seventy-five ticks bring exactly three refreshes.
    for (int i = 0; i < 75; ++i) refreshes += t.tick();
    EXPECT_EQ(refreshes, 3);
    // Enabled commands and no workspace: off on the second period, not the first.
    RefreshTicker c;
    EXPECT_FALSE(c.countdown(false, true));
    EXPECT_TRUE(c.countdown(false, true));
    // A workspace still loading holds the commands for longer.
    RefreshTicker u;
    // A first argument of true adds one more call before the countdown ends.
    EXPECT_FALSE(u.countdown(true, true));
    EXPECT_FALSE(u.countdown(false, true));
    EXPECT_TRUE(u.countdown(false, true));
}

TEST(AddInMenus, GeneratorRules)
{
    // A fresh host application provides the command bars that the generated toolbar is added to.
    auto app = zv::fphost::CHostApp::create();
    zv::fphost::CCommandBarsImpl* bars = app->commandBars();
    std::vector<std::u16string> connected;
    GenerateContext ctx;
    // Only the key "K" has a translation. An empty answer leaves the element's own caption, as
    // button B shows.
    ctx.translate = [](const std::string& key) -> std::u16string { return key == "K" ? u"Translated" : u""; };
    // Records the tag of each control handed over for connection, in the order they are connected.
    ctx.connect = [&](CommandBarControl* b) {
        Bstr tag;
        b->get_Tag(&tag);
        connected.push_back(tag.str());
        return S_OK;
    };
    // The comment node and the unknown <other/> element add no controls, so four remain: M, A, B
    // and C. A button is connected unless advise is "false", and that includes d inside the menu.
    auto doc = zv::xml::Document::parse(
        "<toolbar name='T' position='center'><!-- gone --><button caption='A' tag='a' glob-id='K' enabled='TRUE'/>"
        "<button caption='B' tag='b' glob-id='missing' enabled='true' state='down' advise='false'/>"
        "<button caption='C' tag='c' advise='true' state='sideways'/><other/>"
        "<menu caption='M' tag='m' before='1'><button tag='d'/></menu></toolbar>");
    ComPtr<CommandBar> bar;
    ASSERT_EQ(GenerateToolbar(bars, doc->documentElement(), ctx, &bar), S_OK);
    auto* impl = bars->bar(u"T");
    ASSERT_TRUE(impl);
    EXPECT_EQ(impl->position(), msoBarFloating);  // an unknown word gives no position: the host's default
    const auto& c = impl->controls();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0]->tag(), u"m");  // inserted before the first
    EXPECT_EQ(c[1]->caption(), u"Translated");
    EXPECT_FALSE(c[1]->enabled());  // only lower-case "true" enables
    EXPECT_EQ(c[2]->caption(), u"B");
    EXPECT_TRUE(c[2]->enabled());
    EXPECT_EQ(c[2]->state(), msoButtonDown);
    // The unknown state "sideways" leaves C up.
    EXPECT_EQ(c[3]->state(), msoButtonUp);
    EXPECT_EQ(connected, (std::vector<std::u16string>{u"a", u"c", u"d"}));

    auto wrong = zv::xml::Document::parse("<button/>");
    // A root element that is not a toolbar is refused.
    EXPECT_EQ(GenerateToolbar(bars, wrong->documentElement(), ctx, &bar), E_INVALIDARG);
    auto floating = zv::xml::Document::parse("<toolbar name='F' position='top'/>");
    ASSERT_EQ(GenerateToolbar(bars, floating->documentElement(), ctx, &bar), S_OK);
    // "top" maps to a top-docked bar.
    EXPECT_EQ(bars->bar(u"F")->position(), msoBarTop);
}

TEST(AddInMenus, FindsTheHostMenuBar)
{
    zv::test::TempDir temp;
    CAddInLog log(temp.path());
    auto app = zv::fphost::CHostApp::create();
    std::u16string remembered;
    ComPtr<CommandBar> bar;
    // The standard menu bar is found by its name, and that name is stored in the caller's string.
    ASSERT_EQ(FindMainMenu(app->commandBars(), remembered, log, &bar), S_OK);
    EXPECT_EQ(remembered, u"Menu Bar");

    // Another name for a menu bar with more than five controls is taken too.
    auto other = zv::fphost::CHostApp::create();
    other->commandBars()->bar(u"Menu Bar")->markDeleted();
    // The bar is marked deleted and removed, so only the renamed bar built below can serve as the
    // menu bar.
    other->commandBars()->remove(other->commandBars()->bar(u"Menu Bar"));
    auto* renamed = other->commandBars()->addBuiltIn(u"Hauptmenü", msoBarTypeMenuBar, true);
    for (int i = 0; i < 6; ++i) {
        ComPtr<CommandBarControl> p;
        renamed->Add(msoControlPopup, 0, 0, VARIANT_FALSE, p.put());
    }
    remembered.clear();
    ASSERT_EQ(FindMainMenu(other->commandBars(), remembered, log, &bar), S_OK);
    EXPECT_EQ(remembered, u"Hauptmenü");

    auto none = zv::fphost::CHostApp::create();
    // With the only menu bar hidden, nothing qualifies, and the search fails.
    none->commandBars()->bar(u"Menu Bar")->setVisible(false);
    remembered.clear();
    EXPECT_EQ(FindMainMenu(none->commandBars(), remembered, log, &bar), E_FAIL);
    // Closing the log writes its session before the file is read. The info line shows each bar
    // examined, here with its ten controls and hidden.
    log.CloseLog();
    std::string text = zv::test::readFile(temp / "zv4fp.log");
    EXPECT_NE(text.find("info: toolbar name=Menu Bar, type=1, en=1, vis=0, cnt=10\n"), std::string::npos);
    EXPECT_NE(text.find("error: _auxGetFPMainMenu() - main menu cannot be found!\n"), std::string::npos);
}

TEST(AddInLivePage, AddressesAndRedirect)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"HTTP://host/a", u"HTTP://host/a"},
        {u"http:host/a", u"http:host/a"},
        {u"host\\site\\page.php", u"http://host/site/page.php"},
        {u"https://host/a", u"https://host/a"},  // not "http://https://"
        {u"localhost:8080/a", u"http://localhost:8080/a"},
    };
    for (const Case& c : cases) EXPECT_EQ(LiveUrl(c.in), c.out) << Bstr(c.in).toUtf8();
    EXPECT_EQ(RedirectPage(u"http://h/a"),
              u"<html><body onLoad=\"window.location.replace('http://h/a');window.history.go(1);\"></body></html>");
    // Quotes and angle brackets in the address are written as \x27, \x22, \x3E and \x3C. This
    // keeps the address inside the string literal of the replace call.
    std::u16string hostile = RedirectPage(u"http://h/');alert(1);('\"><script>");
    EXPECT_EQ(hostile.find(u"');alert"), std::u16string::npos);
    EXPECT_EQ(hostile.find(u"<script>"), std::u16string::npos);
    EXPECT_NE(hostile.find(u"\\x27);alert(1);(\\x27\\x22\\x3E\\x3Cscript"), std::u16string::npos);
}

// A file location gives its own path. An unsaved location gives its name joined to the web folder.
// Other schemes, and an unsaved location without a name, give no key.
TEST(AddInLivePage, DocumentKeys)
{
    struct Case {
        const char16_t* location;
        const char* key;
    } cases[] = {
        {u"file:///w/site/page.zvp", "/w/site/page.zvp"},
        {u"unsaved:///new_page_1.htm", "/w/site/new_page_1.htm"},
        {u"http://server/page.htm", "<null>"},
        {u"unsaved:", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(DocumentKey(c.location, u"/w/site")), c.key) << Bstr(c.location).toUtf8();
}

TEST(AddInDocuments, IconPathsAndDepth)
{
    // Image sources under this icons folder are the ones rewritten.
    const std::u16string icons = u"/opt/zv/Components/Icons";
    struct Case {
        const char16_t* html;
        long depth;
        const char* out;
    } cases[] = {
        {u"<img src=\"/opt/zv/Components/Icons/BlockBegin.gif\">", 0, "<img src=\"_zv_img/BlockBegin.gif\">"},
        {u"<img src=\"/opt/zv/Components/Icons/a.gif\"><img src=\"/opt/zv/Components/Icons/b.gif\">", 2,
         "<img src=\"../../_zv_img/a.gif\"><img src=\"../../_zv_img/b.gif\">"},
        {u"<p>plain</p>", 3, "<p>plain</p>"},
        {u"<img src=\"/opt/zv/components/icons/a.gif\">", 1, "<img src=\"/opt/zv/components/icons/a.gif\">"},
        {u"x", -1, "<null>"},
    };
    // A matching source becomes "_zv_img/" with one "../" for each level of depth. The match is
    // case-sensitive. A negative depth gives no result.
    for (const Case& c : cases) EXPECT_EQ(show(MakeIconPathsRelative(c.html, c.depth, icons)), c.out);

    // Depth is the number of folders between the project file's folder and the document: 0 beside
    // it, 2 for a/b, and -1 outside it.
    EXPECT_EQ(DocumentDepth(u"/w/site/page.htm", u"/w/site/site.zvs"), 0);
    EXPECT_EQ(DocumentDepth(u"/w/site/a/b/page.htm", u"/w/site/site.zvs"), 2);
    EXPECT_EQ(DocumentDepth(u"/w/other/page.htm", u"/w/site/site.zvs"), -1);
}

// The counts are of entities and comments at each end of the selection, with whitespace between
// them skipped. For example, "&nbsp;<!-- BEGIN Grid1 -->" opens with 2 and the END comment closes
// with 1. Entities match in either case, and a comment that is never closed stops both counts at
// 0.
TEST(AddInSelection, TrimsGeneratedBlockComments)
{
    struct Case {
        const char16_t* html;
        bool block;
        long leading, trailing;
    } cases[] = {
        {u"&nbsp;<!-- BEGIN Grid1 -->text<!--END Grid1-->", true, 2, 1},
        {u"&nbsp;plain text&nbsp;", false, 1, 1},
        {u"<!-- other -->abc<!--\tend x -->", true, 1, 1},
        {u"  <!--BEGIN never closed", false, 0, 0},
        {u"short", false, 0, 0},
        {u"<b>bold text here</b>", false, 0, 0},
        // The backward scan counts no entity that begins the text.
        {u"&NBSP; &nbsp;\r\n<!--Begin-->", true, 3, 2},
    };
    for (const Case& c : cases) {
        // Both counts start at -1, so each row also shows that they are always written.
        long leading = -1, trailing = -1;
        EXPECT_EQ(TrimSelectionMarkers(c.html, &leading, &trailing), c.block) << Bstr(c.html).toUtf8();
        EXPECT_EQ(leading, c.leading) << Bstr(c.html).toUtf8();
        EXPECT_EQ(trailing, c.trailing) << Bstr(c.html).toUtf8();
    }
}

// The marker's index is the answer for p and for an upper-case INPUT (5 and 6). For the lower-case
// tag names input and select, the answer lies three past it: 6 gives 9, and 8 gives 11. Without a
// marker the answer is -1.
TEST(AddInSelection, CaretPositionFromTheMarker)
{
    struct Case {
        const char16_t* html;
        const char16_t* tag;
        long position;
    } cases[] = {
        {u"<p>ab7B4ECA3E578Dcd</p>", u"p", 5},
        {u"<form>7B4ECA3E578D<input name=a></form>", u"input", 9},
        {u"<form>7B4ECA3E578D<INPUT name=a></form>", u"INPUT", 6},
        {u"<select>7B4ECA3E578D</select>", u"select", 11},
        {u"<p>no marker</p>", u"p", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CaretPosition(c.html, c.tag), c.position) << Bstr(c.html).toUtf8();
}

TEST(AddInSelection, SelectedElement)
{
    using zv::fphost::CHostElement;
    // <form> with a label text, a drop-down list and an input.
    auto build = [](bool listCovers, const char16_t* listTag) {
        // The third argument tells whether the list's range covers the selection.
        auto form = CHostElement::create(u"form", u"<form>...</form>");
        form->append(CHostElement::create(u"span", u"<span>Name</span>"));
        form->append(CHostElement::create(listTag, u"<select name=s></select>", listCovers));
        form->append(CHostElement::create(u"input", u"<input name=a>"));
        return form;
    };
    // A null element gives empty text.
    auto tagOf = [](const ComPtr<IHostElement>& e) {
        Bstr t;
        if (e) e->get_TagName(&t);
        return t.toUtf8();
    };
    // A list that covers the selection is the selected element, not its form.
    auto form = build(true, u"select");
    EXPECT_EQ(tagOf(SelectedElement(form.get(), nullptr, false)), "select");
    // Only the exact tag name counts, and only a list whose range is the selection.
    EXPECT_EQ(tagOf(SelectedElement(build(true, u"SELECT").get(), nullptr, false)), "form");
    EXPECT_EQ(tagOf(SelectedElement(build(false, u"select").get(), nullptr, false)), "form");
    // The active element wins when the parent holds it; an element elsewhere does not.
    ComPtr<IHostElement> input;
    // Zero-based child 2 is the input, the third child appended.
    form->get_Child(2, input.put());
    EXPECT_EQ(tagOf(SelectedElement(form.get(), input.get(), false)), "input");
    auto stranger = CHostElement::create(u"textarea", u"<textarea></textarea>");
    EXPECT_EQ(tagOf(SelectedElement(form.get(), stranger.get(), false)), "select");
    // A text-only element stands for its parent when asked.
    auto body = CHostElement::create(u"body", u"<body>x</body>");
    // append returns the child it added, so the child can be passed as the starting element.
    CHostElement* text = body->append(CHostElement::create(u"b", u"bold"));
    EXPECT_EQ(tagOf(SelectedElement(text, nullptr, true)), "body");
    EXPECT_EQ(tagOf(SelectedElement(text, nullptr, false)), "b");
    // No starting element gives no selected element, even when the parent is asked for.
    EXPECT_FALSE(SelectedElement(nullptr, nullptr, true));
}

namespace {

// What the source view tells the add-in.
class SelectionCounter : public IWorkspaceHost {
public:
    // Incremented by each SelectionChanged call. The other members do nothing or return fixed
    // values.
    int changes = 0;
    void OnTimer() override {}
    void RegisterPane(QWidget*, IUnknown*) override {}
    void UnregisterPane(QWidget*) override {}
    void SetActivePane(QWidget*, bool) override {}
    LONG OnWizardHandover(uint16_t) override { return 0; }
    HRESULT ShowHTMLDialog(const std::string&, Variant*) override { return E_NOTIMPL; }
    void ProjectLoaded(bool) override {}
    void RequestRefresh(LONG) override {}
    void SelectionChanged() override { ++changes; }
    LONG FrontPageVersion() override { return 1; }
    // Returns the default text it is given.
    std::u16string GetText(const std::string&, std::u16string_view d) override { return std::u16string(d); }
    void Log(const char*, ...) override {}
};

}  // namespace
TEST(AddInSourceView, CaretTextAndReattachment)
{
    zv::test::TempDir temp;
    auto app = zv::fphost::CHostApp::create();
    zv::fphost::CHostWeb* web = app->openWeb(temp.path().string());
    temp.write("a.html", "");
    zv::fphost::CHostPageWindow* pw = app->openPage(web->window(), (temp.path() / "a.html").string());
    ASSERT_TRUE(pw);
    pw->document()->put_Html(u"\r\n\r\n<p>\u00e4\u20ac</p>");
    SelectionCounter host;
    // Version 1 is the one this view attaches to. Version 2, used below, never attaches.
    CSourceViewWindow view(app.get(), static_cast<IHostPageDocument*>(pw->document()), 1, &host);

    // Not shown: nothing to attach to, nothing read.
    std::u16string text = u"unchanged";
    long position = -7;
    // Before the HTML view is shown, attaching fails. Reading then fails as well and leaves both
    // outputs untouched.
    EXPECT_FALSE(view.Subclass(false));
    EXPECT_FALSE(view.ReadTextAndCaret(&text, &position));

    pw->put_ViewMode(hostViewHtml);
    ASSERT_TRUE(view.Subclass(false));
    // The caret after two line breaks: the view counts each as one character, the text as two.
    pw->sourceView()->setSelection(2, 2);
    ASSERT_TRUE(view.ReadTextAndCaret(&text, &position));
    EXPECT_EQ(text, u"\r\n\r\n<p>\u00e4\u20ac</p>");
    // Two CR LF pairs make 4 characters of text before "<p>".
    EXPECT_EQ(position, 4);
    EXPECT_EQ(text.substr(static_cast<size_t>(position), 3), u"<p>");

    // Markup goes in at the selection, line breaks in either form, characters kept.
    pw->sourceView()->setSelection(5, 5);
    ASSERT_TRUE(view.ReplaceSelection(u"b\n\u4e2d"));
    EXPECT_EQ(pw->sourceView()->text(), u"\r\n\r\n<p>b\r\n\u4e2d\u00e4\u20ac</p>");
    // The insertion counts as one undoable replacement, so a single undo takes it out.
    EXPECT_EQ(pw->sourceView()->undoableReplacements(), 1);

    // Key and button releases report a possible selection change.
    pw->sourceView()->keyUp(39);
    pw->sourceView()->buttonUp(1);
    // One key release and one button release give two reports.
    EXPECT_EQ(host.changes, 2);

    // Leaving the view lets go of it, and the text goes back into the document.
    pw->put_ViewMode(hostViewNormal);
    EXPECT_FALSE(view.attached());
    EXPECT_EQ(pw->document()->html(), u"\r\n\r\n<p>b\r\n\u4e2d\u00e4\u20ac</p>");
    // Once the view is left, attaching fails until the HTML view is shown again.
    EXPECT_FALSE(view.Subclass(false));

    // Back in the view: a later access finds the new one.
    pw->put_ViewMode(hostViewHtml);
    ASSERT_TRUE(view.Subclass(false));
    // Empties the view for the checks that follow.
    ASSERT_TRUE(view.WriteText(u""));
    // An empty view has no text, but answers the caret question with the caller's values.
    text = u"kept";
    position = 9;
    EXPECT_FALSE(view.ReadText(&text));
    EXPECT_TRUE(view.ReadTextAndCaret(&text, &position));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(position, 9);

    // A host version the add-in does not know never attaches.
    CSourceViewWindow other(app.get(), static_cast<IHostPageDocument*>(pw->document()), 2, &host);
    EXPECT_FALSE(other.Subclass(false));
}

TEST(AddInPageFiles, LeftoversGoButNothingStillInUse)
{
    zv::test::TempDir temp;
    namespace fs = std::filesystem;
    // Creates a file that holds its own name and returns its path as UTF-16.
    auto make = [&](const char* name) {
        fs::path p = temp.path() / name;
        std::ofstream(p) << name;
        return Bstr(p.string()).str();
    };
    std::u16string oldDoc = make("About.html"), oldPage = make("About.zvp"), oldCode = make("About.php");
    std::u16string newPage = make("Info.zvp");
    // The file system takes another name for the same file (as a case-only rename
    // does on a case-insensitive one).
    fs::create_hard_link(Bstr(oldDoc).toUtf8(), temp.path() / "INFO.html");
    std::u16string newDoc = Bstr((temp.path() / "INFO.html").string()).str();
    std::u16string missing = Bstr((temp.path() / "gone.php").string()).str();

    // The hard link makes the old document and the new one the same file, so the old one stays.
    // The missing file is not counted. Only the old page file and the old code file go, which
    // makes 2.
    EXPECT_EQ(RemoveFilesNotInUse({oldDoc, oldPage, oldCode, missing, newPage}, {newPage, newDoc}), 2);
    for (const auto& [path, stays] : std::vector<std::pair<std::u16string, bool>>{
             {oldDoc, true}, {oldPage, false}, {oldCode, false}, {newPage, true}, {newDoc, true}})
        EXPECT_EQ(fs::exists(Bstr(path).toUtf8()), stays) << Bstr(path).toUtf8();

    // A page the user deleted: its files go to the desktop's trash in the test's home (a desktop's, with its data
    // folder), under their own names.
    const char* home = std::getenv("HOME");
    // The trash is looked up under HOME, so the test needs it set.
    ASSERT_TRUE(home);
    // Makes the desktop's data folder, which holds the trash.
    fs::create_directories(fs::path(home) / ".local/share");
    std::u16string deleted = make("Gone.zvp");
    // The third argument sends the files to the trash instead of deleting them.
    EXPECT_EQ(RemoveFilesNotInUse({deleted}, {}, true), 1);
    EXPECT_FALSE(fs::exists(Bstr(deleted).toUtf8()));
    bool kept = false;
    std::error_code ec;
    const fs::path trash = fs::path(home) / ".local/share/Trash";
    // Each trash info file names the original path on a "Path=" line. The trashed file sits under
    // "files" with the info file's stem.
    for (fs::directory_iterator it(trash / "info", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream info(it->path());
        for (std::string line; std::getline(info, line);)
            if (line == "Path=" + Bstr(deleted).toUtf8()) kept = fs::exists(trash / "files" / it->path().stem());
    }
    EXPECT_TRUE(kept) << "in the trash under " << trash;
}

}  // namespace zv::frontpage::test
