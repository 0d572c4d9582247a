// The Events tab against the engine: the tree of a real grid's events and
// actions, the buttons that follow the selection, the action list, and the
// commands, checked against the engine's actions after every step.

#include "viewfixture.h"

namespace zv::properties::test {

namespace {

class EventsTest : public PropertiesTest {
protected:
    void SetUp() override
    {
        grid = component("Products/List.zvp", "Products");
        show(grid.get());
        server = item(0, "Server");
        client = item(0, "Client");
    }
    // Every action item's number is its position in the engine's actions, with the same caption.
    void expectInSync(const std::string& eventCaption, const std::string& eventName, bool isClient = false)
    {
        TreeItem e = item(isClient ? client : server, eventCaption);
        ASSERT_NE(e, 0) << eventCaption;
        ComPtr<IZVEvents> events;
        isClient ? grid->get_ClientEvents(events.put()) : grid->get_ServerEvents(events.put());
        ComPtr<IZVEvent> event;
        events->get_Item(Variant(eventName), event.put());
        std::vector<TreeItem> children = tree.children(e);
        if (!event) {
            EXPECT_TRUE(children.empty());
            return;
        }
        ComPtr<IZVActions> list;
        event->get_Actions(list.put());
        LONG n = 0;
        list->get_Count(&n);
        ASSERT_EQ(LONG(children.size()), n);
        for (LONG i = 1; i <= n; ++i) {
            ComPtr<IZVAction> a;
            list->get_Item(i, a.put());
            Bstr caption;
            a->get_Caption(&caption);
            EXPECT_EQ(tree.data(children[i - 1]), i);
            EXPECT_EQ(tree.text(children[i - 1]), caption.toUtf8());
        }
    }
    ComPtr<IZVComponent> grid;
    TreeItem server = 0, client = 0;
};

}  // namespace

TEST_F(EventsTest, TreeOfTheGrid)
{
    ASSERT_NE(server, 0);
    ASSERT_NE(client, 0);
    EXPECT_TRUE(tree.isExpanded(server));
    EXPECT_TRUE(tree.isExpanded(client));
    EXPECT_EQ(tree.children(server).size(), 4u);
    EXPECT_EQ(tree.children(client).size(), 1u);
    expectInSync("Before Show", "BeforeShow");
    for (int cmd : {cmdAddAction, cmdDelete, cmdMoveUp, cmdMoveDown}) EXPECT_FALSE(frame.buttons[cmd]);

    view->events().selectEventItem(item(server, "Before Select"));
    EXPECT_TRUE(frame.buttons[cmdAddAction]);
    EXPECT_FALSE(frame.buttons[cmdDelete]);
    EXPECT_FALSE(actions.helpText().empty());

    TreeItem action = tree.children(item(server, "Before Show")).front();
    view->events().selectEventItem(action);
    EXPECT_TRUE(frame.buttons[cmdDelete]);
    EXPECT_FALSE(frame.buttons[cmdMoveUp]);
    EXPECT_FALSE(frame.buttons[cmdMoveDown]);
    ASSERT_TRUE(view->events().selectedAction());
    EXPECT_TRUE(actions.rows().empty());  // its category has no definition: no rows, no failure

    view->events().selectEventItem(server);
    for (int cmd : {cmdAddAction, cmdDelete, cmdMoveUp, cmdMoveDown}) EXPECT_FALSE(frame.buttons[cmd]);
    EXPECT_TRUE(actions.rows().empty());
    EXPECT_EQ(actions.helpText(), "");
    EXPECT_EQ(view->events().contextMenu(server).size(), 0u);
    EXPECT_EQ(view->events().contextMenu(item(server, "Before Select")).size(), 2u);
}

// Another object selected just before the dialog opens is shown once the action is added
// to the object whose event was chosen.
TEST_F(EventsTest, ASelectionHeldBackWhileChoosingKeepsTheChosenAction)
{
    TreeItem beforeSelect = item(server, "Before Select");
    view->events().selectEventItem(beforeSelect);
    ComPtr<IZVComponent> other = component("Products/Edit.zvp", "Product");
    ASSERT_TRUE(other);
    frame.now += 100;  // within half a second of the last selection: held back
    ASSERT_EQ(window->ShowProperties(1, Variant(static_cast<IDispatch*>(other.get())), 1), S_OK);
    frame.nextAction = ActionChoice{"General", "Set Variable"};
    frame.whileChoosing = [&] {
        frame.now += 600;
        view->onTimer(timerData);
    };
    view->events().onEventsCommand(cmdAddAction);
    frame.whileChoosing = nullptr;
    expectInSync("Before Select", "BeforeSelect");
    ASSERT_EQ(tree.children(item(server, "Before Select")).size(), 1u);
    EXPECT_TRUE(IsSameObject(view->shownObject(), grid.get()));
    // The held selection comes next.
    frame.now += 600;
    view->onTimer(timerData);
    EXPECT_TRUE(IsSameObject(view->shownObject(), other.get()));
}

TEST_F(EventsTest, AddMoveDeleteStayInSync)
{
    TreeItem beforeSelect = item(server, "Before Select");
    view->events().selectEventItem(beforeSelect);
    frame.nextAction = ActionChoice{"General", "Set Variable"};
    view->events().onEventsCommand(cmdAddAction);
    ASSERT_EQ(frame.sidesAsked, (std::vector<std::string>{"server"}));
    expectInSync("Before Select", "BeforeSelect");
    EXPECT_EQ(tree.text(tree.selected()), "Set Variable");

    view->events().selectEventItem(beforeSelect);
    view->events().onEventsCommand(cmdAddCustomCode);
    expectInSync("Before Select", "BeforeSelect");
    ASSERT_EQ(tree.children(beforeSelect).size(), 2u);

    // Move the second up: it becomes the first, with number 1.
    view->events().selectEventItem(tree.children(beforeSelect)[1]);
    EXPECT_TRUE(frame.buttons[cmdMoveUp]);
    view->events().onEventsCommand(cmdMoveUp);
    expectInSync("Before Select", "BeforeSelect");
    EXPECT_EQ(tree.text(tree.children(beforeSelect)[0]), "Custom Code");
    EXPECT_EQ(tree.selected(), tree.children(beforeSelect)[0]);
    view->events().onEventsCommand(cmdMoveDown);
    expectInSync("Before Select", "BeforeSelect");
    EXPECT_EQ(tree.text(tree.children(beforeSelect)[1]), "Custom Code");

    // Move To lists every other event of the side, and moves the action there.
    std::vector<MenuEntry> menu = view->events().contextMenu(tree.selected());
    const MenuEntry* moveTo = nullptr;
    for (const MenuEntry& m : menu)
        if (!m.submenu.empty()) moveTo = &m;
    ASSERT_NE(moveTo, nullptr);
    EXPECT_EQ(moveTo->submenu.size(), 3u);
    int toShowRow = 0;
    for (const MenuEntry& m : moveTo->submenu)
        if (m.text == "Before Show Row") toShowRow = m.command;
    ASSERT_NE(toShowRow, 0);
    view->events().onMoveToEvent(toShowRow);
    expectInSync("Before Select", "BeforeSelect");
    expectInSync("Before Show Row", "BeforeShowRow");
    EXPECT_EQ(tree.children(item(server, "Before Show Row")).size(), 1u);

    // Deleting the last action of an event removes the event from the component.
    view->events().selectEventItem(tree.children(item(server, "Before Show Row")).front());
    view->events().onViewKeyDown(46);
    expectInSync("Before Show Row", "BeforeShowRow");
    ComPtr<IZVEvents> events;
    grid->get_ServerEvents(events.put());
    ComPtr<IZVEvent> gone;
    events->get_Item(Variant("BeforeShowRow"), gone.put());
    EXPECT_FALSE(gone);
    EXPECT_NE(item(server, "Before Show Row"), 0);  // the definition's event stays in the tree
    EXPECT_TRUE(view->ready());
}

TEST_F(EventsTest, ClientSideAndCancelledDialog)
{
    TreeItem onClick = item(client, "On Click");
    ASSERT_NE(onClick, 0);
    view->events().selectEventItem(onClick);
    view->events().onEventsCommand(cmdAddAction);  // the dialog is cancelled
    EXPECT_EQ(frame.sidesAsked, (std::vector<std::string>{"client"}));
    EXPECT_TRUE(tree.children(onClick).empty());
    view->events().onEventsCommand(cmdAddCustomCode);
    expectInSync("On Click", "onclick", true);
    std::vector<MenuEntry> menu = view->events().contextMenu(tree.selected());
    for (const MenuEntry& m : menu)
        if (!m.submenu.empty()) {
            ASSERT_EQ(m.submenu.size(), 1u);
            EXPECT_EQ(m.submenu[0].text, "(none)");
            EXPECT_FALSE(m.submenu[0].enabled);
        }
}

TEST_F(EventsTest, ActionRowsWriteBack)
{
    view->events().selectEventItem(item(server, "Before Select"));
    frame.nextAction = ActionChoice{"General", "Set Variable"};
    view->events().onEventsCommand(cmdAddAction);
    std::optional<SelectedActionInfo> sel = view->events().selectedAction();
    ASSERT_TRUE(sel);
    ASSERT_FALSE(actions.rows().empty());
    int r = actions.findItemByName("variable");
    ASSERT_NE(r, -1);
    EXPECT_EQ(actions.itemAttribute(r, "datatype"), "a");
    actions.selectItem(r);
    actions.setItemValue(r, "total");
    view->valueChanged(actions, r);
    EXPECT_EQ(attribute(sel->action.get(), "variable"), "total");
    // A list of the action's own definition is found through the selected action.
    int type = actions.findItemByName("sourceType");
    ASSERT_NE(type, -1);
    EXPECT_TRUE(actions.choiceValues(type).empty());
    view->loadChoicesNotice(type);  // the Events tab is not selected: the Data list is asked
    view->onSetActiveTab(3);
    view->loadChoices(type, actions);
    EXPECT_FALSE(actions.choiceValues(type).empty());
}

}  // namespace zv::properties::test

