#pragma once
// The shell's logger codes (module "Framework"): their texts are in Logger.ini.
// The frame, its commands, texts and update check report failures with them.

namespace zv::shell {

enum ShellCode : int {
    kCodeDialogPage = 4,    // an HTML dialog page could not be shown
    kCodePublishPage = 26,  // Publish Page, Live Page or the F10 view command failed
    kCodePublishProject = 28,
    kCodeNoApplication = 29,
    kCodeNoProject = 30,
    kCodeNoOptions = 31,
    kCodeNoTranslations = 32,
    kCodeNoPages = 33,
    kCodeEventConnection = 34,
    kCodeEngineStart = 35,  // engine start raised an error
    kCodeComponentsFolder = 36,
    kCodeCellsKey = 44,  // a Cells key could not be created
    kCodeViewNotCreated = 46,
    kCodeViewNoInterface = 47,     // the page view offers no IZVView
    kCodeViewNoAccelerators = 49,  // the page view offers no accelerator hook
    kCodeViewCreateRaised = 50,
    kCodeViewCommand = 51,    // a view command failed
    kCodeViewStatus = 52,     // a view status query failed
    kCodeViewCanClose = 55,   // the view's may-close question failed
    kCodeViewClosePage = 56,  // closing the page failed
    kCodeViewActivate = 57,
    kCodeNoStatusBar = 58,
    kCodeNoMessagesWindow = 59,
    kCodeNoPropertiesWindow = 60,
    kCodeNoToolBoxData = 61,
    kCodeNewPage = 62,
    kCodeOpenPage = 63,
    kCodeNewProject = 64,
    kCodeOpenProject = 65,  // also a recent project that failed to open
    kCodeCloseProject = 66,
    kCodeStartupProject = 67,
    kCodeProjectState = 68,  // the project state could not be read
    kCodeLanguage = 69,      // the language menu or a language change
    kCodeLayoutKey = 70,     // the Floating or Frame key could not be opened or created
    kCodeUnknownPane = 71,
    kCodeTranslation = 72,  // a translation lookup failed
    kCodeSync = 73,
    // Failures that have no code of their own elsewhere.
    kCodeSaveAll = 74,
    kCodeSavePageAs = 75,
    kCodeAbout = 76,
    kCodeMenuText = 136,  // a menu item's text could not be set
    kCodeRenameProject = 138,
    kCodeUpdateCheck = 142,  // the update check could not read its option
};

inline constexpr const char* kLogModule = "Framework";

}  // namespace zv::shell
