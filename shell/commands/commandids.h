#pragma once
// The shell's command numbers (menu, toolbars, accelerators), the page view's
// command numbers and status values, and the numbers of the toolbars, panes and
// toolbar controls they act on. The frame and the command router share them.

#include <cstdint>

#include "common/zvviews.h"

namespace zv::shell {

namespace cmd {
enum : int {
    // File
    NewPage = 57600,
    OpenPage = 57601,
    ClosePage = 57602,
    SavePage = 57603,
    SavePageAs = 57604,
    Print = 57607,  // in the accelerator table; nothing handles it
    NewProject = 32773,
    OpenProject = 32774,
    CloseProject = 32775,
    SaveAll = 32794,
    RenameProject = 59147,
    PublishProject = 32798,
    PublishPage = 32839,
    LivePage = 59149,
    Sync = 21448,
    Exit = 57665,
    // Recent projects: RecentFirst .. RecentFirst + 9.
    RecentFirst = 57616,
    RecentLast = 57625,
    // Edit
    Undo = 57643,
    Redo = 57644,
    Cut = 57635,
    Copy = 57634,
    Paste = 57637,
    Delete = 32786,
    SelectAll = 32787,
    Find = 57636,
    FindNext = 59148,
    Replace = 57641,
    GoTo = 32796,
    // Table
    InsertTable = 24967,
    InsertRow = 24968,
    DeleteRows = 24969,
    InsertColumn = 24970,
    DeleteColumns = 24971,
    InsertCell = 24972,
    DeleteCells = 24973,
    MergeCells = 24974,
    SplitCell = 24975,
    // Format
    Bold = 32825,
    Italic = 32829,
    Underline = 32828,
    Numbers = 32834,
    Bullets = 32833,
    DecreaseIndent = 32831,
    IncreaseIndent = 32832,
    AlignLeft = 32826,
    AlignCenter = 32827,
    AlignRight = 32830,
    TextColor = 21449,
    BackColor = 21450,
    StyleCombo = 32791,
    FontCombo = 24987,
    SizeCombo = 32790,
    DropDown = 32789,  // the drop-down part of every split button
    // Positioning
    SnapToGrid = 32836,
    AbsolutePosition = 32837,
    LockPosition = 32838,
    // View
    ShowBorders = 24986,
    RevealTags = 24985,
    ViewExplorer = 32778,
    ViewProperties = 32779,
    ViewToolbox = 32780,
    ViewMessages = 32783,
    ViewStandard = 32805,
    ViewFormatting = 32806,
    ViewTable = 32808,
    ViewWebBar = 32809,
    ViewPositioning = 59146,
    ViewStatusBar = 59393,
    CustomizeToolbars = 200,
    NextPane = 57680,
    PreviousPane = 57681,
    // Web Bar
    Back = 32799,
    Forward = 32800,
    Address = 32801,
    Go = 32802,
    Stop = 32803,
    Refresh = 32804,
    // Tools
    Settings = 32771,
    Options = 32772,
    Themes = 32784,
    ChangeTheme = 59150,
    // Languages: LanguageFirst .. LanguageLast (Bold follows the last).
    LanguageFirst = 32810,
    LanguageLast = 32824,
    // Help
    HelpTopics = 57667,
    About = 57664,
    // F10, sent to the page view.
    ViewF10 = 59151,
};
}  // namespace cmd

// How many languages the Language menu can offer before its numbers would reach Bold.
inline constexpr int kMaxLanguages = cmd::LanguageLast - cmd::LanguageFirst + 1;
inline constexpr int kMaxRecentProjects = cmd::RecentLast - cmd::RecentFirst + 1;

// Toolbars.
namespace bar {
enum : int {
    Standard = 59402,
    Positioning = 59403,
    Formatting = 59404,
    Table = 59405,
    WebBar = 59406,
};
}  // namespace bar

// Docking panes.
namespace pane {
enum : int {
    Properties = 1001,
    Toolbox = 1002,
    ProjectExplorer = 1003,
    Messages = 1004,
};
}  // namespace pane

// Controls inside the toolbars, and the one notification the frame acts upon.
namespace control {
enum : int {
    Font = 129,
    Size = 130,
    Style = 131,
    Address = 133,
};
inline constexpr int kNotifyEnter = 513;
}  // namespace control

// The page view's command numbers (common/zvviews.h) under the names the router uses.
namespace view {
enum : int32_t {
    Bold = DECMD_BOLD,
    Copy = DECMD_COPY,
    Cut = DECMD_CUT,
    Delete = DECMD_DELETE,
    DeleteCells = DECMD_DELETECELLS,
    DeleteCols = DECMD_DELETECOLS,
    DeleteRows = DECMD_DELETEROWS,
    FindText = DECMD_FINDTEXT,
    GetBackColor = DECMD_GETBACKCOLOR,
    GetBlockFmt = DECMD_GETBLOCKFMT,
    GetBlockFmtNames = DECMD_GETBLOCKFMTNAMES,
    GetFontName = DECMD_GETFONTNAME,
    GetFontSize = DECMD_GETFONTSIZE,
    GetForeColor = DECMD_GETFORECOLOR,
    Indent = DECMD_INDENT,
    InsertCell = DECMD_INSERTCELL,
    InsertCol = DECMD_INSERTCOL,
    InsertRow = DECMD_INSERTROW,
    InsertTable = DECMD_INSERTTABLE,
    Italic = DECMD_ITALIC,
    JustifyCenter = DECMD_JUSTIFYCENTER,
    JustifyLeft = DECMD_JUSTIFYLEFT,
    JustifyRight = DECMD_JUSTIFYRIGHT,
    LockElement = DECMD_LOCK_ELEMENT,
    MakeAbsolute = DECMD_MAKE_ABSOLUTE,
    MergeCells = DECMD_MERGECELLS,
    OrderList = DECMD_ORDERLIST,
    Outdent = DECMD_OUTDENT,
    Paste = DECMD_PASTE,
    Redo = DECMD_REDO,
    SelectAll = DECMD_SELECTALL,
    SetBackColor = DECMD_SETBACKCOLOR,
    SetBlockFmt = DECMD_SETBLOCKFMT,
    SetFontName = DECMD_SETFONTNAME,
    SetFontSize = DECMD_SETFONTSIZE,
    SetForeColor = DECMD_SETFORECOLOR,
    SplitCell = DECMD_SPLITCELL,
    Underline = DECMD_UNDERLINE,
    Undo = DECMD_UNDO,
    UnorderList = DECMD_UNORDERLIST,
    Replace = VIEWCMD_REPLACE,
    GoTo = VIEWCMD_GOTO,
    GetUrl = VIEWCMD_GETURL,
    Stop = VIEWCMD_STOP,
    Navigate = VIEWCMD_NAVIGATE,
    Refresh = VIEWCMD_REFRESH,
    Back = VIEWCMD_BACK,
    Forward = VIEWCMD_FORWARD,
    ShowBorders = VIEWCMD_SHOWBORDERS,
    RevealTags = VIEWCMD_REVEALTAGS,
    SnapToGrid = VIEWCMD_SNAPTOGRID,
    ReadOnly = VIEWCMD_READONLY,
    Overtype = VIEWCMD_OVERTYPE,
    Save = VIEWCMD_SAVE,
    FindNext = VIEWCMD_FINDNEXT,
    F10 = VIEWCMD_F10,
};

// What the view's QueryStatus answers: 3, 7 and 11 mean enabled, only 7 checked.
enum : int32_t {
    StatusNotSupported = DECMDF_NOTSUPPORTED,
    StatusDisabled = DECMDF_DISABLED,
    StatusEnabled = DECMDF_ENABLED,
    StatusLatched = DECMDF_LATCHED,
    StatusNinched = DECMDF_NINCHED,
};

inline constexpr bool statusEnabled(int32_t s) { return zvViewStatusEnabled(s); }
inline constexpr bool statusChecked(int32_t s) { return zvViewStatusChecked(s); }
}  // namespace view

}  // namespace zv::shell
