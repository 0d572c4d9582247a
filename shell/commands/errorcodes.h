#pragma once
// The logger codes with which the shell's commands, texts and update check
// report failures that have no text to show.

namespace zv::shell::code {

inline constexpr int DialogPage = 4;        // an HTML dialog page could not be shown
inline constexpr int PublishPage = 26;      // Publish Page, Live Page or the F10 view command
inline constexpr int PublishProject = 28;
inline constexpr int ViewCommand = 51;      // a view command failed
inline constexpr int ViewStatus = 52;       // a view status query failed
inline constexpr int ViewCanClose = 55;     // the view's may-close question failed
inline constexpr int ViewClosePage = 56;    // closing the page failed
inline constexpr int NewPage = 62;
inline constexpr int OpenPage = 63;
inline constexpr int NewProject = 64;
inline constexpr int OpenProject = 65;      // also a recent project that failed to open
inline constexpr int CloseProject = 66;
inline constexpr int ProjectState = 68;     // the project state could not be read
inline constexpr int Language = 69;         // the language menu or a language change
inline constexpr int Translation = 72;      // a translation lookup failed
inline constexpr int Sync = 73;
inline constexpr int MenuText = 136;        // a menu item's text could not be set
inline constexpr int RenameProject = 138;
inline constexpr int UpdateOption = 142;    // the update check could not read its option
// Failures that have no code of their own elsewhere.
inline constexpr int SaveAll = 74;
inline constexpr int SavePageAs = 75;
inline constexpr int About = 76;

}  // namespace zv::shell::code
