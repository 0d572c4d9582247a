// The stand-in host: command bars, click delivery by tag, webs and their events.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "hostapp.h"
#include "htmltags.h"
#include "platform/com/sink.h"
#include "platform/testsupport/testenv.h"

namespace fs = std::filesystem;

namespace zv::fphost::test {
namespace {

// Records the tag of each control that the Click event of one watched button reports; the sink and
// cookie are kept here so that the connection lasts as long as the struct.
struct Clicks {
    std::vector<std::u16string> tags;
    ComPtr<IDispatch> sink;
    DWORD cookie = 0;
    void watch(CommandBarControl* button)
    {
        // The sink takes args[0] as a by-reference IDispatch* to the clicked control and records
        // that control's tag, not the watched button's, so a watcher shows which tagged button was
        // clicked.
        sink = zv::makeDispatchSink(uuidof<_CommandBarButtonEvents>(), [this](DISPID id, std::vector<Variant>& args) {
            EXPECT_EQ(id, DISPID_CommandBarButton_Click);
            auto* clicked = static_cast<CommandBarControl*>(*static_cast<IDispatch**>(args[0].byRefPtr()));
            Bstr tag;
            clicked->get_Tag(&tag);
            tags.push_back(tag.str());
            return S_OK;
        });
        // An ASSERT failure inside this void helper returns only from watch; the test goes on.
        ASSERT_EQ(zv::advise(button, uuidof<_CommandBarButtonEvents>(), sink.get(), &cookie), S_OK);
    }
};

// Adds a button to the given controls and tags it; the Add result is only checked with EXPECT.
ComPtr<CommandBarControl> addButton(CommandBarControls* to, const char16_t* tag)
{
    ComPtr<CommandBarControl> b;
    EXPECT_EQ(to->Add(msoControlButton, 0, 0, VARIANT_TRUE, b.put()), S_OK);
    b->put_Tag(tag);
    return b;
}

}  // namespace
// Two buttons share "zv_x". Clicking b, which nobody watches, fires the Click of a, the other
// "zv_x" button, while c with "zv_y" hears nothing. After b is disabled, a second click leaves a's
// count at one, so nothing is delivered to the other buttons either.
TEST(HostCommandBars, ClickReachesEveryButtonWithTheTag)
{
    auto app = CHostApp::create();
    ComPtr<CommandBar> bar;
    ASSERT_EQ(app->commandBars()->Add(u"Tools", -1, VARIANT_FALSE, VARIANT_TRUE, bar.put()), S_OK);
    ComPtr<CommandBarControls> controls;
    bar->get_Controls(controls.put());
    auto a = addButton(controls.get(), u"zv_x");
    auto b = addButton(controls.get(), u"zv_x");
    auto c = addButton(controls.get(), u"zv_y");
    Clicks ca, cc;
    ca.watch(a.get());
    cc.watch(c.get());
    // click takes the implementation type, hence the cast from the interface.
    app->commandBars()->click(static_cast<CCommandBarControlImpl*>(b.get()));
    EXPECT_EQ(ca.tags, std::vector<std::u16string>{u"zv_x"});
    EXPECT_TRUE(cc.tags.empty());
    // A disabled button gives no click.
    b->put_Enabled(VARIANT_FALSE);
    app->commandBars()->click(static_cast<CCommandBarControlImpl*>(b.get()));
    EXPECT_EQ(ca.tags.size(), 1u);
}

// A search that matches nothing fails with E_FAIL and leaves the out pointer null, while the id
// 4180 is found among the controls a new host starts with.
TEST(HostCommandBars, FindAndDelete)
{
    auto app = CHostApp::create();
    CommandBars* bars = app->commandBars();
    ComPtr<CommandBarControls> found;
    EXPECT_EQ(bars->FindControls(msoControlButton, 0, u"none", VARIANT_FALSE, found.put()), E_FAIL);
    EXPECT_FALSE(found);
    ComPtr<CommandBarControl> close;
    EXPECT_EQ(bars->FindControl(msoControlButton, 4180, Bstr(), VARIANT_FALSE, close.put()), S_OK);
    ASSERT_TRUE(close);

    // A popup is put at position 3 of the built-in "menu bar", with one tagged button inside it.
    ComPtr<CommandBar> menu;
    ASSERT_EQ(bars->get_ItemByName(u"menu bar", menu.put()), S_OK);
    ComPtr<CommandBarControls> items;
    menu->get_Controls(items.put());
    ComPtr<CommandBarControl> popup;
    ASSERT_EQ(items->Add(msoControlPopup, 0, 3, VARIANT_TRUE, popup.put()), S_OK);
    popup->put_Tag(u"zv_main_menu");
    ComPtr<CommandBarControls> sub;
    popup->get_Controls(sub.put());
    addButton(sub.get(), u"zv_inner");
    ComPtr<CommandBarControl> inner;
    // The two searches differ only in their last flag: with VARIANT_TRUE the button inside the
    // popup is found (S_OK); with VARIANT_FALSE it is not (S_FALSE).
    EXPECT_EQ(menu->FindControl(0, 0, u"zv_inner", VARIANT_FALSE, VARIANT_TRUE, inner.put()), S_OK);
    EXPECT_EQ(menu->FindControl(0, 0, u"zv_inner", VARIANT_FALSE, VARIANT_FALSE, inner.put()), S_FALSE);
    ComPtr<CommandBarControl> third;
    // Item 3 is the popup, so the position given to Add is the index it ends up at.
    items->get_Item(3, third.put());
    EXPECT_TRUE(IsSameObject(third.get(), popup.get()));
    // Deleting the popup takes its children with it: a search of all bars for "zv_inner" then
    // fails.
    EXPECT_EQ(popup->Delete(), S_OK);
    EXPECT_EQ(bars->FindControls(0, 0, u"zv_inner", VARIANT_FALSE, found.put()), E_FAIL);
    EXPECT_EQ(menu->Delete(), E_FAIL);  // built in
}

// The sink records each event id, and while cancelClose is set it writes VARIANT_TRUE through the
// by-reference args[1] of hostEvWebClose, which vetoes the close.
TEST(HostApplication, WebsWindowsAndEvents)
{
    zv::test::TempDir temp;
    std::filesystem::create_directories(temp / "site");
    std::ofstream(temp / "site" / "a.htm") << "<p>a</p>";
    auto app = CHostApp::create();
    std::vector<DISPID> events;
    bool cancelClose = true;
    zv::EventConnection conn;
    ASSERT_EQ(conn.connect(static_cast<IHostApplication*>(app.get()), uuidof<IHostApplicationEvents>(),
                           [&](DISPID id, std::vector<Variant>& args) {
                               events.push_back(id);
                               if (id == hostEvWebClose && cancelClose)
                                   *static_cast<VARIANT_BOOL*>(args[1].byRefPtr()) = VARIANT_TRUE;
                               return S_OK;
                           }),
              S_OK);
    ComPtr<IHostWeb> web;
    EXPECT_EQ(app->Open(Bstr((temp / "missing").string()), Bstr(), Bstr(), web.put()), E_FAIL);
    ASSERT_EQ(app->Open(Bstr((temp / "site").string()), Bstr(), Bstr(), web.put()), S_OK);
    Bstr url;
    web->get_Url(&url);
    EXPECT_EQ(url.toUtf8(), "file:///" + (temp / "site").string().substr(1));
    EXPECT_EQ(events, std::vector<DISPID>{hostEvWindowActivate});

    // webOfUrl finds the implementation object from the Url string.
    CHostWeb* w = app->webOfUrl(url.str());
    ASSERT_TRUE(w);
    app->openPage(w->window(), (temp / "site" / "a.htm").string());
    ComPtr<IHostPageWindow> active;
    app->get_ActivePageWindow(active.put());
    EXPECT_TRUE(active);
    // Each close attempt raises hostEvWebClose, so the vetoed one and the accepted one both appear
    // in the list; after the accepted close the count is 0.
    EXPECT_FALSE(app->closeWeb(w));  // the sink cancelled
    cancelClose = false;
    EXPECT_TRUE(app->closeWeb(w));
    LONG count = -1;
    static_cast<IHostWebs*>(app.get())->get_Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(events, (std::vector<DISPID>{hostEvWindowActivate, hostEvPageNew, hostEvPageOpen, hostEvWebClose,
                                           hostEvWebClose}));
}

// The page starts with a UTF-8 BOM and CRLF line ends. A file one byte over 64 MiB and a folder
// are both refused by Add. The document's html has no BOM, keeps CRLF, and decodes c3 a4 as ä.
TEST(HostApplication, DocumentsShowTheirFilesAndSaveWhatTheUserSees)
{
    zv::test::TempDir temp;
    auto app = CHostApp::create();
    CHostWeb* web = app->openWeb(temp.path().string());
    const fs::path page = temp.path() / "Ünïcode page.html", big = temp.path() / "big.html";
    std::ofstream(page, std::ios::binary) << "\xEF\xBB\xBF<html>\r\n<body>\xc3\xa4</body>\r\n</html>";
    std::ofstream(big, std::ios::binary) << "x";
    // (64u << 20) + 1 = 67108865 bytes.
    fs::resize_file(big, (64u << 20) + 1);
    ComPtr<IHostPageWindow> pw;
    EXPECT_EQ(web->window()->Add(Bstr(big.string()), pw.put()), E_FAIL);
    EXPECT_EQ(web->window()->Add(Bstr(temp.path().string()), pw.put()), E_FAIL);
    ASSERT_EQ(web->window()->Add(Bstr(page.string()), pw.put()), S_OK);
    auto* window = static_cast<CHostPageWindow*>(pw.get());
    EXPECT_EQ(window->document()->html(), u"<html>\r\n<body>\u00e4</body>\r\n</html>");

    // An edit in the source view is saved as the view shows it; the document takes it too.
    window->put_ViewMode(hostViewHtml);
    ASSERT_TRUE(window->sourceView());
    // The edit has LF line ends and an ö. The saved bytes have CRLF, ö as c3 b6, and no BOM, and
    // the document's html matches them.
    window->sourceView()->userEdit(u"<html>\n<body>\u00f6</body>\n</html>", 0, 0);
    ASSERT_EQ(window->Save(VARIANT_TRUE), S_OK);
    EXPECT_EQ(zv::test::readFile(page), "<html>\r\n<body>\xc3\xb6</body>\r\n</html>");
    EXPECT_EQ(window->document()->html(), u"<html>\r\n<body>\u00f6</body>\r\n</html>");

    // Its own saves are no change on disk; another program's write is, until the window saves again.
    EXPECT_FALSE(app->changedOnDisk(window));
    // put_Html changes only the document, not the file, so only the outside write below counts as
    // a change; the next Save makes the disk the window's own again.
    window->document()->put_Html(Bstr(u"<p>mine</p>"));
    EXPECT_FALSE(app->changedOnDisk(window));
    std::ofstream(page, std::ios::binary) << "<p>theirs</p>";
    EXPECT_TRUE(app->changedOnDisk(window));
    ASSERT_EQ(window->Save(VARIANT_TRUE), S_OK);
    EXPECT_FALSE(app->changedOnDisk(window));

    // A new page has nothing to save to until it is saved under a name.
    ASSERT_EQ(web->window()->Add(Bstr(), pw.put()), S_OK);
    // pw now holds the page added with an empty name.
    EXPECT_EQ(pw->Save(VARIANT_TRUE), E_FAIL);
}

// Each of the four bad texts is refused with E_INVALIDARG. Afterwards HasFaceImage is still false,
// so a refused face leaves none behind.
TEST(HostCommandBars, AFaceIsAPicture)
{
    auto bars = CCommandBarsImpl::create();
    ComPtr<CommandBar> bar;
    ASSERT_EQ(bars->Add(Bstr(u"Faces"), msoBarTop, VARIANT_FALSE, VARIANT_TRUE, bar.put()), S_OK);
    ComPtr<CommandBarControls> controls;
    bar->get_Controls(controls.put());
    ComPtr<CommandBarControl> button;
    ASSERT_EQ(controls->Add(msoControlButton, 0, 0, VARIANT_TRUE, button.put()), S_OK);
    // A 1x1 PNG, then texts that are not pictures.
    const char* png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    for (const char* bad : {"icon:207", "", "iVBORw0KGgo=", "!!!notbase64"})
        EXPECT_EQ(button->SetFaceImage(Bstr(bad)), E_INVALIDARG) << bad;
    VARIANT_BOOL has = VARIANT_TRUE;
    button->get_HasFaceImage(&has);
    EXPECT_EQ(has, VARIANT_FALSE);
    EXPECT_EQ(button->SetFaceImage(Bstr(png)), S_OK);
    button->get_HasFaceImage(&has);
    EXPECT_EQ(has, VARIANT_TRUE);
}

// Each step gives an operation, a target, the overwrite flag, the HRESULT expected and the file
// the page must point at afterwards. A failed step leaves the page on its old file.
TEST(HostApplication, PageFilesSavedAndMovedOnDisk)
{
    zv::test::TempDir temp;
    auto app = CHostApp::create();
    CHostWeb* web = app->openWeb(temp.path().string());
    const std::string a = (temp.path() / "a.html").string(), b = (temp.path() / "b.html").string();
    ComPtr<IHostPageWindow> pw;
    // A file that is not there is refused; an empty name is a new unsaved page.
    EXPECT_EQ(web->window()->Add(Bstr(a), pw.put()), E_FAIL);
    ASSERT_EQ(web->window()->Add(Bstr(), pw.put()), S_OK);
    auto* page = static_cast<CHostPageWindow*>(pw.get());
    page->document()->put_Html(u"<p>\u00e4</p>");

    // E.g. after the move to b, moving back to a without overwriting succeeds because the move
    // left a empty. Before the last step, other.html is copied onto b, so that move fails and the
    // page stays on a.
    struct Step {
        const char* what;
        std::string to;
        VARIANT_BOOL flag;
        HRESULT hr;
        std::string file;
    } steps[] = {
        {"save as", a, VARIANT_FALSE, S_OK, a},
        {"save as onto an existing file", a, VARIANT_FALSE, E_FAIL, a},
        {"save as, overwriting", a, VARIANT_TRUE, S_OK, a},
        {"save as into a missing folder", (temp.path() / "no" / "c.html").string(), VARIANT_TRUE, E_FAIL, a},
        {"move", b, VARIANT_TRUE, S_OK, b},
        {"move back without overwriting", a, VARIANT_FALSE, S_OK, a},
        {"move onto another page without overwriting", b, VARIANT_FALSE, E_FAIL, a},
    };
    std::ofstream(temp.path() / "other.html") << "x";
    for (const Step& s : steps) {
        // Only the last step's text contains "another page", so b is given other content just
        // before it.
        if (std::string(s.what).find("another page") != std::string::npos)
            std::filesystem::copy_file(temp.path() / "other.html", b,
                                       std::filesystem::copy_options::overwrite_existing);
        // rfind("save", 0) == 0 is a prefix test: "save…" steps call SaveAs, the rest call
        // MoveFile.
        HRESULT hr = std::string(s.what).rfind("save", 0) == 0 ? page->SaveAs(Bstr(s.to), s.flag)
                                                               : page->MoveFile(Bstr(s.to), VARIANT_TRUE, s.flag);
        EXPECT_EQ(hr, s.hr) << s.what;
        EXPECT_EQ(Bstr(page->file()).toUtf8(), s.file) << s.what;
        Bstr location;
        page->document()->get_Location(&location);
        EXPECT_EQ(location.toUtf8(), "file://" + s.file) << s.what;
    }
    // a holds the page's text as UTF-8 and b holds "x". The 2 saves are the two successful SaveAs
    // steps, since moves do not count.
    EXPECT_EQ(zv::test::readFile(a), "<p>\xc3\xa4</p>");
    EXPECT_EQ(zv::test::readFile(b), "x");
    EXPECT_EQ(page->saves(), 2);
}

// start 3 falls just after "<p>" and end falls just before "</p>". Leading 1 removes only
// "&nbsp;", so an entity counts as one; leading 2 also removes the space and skips the BEGIN
// comment, which counts for nothing. Trailing 2 removes "&nbsp;", then "\r\n" as one, then the END
// comment. Leading 3 ends just before "b", taking "<span>" with the "a", and 9 runs past the text
// and leaves it empty.
TEST(HostDocument, NarrowingASelectionCountsTextEntitiesAndComments)
{
    const std::u16string html = u"<p>&nbsp; <!-- BEGIN Label1 --><span>ab</span><!-- END Label1 -->\r\n&nbsp;</p>";
    const LONG start = 3, end = static_cast<LONG>(html.size()) - 4;
    struct Case {
        LONG leading, trailing;
        const char16_t* expect;
    } cases[] = {
        {0, 0, u"&nbsp; <!-- BEGIN Label1 --><span>ab</span><!-- END Label1 -->\r\n&nbsp;"},
        {2, 2, u"<span>ab</span>"},
        {1, 1, u" <!-- BEGIN Label1 --><span>ab</span><!-- END Label1 -->\r\n"},
        {3, 0, u"b</span><!-- END Label1 -->\r\n&nbsp;"},
        {9, 0, u""},
    };
    for (const Case& c : cases) {
        auto doc = CHostPageDocument::create(u"file:///w/a.html", html);
        doc->setSelection(start, end, u"p");
        ASSERT_EQ(doc->NarrowSelection(c.leading, c.trailing), S_OK);
        Bstr selected;
        doc->get_SelectionHtml(&selected);
        EXPECT_EQ(Bstr(selected).toUtf8(), Bstr(c.expect).toUtf8()) << c.leading << "," << c.trailing;
        LONG caret = -1;
        doc->get_Caret(&caret);
        // After narrowing, the caret sits at the start of the selection.
        EXPECT_EQ(caret, doc->selection().first);
    }
}

}  // namespace zv::fphost::test

