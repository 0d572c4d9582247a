// The dialog runtime's rules without a browser: where Resize puts a dialog,
// which right-clicks keep the browser's menu, which file a caller's path names,
// the missing-page box, and window.external driven through a stand-in dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/tamsindialog.h"
#include "external.h"
#include "platform/com/classregistry.h"
#include "fakeengine.h"
#include "hostrules.h"
#include "missingpage.h"
#include "pagepaths.h"
#include "printvariant.h"
#include "platform/com/errorinfo.h"
#include "platform/com/sink.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"
#include "platform/ui/uiservices.h"
#include "resizegeometry.h"

namespace fs = std::filesystem;

namespace zv::htmldialogs::test {
namespace {

// ---------------------------------------------------------------- Resize

struct ResizeCase {
    const char* what;
    QRect old;
    LONG cx, cy;
    QRect desktop, work;
    QRect expected;
};

// Each expected rectangle is resizedFrame traced by hand: the start is desktop start plus half the
// desktop minus half the size, then pulled into the work area. For 400x300 on 1024x768 that is
// 512-200=312 and 384-150=234. The old frame never matters, as the first case's far-off old frame
// shows, because moveTo replaces the position it gave.
TEST(ResizeGeometry, CentresOnTheDesktopAndStaysInTheWorkArea)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect work(0, 0, 1024, 728);  // a panel along the bottom
    // The low edge is checked before the high one, so a frame too large for the area keeps the
    // area's start. 740 tall gives 384-370=14, and 14+740 passes 728, so it moves to 728-740=-12.
    // 1000 wide beside a panel gives 12, below 100, so it stays at 100 though it runs past 1024.
    // Negative sizes clamp to 0, leaving a point at the desktop's centre.
    const ResizeCase cases[] = {
        {"fits: centred", QRect(-20000, -20000, 1, 1), 400, 300, screen, work, QRect(312, 234, 400, 300)},
        {"odd sizes truncate", QRect(0, 0, 0, 0), 401, 301, screen, work, QRect(312, 234, 401, 301)},
        {"taller than the work area: its bottom edge on the work area's", QRect(), 400, 740, screen, work,
         QRect(312, -12, 400, 740)},
        {"larger than the screen: the work area's top-left", QRect(), 3000, 2000, screen, work,
         QRect(0, 0, 3000, 2000)},
        {"work area to the right of a side panel", QRect(), 1000, 200, screen, QRect(100, 0, 924, 768),
         QRect(100, 284, 1000, 200)},
        {"sticks out to the right: pulled back", QRect(), 900, 100, screen, QRect(0, 0, 800, 768),
         QRect(-100, 334, 900, 100)},
        {"negative sizes count as none", QRect(), -5, -5, screen, work, QRect(512, 384, 0, 0)},
        {"a second screen's desktop", QRect(), 200, 100, QRect(1024, 0, 800, 600), QRect(1024, 0, 800, 600),
         QRect(1324, 250, 200, 100)},
    };
    for (const ResizeCase& c : cases) {
        EXPECT_EQ(resizedFrame(c.old, c.cx, c.cy, c.desktop, c.work), c.expected) << c.what;
    }
}

TEST(ResizeGeometry, HugeSizesStayWithinTheToolkitsLimits)
{
    // 0x7FFFFFFF is clamped to 16777215 before any arithmetic; 400 minus half of that falls below
    // the work area's start, so the frame sits at the origin. The 64-bit arithmetic keeps the sums
    // from overflowing int.
    const QRect r = resizedFrame(QRect(), 0x7FFFFFFF, 0x7FFFFFFF, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600));
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
    EXPECT_EQ(r.size(), QSize(16777215, 16777215));
}

// ---------------------------------------------------------------- context menu

TEST(ContextMenu, OnlyControlsThatAreNotButtonsKeepTheBrowsersMenu)
{
    struct Case {
        ContextMenuHit hit;
        bool menu;
    };
    // clang-format off
    const Case cases[] = {
        {{.editable = true}, true},                    // a text field
        {{.editable = true, .selection = true}, true}, // a selection inside a text field
        {{.inputButton = true}, false},
        {{.image = true}, false},
        {{.link = true}, false},
        {{.image = true, .link = true}, false},        // a picture link
        {{.selection = true}, false},
        {{}, false},                                   // the background
    };
    // clang-format on
    for (const Case& c : cases) {
        // The hit is first reduced to a menu kind; inputButton is passed again because a button
        // and a text field share the control kind, as the last two lines show.
        const ContextMenuKind kind = contextMenuKindOf(c.hit);
        EXPECT_EQ(browserShowsMenu(kind, c.hit.inputButton), c.menu) << "kind " << kind;
    }
    // Raw kind numbers other than kMenuControl, sampled here, never keep the browser's menu;
    // kMenuControl does, unless the control is a button.
    for (int kind : {0, 1, 3, 4, 5, 6, 7, 40}) EXPECT_FALSE(browserShowsMenu(kind, false)) << kind;
    EXPECT_TRUE(browserShowsMenu(kMenuControl, false));
    EXPECT_FALSE(browserShowsMenu(kMenuControl, true));
}

