// Every member that fires an event fires exactly the events it should, with
// their arguments, inside the call; and the events that ask the host something
// use its answer.

#include "enginefixture.h"

#include "platform/com/dispatch.h"

namespace zv::engine::test {
namespace {

namespace d = zv::om::dispid;

// One event a call is expected to fire: the sink interface, the DISPID, and an optional check on
// its arguments. When the check is null, only the interface and the id are compared.
struct Expected {
    IID iid;
    DISPID id;
    std::function<void(const std::vector<Variant>&)> check = nullptr;
};

// Maps a watched sink's IID to a short label for failure messages. An IID outside this list falls
// back to its string form, so an event from an unexpected interface still prints.
std::string name(const IID& iid)
{
    if (iid == uuidof<_IApplicationEvents>()) return "Application";
    if (iid == uuidof<_IZorvaneEvents>()) return "Project";
    if (iid == uuidof<_IPagesEvents>()) return "Pages";
    if (iid == uuidof<_IPageEvents>()) return "Page";
    if (iid == uuidof<_IPropertiesWindowEvents>()) return "Properties";
    if (iid == uuidof<_IStatusBarEvents>()) return "StatusBar";
    if (iid == uuidof<_IMessagesWindowEvents>()) return "Messages";
    if (iid == uuidof<_IDocumentEvents>()) return "Document";
    return iid.toString();
}

// Joins each fired event as "Label.dispid" followed by a space. For example, a status bar SetData
// then a project change prints "StatusBar.<id> Project.<id> " with a trailing space.
std::string describe(const std::vector<FiredEvent>& events)
{
    std::string out;
    for (const FiredEvent& e : events) out += name(e.iid) + "." + std::to_string(e.id) + " ";
    return out;
}

// The fixture opens the Demo and subscribes one recorder to eight sinks: application, project,
// pages, the List page, status bar, messages window, properties window and the page's document.
// Events from all of them land in one list in firing order.
class Events : public EngineTest {
protected:
    void SetUp() override
    {
        // page() and component() look things up in the open project, so the Demo has to be open
        // before they run.
        openDemo();
        list = page("Products/List.zvp");
        grid = component(list.get(), "Products");
        app->get_StatusBar(statusBar.put());
        app->get_MessagesWindow(messages.put());
        app->get_PropertiesWindow(properties.put());
        rec.watch(app.get(), uuidof<_IApplicationEvents>());
        rec.watch(project.get(), uuidof<_IZorvaneEvents>());
        rec.watch(pages.get(), uuidof<_IPagesEvents>());
        rec.watch(list.get(), uuidof<_IPageEvents>());
        rec.watch(statusBar.get(), uuidof<_IStatusBarEvents>());
        rec.watch(messages.get(), uuidof<_IMessagesWindowEvents>());
        rec.watch(properties.get(), uuidof<_IPropertiesWindowEvents>());
        // The document is reachable only through the page, so it is fetched here just to subscribe
        // to its events.
        ComPtr<IZVDocument> doc;
        list->get_Document(doc.put());
        rec.watch(doc.get(), uuidof<_IDocumentEvents>());
    }

    // Runs the action, then compares the recorded events with the expected list by count, then one
    // by one in order. A count mismatch is an ASSERT, which in a void helper returns from expect
    // only. The rest of the test keeps running, and the message lists everything that fired.
    void expect(const char* what, const std::function<HRESULT()>& action, const std::vector<Expected>& expected)
    {
        // Clearing first means events fired by SetUp or by earlier steps never count against this
        // action.
        rec.clear();
        HRESULT hr = action();
        // A failed HRESULT is reported with the LastError text but does not stop the event
        // comparison.
        EXPECT_TRUE(SUCCEEDED(hr)) << what << ": " << lastError();
        const auto& got = rec.events();
        ASSERT_EQ(got.size(), expected.size()) << what << ": fired " << describe(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].iid, expected[i].iid) << what << " #" << i << ": " << describe(got);
            EXPECT_EQ(got[i].id, expected[i].id) << what << " #" << i << ": " << describe(got);
            // The check runs only when both the interface and the id match. This keeps a lambda
            // written for one event's argument layout from indexing another event's arguments.
            if (expected[i].check && got[i].iid == expected[i].iid && got[i].id == expected[i].id)
                expected[i].check(got[i].args);
        }
    }

