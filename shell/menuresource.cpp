/*
 * Holds the program's static interface tables: the main menu tree, the strings of the commands,
 * the keyboard accelerators, the toolbar layouts and the order of the toolbar groups. Each table
 * is a function-local static, built on its first call and returned by reference, so pointers and
 * string views into it stay valid until exit. Lookups go through commandString and toolBarDef.
 * commandString folds the Language command range and the Recent Projects command range onto one
 * shared string each. toolBarDef searches the toolbar layouts by id.
 */
#include "menuresource.h"

#include <algorithm>
#include <map>

#include "commandids.h"

namespace zv::shell {

namespace {

// A command item with no children. Its text may carry an ampersand before the mnemonic letter and,
// after a tab, the key shown beside it, as the Save Page item does with Ctrl+S.
MenuEntry item(std::string_view text, int command) { return MenuEntry{text, command, {}}; }
// A popup carries command 0 and takes its children by value; the vector is moved into the entry
// rather than copied.
MenuEntry popup(std::string_view text, std::vector<MenuEntry> items) { return MenuEntry{text, 0, std::move(items)}; }
// An entry built with no values stands for a separator line.
MenuEntry separator() { return MenuEntry{}; }

// Each command's string is two parts split by a newline: a longer sentence first, then a short
// name, as "Copy the Selection" and "Copy" for ID_EDIT_COPY. The map is keyed by command id, so
// iterating it runs in ascending id order. Of the recent-project range only ID_FILE_MRU_FIRST has
// an entry here; commandString maps the rest of that range onto it.
const std::map<int, std::string_view>& strings()
{
    static const std::map<int, std::string_view> s = {
        {ID_FILE_NEW, "New Page\nNew"},
        {ID_FILE_OPEN, "Open Page\nOpen"},
        {ID_FILE_CLOSE, "Close the Page\nClose Page"},
        {ID_FILE_SAVE, "Save the Page\nSave"},
        {ID_FILE_SAVE_AS, "Save the Page under a New Name\nSave Page As"},
        {ID_FILE_MRU_FIRST, "Open this Project\nRecent Project"},
        {ID_EDIT_COPY, "Copy the Selection\nCopy"},
        {ID_EDIT_CUT, "Cut the Selection\nCut"},
        {ID_EDIT_FIND, "Find Text\nFind"},
        {ID_EDIT_PASTE, "Insert the Clipboard Contents\nPaste"},
        {ID_EDIT_REPLACE, "Replace Text\nReplace"},
        {ID_EDIT_UNDO, "Undo the Last Action\nUndo"},
        {ID_EDIT_REDO, "Redo the Last Undone Action\nRedo"},
        {ID_APP_ABOUT, "About Zorvane Studio\nAbout"},
        {ID_APP_EXIT, "Quit Zorvane Studio\nExit"},
        {ID_HELP_FINDER, "Help Topics\nHelp"},
        {ID_VIEW_STATUS_BAR, "Show or Hide the Status Bar\nStatus Bar"},
        {ID_VIEW_CUSTOMIZE, "Customize the Toolbars\nCustomize"},
        {ID_PROJECT_SYNC, "Synchronize the Page with its Components\nSync"},
        {ID_FORMAT_FORECOLOR, "Set the Text Color\nText Color"},
        {ID_FORMAT_BACKCOLOR, "Set the Text Background\nBackground Color"},
        {ID_TABLE_INSERTTABLE, "Insert a Table\nInsert Table"},
        {ID_TABLE_INSERTROW, "Insert a Row\nInsert Row"},
        {ID_TABLE_DELETEROWS, "Delete the Selected Rows\nDelete Rows"},
        {ID_TABLE_INSERTCOL, "Insert a Column\nInsert Column"},
        {ID_TABLE_DELETECOLS, "Delete the Selected Columns\nDelete Columns"},
        {ID_TABLE_INSERTCELL, "Insert a Cell\nInsert Cell"},
        {ID_TABLE_DELETECELLS, "Delete the Selected Cells\nDelete Cells"},
        {ID_TABLE_MERGECELLS, "Merge the Selected Cells\nMerge Cells"},
        {ID_TABLE_SPLITCELL, "Split the Cell\nSplit Cell"},
        {ID_VIEW_REVEALTAGS, "Show or Hide the Tags\nReveal Tags"},
        {ID_VIEW_SHOWBORDERS, "Show or Hide the Borders\nShow Borders"},
        {ID_FORMAT_FONT, "Font of the Selection\nFont"},
        {ID_PROJECT_SETTINGS, "Project Settings\nSettings"},
        {ID_TOOLS_OPTIONS, "Options of Zorvane Studio\nOptions"},
        {ID_FILE_NEW_PROJECT, "New Project\nNew Project"},
        {ID_FILE_OPEN_PROJECT, "Open Project\nOpen Project"},
        {ID_FILE_CLOSE_PROJECT, "Close the Project\nClose Project"},
        {ID_VIEW_PROJECTEXPLORER, "Show or Hide the Project Explorer\nProject Explorer"},
        {ID_VIEW_PROPERTIES, "Show or Hide the Properties\nProperties"},
        {ID_VIEW_TOOLBOX, "Show or Hide the Toolbox\nToolbox"},
        {ID_VIEW_MESSAGES, "Show or Hide the Messages\nMessages"},
        {ID_TOOLS_THEMES, "Themes\nThemes"},
        {ID_EDIT_DELETE, "Delete the Selection\nDelete"},
        {ID_EDIT_SELECTALL, "Select Everything\nSelect All"},
        {ID_FORMAT_SIZE, "Font Size of the Selection\nFont Size"},
        {ID_FORMAT_STYLE, "Paragraph Style\nStyle"},
        {ID_FILE_SAVEALL, "Save All\nSave All"},
        {ID_EDIT_GOTO, "Go to a Line\nGo To"},
        {ID_PROJECT_PUBLISH, "Publish the Project\nPublish Project"},
        {ID_WEB_BACK, "Go Back\nBack"},
        {ID_WEB_FORWARD, "Go Forward\nForward"},
        {ID_WEB_ADDRESS, "Address\nAddress"},
        {ID_WEB_GO, "Go to the Address\nGo"},
        {ID_WEB_STOP, "Stop Loading\nStop"},
        {ID_WEB_REFRESH, "Reload the Page\nRefresh"},
        {ID_VIEW_TB_STANDARD, "Show or Hide the Standard Toolbar\nStandard"},
        {ID_VIEW_TB_FORMATTING, "Show or Hide the Formatting Toolbar\nFormatting"},
        {ID_VIEW_TB_TABLE, "Show or Hide the Table Toolbar\nTable"},
        {ID_VIEW_TB_WEBBAR, "Show or Hide the Web Bar\nWeb Bar"},
        {ID_VIEW_TB_POSITIONING, "Show or Hide the Positioning Toolbar\nPositioning"},
        {ID_FORMAT_BOLD, "Bold\nBold"},
        {ID_FORMAT_LEFT, "Align Left\nAlign Left"},
        {ID_FORMAT_CENTER, "Center\nCenter"},
        {ID_FORMAT_UNDERLINE, "Underline\nUnderline"},
        {ID_FORMAT_ITALIC, "Italic\nItalic"},
        {ID_FORMAT_RIGHT, "Align Right\nAlign Right"},
        {ID_FORMAT_OUTDENT, "Decrease Indent\nDecrease Indent"},
        {ID_FORMAT_INDENT, "Increase Indent\nIncrease Indent"},
        {ID_FORMAT_BULLETS, "Bulleted List\nBullets"},
        {ID_FORMAT_NUMBERS, "Numbered List\nNumbering"},
        {ID_POSITION_SNAPTOGRID, "Snap to Grid\nSnap to Grid"},
        {ID_POSITION_ABSOLUTE, "Absolute Positioning\nAbsolute Positioning"},
        {ID_POSITION_LOCK, "Lock the Position\nLock Position"},
        {ID_PROJECT_PUBLISHPAGE, "Publish the Page\nPublish Page"},
        {ID_PROJECT_RENAME, "Rename the Project\nRename Project"},
        {ID_EDIT_FINDNEXT, "Find the Next Match\nFind Next"},
        {ID_PROJECT_LIVEPAGE, "Publish the Page and Open it in the Browser\nLive Page"},
        {ID_PROJECT_CHANGETHEME, "Change the Theme of the Project\nChange Theme"},
    };
    return s;
}

// The language items share one string.
constexpr std::string_view kLanguageString = "Use this Language from the Next Start\nLanguage";

}  // namespace

// The menu bar's tree, with the top buttons in display order; ZVMenuBar builds its popups from it.
// These popup texts are what ZVMenuBar::submenu compares against, so renaming "&Language" or
// "Recent &Projects" changes what a lookup by that text finds. Each of those two popups holds just
// one item here, ID_LANGUAGE_FIRST and ID_FILE_MRU_FIRST.
const std::vector<MenuEntry>& mainMenu()
{
    // clang-format off
    static const std::vector<MenuEntry> menu = {
        popup("&File",
              {popup("&New", {item("&Page ...\tCtrl+N", ID_FILE_NEW), item("P&roject ...", ID_FILE_NEW_PROJECT)}),
               popup("&Open", {item("&Page ...\tCtrl+O", ID_FILE_OPEN), item("P&roject ...", ID_FILE_OPEN_PROJECT)}),
               separator(),
               item("&Close Page\tCtrl+F4", ID_FILE_CLOSE),
               item("Close Pro&ject", ID_FILE_CLOSE_PROJECT),
               separator(),
               item("&Save Page\tCtrl+S", ID_FILE_SAVE),
               item("Save Page &As...", ID_FILE_SAVE_AS),
               item("Save A&ll", ID_FILE_SAVEALL),
               separator(),
               item("Rena&me Project...", ID_PROJECT_RENAME),
               separator(),
               popup("Recent &Projects", {item("Recent Project", ID_FILE_MRU_FIRST)}),
               separator(),
               item("E&xit", ID_APP_EXIT)}),
        popup("&Edit",
              {item("&Undo\tCtrl+Z", ID_EDIT_UNDO),
               item("&Redo\tCtrl+Shift+Z", ID_EDIT_REDO),
               separator(),
               item("Cu&t\tCtrl+X", ID_EDIT_CUT),
               item("&Copy\tCtrl+C", ID_EDIT_COPY),
               item("&Paste\tCtrl+V", ID_EDIT_PASTE),
               item("&Delete", ID_EDIT_DELETE),
               separator(),
               item("Select &All", ID_EDIT_SELECTALL),
               separator(),
               item("&Find...\tCtrl+F", ID_EDIT_FIND),
               item("Find &Next", ID_EDIT_FINDNEXT),
               item("R&eplace...\tCtrl+H", ID_EDIT_REPLACE),
               item("&Go To...\tCtrl+G", ID_EDIT_GOTO)}),
        popup("&View",
              {item("&Project Explorer", ID_VIEW_PROJECTEXPLORER),
               item("P&roperties", ID_VIEW_PROPERTIES),
               item("&Toolbox", ID_VIEW_TOOLBOX),
               item("&Messages", ID_VIEW_MESSAGES),
               separator(),
               popup("Tool&bars",
                     {item("&Standard", ID_VIEW_TB_STANDARD),
                      item("&Formatting", ID_VIEW_TB_FORMATTING),
                      item("&Table", ID_VIEW_TB_TABLE),
                      item("&Positioning", ID_VIEW_TB_POSITIONING),
                      item("&Web Bar", ID_VIEW_TB_WEBBAR),
                      separator(),
                      item("&Customize...", ID_VIEW_CUSTOMIZE)}),
               item("&Status Bar", ID_VIEW_STATUS_BAR),
               separator(),
               item("Show &Borders", ID_VIEW_SHOWBORDERS),
               item("Reveal T&ags\tCtrl+/", ID_VIEW_REVEALTAGS)}),
        popup("F&ormat",
              {item("&Bold", ID_FORMAT_BOLD),
               item("&Italic", ID_FORMAT_ITALIC),
               item("&Underline", ID_FORMAT_UNDERLINE),
               separator(),
               item("Align &Left", ID_FORMAT_LEFT),
               item("&Center", ID_FORMAT_CENTER),
               item("Align &Right", ID_FORMAT_RIGHT),
               separator(),
               item("&Numbered List", ID_FORMAT_NUMBERS),
               item("Bulle&ted List", ID_FORMAT_BULLETS),
               item("&Decrease Indent", ID_FORMAT_OUTDENT),
               item("Incr&ease Indent", ID_FORMAT_INDENT),
               separator(),
               item("Absolute &Positioning", ID_POSITION_ABSOLUTE),
               item("Loc&k Position", ID_POSITION_LOCK),
               item("Snap to &Grid", ID_POSITION_SNAPTOGRID)}),
        popup("T&able",
              {item("&Insert Table...", ID_TABLE_INSERTTABLE),
               separator(),
               item("Insert &Row", ID_TABLE_INSERTROW),
               item("Insert &Column", ID_TABLE_INSERTCOL),
               item("Insert C&ell", ID_TABLE_INSERTCELL),
               separator(),
               item("&Delete Rows", ID_TABLE_DELETEROWS),
               item("Delete Co&lumns", ID_TABLE_DELETECOLS),
               item("Delete Cell&s", ID_TABLE_DELETECELLS),
               separator(),
               item("&Merge Cells", ID_TABLE_MERGECELLS),
               item("S&plit Cell", ID_TABLE_SPLITCELL)}),
        popup("&Project",
              {item("&Settings...", ID_PROJECT_SETTINGS),
               item("Change &Theme...", ID_PROJECT_CHANGETHEME),
               separator(),
               item("Publish &Project\tF9", ID_PROJECT_PUBLISH),
               item("Publish Pa&ge\tF8", ID_PROJECT_PUBLISHPAGE),
               item("&Live Page", ID_PROJECT_LIVEPAGE),
               separator(),
               item("S&ync", ID_PROJECT_SYNC)}),
        popup("&Tools",
              {item("&Options...", ID_TOOLS_OPTIONS),
               item("&Themes...", ID_TOOLS_THEMES),
               separator(),
               popup("&Language", {item("English", ID_LANGUAGE_FIRST)})}),
        popup("&Help", {item("&Help Topics", ID_HELP_FINDER), separator(),
                        item("&About Zorvane Studio...", ID_APP_ABOUT)}),
    };
    // clang-format on
    return menu;
}

// Looks up the string of a command. For example ID_FILE_MRU_FIRST + 3 falls in the recent-project
// range and returns the string of ID_FILE_MRU_FIRST, "Open this Project" and "Recent Project".
std::string_view commandString(int command)
{
    // The language range is checked first, so an id in it never reaches the map.
    if (command >= ID_LANGUAGE_FIRST && command <= ID_LANGUAGE_LAST) return kLanguageString;
    // Starts above ID_FILE_MRU_FIRST because that id has its own map entry. at() cannot throw
    // here, since that entry is in the map.
    if (command > ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST) return strings().at(ID_FILE_MRU_FIRST);
    auto it = strings().find(command);
    // An empty view for any id without an entry, such as the 0 that popups carry; callers must
    // treat it as no string.
    return it == strings().end() ? std::string_view() : it->second;
}

// The ids that have a string of their own: every map key plus ID_LANGUAGE_FIRST, which stands for
// the whole language range. The later language ids and recent-project ids are not listed, although
// commandString answers them.
std::vector<int> commandsWithStrings()
{
    std::vector<int> ids;
    for (const auto& [id, text] : strings()) ids.push_back(id);
    ids.push_back(ID_LANGUAGE_FIRST);
    // The map keys already come sorted; the sort only moves ID_LANGUAGE_FIRST, appended last, into
    // its place among them.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Keys written as text, each with its command. A command may have more than one key: Copy has
// Ctrl+C and Ctrl+Ins, Paste has Ctrl+V and Shift+Ins, Cut has Ctrl+X and Shift+Del, and Undo has
// Ctrl+Z and Alt+Backspace. The menu texts after a tab repeat several of these keys, so a changed
// key must be written in both tables.
const std::vector<Accelerator>& acceleratorTable()
{
    static const std::vector<Accelerator> table = {
        {"Ctrl+/", ID_VIEW_REVEALTAGS}, {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+F", ID_EDIT_FIND},
        {"Ctrl+G", ID_EDIT_GOTO},       {"Ctrl+H", ID_EDIT_REPLACE},     {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},       {"Ctrl+P", ID_FILE_PRINT},       {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+V", ID_EDIT_PASTE},      {"Alt+Backspace", ID_EDIT_UNDO}, {"Shift+Del", ID_EDIT_CUT},
        {"F10", ID_VIEW_F10},           {"Ctrl+F4", ID_FILE_CLOSE},      {"F8", ID_PROJECT_PUBLISHPAGE},
        {"F9", ID_PROJECT_PUBLISH},     {"Ctrl+Ins", ID_EDIT_COPY},      {"Shift+Ins", ID_EDIT_PASTE},
        {"Ctrl+X", ID_EDIT_CUT},        {"Ctrl+Z", ID_EDIT_UNDO},        {"Ctrl+Shift+Z", ID_EDIT_REDO},
    };
    return table;
}

// The five toolbars, each given by its id, its English name, its buttons as command ids, and two
// further fields in the order ToolBarDef declares them.
const std::vector<ToolBarDef>& toolBarDefs()
{
    // A short alias so separators read as _ in the button lists; each _ is kSeparator, not a
    // command.
    constexpr int _ = kSeparator;
    // clang-format off
    static const std::vector<ToolBarDef> bars = {
        {kBarStandard, "Standard",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVEALL, _, ID_EDIT_UNDO, ID_EDIT_REDO, _, ID_EDIT_CUT,
          ID_EDIT_COPY, ID_EDIT_PASTE, _, ID_PROJECT_SETTINGS, ID_PROJECT_SYNC, ID_PROJECT_PUBLISH,
          ID_PROJECT_PUBLISHPAGE, ID_PROJECT_LIVEPAGE, _, ID_VIEW_PROJECTEXPLORER, ID_VIEW_PROPERTIES, ID_VIEW_TOOLBOX,
          ID_VIEW_MESSAGES, _, ID_VIEW_SHOWBORDERS, ID_VIEW_REVEALTAGS},
         0, true},
        {kBarTable, "Table",
         {ID_TABLE_INSERTTABLE, _, ID_TABLE_INSERTROW, ID_TABLE_INSERTCOL, _, ID_TABLE_DELETEROWS, ID_TABLE_DELETECOLS,
          _, ID_TABLE_MERGECELLS, ID_TABLE_SPLITCELL},
         kBarStandard, true},
        {kBarFormatting, "Formatting",
         {ID_FORMAT_STYLE, ID_FORMAT_FONT, ID_FORMAT_SIZE, _, ID_FORMAT_BOLD, ID_FORMAT_ITALIC, ID_FORMAT_UNDERLINE, _,
          ID_FORMAT_NUMBERS, ID_FORMAT_BULLETS, ID_FORMAT_OUTDENT, ID_FORMAT_INDENT, _, ID_FORMAT_LEFT,
          ID_FORMAT_CENTER, ID_FORMAT_RIGHT, _, ID_FORMAT_FORECOLOR, ID_FORMAT_BACKCOLOR},
         0, true},
        {kBarPositioning, "Positioning", {ID_POSITION_SNAPTOGRID, ID_POSITION_ABSOLUTE, ID_POSITION_LOCK},
         kBarFormatting, false},
        {kBarWebBar, "Web Bar", {ID_WEB_BACK, ID_WEB_FORWARD, _, ID_WEB_STOP, ID_WEB_REFRESH, _, ID_WEB_ADDRESS, ID_WEB_GO},
         0, false},
    };
    // clang-format on
    return bars;
}

// A linear search of the toolbar layouts. The pointer refers into the static table and stays valid
// until exit; an unknown id gives null.
const ToolBarDef* toolBarDef(int id)
{
    for (const ToolBarDef& d : toolBarDefs())
        if (d.id == id) return &d;
    return nullptr;
}

const std::vector<int>& customizeGroups()
{
    // The order here is Standard, Positioning, Formatting, Table, Web Bar, which differs from
    // toolBarDefs, so a position in one list must not be used to index the other.
    static const std::vector<int> groups = {kBarStandard, kBarPositioning, kBarFormatting, kBarTable, kBarWebBar};
    return groups;
}

}  // namespace zv::shell
