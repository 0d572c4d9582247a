// Real dialog pages in the browser, under the offscreen platform: what callers
// get back, what pages can do through window.external, ActiveXObject and
// native controls, what they cannot do, and how the dialog treats the user's
// keys and broken pages.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <filesystem>

#include "common/tamsindialog.h"
#include "common/tamsinhtmldialog.h"
#include "fakeengine.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/control/controlhost.h"
#include "platform/scriptbridge/webtransport.h"
#include "platform/testsupport/dialogpage.h"
#include "platform/ui/scriptedui.h"
#include "platform/ui/uiservices.h"
#include "printvariant.h"
#include "webtest.h"

namespace fs = std::filesystem;

namespace zv::htmldialogs::test {
namespace {

// Runs real pages through the host control. site is built once for the suite and deleted at its
// end. Every test gets a fresh host and a scripted UI that records and answers message boxes.
class Dialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { site = new Site; }
    static void TearDownTestSuite()
    {
        delete site;
        site = nullptr;
    }

    void SetUp() override { ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK); }

    // Shows script.html running code; answers the call's result.
    HRESULT runScript(const std::string& code, Variant* out, Variant a1 = Variant(), Variant a2 = Variant())
    {
        // The code goes as the third dialog argument, which script.html runs; the first two stay
        // free for the code's own use.
        Variant a3(code);
        return host->ShowHTMLDialog(Bstr(site->page("script.html")), &a1, &a2, &a3, out);
    }

