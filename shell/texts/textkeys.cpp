/*
 * Builds translation keys from English texts by trimming them and deleting characters with
 * without(). Menu items are cut at a tab first, so a shortcut never enters a key. Status prompts
 * and tooltips come from the two parts of a command string, split at the first line break.
 */
#include "textkeys.h"

#include "platform/text/text.h"

namespace zv::shell::keys {

namespace {

// Keeps the characters of s in order and drops every character listed in drop.
std::string without(std::string_view s, std::string_view drop)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

}  // namespace

// For example, " &File " gives "IDE_MU_File". Inner blanks and dots stay, unlike in item keys.
std::string menuCaptionKey(std::string_view caption) { return "IDE_MU_" + without(zv::text::trim(caption), "&"); }

std::string cleanMenuItem(std::string_view text)
{
    size_t tab = text.find('\t');
    if (tab != std::string_view::npos) text = text.substr(0, tab);
    // For example, "&Save As...\tCtrl+S" gives "SaveAs".
    return without(zv::text::trim(text), "&. ");
}

std::string popupItemKey(std::string_view text)
{
    std::string item = cleanMenuItem(text);
    return item.empty() ? std::string() : "IDE_MU_" + item;
}

std::string submenuItemKey(std::string_view parent, std::string_view item)
{
    std::string i = cleanMenuItem(item);
    // For example, parent "&Recent Projects" and item "Clear" give "IDE_MU_RecentProjects_Clear".
    return i.empty() ? std::string() : "IDE_MU_" + cleanMenuItem(parent) + "_" + i;
}

std::string_view commandPrompt(std::string_view commandString)
{
    // Without a line break, find returns npos and the whole string is the prompt.
    return commandString.substr(0, commandString.find('\n'));
}

std::string_view commandTip(std::string_view commandString)
{
    size_t nl = commandString.find('\n');
    // For example, "Open a file\nOpen" gives the tip "Open".
    return nl == std::string_view::npos ? std::string_view() : commandString.substr(nl + 1);
}

std::string promptKey(std::string_view commandString)
{
    std::string cleaned = without(commandPrompt(commandString), " .,");
    // Prompts also lose commas, which tips keep. For example, "Open a file." gives "SB_Openafile".
    return cleaned.empty() ? std::string() : "SB_" + cleaned;
}

std::string tooltipKey(std::string_view commandString)
{
    std::string cleaned = without(commandTip(commandString), " .");
    return cleaned.empty() ? std::string() : "TT_" + cleaned;
}

}  // namespace zv::shell::keys
