#pragma once
// Interface texts: the translation keys made from the English texts of the
// menu and the command strings, and the shell's lookup of a key.

#include <optional>
#include <string>
#include <string_view>

struct IZVTranslations;

namespace zv::shell {

// "IDE_MU_" and the menu-bar caption, trimmed, without "&".
std::string menuCaptionKey(std::string_view caption);
// A popup item's text before a tab, trimmed, without "&", "." and blanks.
std::string cleanMenuItem(std::string_view text);
// "IDE_MU_" and the cleaned item; "" when nothing is left.
std::string popupItemKey(std::string_view text);
// "IDE_MU_", the cleaned text of the item that opens the submenu, "_" and the cleaned item.
std::string submenuItemKey(std::string_view parent, std::string_view item);

// A command string is "prompt\ntip".
std::string_view commandPrompt(std::string_view commandString);
std::string_view commandTip(std::string_view commandString);
// "SB_" and the prompt without blanks, "." and ","; "" when nothing is left.
std::string promptKey(std::string_view commandString);
// "TT_" and the tip without blanks and "."; "" when nothing is left.
std::string tooltipKey(std::string_view commandString);

// The translation of key; nullopt when the service has none. Both an empty
// text and the key handed back count as missing, whatever the service's
// returnEmpty says: other components switch it on the shared service. A failed
// lookup throws ComError.
std::optional<std::string> lookupText(IZVTranslations* translations, std::string_view key);
// The translation, or fallback when there is none.
std::string textOr(IZVTranslations* translations, std::string_view key, std::string_view fallback);

}  // namespace zv::shell