    static Site* site;
    ComPtr<ITamsinDialogCtrl> host;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

// The suite's single Site, set in SetUpTestSuite and reset to null in TearDownTestSuite.
Site* Dialogs::site = nullptr;

// Pages normally size themselves at once; the tests of those that never do
// shorten the wait before the dialog shows itself.
class RevealDelay {
public:
    // The delay is read from the environment, so it holds only while this object lives; the value
    // is milliseconds as text.
    explicit RevealDelay(const char* ms) { qputenv("ZV_DIALOG_REVEAL_MS", ms); }
    ~RevealDelay() { qunsetenv("ZV_DIALOG_REVEAL_MS"); }
};

// How long native code waits for a page that does not answer, while one test waits for such a page.
class ScriptWait {
public:
    // Saves the current limit so the destructor can put it back for later tests.
    explicit ScriptWait(int ms) : old_(zv::WebScriptPage::scriptWaitLimit())
    {
        zv::WebScriptPage::setScriptWaitLimit(ms);
    }
    ~ScriptWait() { zv::WebScriptPage::setScriptWaitLimit(old_); }

private:
    int old_;
};

// ---------------------------------------------------------------- the whole way

TEST_F(Dialogs, APageReadsItsArgumentsNestsCreatesHostsAndAnswers)
{
    // flow.html uses all three arguments, the third naming the page it nests; the result lists
    // what it saw, in order.
    Variant a1(u"one"), a2(2), a3(site->page("nested.html")), out;
    ASSERT_EQ(host->ShowHTMLDialog(Bstr(site->page("flow.html")), &a1, &a2, &a3, &out), S_OK);
    EXPECT_EQ(out, Variant(u"one|2|nested got from flow|5|Start!|Start!"));
    // No dialog is left open once the call returns, and the page raised no message box.
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(Dialogs, TheLauncherGivesThePageTheEnginesTranslations)
{
    auto tr = Translations::create(std::map<std::u16string, std::u16string>{{u"Greeting", u"Hallo"}});
    auto app = Application::create(tr.get());
    ComPtr<ITamsinHTMLDialog> launcher;
    // The launcher is created by its ProgID and gets the application as its first argument. The
    // page's customObject answers with that application's translations, as the result Hallo shows.
    ASSERT_EQ(zv::createInstance("TamsinHTMLDialog.HTMLDialog2", &launcher), S_OK);
    ComPtr<IDispatch> appDispatch;
    app->QueryInterface(IID_IDispatch, appDispatch.putVoid());
    Variant a1(appDispatch.get()),
        a3(u"external.returnValue = external.customObject.resourceString('Greeting'); "
           u"external.Close();"),
        out;
    ASSERT_EQ(launcher->ShowHTMLDialog(Bstr(site->page("script.html")), &a1, nullptr, &a3, &out), S_OK);
    EXPECT_EQ(out, Variant(u"Hallo"));
}

// ---------------------------------------------------------------- results

TEST_F(Dialogs, ResultRules)
{
    struct Case {
        const char* code;
        HRESULT hr;
        Variant expected;
    };
    // Each case starts from out = 'before', so every result is written by the call. An unset
    // returnValue gives 'none', and null or undefined give an empty string. Cancel gives S_FALSE
    // and an empty result whatever returnValue held, even with an OnQueryUnload handler set.
    const Case cases[] = {
        {"external.Close();", S_OK, Variant(u"none")},
        {"external.returnValue = 'x'; external.Ok();", S_OK, Variant(u"x")},
        {"external.returnValue = null; external.Close();", S_OK, Variant(u"")},
        {"external.returnValue = undefined; external.Close();", S_OK, Variant(u"")},
        {"external.returnValue = 'kept'; external.Cancel();", S_FALSE, Variant()},
        {"external.OnQueryUnload = function () {}; external.Cancel();", S_FALSE, Variant()},
        {"external.returnValue = typeof external.dialogArguments + '/' + external.dialogArguments2; external.Close();",
         S_OK, Variant(u"undefined/undefined")},
        {"external.Close(); external.Close();", S_OK, Variant(u"none")},
        // The page's own QueryUnload runs the handler before it returns, and fails when the handler does.
        {"var order = ''; external.OnQueryUnload = function () { order += 'handler '; }; "
         "external.QueryUnload(); order += 'returned'; external.returnValue = order; external.Close();",
         S_OK, Variant(u"handler returned")},
        {"external.OnQueryUnload = function () { throw new Error('not now'); }; "
         "try { external.QueryUnload(); external.returnValue = 'passed'; } "
         "catch (e) { external.returnValue = 'failed: ' + e.description; } external.Close();",
         S_OK, Variant(u"failed: not now")},
        {"external.OnQueryUnload = function () { external.returnValue = 'closed by the handler'; external.Ok(); }; "
         "external.QueryUnload();",
         S_OK, Variant(u"closed by the handler")},
    };
    for (const Case& c : cases) {
        Variant out(u"before");
        EXPECT_EQ(runScript(c.code, &out), c.hr) << c.code;
        EXPECT_EQ(out, c.expected) << c.code;
    }
    // A null result pointer is allowed.
    Variant a3(u"external.Close();");
    EXPECT_EQ(host->ShowHTMLDialog(Bstr(site->page("script.html")), nullptr, nullptr, &a3, nullptr), S_OK);
}

TEST_F(Dialogs, CustomDataAndObjectReachThePageAndNestedPages)
{
    auto tr = Translations::create();
    ComPtr<IDispatch> object;
    tr->QueryInterface(IID_IDispatch, object.putVoid());
    // Both are set on the host before the call and reach the page as external.customObject and
    // external.customData.
    ASSERT_EQ(host->put_customObject(object.get()), S_OK);
    ASSERT_EQ(host->put_customData(Variant(u"data")), S_OK);

    const std::string nestedCode =
        "external.customData = 'changed'; external.returnValue = external.customData + ',' + "
        "(external.customObject !== null); external.Close();";
    Variant out;
    // The outer page reopens its own file as a resizable nested dialog and passes the nested code
    // as that dialog's third argument. The nested page changes customData, yet the outer page
    // still reads 'data', so each dialog holds its own copy.
    ASSERT_EQ(runScript("var r = external.ShowResizableHTMLDialog(decodeURIComponent(location.pathname), null, null, "
                        "external.dialogArguments2); external.returnValue = r + '|' + external.customData + '|' + "
                        "(external.customObject !== null); external.Close();",
                        &out, Variant(), Variant(nestedCode)),
              S_OK);
    EXPECT_EQ(out, Variant(u"changed,true|data|true"));

    // Cleared again: a page can tell that it has none.
    ASSERT_EQ(host->put_customObject(nullptr), S_OK);
    // String(null) is 'null', so the page sees a null customObject, not an undefined one.
    ASSERT_EQ(runScript("external.returnValue = String(external.customObject); external.Close();", &out), S_OK);
    EXPECT_EQ(out, Variant(u"null"));
}

TEST_F(Dialogs, DialogsNestThreeDeep)
{
    // Each level nests the same page with dialogArguments one higher until it reaches 3. Level 1
    // gives '1>' plus the answer of level 2, which gives '2>' plus 'top'.
    const std::string code =
        "var d = external.dialogArguments; if (d < 3) { external.returnValue = d + '>' + "
        "external.ShowHTMLDialog(decodeURIComponent(location.pathname), d + 1, null, external.dialogArguments3); } "
        "else { external.Resize(150, 100); external.returnValue = 'top'; } external.Close();";
    Variant out;
    ASSERT_EQ(runScript(code, &out, Variant(1)), S_OK);
    EXPECT_EQ(out, Variant(u"1>2>top"));
}

TEST_F(Dialogs, ANestedPageThatIsMissingShowsTheBox)
{
    Variant out;
    ASSERT_EQ(
        runScript("external.returnValue = typeof external.ShowHTMLDialog('/no/such/page.html'); external.Close();",
                  &out),
        S_OK);
    // The nested call returns nothing to the page, so typeof is 'undefined', and the box names the
    // path as the page wrote it.
    EXPECT_EQ(out, Variant(u"undefined"));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "The dialog page /no/such/page.html cannot be found.");
    EXPECT_EQ(ui.calls()[0].type, MB_OK | MB_ICONERROR);
}

TEST_F(Dialogs, CallersPagesThatCannotBeShownFail)
{
    struct Case {
        std::string path;
        HRESULT hr;
    };
    fs::create_directories(site->page("folder.html"));
    // A caller, unlike a page, gets an error: E_INVALIDARG for a folder, and
    // HRESULT_FILE_NOT_FOUND for a missing or empty path. out is emptied every time.
    const Case cases[] = {
        {site->page("folder.html"), E_INVALIDARG},
        {site->page("gone.html"), HRESULT_FILE_NOT_FOUND},
        {"", HRESULT_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        Variant out(u"before");
        EXPECT_EQ(host->ShowHTMLDialog(Bstr(c.path), nullptr, nullptr, nullptr, &out), c.hr) << c.path;
        EXPECT_TRUE(out.isEmpty()) << c.path;  // never "none"
        EXPECT_EQ(openDialog(), nullptr);
    }
}

TEST_F(Dialogs, APageThatCannotLoadFails)
{
    // A file the browser downloads instead of showing.
    const std::string archive = site->page("archive.zip");
    std::string bytes("PK\x03\x04", 4);
    bytes.append(4096, '\0');
    zv::test::TempDir scratch;
    // Written to scratch first, then copied over any earlier copy in the site folder.
    fs::copy_file(scratch.write("a.zip", bytes), archive, fs::copy_options::overwrite_existing);
    Variant out(u"before");
    zv::clearErrorInfo();
    const HRESULT hr = host->ShowHTMLDialog(Bstr(archive), nullptr, nullptr, nullptr, &out);
    // Any failure code is accepted, but the error info must name the file.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_TRUE(out.isEmpty());
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr description;
    info->GetDescription(&description);
    EXPECT_NE(description.toUtf8().find("archive.zip"), std::string::npos) << description.toUtf8();
}

TEST_F(Dialogs, ABrowserThatStopsEndsTheCallWithAFailure)
{
    // Once the dialog opens, its render process is killed. The script only resizes, so nothing but
    // the crash ends the dialog, and the call must fail with E_FAIL and an empty result.
    whenOpen([](QDialog* d) {
        QWebEngineView* view = viewOf(d);
        ASSERT_TRUE(view);
        const qint64 pid = view->page()->renderProcessPid();
        ASSERT_GT(pid, 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    Variant out(u"before");
    EXPECT_EQ(runScript("external.returnValue = 'alive'; external.Resize(200, 100);", &out), E_FAIL);
    EXPECT_TRUE(out.isEmpty());
}

// ---------------------------------------------------------------- the dialog window

TEST_F(Dialogs, ResizeShowsAndCentresTheDialog)
{
    struct Case {
        const char* code;
        QString caption;
        QSize size;
    };
    // The caption defaults to 'Dialog', an empty Caption gives an empty title, and 5000x4000
    // exceeds the work area.
    const Case cases[] = {
        {"external.Resize(320, 240);", QStringLiteral("Dialog"), QSize(320, 240)},
        {"external.Caption('Hello'); external.Resize(300, 200);", QStringLiteral("Hello"), QSize(300, 200)},
        {"external.Caption(''); external.Resize(300, 200);", QString(), QSize(300, 200)},
        {"external.Resize(5000, 4000);", QStringLiteral("Dialog"), QSize(5000, 4000)},
    };
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        QString caption;
        QRect frame;
        double opacity = 0;
        // Each case reads the shown dialog and then presses Escape, so every call ends as a cancel
        // with S_FALSE.
        whenOpen([&](QDialog* d) {
            caption = d->windowTitle();
            frame = d->frameGeometry();
            opacity = d->windowOpacity();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Variant out;
        EXPECT_EQ(runScript(c.code, &out), S_FALSE) << c.code;
        EXPECT_EQ(caption, c.caption) << c.code;
        EXPECT_EQ(frame.size(), c.size) << c.code;
        EXPECT_EQ(opacity, 1.0);
        // A frame that fits lies inside the work area and is centred to within 1 pixel, from the
        // integer halving. A larger one starts at the work area's top-left.
        if (c.size.width() <= work.width()) {
            EXPECT_TRUE(work.contains(frame)) << c.code;
            EXPECT_LE(std::abs(frame.center().x() - work.center().x()), 1) << c.code;
        } else {
            EXPECT_EQ(frame.topLeft(), work.topLeft()) << c.code;
        }
    }
}

TEST_F(Dialogs, TheBrowserShowsNoScrollBars)
{
    Variant out;
    // The body is made far larger than the window. After the next frame, innerWidth minus
    // clientWidth is the width a vertical scroll bar takes, and likewise for height, so 0,0 means
    // neither is shown.
    ASSERT_EQ(runScript("document.body.style.height = '5000px'; document.body.style.width = '5000px'; "
                        "external.Resize(300, 200); requestAnimationFrame(function () { external.returnValue = "
                        "(innerWidth - document.documentElement.clientWidth) + ',' + "
                        "(innerHeight - document.documentElement.clientHeight); external.Close(); });",
                        &out),
              S_OK);
    EXPECT_EQ(out, Variant(u"0,0"));
}

TEST_F(Dialogs, APageThatNeverSizesItselfIsShownAfterAWhile)
{
    // The script is empty, so the page never calls Resize, and only the one-second reveal delay
    // shows the dialog.
    RevealDelay delay("1000");
    bool hiddenAtFirst = false;
    QRect firstFrame;
    // The first callback runs while the dialog is still hidden, as hiddenAtFirst checks. It
    // registers a second callback that presses Escape once the dialog is shown.
    whenOpen(
        [&](QDialog* d) {
            hiddenAtFirst = !revealed(d) && d->windowOpacity() == 0.0;
            firstFrame = d->frameGeometry();
            whenOpen([](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        },
        false);
    Variant out;
    EXPECT_EQ(runScript("", &out), S_FALSE);
    EXPECT_TRUE(hiddenAtFirst);
    // Before it is revealed, the hidden dialog's frame lies off every screen.
    EXPECT_FALSE(QGuiApplication::primaryScreen()->virtualGeometry().intersects(firstFrame));
}

// A test whose wait for a dialog gave up fails, and the dialog that opens after that is closed at once: the test
// goes on instead of staying in the dialog's loop until it is killed.
TEST_F(Dialogs, AWaitThatGaveUpClosesTheDialogThatOpensLate)
{
    ::testing::TestPartResultArray failures;
    // acted shows whether the late callback ran, gaveUp whether the wait reported its failure, and
    // leftOpen whether the timer below had to end a dialog.
    bool acted = false, gaveUp = false, leftOpen = false;
    // Ends the dialog the helper left open once its page has shown it, so that a fault fails instead of hanging.
    QTimer net;
    // Every 10 ms, if a dialog is open and revealed, the timer ends it with 2 and notes this. The
    // test expects that never to happen, because the helper itself closes the late dialog.
    QObject::connect(&net, &QTimer::timeout, [&] {
        QDialog* d = openDialog();
        if (!d || !revealed(d)) return;
        leftOpen = true;
        d->done(2);
    });
    net.start(10);
    Variant out;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The wait's failure is caught by intercept, so it lands in failures rather than failing
        // this test; waitFor polls until it is recorded.
        zv::test::whenDialogPageOpen([&](QDialog*) { acted = true; }, true, nullptr, 0);
        gaveUp = waitFor([&] { return failures.size() > 0; });
        // Only now, after the wait has given up, is a dialog opened.
        if (gaveUp) runScript("external.Resize(300, 200);", &out);
    }
    ASSERT_TRUE(gaveUp);
    EXPECT_FALSE(acted);
    EXPECT_FALSE(leftOpen);
    // Exactly one failure, carrying the wait's own message.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("no dialog was shown in time"),
              std::string::npos);
}

TEST_F(Dialogs, EnterNeverClosesEscapeAsksThePage)
{
    // The handler counts its calls and closes only on the second.
    const char* code =
        "var n = 0; external.OnQueryUnload = function () { n++; external.returnValue = 'asked ' + n; "
        "if (n == 2) external.Close(); }; external.Resize(300, 200);";
    whenOpen([](QDialog* d) {
        // Return and Enter do nothing. Escape calls the handler once (n is 1, so no close).
        // close() calls it a second time, and that call closes with S_OK and 'asked 2'.
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Enter);
        QTest::keyClick(d, Qt::Key_Escape);  // the handler runs; the dialog stays
        EXPECT_TRUE(d->isVisible());
        d->close();  // the close box asks the same
    });
    Variant out;
    EXPECT_EQ(runScript(code, &out), S_OK);
    EXPECT_EQ(out, Variant(u"asked 2"));
}

TEST_F(Dialogs, EscapeInsideThePageReachesTheDialog)
{
    whenOpen([](QDialog* d) {
        QWebEngineView* view = viewOf(d);
        ASSERT_TRUE(view);
        // Keys go to the view's focus proxy when there is one, since that widget holds keyboard
        // focus for the page.
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    });
    Variant out;
    // Escape from inside the page cancels: S_FALSE and an empty result, although returnValue was
    // set.
    EXPECT_EQ(runScript("external.returnValue = 'x'; external.Resize(300, 200);", &out), S_FALSE);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(Dialogs, AFailingHandlerLetsTheDialogClose)
{
    // The looping page cannot answer, so native code's wait for it is capped at 500 ms here and
    // restored afterwards.
    ScriptWait wait(500);
    for (const char* code :
         {"external.OnQueryUnload = function () { throw new Error('no'); }; external.Resize(200, 100);",
          // A page that never answers: the handler cannot run, so the user is not held.
          "external.OnQueryUnload = function () {}; external.Resize(200, 100); for (;;) {}"}) {
        // In both cases Escape cancels: a handler that throws, or one that cannot run, does not
        // keep the dialog open.
        whenOpen([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        Variant out(u"before");
        EXPECT_EQ(runScript(code, &out), S_FALSE) << code;
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST_F(Dialogs, ABusyPageCanStillBeClosed)
{
    // Looping before it was ever shown (its load never ends): the dialog shows itself and Escape ends it.
    RevealDelay delay("1000");
    // The script loops while loading, so the page never resizes or answers. The dialog appears
    // after the one-second delay, and Escape still ends it.
    whenOpen([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    Variant out;
    EXPECT_EQ(runScript("for (;;) {}", &out), S_FALSE);
}

TEST_F(Dialogs, AlertsAndConfirmsAreTheProgramsBoxes)
{
    // The three boxes use the queued answers in order.
    ui.pushButton(IDOK);      // the alert
    ui.pushButton(IDCANCEL);  // the first confirm
    ui.pushButton(IDOK);      // the second
    Variant out;
    ASSERT_EQ(runScript("alert('Hi there'); external.returnValue = confirm('Sure?') + ',' + confirm('Really?'); "
                        "external.Close();",
                        &out),
              S_OK);
    // The first confirm got IDCANCEL, so false; the second got IDOK, so true.
    EXPECT_EQ(out, Variant(u"false,true"));
    ASSERT_EQ(ui.calls().size(), 3u);
    EXPECT_EQ(ui.calls()[0].text, "Hi there");
    // Boxes carry the program's name as their caption. MB_TYPEMASK keeps only the button set: OK
    // for alert, OK and Cancel for confirm.
    EXPECT_EQ(ui.calls()[0].caption, "Zorvane Studio");
    EXPECT_EQ(ui.calls()[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(ui.calls()[1].caption, "Zorvane Studio");
    EXPECT_EQ(ui.calls()[1].type & MB_TYPEMASK, MB_OKCANCEL);
}

// ---------------------------------------------------------------- what pages may do

TEST_F(Dialogs, OnlyClassesAllowedFromPagesAreCreated)
{
    struct Case {
        const char* progid;
        const char16_t* expected;
    };
    // Only Counter may be created. A class refused to pages, one that does not exist and a system
    // scripting class all fail with the same number and text, so a page cannot tell them apart.
    const Case cases[] = {
        {"ZVDialogTest.Counter", u"ok 4"},
        {"ZVDialogTest.Secret", u"-2146827859 Automation server can't create object"},
        {"ZVDialogTest.NoSuchClass", u"-2146827859 Automation server can't create object"},
        {"Scripting.FileSystemObject", u"-2146827859 Automation server can't create object"},
    };
    for (const Case& c : cases) {
        Variant out;
        ASSERT_EQ(runScript(std::string("try { var o = new ActiveXObject('") + c.progid +
                                "'); external.returnValue = 'ok ' + o.Add(4); } catch (e) { external.returnValue = "
                                "e.number + ' ' + e.description; } external.Close();",
                            &out),
                  S_OK);
        EXPECT_EQ(out, Variant(c.expected)) << c.progid;
    }
}

TEST_F(Dialogs, NativeControlsFollowTheirElementsAndFireEvents)
{
    // Two objects are placed: b is created and hosted, locked is not. So exactly one ControlHost
    // appears, and locked.Caption is undefined.
    const char* code =
        "document.body.innerHTML = '<div style=\"height:3000px\"><object id=\"b\" "
        "classid=\"clsid:5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A63\" style=\"position:absolute; left:20px; top:30px; "
        "width:120px; height:28px\"></object><object id=\"locked\" "
        "classid=\"clsid:5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A64\"></object></div>'; "
        "b.attachEvent('Clicked', function (caption) { external.returnValue = 'clicked ' + caption + ' ' + "
        "typeof locked.Caption; external.Close(); }); external.Resize(400, 300);";
    whenOpen([](QDialog* d) {
        QWebEngineView* view = viewOf(d);
        ASSERT_TRUE(view);
        auto controls = [view] { return view->findChildren<zv::ControlHost*>(); };
        ASSERT_TRUE(waitFor([&] { return controls().size() == 1 && controls()[0]->isVisible(); }));
        zv::ControlHost* control = controls()[0];
        // The control's geometry follows its element in the view: left 20, top 30, 120 by 28.
        EXPECT_TRUE(waitFor([&] { return control->geometry() == QRect(20, 30, 120, 28); })) << control->geometry().y();

        runInPage(d, "window.scrollTo(0, 50)");
        // Scrolling the page down by 50 moves the control to 30-50=-20.
        EXPECT_TRUE(waitFor([&] { return control->geometry() == QRect(20, -20, 120, 28); })) << control->geometry().y();
        runInPage(d, "window.scrollTo(0, 0)");
        EXPECT_TRUE(waitFor([&] { return control->geometry().y() == 30; }));

        auto* button = control->findChild<QPushButton*>(QStringLiteral("ZVDialogTestButton"));
        ASSERT_TRUE(button);
        // Clicking the control's own button fires Clicked into the page with the caption Press.
        QTest::mouseClick(button, Qt::LeftButton);
    });
    Variant out;
    ASSERT_EQ(runScript(code, &out), S_OK);
    EXPECT_EQ(out, Variant(u"clicked Press undefined"));
}

TEST_F(Dialogs, APageOutsideTheComponentsFolderGetsNothing)
{
    QString title;
    bool noControls = false;
    whenOpen([&](QDialog* d) {
        QWebEngineView* view = viewOf(d);
        // outside.html writes its findings into its title; the comma shows its script has run.
        waitFor([&] { return view->page()->title().contains(','); });
        title = view->page()->title();
        noControls = view->findChildren<zv::ControlHost*>().isEmpty();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Variant out;
    EXPECT_EQ(host->ShowHTMLDialog(Bstr(site->outside("outside.html")), nullptr, nullptr, nullptr, &out), S_FALSE);
    // The title must read 'undefined,undefined,refused', and no native control is hosted for the
    // outside page.
    EXPECT_EQ(title, QStringLiteral("undefined,undefined,refused"));
    EXPECT_TRUE(noControls);
}

TEST_F(Dialogs, PagesStayInsideTheComponentsFolder)
{
    const QString away = QUrl::fromLocalFile(QString::fromStdString(site->outside("outside.html"))).toString();
    // The page tries to leave by setting location.href and to open itself in a window. After 300
    // ms it must still be where it was, with no second dialog.
    const std::string code = "var here = location.href; location.href = '" + away.toStdString() +
                             "'; window.open(here); setTimeout(function () { external.returnValue = "
                             "String(location.href === here); external.Close(); }, 300);";
    Variant out;
    ASSERT_EQ(runScript(code, &out), S_OK);
    EXPECT_EQ(out, Variant(u"true"));
    EXPECT_EQ(openDialog(), nullptr);

    // Inside the folder a page may go to another, which has the bridge in turn.
    ASSERT_EQ(runScript("location.href = 'nested.html';", &out), S_OK);
    EXPECT_EQ(out, Variant(u"nested got undefined"));

    // Nor is it loaded again by the user (F5, the reload action) or sent back in its
    // history; a page that loaded twice would close itself.
    whenOpen([](QDialog* d) {
        QWebEngineView* view = viewOf(d);
        ASSERT_TRUE(view);
        view->page()->triggerAction(QWebEnginePage::Reload);
        view->page()->triggerAction(QWebEnginePage::Back);
        QTest::keyClick(view->focusProxy() ? view->focusProxy() : view, Qt::Key_F5);
        QTest::qWait(300);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(runScript("var n = (external.customData || 0) + 1; external.customData = n; external.Resize(200, 100); "
                        "if (n > 1) { external.returnValue = 'loads ' + n; external.Close(); }",
                        &out),
              S_FALSE);
}

// ---------------------------------------------------------------- the colour dialog

TEST_F(Dialogs, TheColourDialogAnswersTheChosenColour)
{
    const QString ok = QStringLiteral("document.getElementById('ok').click();");
    // The five-digit code does not end the dialog, so only the second click does. It takes six
    // digits with spaces around them and no '#', giving '#123456'.
    const QString typed = QStringLiteral(
        "var code = document.getElementById('code'); code.value = '#12345'; "
        "code.dispatchEvent(new Event('input')); document.getElementById('ok').click(); "
        "code.value = ' 123456 '; code.dispatchEvent(new Event('input')); document.getElementById('ok').click();");
    struct Case {
        Variant start;
        QString script;
        HRESULT hr;
        Variant expected;
    };
    // A start of 'abc' is widened to '#AABBCC', and a start that is not a colour, or is empty,
    // becomes '#000000'. A double-click on a swatch chooses it, and Cancel gives S_FALSE with an
    // empty result.
    const Case cases[] = {
        {Variant(u"#336699"), ok, S_OK, Variant(u"#336699")},
        {Variant(u"abc"), ok, S_OK, Variant(u"#AABBCC")},
        {Variant(u"not a colour"), ok, S_OK, Variant(u"#000000")},
        {Variant(), ok, S_OK, Variant(u"#000000")},
        {Variant(u"#336699"),
         QStringLiteral("document.querySelector('[data-color=\"FF0000\"]').dispatchEvent(new MouseEvent('dblclick'));"),
         S_OK, Variant(u"#FF0000")},
        {Variant(u"#336699"), typed, S_OK, Variant(u"#123456")},
        {Variant(u"#336699"), QStringLiteral("document.getElementById('cancel').click();"), S_FALSE, Variant()},
    };
    // Callers write the page's path the Windows way, in their own letter case.
    const std::string path = site->components() + "\\Dialogs\\HTML\\Standard\\Color\\colordlg.html";
    for (const Case& c : cases) {
        QString caption;
        whenOpen([&](QDialog* d) {
            caption = d->windowTitle();
            startInPage(d, c.script);
        });
        Variant a2 = c.start, out;
        EXPECT_EQ(host->ShowHTMLDialog(Bstr(path), nullptr, &a2, nullptr, &out), c.hr) << c.script.toStdString();
        EXPECT_EQ(out, c.expected) << c.script.toStdString();
        // The title is Color in every case.
        EXPECT_EQ(caption, QStringLiteral("Color"));
    }
}

TEST_F(Dialogs, TheColourDialogSpeaksTheUsersLanguage)
{
    auto tr = Translations::create(
        std::map<std::u16string, std::u16string>{{u"Dialog_Color_Title", u"Farbe"}, {u"Dialog_OK", u"Übernehmen"}});
    ComPtr<IDispatch> object;
    tr->QueryInterface(IID_IDispatch, object.putVoid());
    // The translations reach the colour page through customObject; keys the service lacks keep the
    // page's English.
    ASSERT_EQ(host->put_customObject(object.get()), S_OK);
    QString caption, okText, cancelText;
    whenOpen([&](QDialog* d) {
        caption = d->windowTitle();
        okText = runInPage(d, "document.getElementById('ok').textContent").toString();
        cancelText = runInPage(d, "document.getElementById('cancel').textContent").toString();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Variant out;
    // This path uses slashes and the file's own letter case, unlike the previous test.
    EXPECT_EQ(host->ShowHTMLDialog(Bstr(site->components() + "/Dialogs/HTML/Standard/Color/ColorDlg.html"), nullptr,
                                   nullptr, nullptr, &out),
              S_FALSE);
    EXPECT_EQ(caption, QStringLiteral("Farbe"));
    EXPECT_EQ(okText, QStringLiteral("Übernehmen"));
    EXPECT_EQ(cancelText, QStringLiteral("Cancel"));  // a text the service lacks stays English
}

// ---------------------------------------------------------------- bad input

TEST_F(Dialogs, BadInputGivesScriptErrorsNotCrashes)
{
    struct Case {
        const char* what;
        std::string code;
        std::function<void(const Variant&)> check;
    };
    // Each case still ends with S_OK. An unknown member throws a negative error number, and
    // storing a cyclic array throws, while a cyclic object is stored as an object. 8*1024*1024+1
    // empty slots joined by 'x' make 8388608 characters. A thrown error shows in the result as
    // 'error: ' and its message.
    const Case cases[] = {
        {"a member that does not exist",
         "try { external.NoSuchMember(); external.returnValue = 'called'; } catch (e) { external.returnValue = "
         "'error ' + (e.number < 0); } external.Close();",
         [](const Variant& v) { EXPECT_EQ(v, Variant(u"error true")); }},
        {"a cyclic array",
         "var a = []; a.push(a); try { external.returnValue = a; } catch (e) { external.returnValue = 'refused'; } "
         "external.Close();",
         [](const Variant& v) { EXPECT_EQ(v, Variant(u"refused")); }},
        {"a cyclic object", "var o = {}; o.self = o; external.returnValue = o; external.Close();",
         [](const Variant& v) { EXPECT_EQ(v.vt(), VT_DISPATCH); }},
        {"a huge string", "external.returnValue = new Array(8 * 1024 * 1024 + 1).join('x'); external.Close();",
         [](const Variant& v) { EXPECT_EQ(v.bstrVal().length(), 8u * 1024 * 1024); }},
        {"a script that throws", "throw new Error('boom');",
         [](const Variant& v) { EXPECT_EQ(v, Variant(u"error: boom")); }},
    };
    for (const Case& c : cases) {
        Variant out;
        ASSERT_EQ(runScript(c.code, &out), S_OK) << c.what;
        c.check(out);
    }

    // A script object the page handed back outlives the page: it fails, quietly.
    Variant out;
    // The function comes back as an IDispatch; calling it after its page has gone must fail
    // without crashing.
    ASSERT_EQ(runScript("external.returnValue = function () { return 1; }; external.Close();", &out), S_OK);
    ASSERT_EQ(out.vt(), VT_DISPATCH);
    DISPPARAMS none;
    EXPECT_TRUE(
        FAILED(out.pdispVal()->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr)));

    // A huge argument reaches the page.
    Variant big(std::u16string(4 * 1024 * 1024, u'y'));
    ASSERT_EQ(runScript("external.returnValue = String(external.dialogArguments.length); external.Close();", &out, big),
              S_OK);
    EXPECT_EQ(out, Variant(u"4194304"));
}

}  // namespace
}  // namespace zv::htmldialogs::test
