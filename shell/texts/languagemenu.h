#pragma once
// The Language menu: the interface languages the translation service offers,
// the current one (option general/Internationalization) checked, and the
// choice of the language for the next start. At most kMaxLanguages items:
// the command numbers after them belong to other commands.

#include <functional>
#include <string>
#include <vector>

#include "shell/commands/ports.h"

class QMenu;

namespace zv::shell {

class CInterfaceTexts;

struct LanguageItem {
    std::string text;  // "1. english"
    std::string name;  // "english"
    bool checked = false;
};

// The menu items for names with current checked (compared without case); the first kMaxLanguages only.
std::vector<LanguageItem> languageItems(const std::vector<std::string>& names, const std::string& current);

class CLanguageMenu {
public:
    CLanguageMenu(IShellPort& shell, CInterfaceTexts& texts) : shell_(shell), texts_(texts) {}

    // The installed languages, in the service's order; empty (after reporting 69) on failure.
    std::vector<std::string> languages();
    // The items the menu shows now.
    std::vector<LanguageItem> items();
    // Chooses language k (from 1): stores it for the next start and shows the restart notice.
    bool choose(int k);

    // Fills menu with the items every time it is about to be shown; choosing one calls choose().
    void attach(QMenu* menu);
    // Called once a chosen language is stored: what is shown follows it at once.
    void onChosen(std::function<void()> chosen) { chosen_ = std::move(chosen); }

private:
    IShellPort& shell_;
    CInterfaceTexts& texts_;
    std::function<void()> chosen_;
};

}  // namespace zv::shell
