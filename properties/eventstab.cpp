/*
 * Drives the Events tab. The tree has a Server root followed by a Client root, one item under each
 * root for every schema event definition, and under each event one item per engine action. An
 * action item's data is its 1-based position in the event's actions collection. serverEvents_ and
 * clientEvents_ map event items to event names, and most operations find the engine object from a
 * tree item through its root, the event name and that index. Selecting an action fills the
 * actions_ property list from the action's definition. The add, delete, edit, move and move-to
 * commands change the engine first, then patch or rebuild the affected tree items so that the
 * indices stay aligned, with ready_ cleared by FlagGuard while they work.
 */
#include "eventstab.h"

#include "comhelp.h"
#include "common/zvschema.h"
#include "propertydef.h"
#include "rowrules.h"

namespace zv::properties {

namespace {

// Null when object is no IZVObject or reports no schema that answers ISchemaObject.
ComPtr<ISchemaObject> schemaOf(IDispatch* object)
{
    ComPtr<IZVObject> obj = qi<IZVObject>(object);
    ComPtr<IDispatch> schema;
    if (obj) obj->get_Schema(schema.put());
    return qi<ISchemaObject>(schema.get());
}

}  // namespace

CEventsTab::CEventsTab(IViewFrame& frame, PropertyList& actions, IEventsTree& tree, const ComPtr<IDispatch>& shown,
                       const ComPtr<IZVApplication>& app, bool& ready, Translate tr)
    : frame_(frame), actions_(actions), tree_(tree), shown_(shown), app_(app), ready_(ready), tr_(std::move(tr))
{}

// The name maps are keyed by tree items, so they are emptied together with the tree to drop
// handles that no longer exist.
void CEventsTab::clearTree()
{
    tree_.clear();
    serverEvents_.clear();
    clientEvents_.clear();
}

int CEventsTab::levelOf(TreeItem item) const
{
    int level = -1;
    // Counts the item and each of its ancestors, starting from -1, so a null item gives -1 and a
    // root gives 0.
    for (TreeItem i = item; i; i = tree_.parent(i)) ++level;
    return level;  // 0 root, 1 event, 2 action
}

bool CEventsTab::isClientItem(TreeItem item) const
{
    // An item is on the client side only when its root is the last of at least two roots, which
    // matches fillEventsTree inserting Client after Server. With a single root, every item counts
    // as server.
    TreeItem root = item;
    while (tree_.parent(root)) root = tree_.parent(root);
    std::vector<TreeItem> roots = tree_.children(0);
    return root && roots.size() > 1 && root == roots.back();
}

std::string CEventsTab::eventName(TreeItem eventItem, bool client) const
{
    // Empty when the item is not a recorded event of that side, such as an action item or an event
    // of the other side.
    const auto& map = client ? clientEvents_ : serverEvents_;
    auto it = map.find(eventItem);
    return it == map.end() ? std::string() : it->second;
}

TreeItem CEventsTab::eventItemOf(TreeItem item) const
{
    // Maps an action to its event and an event to itself; roots and null give 0.
    int level = levelOf(item);
    if (level == 2) return tree_.parent(item);
    return level == 1 ? item : 0;
}

ComPtr<IZVEvents> CEventsTab::sideEvents(bool client) const
{
    ComPtr<IZVComponent> c = qi<IZVComponent>(shown_.get());
    ComPtr<IZVEvents> events;
    if (c) (client ? c->get_ClientEvents(events.put()) : c->get_ServerEvents(events.put()));
    return events;
}

// Rebuilds the whole tree, so nothing stays selected; the buttons are disabled first to match.
void CEventsTab::fillEventsTree(IZVObject* object)
{
    for (int cmd : {cmdAddAction, cmdDelete, cmdMoveUp, cmdMoveDown}) frame_.enableButton(cmd, false);
    clearTree();
    TreeItem server = tree_.insert(0, "Server", 0);
    TreeItem client = tree_.insert(0, "Client", 0);
    ComPtr<ISchemaObject> schema = schemaOf(object);
    ComPtr<IZVComponent> component = qi<IZVComponent>(object);
    // Every event the schema defines gets an item, whether or not the component holds it yet. Only
    // events the component already has get their actions listed and are expanded. A failed
    // get_Item ends that side's list, and a definition that is no ISchemaEvent is skipped.
    for (bool isClient : {false, true}) {
        ComPtr<ISchemaElements> defs;
        if (schema) (isClient ? schema->get_ClientEvents(defs.put()) : schema->get_ServerEvents(defs.put()));
        LONG n = 0;
        if (defs) defs->get_Count(&n);
        ComPtr<IZVEvents> events;
        if (component)
            (isClient ? component->get_ClientEvents(events.put()) : component->get_ServerEvents(events.put()));
        for (LONG i = 1; i <= n; ++i) {
            Variant item;
            if (FAILED(defs->get_Item(i, &item))) break;
            ComPtr<ISchemaEvent> def = qi<ISchemaEvent>(dispatchOf(item).get());
            if (!def) continue;
            Bstr name, caption;
            def->get_Name(&name);
            def->get_Caption(&caption);
            TreeItem eventItem = tree_.insert(isClient ? client : server, u8(caption), 0);
            (isClient ? clientEvents_ : serverEvents_)[eventItem] = u8(name);
            ComPtr<IZVEvent> event;
            if (events) events->get_Item(Variant(name), event.put());
            if (event) {
                addActionItems(event.get(), eventItem);
                tree_.expand(eventItem);
            }
        }
    }
    tree_.expand(server);
    tree_.expand(client);
}

void CEventsTab::addActionItems(IZVEvent* event, TreeItem item)
{
    ComPtr<IZVActions> actions;
    if (event) event->get_Actions(actions.put());
    if (actions) {
        LONG n = 0;
        actions->get_Count(&n);
        // Tree data is the 1-based index i. A failed item is skipped without renumbering, so later
        // items keep their collection positions.
        for (LONG i = 1; i <= n; ++i) {
            ComPtr<IZVAction> action;
            if (FAILED(actions->get_Item(i, action.put())) || !action) continue;
            Bstr caption;
            action->get_Caption(&caption);
            tree_.insert(item, u8(caption), i);
        }
    }
    actions_.redraw();
}

void CEventsTab::onEventsSelChanging()
{
    // Commits an open edit before the rows are cleared, so the typed value reaches the action
    // still shown instead of being lost.
    actions_.commitEdit();
    actions_.deleteAllItems();
}

void CEventsTab::selectEventItem(TreeItem item)
{
    onEventsSelChanging();
    // Refreshes from tree_.selected() rather than from item, so the panel matches what the tree
    // actually selected.
    tree_.select(item);
    onEventSelected(tree_.selected());
}

void CEventsTab::onEventSelected(TreeItem item)
{
    // Buttons and rows are reset every time. A root or an empty selection shows only empty help.
    // An event enables Add and shows its schema description. An action also enables Delete,
    // enables Move Up or Move Down where a sibling exists in that direction, and lists its
    // property rows.
    for (int cmd : {cmdAddAction, cmdDelete, cmdMoveUp, cmdMoveDown}) frame_.enableButton(cmd, false);
    actions_.deleteAllItems();
    int level = item ? levelOf(item) : 0;
    if (!item || level == 0) {
        actions_.setHelpText("");
        return;
    }
    frame_.enableButton(cmdAddAction, true);
    const bool client = isClientItem(item);
    if (level == 1) {
        std::string text;
        // The description comes only from shown_'s schema when shown_ is a component; otherwise
        // the help is empty.
        if (ComPtr<ISchemaObject> schema = schemaOf(qi<IZVComponent>(shown_.get()).get())) {
            ComPtr<ISchemaEvent> def;
            Bstr name(eventName(item, client));
            (client ? schema->get_ClientEvent(name, def.put()) : schema->get_ServerEvent(name, def.put()));
            Bstr description;
            if (def) def->get_Description(&description);
            text = u8(description);
        }
        actions_.setHelpText(text);
        return;
    }
    frame_.enableButton(cmdDelete, true);
    frame_.enableButton(cmdMoveUp, tree_.prevSibling(item) != 0);
    frame_.enableButton(cmdMoveDown, tree_.nextSibling(item) != 0);
    std::optional<SelectedActionInfo> sel = selectedAction();
    if (!sel) return;
    addActionRows(sel->action.get());
}

void CEventsTab::addActionRows(IZVAction* action)
{
    ComPtr<IDispatch> defDisp;
    action->get_Definition(defDisp.put());
    ComPtr<ISchemaAction> def = qi<ISchemaAction>(defDisp.get());
    Bstr help;
    if (def) def->get_Description(&help);
    actions_.setHelpText(u8(help));
    ComPtr<ISchemaElements> properties;
    if (def) def->get_Properties(properties.put());
    LONG n = 0;
    if (properties) properties->get_Count(&n);
    for (LONG i = 1; i <= n; ++i) {
        Variant item;
        if (FAILED(properties->get_Item(i, &item))) break;
        std::optional<PropertyDef> p = PropertyDef::read(item);
        // Hidden properties and entries that PropertyDef::read rejects get no row; a failed
        // get_Item ends the list.
        if (!p || !p->visible) continue;
        int row = actions_.insertChildItem(-1, p->caption, p->kind());
        // Boolean combos and lists get True/False choices built here, preceded by a blank choice
        // when the property is not required.
        if ((p->type == zvPropCombo || p->type == zvPropList) && p->dataType == zvDTBoolean) {
            if (!p->required) actions_.addChoice(row, "", "");
            actions_.addChoice(row, "True", "True");
            actions_.addChoice(row, "False", "False");
            actions_.setChoicesLoaded(row, true);
        }
        Bstr value;
        action->get_Attribute(Bstr(p->name), &value);
        p->setAttributes(actions_, row);
        // An unset attribute of a check property shows as No; other rows show the attribute text.
        actions_.setItemValue(row, value.isNull() && p->type == zvPropCheck ? std::string("No") : u8(value));
        actions_.setItemHelp(row, p->description);
    }
    actions_.redraw();
}

std::optional<SelectedActionInfo> CEventsTab::selectedAction()
{
    ComPtr<IZVComponent> component = qi<IZVComponent>(shown_.get());
    TreeItem item = tree_.selected();
    // Finds the engine action through the side's events, the parent event's name and the item's
    // index. Gives nullopt when shown_ is not a component, the selection is not an action, or any
    // lookup fails.
    if (!component || !item || levelOf(item) != 2) return std::nullopt;
    TreeItem eventItem = tree_.parent(item);
    const bool client = isClientItem(item);
    ComPtr<IZVEvents> events = sideEvents(client);
    ComPtr<IZVEvent> event;
    if (events) events->get_Item(Variant(eventName(eventItem, client)), event.put());
    ComPtr<IZVActions> actions;
    if (event) event->get_Actions(actions.put());
    ComPtr<IZVAction> action;
    if (actions) actions->get_Item(tree_.data(item), action.put());
    if (!action) return std::nullopt;
    return SelectedActionInfo{action, event, client};
}

void CEventsTab::onEventsDblClk()
{
    TreeItem item = tree_.selected();
    // Roots ignore double-clicks. On an event only the commit happens, because editAction acts on
    // action items alone.
    if (!item || levelOf(item) == 0) return;
    actions_.commitEdit();
    onEventsCommand(cmdEdit);
}

std::string CEventsTab::eventsTip(int command)
{
    switch (command) {
    case cmdAddAction: return tr_("PW_EVENTS_MENU_ADD1");
    case cmdDelete: return tr_("PW_EVENTS_MENU_5");
    case cmdMoveUp: return tr_("PW_EVENTS_MENU_2");
    case cmdMoveDown: return tr_("PW_EVENTS_MENU_3");
    default: return {};
    }
}

std::vector<MenuEntry> CEventsTab::addMenu()
{
    return {{cmdAddAction, tr_("PW_EVENTS_MENU_ADD1")}, {cmdAddCustomCode, tr_("PW_EVENTS_MENU_ADD2")}};
}

std::vector<MenuEntry> CEventsTab::contextMenu(TreeItem item)
{
    int level = item ? levelOf(item) : 0;
    if (!item || level == 0) return {};
    if (level == 1) return addMenu();
    const bool client = isClientItem(item);
    const std::string own = eventName(tree_.parent(item), client);
    MenuEntry moveTo{0, tr_("PW_EVENTS_MENU_4")};
    ComPtr<ISchemaObject> schema = schemaOf(shown_.get());
    ComPtr<ISchemaElements> defs;
    if (schema) (client ? schema->get_ClientEvents(defs.put()) : schema->get_ServerEvents(defs.put()));
    LONG n = 0;
    if (defs) defs->get_Count(&n);
    // With fewer than two definitions there is no other event to move to, so the submenu holds
    // only the (none) entry.
    if (n < 2) {
        moveTo.submenu.push_back({0, "(none)", false});
    } else {
        // Ids are 1010 plus the 1-based definition index, capped at cmdMoveToLast, and
        // onMoveToEvent turns them back into indices: the third definition gets 1013 and is
        // fetched again as item 3. The action's own event is left out.
        for (LONG i = 1; i <= n && i <= cmdMoveToLast - 1010; ++i) {
            Variant v;
            if (FAILED(defs->get_Item(i, &v))) break;
            ComPtr<ISchemaEvent> def = qi<ISchemaEvent>(dispatchOf(v).get());
            if (!def) continue;
            Bstr name, caption;
            def->get_Name(&name);
            if (u8(name) == own) continue;
            def->get_Caption(&caption);
            moveTo.submenu.push_back({int(1010 + i), u8(caption)});
        }
    }
    return {{cmdEdit, tr_("PW_EVENTS_MENU_1"), true, true},
            {},
            {cmdMoveUp, tr_("PW_EVENTS_MENU_2"), tree_.prevSibling(item) != 0},
            {cmdMoveDown, tr_("PW_EVENTS_MENU_3"), tree_.nextSibling(item) != 0},
            {},
            moveTo,
            {},
            {cmdDelete, tr_("PW_EVENTS_MENU_5")}};
}

void CEventsTab::onViewKeyDown(int key)
{
    if (key == 46 && tree_.isVisible()) onEventsCommand(cmdDelete);
}

// Ids not listed here are ignored, including the move-to ids, which go through onMoveToEvent.
void CEventsTab::onEventsCommand(int command)
{
    switch (command) {
    case cmdAddAction: addAction(false); break;
    case cmdAddCustomCode: addAction(true); break;
    case cmdDelete: deleteAction(); break;
    case cmdEdit: editAction(); break;
    case cmdMoveUp: moveAction(true); break;
    case cmdMoveDown: moveAction(false); break;
    default: break;
    }
}

void CEventsTab::addAction(bool custom)
{
    TreeItem item = tree_.selected();
    // The target is the selected event, or the parent of a selected action. With a root or no
    // selection nothing happens.
    TreeItem eventItem = item ? eventItemOf(item) : 0;
    if (!shown_ || !eventItem) return;
    const bool client = isClientItem(eventItem);
    // The engine tells of the new event and action while they are made, and a selection
    // the dialog's loop lets through would show another object: the tree is brought up
    // to date here, so its items must not be rebuilt under this command.
    FlagGuard busy(ready_, false);
    // Custom code skips the dialog and always adds General / Custom Code. A cancelled dialog adds
    // nothing.
    ActionChoice choice{"General", "Custom Code"};
    if (!custom) {
        std::optional<ActionChoice> chosen = frame_.chooseAction(client ? "client" : "server");
        if (!chosen) return;
        choice = *chosen;
    }
    ComPtr<IZVEvents> events = sideEvents(client);
    if (!events) return;
    const std::string name = eventName(eventItem, client);
    ComPtr<IZVEvent> event;
    events->get_Item(Variant(name), event.put());
    // An event the component does not hold yet is created here, when its first action is added.
    if (!event) events->Add(Bstr(name), Bstr(client ? "Client" : "Server"), event.put());
    if (!event) return;
    ComPtr<IZVActions> actions;
    event->get_Actions(actions.put());
    if (!actions) return;
    ComPtr<IZVAction> action;
    {
        // adding_ is set only around the engine's Add and is restored before the tree is touched.
        FlagGuard adding(adding_, true);
        actions->Add(Bstr(choice.name), Bstr(choice.category), action.put());
    }
    if (!action) return;
    LONG count = 0;
    actions->get_Count(&count);
    // The index is the collection's count after Add, which takes the new action as the last one.
    // Selecting it fills the rows, and for custom code the editor then opens at once.
    TreeItem added = tree_.insert(eventItem, choice.name, count);
    tree_.expand(eventItem);
    selectEventItem(added);
    if (custom) onEventsCommand(cmdEdit);
}

ComPtr<IZVPage> CEventsTab::pageOfShown() const
{
    ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get());
    if (!obj) return nullptr;
    // Gives shown_ itself if it is a page, otherwise the nearest page among its ancestors. The
    // walk stops with null at a missing parent, at the project, or at a parent that is no
    // IZVObject.
    if (ComPtr<IZVPage> page = qi<IZVPage>(obj.get())) return page;
    ComPtr<IZVProject> project;
    obj->get_Project(project.put());
    ComPtr<IZVObject> current = obj;
    while (current) {
        ComPtr<IDispatch> parent;
        current->get_Parent(parent.put());
        if (!parent || (project && IsSameObject(parent.get(), project.get()))) return nullptr;
        if (ComPtr<IZVPage> page = qi<IZVPage>(parent.get())) return page;
        current = qi<IZVObject>(parent.get());
    }
    return nullptr;
}

