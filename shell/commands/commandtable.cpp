#include "commandtable.h"

#include <algorithm>
#include <array>

#include "commandids.h"
#include "shell/shellcodes.h"

namespace zv::shell {

namespace {

using T = Target;
using A = Action;
using E = EnableRule;
using C = CheckRule;
using V = ViewArg;

constexpr CommandRow engine(int id, Action a, EnableRule e, int code)
{
    return {id, T::Engine, a, 0, e, 0, C::None, V::None, code, nullptr};
}

constexpr CommandRow dialog(int id, Action a, const char* page, EnableRule e, int32_t enableNumber = 0)
{
    return {id, T::Dialog, a, 0, e, enableNumber, C::None, V::None, 0, page};
}

constexpr CommandRow viewCmd(int id, int32_t number, CheckRule c = C::None, ViewArg arg = V::None)
{
    return {id, T::View, A::None, number, E::View, number, c, arg, 0, nullptr};
}

constexpr CommandRow frame(int id, Action a, int32_t number = 0, CheckRule c = C::None)
{
    return {id, T::Frame, a, number, E::Always, 0, c, V::None, 0, nullptr};
}

constexpr std::array kTable{
    // Engine commands.
    engine(cmd::NewPage, A::NewPage, E::Always, kCodeNewPage),
    engine(cmd::OpenPage, A::OpenPage, E::Always, kCodeOpenPage),
    engine(cmd::NewProject, A::NewProject, E::Always, kCodeNewProject),
    engine(cmd::OpenProject, A::OpenProject, E::Always, kCodeOpenProject),
    engine(cmd::CloseProject, A::CloseProject, E::ProjectOpen, kCodeCloseProject),
    engine(cmd::SaveAll, A::SaveAll, E::Always, kCodeSaveAll),
    engine(cmd::SavePageAs, A::SavePageAs, E::Page, kCodeSavePageAs),
    engine(cmd::RenameProject, A::RenameProject, E::ProjectOpen, kCodeRenameProject),
    engine(cmd::PublishProject, A::PublishProject, E::ProjectOpen, kCodePublishProject),
    engine(cmd::PublishPage, A::PublishPage, E::Page, kCodePublishPage),
    engine(cmd::LivePage, A::LivePage, E::Page, kCodePublishPage),
    engine(cmd::Sync, A::Sync, E::Page, kCodeSync),
    engine(cmd::About, A::About, E::Always, kCodeAbout),
    // Dialog pages.
    dialog(cmd::Settings, A::ProjectDialog, "\\Dialogs\\Project\\project.html", E::ProjectOpen),
    dialog(cmd::Options, A::ProjectDialog, "\\Dialogs\\Options\\Options.html", E::Always),
    dialog(cmd::Themes, A::ProjectDialog, "\\Dialogs\\Themes\\Themes.html", E::Always),
    dialog(cmd::ChangeTheme, A::ProjectDialog, "\\Dialogs\\Project\\ChangeTheme.html", E::ProjectOpen),
    dialog(cmd::InsertTable, A::InsertTableDialog, "\\Dialogs\\HTML\\Table\\TableWizard.html", E::View,
           view::InsertTable),
    // Page view commands.
    viewCmd(cmd::SavePage, view::Save),
    CommandRow{cmd::ClosePage, T::View, A::ClosePage, 0, E::Page, 0, C::None, V::None, 0, nullptr},
    viewCmd(cmd::Undo, view::Undo),
    viewCmd(cmd::Redo, view::Redo),
    viewCmd(cmd::Cut, view::Cut),
    viewCmd(cmd::Copy, view::Copy),
    viewCmd(cmd::Paste, view::Paste),
    viewCmd(cmd::Delete, view::Delete),
    viewCmd(cmd::SelectAll, view::SelectAll),
    viewCmd(cmd::Find, view::FindText),
    viewCmd(cmd::FindNext, view::FindNext),
    viewCmd(cmd::Replace, view::Replace),
    viewCmd(cmd::GoTo, view::GoTo),
    viewCmd(cmd::InsertRow, view::InsertRow),
    viewCmd(cmd::DeleteRows, view::DeleteRows),
    viewCmd(cmd::InsertColumn, view::InsertCol),
    viewCmd(cmd::DeleteColumns, view::DeleteCols),
    viewCmd(cmd::InsertCell, view::InsertCell),
    viewCmd(cmd::DeleteCells, view::DeleteCells),
    viewCmd(cmd::MergeCells, view::MergeCells),
    viewCmd(cmd::SplitCell, view::SplitCell),
    viewCmd(cmd::Bold, view::Bold, C::View),
    viewCmd(cmd::Italic, view::Italic, C::View),
    viewCmd(cmd::Underline, view::Underline, C::View),
    viewCmd(cmd::Numbers, view::OrderList, C::View),
    viewCmd(cmd::Bullets, view::UnorderList, C::View),
    viewCmd(cmd::DecreaseIndent, view::Outdent),
    viewCmd(cmd::IncreaseIndent, view::Indent),
    viewCmd(cmd::AlignLeft, view::JustifyLeft, C::View),
    viewCmd(cmd::AlignCenter, view::JustifyCenter, C::View),
    viewCmd(cmd::AlignRight, view::JustifyRight, C::View),
    viewCmd(cmd::AbsolutePosition, view::MakeAbsolute, C::View),
    viewCmd(cmd::LockPosition, view::LockElement, C::View),
    viewCmd(cmd::SnapToGrid, view::SnapToGrid, C::View, V::ToggleChecked),
    viewCmd(cmd::ShowBorders, view::ShowBorders, C::View, V::ToggleChecked),
    viewCmd(cmd::RevealTags, view::RevealTags, C::View, V::ToggleChecked),
    viewCmd(cmd::Back, view::Back),
    viewCmd(cmd::Forward, view::Forward),
    viewCmd(cmd::Stop, view::Stop),
    viewCmd(cmd::Refresh, view::Refresh),
    viewCmd(cmd::Go, view::Navigate, C::None, V::AddressText),
    CommandRow{cmd::ViewF10, T::View, A::None, view::F10, E::Page, 0, C::None, V::ShortZero, kCodePublishPage, nullptr},
    // The colour buttons: their main parts send the colour (CCommandRouter::onColor).
    CommandRow{cmd::TextColor, T::View, A::None, view::SetForeColor, E::View, view::GetForeColor, C::None, V::None, 0, nullptr},
    CommandRow{cmd::BackColor, T::View, A::None, view::SetBackColor, E::View, view::GetBackColor, C::None, V::None, 0, nullptr},
    // Frame commands.
    frame(cmd::ViewExplorer, A::TogglePane, pane::ProjectExplorer, C::Pane),
    frame(cmd::ViewProperties, A::TogglePane, pane::Properties, C::Pane),
    frame(cmd::ViewToolbox, A::TogglePane, pane::Toolbox, C::Pane),
    frame(cmd::ViewMessages, A::TogglePane, pane::Messages, C::Pane),
    frame(cmd::ViewStandard, A::ToggleToolBar, bar::Standard, C::ToolBar),
    frame(cmd::ViewTable, A::ToggleToolBar, bar::Table, C::ToolBar),
    frame(cmd::ViewFormatting, A::ToggleToolBar, bar::Formatting, C::ToolBar),
    frame(cmd::ViewPositioning, A::ToggleToolBar, bar::Positioning, C::ToolBar),
    frame(cmd::ViewWebBar, A::ToggleToolBar, bar::WebBar, C::ToolBar),
    frame(cmd::ViewStatusBar, A::ToggleStatusBar),
    frame(cmd::CustomizeToolbars, A::CustomizeToolBars),
    frame(cmd::Exit, A::Exit),
    frame(cmd::HelpTopics, A::Help),
    frame(cmd::NextPane, A::Nothing),
    frame(cmd::PreviousPane, A::Nothing),
};

}  // namespace

std::span<const CommandRow> commandTable()
{
    return kTable;
}

const CommandRow* findCommand(int id)
{
    auto it = std::find_if(kTable.begin(), kTable.end(), [id](const CommandRow& r) { return r.id == id; });
    return it == kTable.end() ? nullptr : &*it;
}

}  // namespace zv::shell