    // Checks of ZVObjectChanged(object, parent, change).
    static std::function<void(const std::vector<Variant>&)> changed(IUnknown* object, IUnknown* parent, LONG change)
    {
        // Builds the check for ZVObjectChanged's three arguments. A null object or parent skips
        // that comparison; the change code is always compared.
        return [=](const std::vector<Variant>& a) {
            ASSERT_EQ(a.size(), 3u);
            if (object) {
                EXPECT_TRUE(same(a[0].pdispVal(), object)) << "object of change " << change;
            }
            if (parent) {
                EXPECT_TRUE(same(a[1].pdispVal(), parent)) << "parent of change " << change;
            }
            EXPECT_EQ(a[2].lVal(), change);
        };
    }
    // Compares the arguments by position; an empty Variant in want matches anything. For example,
    // {Variant(), Variant(zvReasonCode)} requires exactly two arguments and checks only the
    // second.
    static std::function<void(const std::vector<Variant>&)> args(std::vector<Variant> want)
    {
        return [want](const std::vector<Variant>& a) {
            ASSERT_EQ(a.size(), want.size());
            for (size_t i = 0; i < a.size(); ++i)
                if (!want[i].isEmpty()) {
                    EXPECT_EQ(a[i], want[i]) << "argument " << i;
                }
        };
    }
    // Checks only the first argument, the page; the ASSERT guards the index when no arguments
    // came.
    static std::function<void(const std::vector<Variant>&)> pageArg(IUnknown* page)
    {
        return [=](const std::vector<Variant>& a) {
            ASSERT_FALSE(a.empty());
            EXPECT_TRUE(same(a[0].pdispVal(), page));
        };
    }

    // Holds the fired events in order until the next clear().
    EventRecorder rec;
    ComPtr<IZVPage> list;
    ComPtr<IZVComponent> grid;
    ComPtr<IZVStatusBar> statusBar;
    ComPtr<IZVMessagesWindow> messages;
    ComPtr<IZVPropertiesWindow> properties;
};

