#pragma once
// The frame's resources: the main menu (128), the command strings ("prompt\n
// tip", from which the status-bar prompts and the tooltips come), the
// accelerator table (128), the five toolbars and the fixed texts.

#include <string_view>
#include <vector>

namespace zv::shell {

struct MenuEntry {
    std::string_view text;         // "" with no command and no items: a separator
    int command = 0;               // 0 for a popup
    std::vector<MenuEntry> items;  // a popup's items

    bool isSeparator() const { return text.empty() && command == 0 && items.empty(); }
    bool isPopup() const { return !items.empty(); }
};

// Menu 128: the menu bar's popups, in order.
const std::vector<MenuEntry>& mainMenu();

// "prompt\ntip"; "" for a command without a string.
std::string_view commandString(int command);
// Every command that has a string, in ascending order.
std::vector<int> commandsWithStrings();

// Accelerator table 128; keys in Qt's portable key-sequence text.
struct Accelerator {
    std::string_view keys;
    int command;
};
const std::vector<Accelerator>& acceleratorTable();

// The toolbars in the order they are created.
inline constexpr int kSeparator = 0;
struct ToolBarDef {
    int id;
    std::string_view name;     // the bar's fixed title ("Standard")
    std::vector<int> buttons;  // command numbers; kSeparator between groups
    int dockedNextTo;          // the bar this one follows on its line; 0: a line of its own
    bool shown;
};
const std::vector<ToolBarDef>& toolBarDefs();
const ToolBarDef* toolBarDef(int id);

// The Customize dialog's button groups, in its order.
const std::vector<int>& customizeGroups();

// The application's title (string 132) and the texts with fixed keys.
inline constexpr std::string_view kAppTitle = "ZorvaneStudio";
inline constexpr std::string_view kIdlePromptKey = "SB_ForHelpPressF1";
inline constexpr std::string_view kIdlePromptText = "For Help, press F1";
inline constexpr std::string_view kRestartKey = "ZVS_RESTART";

}  // namespace zv::shell
