#include "shell/texts/qttexts.h"

#include <utility>

namespace zv::shell {

namespace {

struct QtText {
    std::string_view context;  // empty: any context (a text Qt's platform themes ask for under their own names)
    std::string_view source;
    const char* key;
};

// The standard buttons as the platform themes name them, and the page view's texts.
constexpr QtText kTexts[] = {
    {{}, "OK", "Button_OK"},
    {{}, "&OK", "Button_OK"},
    {{}, "Cancel", "Button_Cancel"},
    {{}, "&Cancel", "Button_Cancel"},
    {{}, "&Yes", "Button_Yes"},
    {{}, "&No", "Button_No"},
    {{}, "Abort", "Button_Abort"},
    {{}, "Retry", "Button_Retry"},
    {{}, "Ignore", "Button_Ignore"},
    {{}, "Close", "Button_Close"},
    {{}, "&Close", "Button_Close"},
    {{}, "Open", "Button_Open"},
    {{}, "Save", "Button_Save"},
    {{}, "&Save", "Button_Save"},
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

// The contexts of the standard buttons' texts (the generic theme's and the desktop themes').
bool buttonContext(std::string_view context)
{
    return context == "QPlatformTheme" || context == "QGnomeTheme" || context == "QKdeTheme" ||
           context == "QDialogButtonBox";
}

}  // namespace

QtTexts::QtTexts(std::function<std::optional<std::string>(std::string_view key)> lookup, QObject* parent)
    : QTranslator(parent), lookup_(std::move(lookup))
{}

const char* QtTexts::keyOf(std::string_view context, std::string_view sourceText)
{
    for (const QtText& t : kTexts)
        if (t.source == sourceText && (t.context.empty() ? buttonContext(context) : t.context == context)) return t.key;
    return nullptr;
}

QString QtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText) return {};
    const char* key = keyOf(context, sourceText);
    if (!key) return {};
    std::optional<std::string> text = lookup_(key);
    return text ? QString::fromStdString(*text) : QString();
}

}  // namespace zv::shell
