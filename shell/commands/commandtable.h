#pragma once
// The table of every command the shell handles: where it goes (the engine, a
// dialog page, the page view or the frame), what it sends, which rule enables
// it, what puts a check mark on it and which code reports its failure.

#include <cstdint>
#include <span>

namespace zv::shell {

enum class Target { Engine, Dialog, View, Frame };

enum class EnableRule {
    Always,
    View,         // the view's status of enableNumber is 3, 7 or 11
    ProjectOpen,  // the project's state is 2, 3, 10 or 11
    Page,         // the pages collection has an active page
};

enum class CheckRule {
    None,
    View,     // the view's status of enableNumber is 7
    Pane,     // the pane `number` is shown
    ToolBar,  // the toolbar `number` is shown
};

// What a view command sends with its number.
enum class ViewArg {
    None,           // a missing argument
    ToggleChecked,  // VARIANT_BOOL: the opposite of the checked state
    AddressText,    // the address box's text
    ShortZero,      // the 16-bit integer 0
};

// What an engine, dialog or frame command does.
enum class Action {
    None,
    // engine
    NewPage,
    OpenPage,
    NewProject,
    OpenProject,
    CloseProject,
    SaveAll,
    SavePageAs,
    RenameProject,
    PublishProject,
    PublishPage,
    LivePage,
    Sync,
    About,
    // dialog pages: argument 1 the project, or for InsertTableDialog the project's active page
    ProjectDialog,
    InsertTableDialog,
    // view
    ClosePage,
    // frame
    TogglePane,
    ToggleToolBar,
    ToggleStatusBar,
    CustomizeToolBars,
    Exit,
    Help,
    Nothing,
};

struct CommandRow {
    int id;
    Target target;
    Action action;
    int32_t number;  // view command number, pane or toolbar; 0 for none
    EnableRule enable;
    int32_t enableNumber;  // the view number the View rules query
    CheckRule check;
    ViewArg arg;
    int errorCode;     // 0: failures are not reported with a code of this command
    const char* page;  // dialog page, relative to the components folder
};

// Every row, in menu order.
std::span<const CommandRow> commandTable();
// The row of a command number; null for numbers the table does not hold.
const CommandRow* findCommand(int id);

}  // namespace zv::shell