// Steps run in sequence on shared state, so each one depends on those before it. The grid becomes
// Items, and the List page becomes Catalogue. That is why GotoAction later expects "Catalogue.php"
// and "Items_BeforeShow"; reordering steps changes later expectations.
TEST_F(Events, MembersFireTheirEvents)
{
    // Short aliases for the eight sink interfaces, used in the expected lists below.
    const IID SB = uuidof<_IStatusBarEvents>(), MW = uuidof<_IMessagesWindowEvents>(),
              PW = uuidof<_IPropertiesWindowEvents>(), PR = uuidof<_IZorvaneEvents>(), PG = uuidof<_IPagesEvents>(),
              AP = uuidof<_IApplicationEvents>(), PE = uuidof<_IPageEvents>(), DE = uuidof<_IDocumentEvents>();
    IUnknown* G = grid.get();
    IUnknown* L = list.get();
    ComPtr<IZVComponent> label;
    ComPtr<IZVEvents> serverEvents;
    grid->get_ServerEvents(serverEvents.put());
    ComPtr<IZVEvent> event;
    ComPtr<IZVActions> actions;
    ComPtr<IZVCollection> connections;
    project->get_Collection(Bstr("Connections"), connections.put());
    ComPtr<IDispatch> newConnection;
    ComPtr<IZVPage> about = page("About.zvp");
    ComPtr<IZVPage> created;
    // The rename target for the Rename step; its stem also names the code file that GotoAction
    // expects.
    fs::path renamed = projectFolder() / "Products/Catalogue.zvp";

    expect("StatusText", [&] { return app->put_StatusText(Bstr("Ready")); },
           {{SB, d::SetData, args({Variant(0), Variant(u"Ready")})}});
    expect("StatusBar.SetData", [&] { return statusBar->SetData(2, Variant(7)); },
           {{SB, d::SetData, args({Variant(2), Variant(7)})}});
    expect("Messages.Show", [&] { return messages->Show(1); }, {{MW, d::MessagesShow, args({Variant(VARIANT_TRUE)})}});
    expect("Messages.AddMessage", [&] { return messages->AddMessage(3, Bstr("failed")); },
           {{MW, d::AddMessage, args({Variant(3), Variant(u"failed")})}});
    expect("Messages.Clear", [&] { return messages->Clear(); }, {{MW, d::ClearMessages}});
    expect("Properties.ShowProperties",
           [&] { return properties->ShowProperties(1, Variant(grid.as<IDispatch>().get()), -1); },
           {{PW, d::ShowProperties, [&](const std::vector<Variant>& a) {
                 ASSERT_EQ(a.size(), 3u);
                 EXPECT_EQ(a[0].lVal(), 1);
                 EXPECT_TRUE(same(a[1].pdispVal(), G));
                 EXPECT_EQ(a[2], Variant(VARIANT_TRUE));
             }}});
    expect("Properties.Show", [&] { return properties->Show(0); },
           {{PW, d::PropertiesShow, args({Variant(VARIANT_FALSE)})}});
    expect("Properties.SetActiveTab", [&] { return properties->SetActiveTab(2); },
           {{PW, d::SetActiveTab, args({Variant(2)})}});

    expect("Attribute put", [&] { return grid->put_Attribute(Bstr("orderBy"), Bstr("price")); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeValues)}});
    // The empty expected list requires a count of zero: writing an unchanged value fires nothing.
    expect("Attribute put of the same value", [&] { return grid->put_Attribute(Bstr("orderBy"), Bstr("price")); }, {});
    expect("Name put", [&] { return grid->put_Name(Bstr("Items")); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeRenamed)}});
    expect("AddComponent", [&] { return grid->AddComponent(Bstr("Label"), Bstr("extra"), label.put()); },
           {{PR, d::ZVObjectChanged, [&](const std::vector<Variant>& a) {
                 EXPECT_TRUE(same(a[0].pdispVal(), label.get()));
                 EXPECT_TRUE(same(a[1].pdispVal(), G));
                 EXPECT_EQ(a[2].lVal(), zvChangeAdded);
             }}});
    expect("ChangeType", [&] { return label->ChangeType(Bstr("TextBox")); },
           {{PR, d::ZVObjectChanged, [&](const std::vector<Variant>& a) {
                 EXPECT_TRUE(same(a[0].pdispVal(), label.get()));
                 EXPECT_EQ(a[2].lVal(), zvChangeRedefined);
             }}});
    // The label added above has no markup, so deleting it fires only the change. Deleting price,
    // which has markup, first fires a page refresh for content and then the change with the grid
    // as parent.
    expect("Delete (no markup)", [&] { return label->Delete(); },
           {{PR, d::ZVObjectChanged, [&](const std::vector<Variant>& a) { EXPECT_EQ(a[2].lVal(), zvChangeDeleted); }}});
    ComPtr<IZVComponent> price = component(list.get(), "price");
    expect("Delete (with markup)", [&] { return price->Delete(); },
           {{PE, d::RefreshPageView, args({Variant(), Variant(int32_t(zvReasonContent))})},
            {PR, d::ZVObjectChanged, changed(price.get(), G, zvChangeDeleted)}});
    expect("Events.Add", [&] { return serverEvents->Add(Bstr("AfterExecute"), Bstr("Server"), event.put()); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeEvents)}});
    event->get_Actions(actions.put());
    ComPtr<IZVAction> action;
    expect("Actions.Add", [&] { return actions->Add(Bstr("Custom Code"), Bstr("Common"), action.put()); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeActionAdded)}});
    // This second action is added outside expect, so its event goes unchecked and is cleared by
    // the next expect. It gives Swap(1, 2) two actions to exchange.
    actions->Add(Bstr("Custom Code"), Bstr("Common"), nullptr);
    expect("Actions.Swap", [&] { return actions->Swap(1, 2); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeActionsMoved)}});
    expect("Actions.Remove", [&] { return actions->Remove(1); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeActionRemoved)}});
    expect("Events.Remove", [&] { return serverEvents->Remove(Bstr("AfterExecute")); },
           {{PR, d::ZVObjectChanged, changed(G, L, zvChangeEvents)}});
    expect("Connections.Add", [&] { return connections->Add(Bstr("Second"), newConnection.put()); },
           {{PR, d::ZVObjectChanged, [&](const std::vector<Variant>& a) {
                 EXPECT_TRUE(same(a[0].pdispVal(), newConnection.get()));
                 EXPECT_TRUE(same(a[1].pdispVal(), connections.get()));
                 EXPECT_EQ(a[2].lVal(), zvChangeAdded);
             }}});
    // Opening the common files writes to the messages window before the project event; neither
    // event's arguments are checked.
    expect("OpenCommonFiles", [&] { return project->OpenCommonFiles(); },
           {{MW, d::AddMessage}, {PR, d::ShowCommonFiles}});
    expect("CloseCommonFiles", [&] { return project->CloseCommonFiles(); }, {{PR, d::CloseCommonFiles}});

    // The first argument of PageShowMode is a wildcard; only the design mode is checked.
    expect("Pages.Open",
           [&] {
               ComPtr<IZVPage> p;
               return pages->Open(Bstr((projectFolder() / "About.zvp").string()), p.put());
           },
           {{PG, d::OnPageOpen, pageArg(about.get())},
            {AP, d::PageShowMode, args({Variant(), Variant(int32_t(zvModeDesign))})}});
    expect("ShowPage", [&] { return app->ShowPage(about.get(), zvModeCode); },
           {{AP, d::PageShowMode, [&](const std::vector<Variant>& a) {
                 EXPECT_TRUE(same(a[0].pdispVal(), about.get()));
                 EXPECT_EQ(a[1].lVal(), zvModeCode);
             }}});
    expect("Pages.Close", [&] { return pages->Close(about.get()); }, {{PG, d::OnPageClose, pageArg(about.get())}});
    // An empty folder argument is accepted. The three events are checked for order and id only.
    expect("NewPage", [&] { return app->NewPage(Bstr(""), created.put()); },
           {{PG, d::OnPageNew}, {PG, d::OnPageOpen}, {AP, d::PageShowMode}});
    // PageFileOperation carries the operation, the page and the new path at indexes 0 to 2. The
    // refresh and the rename change follow it, in that order.
    expect("Rename", [&] { return list->Rename(Bstr(renamed.string())); },
           {{AP, d::PageFileOperation,
             [&](const std::vector<Variant>& a) {
                 EXPECT_EQ(a[0].lVal(), zvFileRenamed);
                 EXPECT_TRUE(same(a[1].pdispVal(), L));
                 EXPECT_EQ(a[2].toUtf8(), renamed.string());
             }},
            // The sheets show the code file under its new name.
            {PE, d::RefreshPageView, args({Variant(), Variant(int32_t(zvReasonCode))})},
            {PR, d::ZVObjectChanged, changed(L, project.get(), zvChangeRenamed)}});
    expect("Sync", [&] { return list->Sync(); },
           {{PE, d::UpdatePageContent, args({Variant(), Variant(int32_t(zvReasonContent))})},
            {PE, d::RefreshPageView, args({Variant(), Variant(int32_t(zvReasonContent))})}});
    expect("generate", [&] { return list->generate(); },
           {{MW, d::AddMessage}, {PE, d::RefreshPageView, args({Variant(), Variant(int32_t(zvReasonCode))})}});
    // The document names the code file by the page's new name and the block by the grid's new
    // name.
    expect("GotoAction",
           [&] {
               ComPtr<IZVDocument> doc;
               list->get_Document(doc.put());
               return doc->GotoAction(Bstr(""), Bstr("7"));
           },
           {{DE, d::GotoBlock, args({Variant(u"Catalogue.php"), Variant(u"Items_BeforeShow"), Variant(u"7")})}});
    // This queues the No answer for the question Close asks. The model was modified above, so the
    // close drops those changes rather than saving them.
    ui.pushButton(IDNO);
    expect("Close", [&] { return project->Close(); },
           {{PG, d::OnPageClose}, {PR, d::ObjectStateChanged, args({Variant(), Variant(int32_t(zvStateClosed))})}});
    expect("OpenProjectFile", [&] { return app->OpenProjectFile(Bstr((projectFolder() / "Demo.zvs").string())); },
           {{PR, d::ObjectStateChanged, args({Variant(), Variant(int32_t(zvStateOpen))})}});
}

