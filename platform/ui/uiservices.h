#pragma once
// The user-interface services behind MessageBox and the common dialogs. A Qt
// program installs the Qt implementation at start-up (qtuiservices.h); tests
// install a ScriptedUi; without either, ConsoleUi writes boxes to standard error
// and answers with the cancelling button.

#include <optional>
#include <string>

#include "platform/ui/dialogs.h"
#include "platform/ui/messagebox.h"

namespace zv::ui {

class UiServices {
public:
    virtual ~UiServices() = default;

    virtual int messageBox(void* owner, const std::string& text, const std::string& caption, UINT type) = 0;
    virtual std::optional<std::string> browseForFolder(void* owner, const std::string& title,
                                                       const std::string& startFolder) = 0;
    virtual std::optional<std::string> openFileName(void* owner, const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> saveFileName(void* owner, const FileDialogOptions& options) = 0;
    virtual std::optional<COLORREF> chooseColor(void* owner, COLORREF initial) = 0;
    virtual std::optional<FontChoice> chooseFont(void* owner, const FontChoice& initial) = 0;
    virtual std::optional<std::string> askPassword(void* owner, const std::string& title,
                                                   const std::string& prompt) = 0;
    virtual void* activeWindow() = 0;
};

// Makes services the process's implementation (not owned; null: back to the
// console fallback) and answers the one installed before.
UiServices* install(UiServices* services);
// The installed implementation, or the console fallback; never null.
UiServices* current();

// Installs services for a scope and puts the previous ones back at its end.
class ScopedInstall {
public:
    explicit ScopedInstall(UiServices* services) : previous_(install(services)) {}
    ~ScopedInstall() { install(previous_); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    UiServices* previous_;
};

}  // namespace zv::ui
