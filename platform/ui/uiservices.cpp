/*
 * Routes the message box, the common dialogs and the active-window query through one process-wide
 * UiServices pointer. install swaps that pointer atomically and hands back the one it replaced, so
 * ScopedInstall can restore it. current reads it and falls back to a console implementation when
 * nothing is installed. Each free function, including the global MessageBox and GetActiveWindow,
 * asks current at the moment of the call, so an install takes effect for the very next dialog.
 */
#include "platform/ui/uiservices.h"

#include <atomic>

#include "platform/ui/consoleui.h"

namespace zv::ui {

namespace {

// Null means nothing is installed; the object pointed to is not owned here and must stay alive
// while installed.
std::atomic<UiServices*> g_installed{nullptr};

UiServices* fallback()
{
    // Constructed on the first call that finds nothing installed, and never if services are always
    // installed first.
    static ConsoleUi console;
    return &console;
}

}  // namespace

UiServices* install(UiServices* services) { return g_installed.exchange(services); }

UiServices* current()
{
    UiServices* s = g_installed.load();
    return s ? s : fallback();
}

std::optional<std::string> browseForFolder(void* owner, const std::string& title, const std::string& startFolder)
{
    return current()->browseForFolder(owner, title, startFolder);
}

std::optional<std::string> getOpenFileName(void* owner, const FileDialogOptions& options)
{
    return current()->openFileName(owner, options);
}

std::optional<std::string> getSaveFileName(void* owner, const FileDialogOptions& options)
{
    return current()->saveFileName(owner, options);
}

std::optional<COLORREF> chooseColor(void* owner, COLORREF initial) { return current()->chooseColor(owner, initial); }

std::optional<FontChoice> chooseFont(void* owner, const FontChoice& initial)
{
    return current()->chooseFont(owner, initial);
}

std::optional<std::string> askPassword(void* owner, const std::string& title, const std::string& prompt)
{
    return current()->askPassword(owner, title, prompt);
}

void* activeWindow() { return current()->activeWindow(); }

}  // namespace zv::ui

int MessageBox(void* owner, const std::string& text, const std::string& caption, UINT type)
{
    return zv::ui::current()->messageBox(owner, text, caption, type);
}

void* GetActiveWindow() { return zv::ui::current()->activeWindow(); }