// Each handler answers a query event by writing into its by-reference arguments; each check then
// shows the engine acting on that answer.
TEST_F(Events, HostAnswersAreUsed)
{
    // GetActiveTab reports the tab a sink writes back.
    rec.onPropertiesEvent = [](DISPID id, std::vector<Variant>& a) {
        // The first argument is the slot the engine reads the tab from.
        if (id == d::GetActiveTab) zv::disp_detail::writeBack(a[0], Variant(3));
    };
    LONG tab = 0;
    ASSERT_EQ(properties->GetActiveTab(&tab), S_OK);
    EXPECT_EQ(tab, 3);

    // The page view's caret (GetSelectedComponent) decides where a component goes.
    Bstr html;
    list->get_Content(0, &html);
    std::u16string text = html.str();
    // The caret is a UTF-16 offset into the same text the handler hands back, here just before
    // </body>.
    LONG caret = static_cast<LONG>(text.find(u"</body>"));
    // The lambda captures text and caret by reference, so the later CR LF step only reassigns them
    // instead of installing a new handler.
    rec.onPageEvent = [&](DISPID id, std::vector<Variant>& a) {
        if (id != d::GetSelectedComponent) return;
        zv::disp_detail::writeBack(a[0], Variant(Bstr(text)));
        zv::disp_detail::writeBack(a[1], Variant(caret));
    };
    ComPtr<IZVComponent> link;
    ASSERT_EQ(list->InsertComponent(Bstr("Link"), Bstr("More"), Bstr(""), link.put()), S_OK) << lastError();
    list->get_Content(0, &html);
    // The page's existing link keeps its offset, which shows the new one went after it.
    EXPECT_EQ(html.str().find(u"<a zvid="), text.find(u"<a zvid=")) << "the earlier link stays first";
    size_t at = html.str().find(u">More</a>");
    ASSERT_NE(at, std::u16string::npos);
    EXPECT_LT(at, html.str().find(u"</body>"));
    // Between </table> and </body> is outside the grid, which is why the parent is expected to be
    // the page.
    EXPECT_GT(at, html.str().find(u"</table>"));
    ComPtr<IDispatch> parent;
    link->get_Parent(parent.put());
    EXPECT_TRUE(same(parent.get(), list.get())) << "outside the grid the page holds the new component";

    // A host whose caret counts CR LF as two characters (a source view) gets the same place.
    list->get_Content(0, &html);
    // Each LF becomes CR LF, so the caret at </body> grows by one for every newline before it.
    // With 10 newlines it is 10 larger than the plain offset, and the engine must map it back to
    // the same place.
    std::u16string crlf;
    for (char16_t c : html.str()) {
        if (c == u'\n') crlf += u'\r';
        crlf += c;
    }
    caret = static_cast<LONG>(crlf.find(u"</body>"));
    text = crlf;
    ComPtr<IZVComponent> again;
    ASSERT_EQ(list->InsertComponent(Bstr("Link"), Bstr("Again"), Bstr(""), again.put()), S_OK) << lastError();
    list->get_Content(0, &html);
    size_t againAt = html.str().find(u">Again</a>");
    ASSERT_NE(againAt, std::u16string::npos);
    EXPECT_GT(againAt, html.str().find(u">More</a>"));
    EXPECT_LT(againAt, html.str().find(u"</body>"));

    // Inside FrontPage the host owns the document: insertion goes through InsertContent.
    ASSERT_EQ(app->SetHostMode(zvHostFrontPage), S_OK);
    rec.clear();
    ASSERT_EQ(list->InsertHTML(Bstr("<p>hello</p>")), S_OK);
    std::vector<DISPID> ids;
    for (const FiredEvent& e : rec.of(uuidof<_IPageEvents>())) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<DISPID>{d::GetSelectedComponent, d::InsertContent, d::UpdatePageContent}));

    // Reading the page's text asks the host for its document's text.
    rec.onPageEvent = [&](DISPID id, std::vector<Variant>& a) {
        if (id == d::GetPageContent) zv::disp_detail::writeBack(a[1], Variant(u"<p>from the host</p>"));
    };
    Bstr hostText;
    ASSERT_EQ(list->get_Content(0, &hostText), S_OK);
    EXPECT_EQ(str(hostText), "<p>from the host</p>");

    // And the host says which page is active.
    ComPtr<IZVPage> about = page("About.zvp");
    EventRecorder host;
    // A separate connection to the project's events, kept alive until the test ends. It writes the
    // About page and true back for GetActivePage and returns S_OK for every event.
    auto conn = std::make_unique<zv::EventConnection>();
    conn->connect(project.get(), uuidof<_IZorvaneEvents>(), [&](DISPID id, std::vector<Variant>& a) {
        if (id == d::GetActivePage) {
            zv::disp_detail::writeBack(a[0], Variant(about.as<IDispatch>().get()));
            zv::disp_detail::writeBack(a[1], Variant(VARIANT_TRUE));
        }
        return S_OK;
    });
    ComPtr<IZVPage> active;
    ASSERT_EQ(project->get_ActivePage(active.put()), S_OK);
    EXPECT_TRUE(same(active.get(), about.get()));
}

