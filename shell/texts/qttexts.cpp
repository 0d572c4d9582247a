/*
 * Supplies the shell's own texts to the platform QtTexts base: captions and notes of the page
 * view, the code files view, the find bar and the browse sheet. Each entry pairs a context name
 * with an English source text and a translation key. The same English text can appear under
 * several contexts, as "No page is open." does here, and each context then needs its own entry.
 * Placeholders such as %1 and %2 stay in the English text, so a translation must keep them.
 */
#include "shell/texts/qttexts.h"

#include <utility>

namespace zv::shell {

namespace {

// The page view's texts, besides Qt's standard buttons.
constexpr zv::ui::QtText kTexts[] = {
    {"zv::views::PageView", "No page is open.", "View_NoPage"},
    {"zv::views::PageView", "Design", "View_SheetDesign"},
    {"zv::views::PageView", "HTML", "View_SheetHTML"},
    {"zv::views::PageView", "Code", "View_SheetCode"},
    {"zv::views::PageView", "Browse", "View_SheetBrowse"},
    {"zv::views::PageView", "The page has no address to browse.", "View_NoAddress"},
    {"CZVView", "No page is open.", "View_NoPage"},
    {"CZVView", "The command cannot be used in this sheet now.", "View_NotInSheet"},
    {"CZVView", "The page could not be shown: %1", "View_NotShown"},
    {"CZVView", "The page could not be published: %1", "View_NotPublished"},
    {"CZVView", "The page's changes could not be read back from the sheet.", "View_NotReadBack"},
    {"CZVView", "Do you want to save the changes to the page \"%1\"?", "View_QSaveCode"},
    {"CZVView", "%1 Close the page without the changes?", "View_QClosePage"},
    {"CZVView", "%1 Close without the changes?", "View_QCloseAll"},
    {"CCodeFilesViewCtrl", "Do you want to save the changes to the common files?", "Code_QSaveCommon"},
    {"CCodeFilesViewCtrl",
     "The file \"%1\" was changed by another program since it was read here. Overwrite it with your text? (No "
     "keeps the file as it is on disk; your changes stay.)",
     "Code_QOverwrite"},
    {"CCodeFilesViewCtrl", "The file \"%1\" cannot be read: %2.", "Code_NotRead"},
    {"CCodeFilesViewCtrl", "The file \"%1\" is read-only. Nothing was saved.", "Code_ReadOnly"},
    {"CCodeFilesViewCtrl",
     "The file \"%1\" is in the Windows-1252 code page, which cannot hold every character of the text. Nothing was "
     "saved.",
     "Code_NotInEncoding"},
    {"CCodeFilesViewCtrl", "The file \"%1\" cannot be written: %2.", "Code_NotWritten"},
    {"zv::views::FindBar", "Find:", "View_Find"},
    {"zv::views::FindBar", "Next", "View_FindNext"},
    {"zv::views::FindBar", "Previous", "View_FindPrevious"},
    {"zv::views::PageView", "Not found", "View_NotFound"},
    {"zv::views::CodeFilesWidget", "There are no code files.", "View_NoCodeFiles"},
    {"zv::views::BrowseSheet",
     "\"%1\" is a page for a web server and cannot be shown from the disk. Give the project a publish address on a "
     "web server to browse it there.",
     "View_NeedsServer"},
    {"CZVView",
     "The design sheet stopped; its changes since the last switch or save are lost. The page is shown again.",
     "View_SheetStopped"},
    {"QObject", "Copy", "View_Copy"},
    {"QObject", "Clear", "View_Clear"},
};

}  // namespace

// The lookup function is moved into the base together with the whole kTexts array. The base adds
// Qt's standard buttons to these entries.
QtTexts::QtTexts(Lookup lookup, QObject* parent) : zv::ui::QtTexts(std::move(lookup), kTexts, parent) {}

}  // namespace zv::shell