// ---------------------------------------------------------------- page files

class PageFiles : public ::testing::Test {
protected:
    // The tree holds one real page deep in the folder, a directory named like a page, a page
    // outside the folder and a link inside the folder that points to it.
    void SetUp() override
    {
        dir.write("Components/Dialogs/HTML/Standard/Color/ColorDlg.html", "<html></html>");
        fs::create_directories(dir / "Components/Dialogs/Folder.html");
        dir.write("Outside/page.html", "<html></html>");
        std::error_code ec;
        // The error_code overload reports a failed link in ec instead of throwing, so SetUp itself
        // never fails on it.
        fs::create_symlink(dir / "Outside", dir / "Components/Dialogs/Link", ec);
    }
    std::string components() const { return (dir / "Components").string(); }

    zv::test::TempDir dir;
};

TEST_F(PageFiles, CallersPathsFindTheirFiles)
{
    const std::string c = components();
    const std::string color = (dir / "Components/Dialogs/HTML/Standard/Color/ColorDlg.html").string();
    struct Case {
        std::string path;
        PageKind kind;
        std::string found;
    };
    // A case-insensitive match inside the folder returns the spelling on disk (color). A path that
    // leaves the folder through .. or the link comes back with backslashes turned to slashes, and
    // its .. and link left as written.
    const Case cases[] = {
        {color, PageKind::File, color},
        {c + "\\Dialogs\\HTML\\Standard\\Color\\colordlg.html", PageKind::File, color},
        {c + "/dialogs/html/standard/color/COLORDLG.HTML", PageKind::File, color},
        {c + "\\Dialogs\\Folder.html", PageKind::NotAFile, (dir / "Components/Dialogs/Folder.html").string()},
        {c + "\\Dialogs\\None.html", PageKind::Missing, ""},
        // Out of the folder: found, as pages outside it are (what they may do is decided elsewhere).
        {c + "\\Dialogs\\..\\..\\Outside\\page.html", PageKind::File, c + "/Dialogs/../../Outside/page.html"},
        {c + "\\Dialogs\\Link\\page.html", PageKind::File, c + "/Dialogs/Link/page.html"},
        {c + "\\Dialogs\\Link\\gone.html", PageKind::Missing, ""},
        {(dir / "Outside/page.html").string(), PageKind::File, (dir / "Outside/page.html").string()},
        {(dir / "Outside").string(), PageKind::NotAFile, (dir / "Outside").string()},
        {"", PageKind::Missing, ""},
    };
    // page.path is compared only when the page exists, since a Missing case leaves its expected
    // path empty.
    for (const Case& k : cases) {
        const PageFile page = findPage(Bstr(k.path), c);
        EXPECT_EQ(page.kind, k.kind) << k.path;
        if (k.kind != PageKind::Missing) {
            EXPECT_EQ(page.path, k.found) << k.path;
        }
    }
    // A null BSTR and a string with an embedded NUL both name nothing.
    EXPECT_EQ(findPage(Bstr(), c).kind, PageKind::Missing);
    EXPECT_EQ(findPage(Bstr(std::u16string(u"a\0b", 3)), c).kind, PageKind::Missing);
}

// ---------------------------------------------------------------- missing page box

class Boxes : public ::testing::Test {
protected:
    zv::ui::ScriptedUi ui;
    // Message boxes go to the scripted UI for the fixture's lifetime; tests read them back from
    // ui.calls().
    zv::ui::ScopedInstall scope{&ui};
};