void CEventsTab::deleteAction()
{
    FlagGuard busy(ready_, false);
    // Buttons and rows are cleared before the checks, so a refused delete also leaves them
    // cleared.
    for (int cmd : {cmdDelete, cmdMoveUp, cmdMoveDown}) frame_.enableButton(cmd, false);
    actions_.deleteAllItems();
    TreeItem item = tree_.selected();
    if (!item || levelOf(item) != 2 || !qi<IZVComponent>(shown_.get())) return;
    const bool client = isClientItem(item);
    TreeItem eventItem = tree_.parent(item);
    const std::string name = eventName(eventItem, client);
    ComPtr<IZVEvents> events = sideEvents(client);
    ComPtr<IZVEvent> event;
    if (events) events->get_Item(Variant(name), event.put());
    if (!event) return;
    ComPtr<IZVActions> actions;
    event->get_Actions(actions.put());
    // Any result other than S_OK leaves the tree untouched.
    if (!actions || actions->Remove(tree_.data(item)) != S_OK) return;
    actions_.deleteAllItems();
    // The event is selected before its children go, so the selection never rests on a removed
    // item. The children are then rebuilt from the engine because every later action moves down
    // one index: removing 2 of 3 turns the old 3 into 2.
    selectEventItem(eventItem);
    for (TreeItem child : tree_.children(eventItem)) tree_.remove(child);
    addActionItems(event.get(), eventItem);
    LONG count = 0;
    actions->get_Count(&count);
    // An event left with no actions is removed from the engine. Its tree item stays, since every
    // schema event has one.
    if (count == 0) events->Remove(Bstr(name));
    if (ComPtr<IZVPage> page = pageOfShown()) {
        LONG mode = 0;
        page->get_Mode(&mode);
        // A page is regenerated only when its mode shows the affected side: code mode for server
        // actions, design or HTML mode for client ones. Without a page, the project is regenerated
        // only if its common files are open.
        if ((mode == zvModeCode && !client) || ((mode == zvModeDesign || mode == zvModeHTML) && client))
            page->generate();
    } else if (ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get())) {
        ComPtr<IZVProject> project;
        obj->get_Project(project.put());
        VARIANT_BOOL open = VARIANT_FALSE;
        if (project) project->get_CommonFilesOpen(&open);
        if (open) project->generate();
    }
}

