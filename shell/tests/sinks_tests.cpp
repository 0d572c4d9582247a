// The frame's seven event sinks: connected to the stand-in engine, each
// reacts to the engine's real events as the frame needs.

#include <gtest/gtest.h>

#include "commandids.h"
#include "common/zvviews.h"
#include "eventsinks.h"
#include "frameworkapp.h"
#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/ui/scriptedui.h"
#include "shellcodes.h"
#include "shelltestenv.h"

namespace zv::shell::test {

namespace {

// Writes down what the sinks ask of the frame.
class RecordingFrame : public IFrameEventTarget {
public:
    // Each request becomes a short string, so a test can compare the whole sequence with one
    // vector.
    std::vector<std::string> calls;

    void activatePageView() override { calls.push_back("activate"); }
    void updateTitle(const std::string& name) override { calls.push_back("title " + name); }
    void showPane(int pane) override { calls.push_back("show " + std::to_string(pane)); }
    void setStatusPaneText(int pane, const std::string& text) override
    {
        calls.push_back("pane " + std::to_string(pane) + " " + text);
    }
    void setMessageText(const std::string& text) override { calls.push_back("message " + text); }
    void showWebBar(bool webBar) override { calls.push_back(webBar ? "webbar" : "formatting"); }
    void refreshAddress() override { calls.push_back("address"); }
};

// A page view's event source: fires to whoever connects.
class CFakeViewSource : public ComObject<CFakeViewSource, IDispatch, ConnectionPointContainerImpl> {
public:
    // Offers only the page view's event interface, which the sinks connect to as if it were the
    // view.
    CFakeViewSource() { addConnectionPoint(uuidof<_IDesignViewEvents>()); }
    void fireEvent(DISPID id, std::vector<Variant> args) { fire(uuidof<_IDesignViewEvents>(), id, std::move(args)); }
};

class SinksTest : public ::testing::Test {
protected:
    // The order matters: COM first, then the engine, a project opened from a fresh Demo copy, and
    // only then the sinks, joined to the application and this fake view. Calls recorded while
    // connecting are cleared so each test sees only its own.
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_TRUE(app.StartEngine());
        ASSERT_EQ(app.application()->OpenProjectFile(Bstr::fromUtf8(env.copyDemo().string())), S_OK);
        view = CFakeViewSource::create();
        ASSERT_TRUE(sinks.ConnectSinks(app, view->identity(), &frame));
        frame.calls.clear();
    }
    void TearDown() override
    {
        // The sinks are disconnected before the engine stops, the reverse of SetUp.
        sinks.DisconnectSinks();
        app.StopEngine();
        CoUninitialize();
    }

    ComPtr<IZVPage> page(const char* name)
    {
        ComPtr<IZVPage> p;
        app.pages()->get_Item(Variant(name), p.put());
        return p;
    }

    // Declared first, so the private hives and the logger registration exist before the
    // application is built and are destroyed after it.
    ShellTestEnv env;
    zv::ui::ScriptedUi ui;
    // Installs the scripted UI for the fixture's whole lifetime, so it is in place for as long as
    // app exists.
    zv::ui::ScopedInstall scope{&ui};
    CZVFrameworkApp app;
    RecordingFrame frame;
    CEventSinks sinks;
    ComPtr<CFakeViewSource> view;
};

}  // namespace

TEST_F(SinksTest, StatusTextsGoToTheirPanes)
{
    // Pane 0 goes to the message text and other panes to their own pane. An integer arrives as its
    // text, an empty string is still passed on, and the application's StatusText also reaches the
    // message.
    app.statusBar()->SetData(0, Variant("Generating ..."));
    app.statusBar()->SetData(0, Variant(int32_t(42)));
    app.statusBar()->SetData(2, Variant("OVR"));
    app.statusBar()->SetData(0, Variant(""));
    app.application()->put_StatusText(Bstr("Done"));
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"message Generating ...", "message 42", "pane 2 OVR", "message ",
                                                     "message Done"}));
}

TEST_F(SinksTest, ShowEventsShowPanesAndNeverHideThem)
{
    // The Show(0) calls produce nothing, because the sinks only ever show a pane.
    app.propertiesWindow()->Show(1);
    app.propertiesWindow()->Show(0);
    app.messagesWindow()->Show(1);
    app.messagesWindow()->Show(0);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"show " + std::to_string(kPaneProperties),
                                                     "show " + std::to_string(kPaneMessages)}));
}