TEST_F(Boxes, MissingPageTextsComeFromTheTranslationService)
{
    // The German text has a %s that the service fills with the path; the caption comes from its
    // own key.
    auto tr = Translations::create(std::map<std::u16string, std::u16string>{{u"TAMSIN_HTML_NOFILE", u"Seite %s fehlt"},
                                                                            {u"OM_ERROR_TITLE", u"Fehler"}});
    showMissingPageBox(tr.get(), Bstr("/c/x.html"));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Seite /c/x.html fehlt");
    EXPECT_EQ(ui.calls()[0].caption, "Fehler");
    EXPECT_EQ(ui.calls()[0].type, MB_OK | MB_ICONERROR);
    // The path goes as a one-element string array counting from 0.
    ASSERT_EQ(tr->lastArgs.vt(), VT_ARRAY | VT_BSTR);
    // lower starts at -1, so the check proves lbound wrote 0 rather than leaving the variable as
    // it was.
    LONG lower = -1;
    tr->lastArgs.parray()->lbound(1, &lower);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(tr->lastArgs.parray()->count(), 1u);
}

TEST_F(Boxes, WithoutTextsTheBoxStillNamesThePage)
{
    auto empty = Translations::create();        // answers every key with the key
    auto plain = Application::create(nullptr);  // no translation service at all
    // Three ways of having no text: no object, a service that echoes keys, and an application
    // without a translation service. Each falls back to the built-in English text and caption.
    IDispatch* objects[] = {nullptr, empty.get(), plain.get()};
    for (IDispatch* o : objects) {
        // Cleared so each case sees only its own box.
        ui.clear();
        showMissingPageBox(o, Bstr("/c/gone.html"));
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].text, "The dialog page /c/gone.html cannot be found.");
        EXPECT_EQ(ui.calls()[0].caption, "Error");
    }
}

// ---------------------------------------------------------------- window.external

// Records what the page asks of its dialog.
class FakeDialog : public DialogLink {
public:
    void endDialog(int code) override { ends.push_back(code); }
    void resizeByPage(LONG cx, LONG cy) override { sizes.emplace_back(cx, cy); }
    void setCaption(const Bstr& title) override { captions.push_back(title); }
    // Answers every nested request at once with a fixed result, so callers can see that
    // openNested's result reaches them.
    HRESULT openNested(const DialogRequest& request, Variant* result) override
    {
        nested.push_back(request);
        if (result) *result = Variant(u"nested result");
        return S_OK;
    }

    std::vector<int> ends;
    std::vector<std::pair<LONG, LONG>> sizes;
    std::vector<Bstr> captions;
    std::vector<DialogRequest> nested;
};

class External : public ::testing::Test {
protected:
    // ext must be linked before any test calls it; unlink later stands for a dialog that has gone
    // away.
    void SetUp() override { ext->link(&dialog); }

