#pragma once
// CEventsTab: the Events tab of the properties window. The tree of the shown
// component's events and actions, the action list of the selected action, and
// the commands that add, remove, reorder, move and open actions. An action
// item's number is always its position in the engine's actions of its event.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/zvom.h"
#include "eventstree.h"
#include "platform/com/comptr.h"
#include "proplist.h"
#include "viewframe.h"

namespace zv::properties {

// One entry of a popup menu: a command, a separator (command 0), or a submenu.
struct MenuEntry {
    MenuEntry() = default;
    MenuEntry(int c, std::string t, bool e = true, bool d = false)
        : command(c), text(std::move(t)), enabled(e), isDefault(d)
    {}
    int command = 0;
    std::string text;
    bool enabled = true;
    bool isDefault = false;
    std::vector<MenuEntry> submenu;
};

// The action selected in the events tree, with its event and side.
struct SelectedActionInfo {
    ComPtr<IZVAction> action;
    ComPtr<IZVEvent> event;
    bool client = false;
};

class CEventsTab {
public:
    using Translate = std::function<std::string(const char*)>;
    // shown, app and ready are the view's: the object it shows, the engine's application
    // and the flag the commands hold clear while the engine tells of their changes.
    CEventsTab(IViewFrame& frame, PropertyList& actions, IEventsTree& tree, const ComPtr<IDispatch>& shown,
               const ComPtr<IZVApplication>& app, bool& ready, Translate tr);
    CEventsTab(const CEventsTab&) = delete;
    CEventsTab& operator=(const CEventsTab&) = delete;

    void fillEventsTree(IZVObject* object);
    // Empties the tree (no object shown).
    void clearTree();
    void onEventsSelChanging();
    void onEventSelected(TreeItem item);
    // Selection by the logic itself: the two handlers run around it.
    void selectEventItem(TreeItem item);
    void onEventsDblClk();
    std::string eventsTip(int command);
    std::vector<MenuEntry> contextMenu(TreeItem item);
    std::vector<MenuEntry> addMenu();
    void onEventsCommand(int command);
    void onMoveToEvent(int command);
    void onViewKeyDown(int key);
    std::string eventName(TreeItem eventItem, bool client) const;
    bool isClientItem(TreeItem item) const;
    std::optional<SelectedActionInfo> selectedAction();
    // An action is being added: the engine's notice of it is not to rebuild the tree.
    bool adding() const { return adding_; }

private:
    ComPtr<IZVEvents> sideEvents(bool client) const;
    void addAction(bool custom);
    void deleteAction();
    void editAction();
    void moveAction(bool up);
    void addActionItems(IZVEvent* event, TreeItem item);
    void addActionRows(IZVAction* action);
    ComPtr<IZVPage> pageOfShown() const;
    TreeItem eventItemOf(TreeItem item) const;
    int levelOf(TreeItem item) const;

    IViewFrame& frame_;
    PropertyList& actions_;
    IEventsTree& tree_;
    const ComPtr<IDispatch>& shown_;
    const ComPtr<IZVApplication>& app_;
    bool& ready_;
    Translate tr_;
    bool adding_ = false;
    std::map<TreeItem, std::string> serverEvents_, clientEvents_;
};

}  // namespace zv::properties
