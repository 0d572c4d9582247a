#pragma once
// The shell's logger codes (module "Framework"): their texts are in Logger.ini.

namespace zv::shell {

enum ShellCode : int {
    kCodeDialogPage = 4,          // an HTML dialog page could not be shown
    kCodePublishPage = 26,        // Publish Page, Live Page or the F10 view command failed
    kCodePublishProject = 28,
    kCodeNoApplication = 29,
    kCodeNoProject = 30,
    kCodeNoOptions = 31,
    kCodeNoTranslations = 32,
    kCodeNoPages = 33,
    kCodeEventConnection = 34,
    kCodeEngineStart = 35,        // engine start raised an error
    kCodeComponentsFolder = 36,
    kCodeCellsKey = 44,           // a Cells key could not be created
    kCodeViewNotCreated = 46,
    kCodeViewNoInterface = 47,    // the page view offers no IZVView
    kCodeViewNoAccelerators = 49, // the page view offers no accelerator hook
    kCodeViewCreateRaised = 50,
    kCodeViewCommand = 51,
    kCodeViewStatus = 52,
    kCodeViewCanClose = 55,
    kCodeViewClosePage = 56,
    kCodeViewActivate = 57,
    kCodeNoStatusBar = 58,
    kCodeNoMessagesWindow = 59,
    kCodeNoPropertiesWindow = 60,
    kCodeNoToolBoxData = 61,
    kCodeNewPage = 62,
    kCodeOpenPage = 63,
    kCodeNewProject = 64,
    kCodeOpenProject = 65,
    kCodeCloseProject = 66,
    kCodeStartupProject = 67,
    kCodeProjectState = 68,
    kCodeLanguage = 69,
    kCodeLayoutKey = 70,          // the Floating or Frame key could not be opened or created
    kCodeUnknownPane = 71,
    kCodeTranslation = 72,
    kCodeSync = 73,
    kCodeMenuText = 136,
    kCodeRenameProject = 138,
    kCodeUpdateCheck = 142,
};

inline constexpr const char* kLogModule = "Framework";

}  // namespace zv::shell