    // dialog is declared before ext; members are destroyed in reverse order, so dialog goes after
    // ext has been released.
    FakeDialog dialog;
    ComPtr<CTamsinExternal> ext = CTamsinExternal::create();
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

TEST_F(External, StartsEmptyWithNoneAsItsReturnValue)
{
    Variant v;
    ASSERT_EQ(ext->get_returnValue(&v), S_OK);
    EXPECT_EQ(v, Variant(u"none"));
    // Each getter must overwrite the caller's variant: a starts as 1, so an untouched value would
    // fail isEmpty.
    for (auto get : {&CTamsinExternal::get_dialogArguments, &CTamsinExternal::get_dialogArguments2,
                     &CTamsinExternal::get_dialogArguments3, &CTamsinExternal::get_customData}) {
        Variant a(1);
        ASSERT_EQ(((*ext).*get)(&a), S_OK);
        EXPECT_TRUE(a.isEmpty());
    }
    // A non-null sentinel shows that get_customObject writes null rather than skipping its out
    // parameter.
    IDispatch* got = reinterpret_cast<IDispatch*>(uintptr_t{1});  // must be overwritten
    EXPECT_EQ(ext->get_customObject(&got), S_OK);
    EXPECT_EQ(got, nullptr);
}

TEST_F(External, CustomObjectPutTellsWhetherOneIsStored)
{
    auto tr = Translations::create();
    EXPECT_EQ(ext->put_customObject(tr.get()), S_OK);
    ComPtr<IDispatch> got;
    EXPECT_EQ(ext->get_customObject(got.put()), S_OK);
    EXPECT_TRUE(IsSameObject(got.get(), tr.get()));
    // Storing null answers E_FAIL yet still clears the stored object, as the next get shows.
    EXPECT_EQ(ext->put_customObject(nullptr), E_FAIL);
    EXPECT_EQ(ext->get_customObject(got.put()), S_OK);
    EXPECT_FALSE(got);
}

TEST_F(External, ActsOnItsDialogOnlyWhileLinked)
{
    // Close and Ok both end the dialog with IDOK and Cancel with IDCANCEL; a null caption is
    // passed on as an empty one.
    EXPECT_EQ(ext->Close(), S_OK);
    EXPECT_EQ(ext->Ok(), S_OK);
    EXPECT_EQ(ext->Cancel(), S_OK);
    EXPECT_EQ(ext->Resize(640, 480), S_OK);
    EXPECT_EQ(ext->Caption(Bstr()), S_OK);
    EXPECT_EQ(dialog.ends, (std::vector<int>{IDOK, IDOK, IDCANCEL}));
    EXPECT_EQ(dialog.sizes, (std::vector<std::pair<LONG, LONG>>{{640, 480}}));
    ASSERT_EQ(dialog.captions.size(), 1u);
    EXPECT_TRUE(dialog.captions[0].isEmpty());

    // Once unlinked, the calls still answer S_OK but reach nothing: the counts stay at three ends
    // and one size.
    ext->unlink();
    EXPECT_EQ(ext->Close(), S_OK);
    EXPECT_EQ(ext->Resize(1, 1), S_OK);
    EXPECT_EQ(dialog.ends.size(), 3u);
    EXPECT_EQ(dialog.sizes.size(), 1u);
}

TEST_F(External, QueryUnloadFiresTheEventThenCallsTheHandler)
{
    std::vector<std::string> log;
    zv::EventConnection first, second;
    // Two event sinks are connected. The first fails, yet the second is still called, so a failing
    // sink neither stops the event nor changes QueryUnload's answer.
    ASSERT_EQ(first.connect(ext->identity(), uuidof<_ITamsinExternalEvents>(),
                            [&](DISPID id, std::vector<Variant>&) {
                                log.push_back("sink1:" + std::to_string(id));
                                return E_FAIL;
                            }),
              S_OK);
    ASSERT_EQ(second.connect(ext->identity(), uuidof<_ITamsinExternalEvents>(),
                             [&](DISPID id, std::vector<Variant>&) {
                                 log.push_back("sink2:" + std::to_string(id));
                                 return S_OK;
                             }),
              S_OK);
    // With no OnQueryUnload the event still fires with DISPID 1 to both sinks.
    EXPECT_EQ(ext->QueryUnload(), S_FALSE);  // no handler: the dialog may close
    EXPECT_EQ(log, (std::vector<std::string>{"sink1:1", "sink2:1"}));

    struct Case {
        HRESULT handlerResult;
        HRESULT expected;
    };
    // The handler is invoked with DISPID 0 and no arguments, after the event. Its HRESULT, success
    // or failure, becomes QueryUnload's answer unchanged.
    for (const Case c : {Case{S_OK, S_OK}, Case{S_FALSE, S_FALSE}, Case{E_ACCESSDENIED, E_ACCESSDENIED}}) {
        log.clear();
        ComPtr<IDispatch> handler = zv::makeDispatchSink(IID_IDispatch, [&](DISPID id, std::vector<Variant>& args) {
            log.push_back("handler:" + std::to_string(id) + ":" + std::to_string(args.size()));
            return c.handlerResult;
        });
        ASSERT_EQ(ext->put_OnQueryUnload(Variant(handler.get())), S_OK);
        EXPECT_EQ(ext->QueryUnload(), c.expected);
        EXPECT_EQ(log, (std::vector<std::string>{"sink1:1", "sink2:1", "handler:0:0"}));
    }
    // A handler that is not an object is no handler.
    ASSERT_EQ(ext->put_OnQueryUnload(Variant(u"Close()")), S_OK);
    // A string is stored but never called, so the answer is the same as with no handler.
    EXPECT_EQ(ext->QueryUnload(), S_FALSE);
}

TEST_F(External, NestedDialogsInheritCustomDataAndObject)
{
    zv::test::TempDir dir;
    const std::string page = dir.write("nested.html", "<html></html>").string();
    auto tr = Translations::create();
    ext->put_customObject(tr.get());
    ext->put_customData(Variant(u"data"));

    Variant a1(7), out;
    // The page file must exist, because a missing or folder page never reaches openNested (next
    // test). Arguments left null reach the request as empty variants, and customData and
    // customObject are copied from this external object.
    ASSERT_EQ(ext->ShowResizableHTMLDialog(Bstr(page), &a1, nullptr, nullptr, &out), S_OK);
    EXPECT_EQ(out, Variant(u"nested result"));
    ASSERT_EQ(dialog.nested.size(), 1u);
    const DialogRequest& r = dialog.nested[0];
    EXPECT_EQ(r.kind, DialogKind::Resizable);
    EXPECT_EQ(r.path, Bstr(page));
    EXPECT_EQ(r.args[0], Variant(7));
    EXPECT_TRUE(r.args[1].isEmpty());
    EXPECT_TRUE(r.args[2].isEmpty());
    EXPECT_EQ(r.customData, Variant(u"data"));
    EXPECT_TRUE(IsSameObject(r.customObject.get(), tr.get()));
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(External, NestedPagesThatAreNoFiles)
{
    zv::test::TempDir dir;
    fs::create_directories(dir / "folder.html");

    // Missing: the box (translated through the custom object when there is one), S_FALSE, the result untouched.
    Variant out(u"untouched");
    // A missing page is not an error to the page: S_FALSE, a box naming it, and out left as it
    // was.
    EXPECT_EQ(ext->ShowHTMLDialog(Bstr((dir / "gone.html").string()), nullptr, nullptr, nullptr, &out), S_FALSE);
    EXPECT_EQ(out, Variant(u"untouched"));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "The dialog page " + (dir / "gone.html").string() + " cannot be found.");

    // A folder: a failure with error info, and no dialog.
    zv::clearErrorInfo();
    // A folder instead fails with E_INVALIDARG and error info from this class. out, which still
    // held 'untouched', is emptied.
    EXPECT_EQ(ext->ShowHTMLDialog(Bstr((dir / "folder.html").string()), nullptr, nullptr, nullptr, &out), E_INVALIDARG);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr source;
    info->GetSource(&source);
    EXPECT_EQ(source, Bstr(u"TamsinDialog.TamsinExternal.1"));
    EXPECT_TRUE(dialog.nested.empty());
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(External, ScriptsReachEveryMemberByItsDispid)
{
    // The page's view of the object: the dispatch table, as window.external is called.
    const DispatchTable& t = DispatchTableOf<ITamsinExternal>::get();
    struct Case {
        const char16_t* name;
        DISPID id;
    };
    for (const Case c :
         {Case{u"dialogArguments", 1}, Case{u"returnValue", 2}, Case{u"Close", 3}, Case{u"Cancel", 4}, Case{u"Ok", 5},
          Case{u"Resize", 6}, Case{u"customObject", 7}, Case{u"customData", 8}, Case{u"ShowHTMLDialog", 9},
          Case{u"caption", 12}, Case{u"dialogArguments2", 13}, Case{u"DIALOGARGUMENTS3", 14},
          Case{u"ShowResizableHTMLDialog", 15}, Case{u"QueryUnload", 16}, Case{u"OnQueryUnload", 17}}) {
        DISPID id = 0;
        EXPECT_EQ(t.idOfName(c.name, &id), S_OK)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(id, c.id);
    }

    // A put through IDispatch stores a copy; a by-reference argument is followed.
    Variant value(u"from script");
    // The value arrives by reference. DISPPARAMS lists that one argument and one named argument,
    // DISPID_PROPERTYPUT, which a property put carries; both counts are 1. DISPID 2 is
    // returnValue.
    Variant byRef = Variant::byRef(VT_VARIANT, &value);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&byRef, &put, 1, 1};
    ASSERT_EQ(ext->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr), S_OK);
    value = Variant(u"changed later");
    Variant got;
    ext->get_returnValue(&got);
    EXPECT_EQ(got, Variant(u"from script"));
}

// ---------------------------------------------------------------- the dialog host

TEST(DialogHost, WithoutAUserInterfaceTheCallFails)
{
    // No scripted UI is installed here, unlike in the fixtures, so the host cannot show its
    // dialog. The call fails with E_FAIL and empties out.
    zv::test::PrivateHives hives;
    zv::test::TempDir dir;
    const std::string page = dir.write("page.html", "<html></html>").string();
    ComPtr<ITamsinDialogCtrl> host;
    ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK);
    Variant out(u"before");
    EXPECT_EQ(host->ShowHTMLDialog(Bstr(page), nullptr, nullptr, nullptr, &out), E_FAIL);
    EXPECT_TRUE(out.isEmpty());  // never "none" for a dialog that could not run
}

}  // namespace
}  // namespace zv::htmldialogs::test