namespace zv::properties::test {

namespace {

// Counts the events of one outgoing interface by dispid.
class Counter {
public:
    void watch(IUnknown* source, const IID& events)
    {
        ASSERT_EQ(connection_.connect(source, events,
                                      [this](DISPID id, std::vector<Variant>& args) {
                                          ++counts[id];
                                          if (!args.empty()) last[id] = args.back().toUtf8();
                                          return S_OK;
                                      }),
                  S_OK);
    }
    std::map<DISPID, int> counts;
    std::map<DISPID, std::string> last;

private:
    zv::EventConnection connection_;
};

}  // namespace

TEST_F(EventsTest, EditAndDeleteRegenerateByModeAndSide)
{
    ComPtr<IZVPage> list = page("Products/List.zvp");
    Counter pageEvents, documentEvents;
    pageEvents.watch(list.get(), uuidof<_IPageEvents>());
    ComPtr<IZVDocument> document;
    ASSERT_EQ(list->get_Document(document.put()), S_OK);
    documentEvents.watch(document.get(), uuidof<_IDocumentEvents>());

    // Edit opens the server code of the page at the action's block.
    TreeItem beforeShow = item(server, "Before Show");
    view->events().selectEventItem(tree.children(beforeShow).front());
    view->events().onEventsCommand(cmdEdit);
    EXPECT_EQ(documentEvents.counts[zv::om::dispid::GotoBlock], 1);
    EXPECT_EQ(documentEvents.last[zv::om::dispid::GotoBlock], "7");
    LONG mode = 0;
    list->get_Mode(&mode);
    EXPECT_EQ(mode, zvModeCode);
    EXPECT_TRUE(view->ready());

    // A client action deleted while the server code is shown: no regeneration.
    TreeItem onClick = item(client, "On Click");
    view->events().selectEventItem(onClick);
    view->events().onEventsCommand(cmdAddCustomCode);  // adds, then edits: the page moves to its HTML view
    list->put_Mode(zvModeCode);
    int before = pageEvents.counts[zv::om::dispid::RefreshPageView];
    view->events().selectEventItem(tree.children(onClick).front());
    view->events().onEventsCommand(cmdDelete);
    EXPECT_EQ(pageEvents.counts[zv::om::dispid::RefreshPageView], before);
    // A server action deleted while the server code is shown: regenerated.
    view->events().selectEventItem(tree.children(beforeShow).front());
    view->events().onEventsCommand(cmdDelete);
    EXPECT_EQ(pageEvents.counts[zv::om::dispid::RefreshPageView], before + 1);
    expectInSync("Before Show", "BeforeShow");
}

}  // namespace zv::properties::test