void CEventsTab::editAction()
{
    FlagGuard busy(ready_, false);
    TreeItem item = tree_.selected();
    if (!item || levelOf(item) != 2) return;
    ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get());
    if (!obj) return;
    ComPtr<IZVProject> project;
    obj->get_Project(project.put());
    ComPtr<IZVPage> page = pageOfShown();
    const long index = tree_.data(item);
    // Without a page, the action is taken as a server action of the project's own events. It is
    // located in the common files document, which is opened first, or regenerated if already open.
    if (!page) {
        if (!project) return;
        const std::string name = eventName(tree_.parent(item), false);
        VARIANT_BOOL open = VARIANT_FALSE;
        project->get_CommonFilesOpen(&open);
        if (open)
            project->generate();
        else
            project->OpenCommonFiles();
        ComPtr<IZVDocument> document;
        project->get_CommonFilesDocument(document.put());
        ComPtr<IZVEvents> events;
        ComPtr<IZVEvent> event;
        ComPtr<IZVActions> actions;
        ComPtr<IZVAction> action;
        project->get_ServerEvents(events.put());
        if (events) events->get_Item(Variant(name), event.put());
        if (event) event->get_Actions(actions.put());
        if (actions) actions->get_Item(index, action.put());
        if (!document || !action) return;
        Bstr id;
        action->get_Attribute(Bstr("id"), &id);
        document->GotoAction(Bstr::empty(), id);
        return;
    }
    const bool client = isClientItem(item);
    ComPtr<IZVDocument> document;
    page->get_Document(document.put());
    ComPtr<IZVEvents> events = sideEvents(client);
    ComPtr<IZVEvent> event;
    ComPtr<IZVActions> actions;
    ComPtr<IZVAction> action;
    if (events) events->get_Item(Variant(eventName(tree_.parent(item), client)), event.put());
    if (event) event->get_Actions(actions.put());
    if (actions) actions->get_Item(index, action.put());
    if (!document || !action) return;
    Bstr id;
    action->get_Attribute(Bstr("id"), &id);
    // A client action is shown on its page in HTML mode after the page is regenerated.
    if (client) {
        if (app_) app_->ShowPage(page.get(), zvModeHTML);
        page->generate();
        page->ShowClientAction(id);
        return;
    }
    Bstr path;
    page->get_Path(&path);
    ComPtr<IZVPages> pages;
    if (project) project->get_Pages(pages.put());
    ComPtr<IZVPage> opened;
    // The page is opened by path through the project's pages first. A page already in code mode is
    // regenerated instead of being shown again.
    if (pages) pages->Open(path, opened.put());
    LONG mode = 0;
    page->get_Mode(&mode);
    if (mode == zvModeCode)
        page->generate();
    else if (app_)
        app_->ShowPage(page.get(), zvModeCode);
    document->GotoAction(Bstr::empty(), id);
}

