#pragma once
// Command, bar and pane numbers of the main frame: the menu, the toolbars, the
// accelerator table, the status bar and the command router all use these; the
// page view's command numbers and status values under the names the router uses.

#include <cstdint>

#include "common/zvviews.h"

namespace zv::shell {

enum CommandId : int {
    // Framework numbers.
    ID_FILE_NEW = 57600,        // New Page
    ID_FILE_OPEN = 57601,       // Open Page
    ID_FILE_CLOSE = 57602,      // Close Page
    ID_FILE_SAVE = 57603,       // Save Page
    ID_FILE_SAVE_AS = 57604,    // Save Page As
    ID_FILE_PRINT = 57607,      // accelerator only; nobody handles it
    ID_FILE_MRU_FIRST = 57616,  // recent projects 57616 to 57625
    ID_FILE_MRU_LAST = 57625,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_FIND = 57636,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_REPLACE = 57641,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_STATUS_BAR = 59393,

    // The shell's own.
    ID_VIEW_CUSTOMIZE = 200,
    ID_PROJECT_SYNC = 21448,
    ID_FORMAT_FORECOLOR = 21449,
    ID_FORMAT_BACKCOLOR = 21450,
    ID_TABLE_INSERTTABLE = 24967,
    ID_TABLE_INSERTROW = 24968,
    ID_TABLE_DELETEROWS = 24969,
    ID_TABLE_INSERTCOL = 24970,
    ID_TABLE_DELETECOLS = 24971,
    ID_TABLE_INSERTCELL = 24972,
    ID_TABLE_DELETECELLS = 24973,
    ID_TABLE_MERGECELLS = 24974,
    ID_TABLE_SPLITCELL = 24975,
    ID_VIEW_REVEALTAGS = 24985,
    ID_VIEW_SHOWBORDERS = 24986,
    ID_FORMAT_FONT = 24987,
    ID_PROJECT_SETTINGS = 32771,
    ID_TOOLS_OPTIONS = 32772,
    ID_FILE_NEW_PROJECT = 32773,
    ID_FILE_OPEN_PROJECT = 32774,
    ID_FILE_CLOSE_PROJECT = 32775,
    ID_VIEW_PROJECTEXPLORER = 32778,
    ID_VIEW_PROPERTIES = 32779,
    ID_VIEW_TOOLBOX = 32780,
    ID_VIEW_MESSAGES = 32783,
    ID_TOOLS_THEMES = 32784,
    ID_EDIT_DELETE = 32786,
    ID_EDIT_SELECTALL = 32787,
    ID_DROPDOWN = 32789,  // the drop-down part of a split button
    ID_FORMAT_SIZE = 32790,
    ID_FORMAT_STYLE = 32791,
    ID_FILE_SAVEALL = 32794,
    ID_EDIT_GOTO = 32796,
    ID_PROJECT_PUBLISH = 32798,
    ID_WEB_BACK = 32799,
    ID_WEB_FORWARD = 32800,
    ID_WEB_ADDRESS = 32801,
    ID_WEB_GO = 32802,
    ID_WEB_STOP = 32803,
    ID_WEB_REFRESH = 32804,
    ID_VIEW_TB_STANDARD = 32805,
    ID_VIEW_TB_FORMATTING = 32806,
    ID_VIEW_TB_TABLE = 32808,
    ID_VIEW_TB_WEBBAR = 32809,
    ID_LANGUAGE_FIRST = 32810,  // languages 32810 to 32824
    ID_LANGUAGE_LAST = 32824,
    ID_FORMAT_BOLD = 32825,
    ID_FORMAT_LEFT = 32826,
    ID_FORMAT_CENTER = 32827,
    ID_FORMAT_UNDERLINE = 32828,
    ID_FORMAT_ITALIC = 32829,
    ID_FORMAT_RIGHT = 32830,
    ID_FORMAT_OUTDENT = 32831,
    ID_FORMAT_INDENT = 32832,
    ID_FORMAT_BULLETS = 32833,
    ID_FORMAT_NUMBERS = 32834,
    ID_POSITION_SNAPTOGRID = 32836,
    ID_POSITION_ABSOLUTE = 32837,
    ID_POSITION_LOCK = 32838,
    ID_PROJECT_PUBLISHPAGE = 32839,
    ID_VIEW_TB_POSITIONING = 59146,
    ID_PROJECT_RENAME = 59147,
    ID_EDIT_FINDNEXT = 59148,
    ID_PROJECT_LIVEPAGE = 59149,
    ID_PROJECT_CHANGETHEME = 59150,
    ID_VIEW_F10 = 59151,
};

// How many languages the Language menu can offer before its numbers would reach Bold.
inline constexpr int kMaxLanguages = ID_LANGUAGE_LAST - ID_LANGUAGE_FIRST + 1;
inline constexpr int kMaxRecentProjects = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;

// The toolbars.
enum ToolBarId : int {
    kBarStandard = 59402,
    kBarPositioning = 59403,
    kBarFormatting = 59404,
    kBarTable = 59405,
    kBarWebBar = 59406,
};

// The docking panes.
enum PaneId : int {
    kPaneProperties = 1001,
    kPaneToolbox = 1002,
    kPaneProjectExplorer = 1003,
    kPaneMessages = 1004,
};

// The status bar and its panes, left to right.
inline constexpr int kStatusBarId = 59393;
enum StatusPane : int {
    kStatusMessage = 0,   // 59143, stretched
    kStatusPosition = 1,  // 59142, "Ln 1, Col 1"
    kStatusOvertype = 2,  // 59145, "OVR"
};

// The idle prompt's timer.
inline constexpr int kIdleTimerId = 1004;
inline constexpr int kIdlePromptMs = 5000;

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
