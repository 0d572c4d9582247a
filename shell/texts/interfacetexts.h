#pragma once
// CInterfaceTexts: the shell's interface texts looked up by key in the engine's
// translation service. The service's returnEmpty is shared with other
// components, so both an empty text and the key given back count as missing;
// a missing text leaves the English one in place. Lookup failures are
// reported with code 72.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/qttexts.h"
#include "shell/commands/ports.h"

namespace zv::shell {

// The translation of key; nullopt when the service has none (an empty text or the key handed back).
using zv::ui::lookupText;
// The translation, or fallback when there is none.
std::string textOr(IZVTranslations* translations, std::string_view key, std::string_view fallback);

class CInterfaceTexts {
public:
    explicit CInterfaceTexts(IShellPort& shell) : shell_(shell) {}

    // The translation of key; nullopt when it is missing or the lookup failed.
    std::optional<std::string> lookup(const std::string& key);
    // The translation of key, or fallback when it is missing.
    std::string text(const std::string& key, const std::string& fallback);

    // A menu-bar caption ("&File"): its translation, or the caption itself.
    std::string menuBarCaption(const std::string& caption);
    // A popup item's new text; nullopt leaves the item as it is (empty key, a
    // missing translation, or one that still holds "IDE_MU_").
    std::optional<std::string> menuItemText(const std::string& item, const std::string& parentItem = {});

    struct Prompt {
        std::string text;
        bool restartIdleTimer = false;  // the idle prompt comes back 5 seconds after this one
    };
    // The status-bar prompt of a command string ("prompt\ntip").
    Prompt prompt(const std::string& commandString);
    // The tooltip of a command string: the translation, else its English tip.
    std::string tooltip(const std::string& commandString);

private:
    IShellPort& shell_;
};

}  // namespace zv::shell