void CEventsTab::moveAction(bool up)
{
    TreeItem item = tree_.selected();
    if (!item || levelOf(item) != 2) return;
    const bool client = isClientItem(item);
    TreeItem eventItem = tree_.parent(item);
    const long i = tree_.data(item);
    TreeItem neighbour = up ? tree_.prevSibling(item) : tree_.nextSibling(item);
    if (!neighbour) return;
    FlagGuard busy(ready_, false);  // the engine's notice of the swap must not rebuild the tree
    ComPtr<IZVEvents> events = sideEvents(client);
    ComPtr<IZVEvent> event;
    if (events) events->get_Item(Variant(eventName(eventItem, client)), event.put());
    if (!event) return;
    ComPtr<IZVActions> actions;
    event->get_Actions(actions.put());
    // Up swaps positions i-1 and i, down swaps i and i+1. If the engine refuses, the tree is left
    // as it was.
    if (!actions || actions->Swap(up ? i - 1 : i, up ? i : i + 1) != S_OK) return;
    actions_.deleteAllItems();
    std::string text = tree_.text(item);
    if (text.size() > 254) text.resize(254);
    // The tree mirrors the swap: the neighbour takes index i and the item is reinserted beside it
    // with the other index. With actions 1, 2, 3 and 3 moved up, the engine swaps 2 and 3, old
    // item 2 gets data 3, and the moved item goes after item 1 with data 2. kFirst is used when
    // there is no earlier sibling.
    tree_.setData(neighbour, i);
    TreeItem after = up ? tree_.prevSibling(neighbour) : neighbour;
    tree_.remove(item);
    TreeItem moved = tree_.insert(eventItem, text, up ? i - 1 : i + 1, after ? after : IEventsTree::kFirst);
    selectEventItem(moved);
}

