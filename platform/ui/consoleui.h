#pragma once
// The user-interface services of a program without a user interface: a box is
// written to standard error ("caption: text") and answered with its cancelling
// button; every dialog is cancelled.

#include "platform/ui/uiservices.h"

namespace zv::ui {

class ConsoleUi : public UiServices {
public:
    int messageBox(void* owner, const std::string& text, const std::string& caption, UINT type) override;
    std::optional<std::string> browseForFolder(void* owner, const std::string& title,
                                               const std::string& startFolder) override;
    std::optional<std::string> openFileName(void* owner, const FileDialogOptions& options) override;
    std::optional<std::string> saveFileName(void* owner, const FileDialogOptions& options) override;
    std::optional<COLORREF> chooseColor(void* owner, COLORREF initial) override;
    std::optional<FontChoice> chooseFont(void* owner, const FontChoice& initial) override;
    std::optional<std::string> askPassword(void* owner, const std::string& title, const std::string& prompt) override;
    void* activeWindow() override { return nullptr; }
};

}  // namespace zv::ui
