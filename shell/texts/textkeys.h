#pragma once
// Translation keys of the shell's interface texts, made from their English
// texts: menu-bar captions and popup items ("IDE_MU_"), status-bar prompts
// ("SB_") and toolbar tooltips ("TT_"). A command's string is "prompt\ntip".

#include <string>
#include <string_view>

namespace zv::shell::keys {

// "IDE_MU_" + the caption trimmed at both ends, without "&".
std::string menuCaptionKey(std::string_view caption);
// A popup item's text cleaned for its key: cut at a tab, trimmed, without "&", "." and blanks.
std::string cleanMenuItem(std::string_view text);
// "IDE_MU_" + the cleaned item; empty when nothing is left.
std::string popupItemKey(std::string_view text);
// "IDE_MU_" + the cleaned parent item (the one that opens the submenu) + "_" + the cleaned item.
std::string submenuItemKey(std::string_view parent, std::string_view item);
// The parts of a command string before and after its line break.
std::string_view commandPrompt(std::string_view commandString);
std::string_view commandTip(std::string_view commandString);
// "SB_" + the prompt without blanks, "." and ","; empty when nothing is left.
std::string promptKey(std::string_view commandString);
// "TT_" + the tip without blanks and "."; empty when nothing is left.
std::string tooltipKey(std::string_view commandString);

}  // namespace zv::shell::keys