TEST_F(SinksTest, OnlyRenamingTheProjectRetitles)
{
    ComPtr<IZVPage> about = page("About");
    ASSERT_TRUE(about);
    // A page renamed, a property of the project changed: nothing.
    ASSERT_EQ(about->put_Attribute(Bstr("title"), Bstr("About us")), S_OK);
    ASSERT_EQ(app.project()->put_Attribute(Bstr("publishURL"), Bstr("http://example.test")), S_OK);
    // Renaming a page does not count as renaming the project either.
    ASSERT_EQ(about->put_Name(Bstr("AboutUs")), S_OK);
    EXPECT_TRUE(frame.calls.empty());
    ASSERT_EQ(app.project()->put_Name(Bstr("Shop")), S_OK);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"title Shop"}));
}

TEST_F(SinksTest, ShowingAPageActivatesTheView)
{
    ComPtr<IZVPage> home = page("Default");
    ASSERT_TRUE(home);
    ASSERT_EQ(app.application()->ShowPage(home.get(), 1), S_OK);
    // Exactly one activate is required; any other calls caused by showing the page are not
    // checked.
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "activate"), 1);
}

TEST_F(SinksTest, ViewEventsSwapTheBarsAndKeepTheAddress)
{
    ComPtr<IZVPage> home = page("Default");
    ASSERT_TRUE(home);
    // Browse mode is set before the event, and the calls made by the setter itself are cleared.
    ASSERT_EQ(home->put_Mode(zvModeBrowse), S_OK);
    frame.calls.clear();
    using namespace zv::views::dispid;
    // The arguments are a number and then the page as IDispatch. The frame refreshes its address
    // first and then shows the Web bar.
    view->fireEvent(PageWindowChanged, {Variant(int32_t(1)), Variant(static_cast<IDispatch*>(home.get()))});
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"address", "webbar"}));

    ASSERT_EQ(home->put_Mode(zvModeDesign), S_OK);
    frame.calls.clear();
    view->fireEvent(PageWindowChanged, {Variant(int32_t(1)), Variant(static_cast<IDispatch*>(home.get()))});
    // Not a page (the project's options store), and no page at all: nothing.
    view->fireEvent(PageWindowChanged, {Variant(int32_t(1)), Variant(static_cast<IDispatch*>(app.options()))});
    view->fireEvent(PageWindowChanged, {Variant(int32_t(0)), Variant(static_cast<IDispatch*>(nullptr))});
    // Of the three events, only the one carrying the design-mode page reached the frame, asking
    // for the address and then the formatting bar.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"address", "formatting"}));

    frame.calls.clear();
    // Four sheet changes and two URL changes together yield only four calls, so not every one of
    // these events reaches the frame.
    for (int32_t sheet : {0, 5, 2, 1}) view->fireEvent(PageSheetChanged, {Variant(sheet)});
    view->fireEvent(URLChanged, {Variant("")});
    view->fireEvent(URLChanged, {Variant("http://example.test/")});
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"webbar", "formatting", "formatting", "address"}));
}

TEST_F(SinksTest, DisconnectedSinksHearNothing)
{
    sinks.DisconnectSinks();
    // connected() reports false after DisconnectSinks, and none of the sources below reach the
    // frame.
    EXPECT_FALSE(sinks.connected());
    app.statusBar()->SetData(0, Variant("x"));
    app.messagesWindow()->Show(1);
    view->fireEvent(zv::views::dispid::URLChanged, {Variant("http://example.test/")});
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(SinksTest, AConnectionThatFailsLogs34AndConnectsNone)
{
    sinks.DisconnectSinks();
    // Clears the log so that only the codes from this connection attempt are counted.
    env.clearLog();
    // The options store has no page view events to offer.
    EXPECT_FALSE(sinks.ConnectSinks(app, app.options(), &frame));
    // Exactly one code is logged, kCodeEventConnection.
    EXPECT_EQ(env.frameworkCodes(), (std::vector<int>{kCodeEventConnection}));
    EXPECT_FALSE(sinks.connected());
    // Even the sinks that could have connected to the engine stay disconnected after the failure.
    app.statusBar()->SetData(0, Variant("x"));
    EXPECT_TRUE(frame.calls.empty());
}

}  // namespace zv::shell::test
