/*
 * Builds the command table at compile time from short row builders, one per target, and answers it
 * whole or by command number. Each builder fixes the fields its target never uses: an engine row
 * has no view number, and a frame row is always enabled and reports no code. A row written out in
 * full therefore marks a command that mixes them. Lookups scan the rows in order, so the first row
 * holding a number wins.
 */
#include "commandtable.h"

#include <algorithm>
#include <array>

#include "shell/commandids.h"
#include "shell/shellcodes.h"

namespace zv::shell {

namespace {

using T = Target;
using A = Action;
using E = EnableRule;
using C = CheckRule;
using V = ViewArg;

// An engine row: the action runs on the engine and a failure is reported with code; it has no
// number, no check and no page.
constexpr CommandRow engine(int id, Action a, EnableRule e, int code)
{
    return {id, T::Engine, a, 0, e, 0, C::None, V::None, code, nullptr};
}

// A dialog row: page is the dialog's path under the components folder. enableNumber is read only
// by the View rule, as the Insert Table row uses it, and stays 0 for the others.
constexpr CommandRow dialog(int id, Action a, const char* page, EnableRule e, int32_t enableNumber = 0)
{
    return {id, T::Dialog, a, 0, e, enableNumber, C::None, V::None, 0, page};
}

// A view row: one view number is both sent and asked for its status, so the command is enabled and
// checked by what the view says of that same command; e.g. Bold sends view::Bold and is checked
// when view::Bold's status is 7.
constexpr CommandRow viewCmd(int id, int32_t number, CheckRule c = C::None, ViewArg arg = V::None)
{
    return {id, T::View, A::None, number, E::View, number, c, arg, 0, nullptr};
}

// A frame row: always enabled; number is the pane or toolbar that TogglePane or ToggleToolBar acts
// on and that the Pane or ToolBar check rule reads.
constexpr CommandRow frame(int id, Action a, int32_t number = 0, CheckRule c = C::None)
{
    return {id, T::Frame, a, number, E::Always, 0, c, V::None, 0, nullptr};
}

// Class template argument deduction makes this a std::array of CommandRow sized by its rows, in
// menu order. The rows written in full differ from their builders. Close sends no view number and
// is enabled by an active page. F10 sends the 16-bit 0, is enabled by an active page and reports
// with the Publish Page code, as Live Page does. The colour rows send the Set number but take
// their enabling from the Get number.
constexpr std::array kTable{
    // Engine commands.
    engine(ID_FILE_NEW, A::NewPage, E::Always, kCodeNewPage),
    engine(ID_FILE_OPEN, A::OpenPage, E::Always, kCodeOpenPage),
    engine(ID_FILE_NEW_PROJECT, A::NewProject, E::Always, kCodeNewProject),
    engine(ID_FILE_OPEN_PROJECT, A::OpenProject, E::Always, kCodeOpenProject),
    engine(ID_FILE_CLOSE_PROJECT, A::CloseProject, E::ProjectOpen, kCodeCloseProject),
    engine(ID_FILE_SAVEALL, A::SaveAll, E::Always, kCodeSaveAll),
    engine(ID_FILE_SAVE_AS, A::SavePageAs, E::Page, kCodeSavePageAs),
    engine(ID_PROJECT_RENAME, A::RenameProject, E::ProjectOpen, kCodeRenameProject),
    engine(ID_PROJECT_PUBLISH, A::PublishProject, E::ProjectOpen, kCodePublishProject),
    engine(ID_PROJECT_PUBLISHPAGE, A::PublishPage, E::Page, kCodePublishPage),
    engine(ID_PROJECT_LIVEPAGE, A::LivePage, E::Page, kCodePublishPage),
    engine(ID_PROJECT_SYNC, A::Sync, E::Page, kCodeSync),
    engine(ID_APP_ABOUT, A::About, E::Always, kCodeAbout),
    // Dialog pages.
    dialog(ID_PROJECT_SETTINGS, A::ProjectDialog, "\\Dialogs\\Project\\project.html", E::ProjectOpen),
    dialog(ID_TOOLS_OPTIONS, A::ProjectDialog, "\\Dialogs\\Options\\Options.html", E::Always),
    dialog(ID_TOOLS_THEMES, A::ProjectDialog, "\\Dialogs\\Themes\\Themes.html", E::Always),
    dialog(ID_PROJECT_CHANGETHEME, A::ProjectDialog, "\\Dialogs\\Project\\ChangeTheme.html", E::ProjectOpen),
    dialog(ID_TABLE_INSERTTABLE, A::InsertTableDialog, "\\Dialogs\\HTML\\Table\\TableWizard.html", E::View,
           view::InsertTable),
    // Page view commands.
    viewCmd(ID_FILE_SAVE, view::Save),
    CommandRow{ID_FILE_CLOSE, T::View, A::ClosePage, 0, E::Page, 0, C::None, V::None, 0, nullptr},
    viewCmd(ID_EDIT_UNDO, view::Undo),
    viewCmd(ID_EDIT_REDO, view::Redo),
    viewCmd(ID_EDIT_CUT, view::Cut),
    viewCmd(ID_EDIT_COPY, view::Copy),
    viewCmd(ID_EDIT_PASTE, view::Paste),
    viewCmd(ID_EDIT_DELETE, view::Delete),
    viewCmd(ID_EDIT_SELECTALL, view::SelectAll),
    viewCmd(ID_EDIT_FIND, view::FindText),
    viewCmd(ID_EDIT_FINDNEXT, view::FindNext),
    viewCmd(ID_EDIT_REPLACE, view::Replace),
    viewCmd(ID_EDIT_GOTO, view::GoTo),
    viewCmd(ID_TABLE_INSERTROW, view::InsertRow),
    viewCmd(ID_TABLE_DELETEROWS, view::DeleteRows),
    viewCmd(ID_TABLE_INSERTCOL, view::InsertCol),
    viewCmd(ID_TABLE_DELETECOLS, view::DeleteCols),
    viewCmd(ID_TABLE_INSERTCELL, view::InsertCell),
    viewCmd(ID_TABLE_DELETECELLS, view::DeleteCells),
    viewCmd(ID_TABLE_MERGECELLS, view::MergeCells),
    viewCmd(ID_TABLE_SPLITCELL, view::SplitCell),
    viewCmd(ID_FORMAT_BOLD, view::Bold, C::View),
    viewCmd(ID_FORMAT_ITALIC, view::Italic, C::View),
    viewCmd(ID_FORMAT_UNDERLINE, view::Underline, C::View),
    viewCmd(ID_FORMAT_NUMBERS, view::OrderList, C::View),
    viewCmd(ID_FORMAT_BULLETS, view::UnorderList, C::View),
    viewCmd(ID_FORMAT_OUTDENT, view::Outdent),
    viewCmd(ID_FORMAT_INDENT, view::Indent),
    viewCmd(ID_FORMAT_LEFT, view::JustifyLeft, C::View),
    viewCmd(ID_FORMAT_CENTER, view::JustifyCenter, C::View),
    viewCmd(ID_FORMAT_RIGHT, view::JustifyRight, C::View),
    viewCmd(ID_POSITION_ABSOLUTE, view::MakeAbsolute, C::View),
    viewCmd(ID_POSITION_LOCK, view::LockElement, C::View),
    viewCmd(ID_POSITION_SNAPTOGRID, view::SnapToGrid, C::View, V::ToggleChecked),
    viewCmd(ID_VIEW_SHOWBORDERS, view::ShowBorders, C::View, V::ToggleChecked),
    viewCmd(ID_VIEW_REVEALTAGS, view::RevealTags, C::View, V::ToggleChecked),
    viewCmd(ID_WEB_BACK, view::Back),
    viewCmd(ID_WEB_FORWARD, view::Forward),
    viewCmd(ID_WEB_STOP, view::Stop),
    viewCmd(ID_WEB_REFRESH, view::Refresh),
    viewCmd(ID_WEB_GO, view::Navigate, C::None, V::AddressText),
    CommandRow{ID_VIEW_F10, T::View, A::None, view::F10, E::Page, 0, C::None, V::ShortZero, kCodePublishPage, nullptr},
    // The colour buttons: their main parts send the colour (CCommandRouter::onColor).
    CommandRow{ID_FORMAT_FORECOLOR, T::View, A::None, view::SetForeColor, E::View, view::GetForeColor, C::None, V::None,
               0, nullptr},
    CommandRow{ID_FORMAT_BACKCOLOR, T::View, A::None, view::SetBackColor, E::View, view::GetBackColor, C::None, V::None,
               0, nullptr},
    // Frame commands.
    frame(ID_VIEW_PROJECTEXPLORER, A::TogglePane, kPaneProjectExplorer, C::Pane),
    frame(ID_VIEW_PROPERTIES, A::TogglePane, kPaneProperties, C::Pane),
    frame(ID_VIEW_TOOLBOX, A::TogglePane, kPaneToolbox, C::Pane),
    frame(ID_VIEW_MESSAGES, A::TogglePane, kPaneMessages, C::Pane),
    frame(ID_VIEW_TB_STANDARD, A::ToggleToolBar, kBarStandard, C::ToolBar),
    frame(ID_VIEW_TB_TABLE, A::ToggleToolBar, kBarTable, C::ToolBar),
    frame(ID_VIEW_TB_FORMATTING, A::ToggleToolBar, kBarFormatting, C::ToolBar),
    frame(ID_VIEW_TB_POSITIONING, A::ToggleToolBar, kBarPositioning, C::ToolBar),
    frame(ID_VIEW_TB_WEBBAR, A::ToggleToolBar, kBarWebBar, C::ToolBar),
    frame(ID_VIEW_STATUS_BAR, A::ToggleStatusBar),
    frame(ID_VIEW_CUSTOMIZE, A::CustomizeToolBars),
    frame(ID_APP_EXIT, A::Exit),
    frame(ID_HELP_FINDER, A::Help),
    frame(ID_NEXT_PANE, A::Nothing),
    frame(ID_PREV_PANE, A::Nothing),
};

}  // namespace

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const CommandRow> commandTable() { return kTable; }

const CommandRow* findCommand(int id)
{
    // A linear scan over the rows, run for every command and every state update.
    auto it = std::find_if(kTable.begin(), kTable.end(), [id](const CommandRow& r) { return r.id == id; });
    // The pointer points into the static array, so callers may keep it.
    return it == kTable.end() ? nullptr : &*it;
}

}  // namespace zv::shell