void CEventsTab::onMoveToEvent(int command)
{
    // Accepts only the ids contextMenu builds, from 1011 to cmdMoveToLast, and turns them back
    // into 1-based schema indices.
    if (command <= 1010 || command > cmdMoveToLast) return;
    TreeItem item = tree_.selected();
    if (!item || levelOf(item) != 2) return;
    FlagGuard busy(ready_, false);  // the copy and the removal are notified while the tree is updated
    const bool client = isClientItem(item);
    const std::string text = tree_.text(item);
    const long i = tree_.data(item);
    TreeItem sourceItem = tree_.parent(item);
    const std::string sourceName = eventName(sourceItem, client);
    ComPtr<ISchemaObject> schema = schemaOf(shown_.get());
    ComPtr<ISchemaElements> defs;
    if (schema) (client ? schema->get_ClientEvents(defs.put()) : schema->get_ServerEvents(defs.put()));
    Variant v;
    if (!defs || FAILED(defs->get_Item(command - 1010, &v))) return;
    ComPtr<ISchemaEvent> def = qi<ISchemaEvent>(dispatchOf(v).get());
    if (!def) return;
    Bstr targetName;
    def->get_Name(&targetName);
    ComPtr<IZVEvents> events = sideEvents(client);
    if (!events) return;
    ComPtr<IZVEvent> target, source;
    events->get_Item(Variant(targetName), target.put());
    // The target event is created if the component does not hold it yet.
    if (!target) events->Add(targetName, Bstr(client ? "Client" : "Server"), target.put());
    events->get_Item(Variant(Bstr(sourceName)), source.put());
    if (!target || !source) return;
    ComPtr<IZVActions> targetActions, sourceActions;
    target->get_Actions(targetActions.put());
    source->get_Actions(sourceActions.put());
    ComPtr<IZVAction> action;
    if (sourceActions) sourceActions->get_Item(i, action.put());
    // The action is copied before anything is removed, so a failed copy leaves both the engine and
    // the tree unchanged.
    if (!action || !targetActions || action->CopyTo(target.get()) != S_OK) return;
    tree_.remove(item);
    TreeItem targetItem = 0;
    const auto& map = client ? clientEvents_ : serverEvents_;
    // The target's tree item is found by name among the events under the same root. If none
    // matches, the copy is made but no item is inserted or selected.
    for (TreeItem e : tree_.children(tree_.parent(sourceItem))) {
        auto it = map.find(e);
        if (it != map.end() && it->second == u8(targetName)) {
            targetItem = e;
            break;
        }
    }
    LONG count = 0;
    targetActions->get_Count(&count);
    // The index is the target's count after the copy, which takes the copy as its last action.
    TreeItem moved = targetItem ? tree_.insert(targetItem, text, count) : 0;
    sourceActions->Remove(i);
    // The source's items are rebuilt from the engine after the removal, since every action after i
    // moves down one index.
    for (TreeItem child : tree_.children(sourceItem)) tree_.remove(child);
    addActionItems(source.get(), sourceItem);
    if (moved) {
        tree_.expand(targetItem);
        selectEventItem(moved);
    }
}

}  // namespace zv::properties