namespace zv::fphost::test {

// The caret is put just before each case's text. The paste goes after the span at the end of its
// text, before it at its start, and at the caret inside it. At the edge of <b>, which has no zvid,
// it goes where the caret is, inside the b.
TEST(HostDocument, AComponentPutAtTheEdgeOfAnotherGoesBesideItAndTheCaretFollows)
{
    const std::u16string html = u"<p>A <span zvid=\"3\">small <b>shop</b></span> here</p>";
    struct Case {
        const char16_t* caretBefore;  // the caret is just before this text
        const char16_t* expect;
    } cases[] = {
        // The end of the label's text (inside its span): after the span.
        {u"</span> here", u"<p>A <span zvid=\"3\">small <b>shop</b></span><i zvid=\"9\"></i> here</p>"},
        // Its start: before the span.
        {u"small", u"<p>A <i zvid=\"9\"></i><span zvid=\"3\">small <b>shop</b></span> here</p>"},
        // Inside it, and at the edge of an element that is no component: where the caret is.
        {u"mall", u"<p>A <span zvid=\"3\">s<i zvid=\"9\"></i>mall <b>shop</b></span> here</p>"},
        {u"</b>", u"<p>A <span zvid=\"3\">small <b>shop<i zvid=\"9\"></i></b></span> here</p>"},
    };
    for (const Case& c : cases) {
        auto doc = CHostPageDocument::create(u"file:///w/a.html", html);
        doc->setCaret(static_cast<LONG>(html.find(c.caretBefore)), u"span");
        ASSERT_EQ(doc->PasteAtCaret(Bstr(u"<i zvid=\"9\"></i>")), S_OK);
        EXPECT_EQ(Bstr(doc->html()).toUtf8(), Bstr(c.expect).toUtf8()) << Bstr(c.caretBefore).toUtf8();
        LONG caret = -1;
        doc->get_Caret(&caret);
        // 16 is the length of <i zvid="9"></i>, so the caret must sit just after the inserted
        // element.
        const size_t after = doc->html().find(u"<i zvid=\"9\"></i>") + 16;
        EXPECT_EQ(caret, static_cast<LONG>(after)) << Bstr(c.caretBefore).toUtf8();
    }

    // Two inserts in a row come out in the order they were made; a rolled-back paste puts the caret back.
    auto doc = CHostPageDocument::create(u"file:///w/a.html", html);
    // " here" follows "</span>" directly. After the rollback, the two pastes land there in order,
    // so each paste moves the caret past what it inserted.
    doc->setCaret(static_cast<LONG>(html.find(u" here")), u"p");
    LONG transaction = 0;
    ASSERT_EQ(doc->BeginTransaction(u"probe", &transaction), S_OK);
    doc->PasteAtCaret(Bstr(u"@marker@"));
    ASSERT_EQ(doc->RollbackTransaction(transaction), S_OK);
    doc->PasteAtCaret(Bstr(u"<i zvid=\"9\"></i>"));
    doc->PasteAtCaret(Bstr(u"<u zvid=\"10\"></u>"));
    EXPECT_NE(doc->html().find(u"</span><i zvid=\"9\"></i><u zvid=\"10\"></u> here"), std::u16string::npos)
        << Bstr(doc->html()).toUtf8();
}

// unpairedTags gives, in order, the tags in [from, to) whose partner lies outside the range. A
// void <br> has no partner to lose, and a whole element inside the range keeps nothing.
TEST(HostDocument, AnEditKeepsTheTagsWhosePartnerIsOutsideTheEditedRange)
{
    const std::u16string html = u"<p>A <span zvid=\"3\">small <b>shop</b> now</span> and more<br> text</p>";
    struct Case {
        const char16_t *from, *to;  // the range starts at the first and ends before the second
        const char16_t* kept;
    } cases[] = {
        {u"now", u" more", u"</span>"},          // a word across the label's end
        {u"A ", u"mall", u"<span zvid=\"3\">"},  // across its start
        {u"small", u" now", u""},                // a whole element inside
        {u"shop", u" and", u"</b></span>"},      // two ends
        {u"more", u" text", u""},                // a void element
        {u"<b>", u"</span>", u""},               // the whole bold element, tags and all
    };
    for (const Case& c : cases) {
        // from is where the first text starts and to is where the second starts, so e.g. "shop" to
        // " and" covers "shop</b> now</span>", where both closing tags are unpaired.
        const size_t from = html.find(c.from), to = html.find(c.to);
        EXPECT_EQ(Bstr(unpairedTags(html, from, to)).toUtf8(), Bstr(c.kept).toUtf8()) << Bstr(c.from).toUtf8();
    }
}

}  // namespace zv::fphost::test