// The host's handler moves the file itself and writes true into the fourth argument. The engine
// must then skip its own move, since the source is already gone, but still update the page's path
// and the project file.
TEST_F(Events, PageFileOperationHandledByTheHostIsNotRepeated)
{
    fs::path target = projectFolder() / "About2.zvp";
    ComPtr<IZVPage> about = page("About.zvp");
    // The host moves the file itself and says so.
    rec.onApplicationEvent = [&](DISPID id, std::vector<Variant>& a) {
        if (id != d::PageFileOperation) return;
        // The rename happens inside the handler, so the file is already at the target when control
        // returns to the engine.
        fs::rename(projectFolder() / "About.zvp", target);
        zv::disp_detail::writeBack(a[3], Variant(VARIANT_TRUE));
    };
    // The call must succeed even though the engine never moves the file.
    ASSERT_EQ(about->Rename(Bstr(target.string())), S_OK) << lastError();
    EXPECT_TRUE(fs::exists(target));
    Bstr path;
    about->get_Path(&path);
    EXPECT_EQ(str(path), target.string());
    // The project file lists the new name at once, so it opens again.
    EXPECT_NE(read(projectFolder() / "Demo.zvs").find("About2.zvp"), std::string::npos);
}

}  // namespace
}  // namespace zv::engine::test
