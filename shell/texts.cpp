/*
 * Builds translation keys from English menu captions, menu items and "prompt\ntip" command strings
 * by trimming text and dropping certain characters, then looks keys up in a translation service.
 * The key builders return "" when nothing is left, and lookupText treats an empty key or a null
 * service as no translation, so callers can pass a builder's result straight in.
 */
#include "texts.h"

#include "common/zvlang.h"
#include "platform/com/comerror.h"
#include "platform/text/text.h"

namespace zv::shell {

namespace {

// Keeps only the characters not found in drop; reserving text.size() covers the case where nothing
// is dropped. Example: "Open..." with drop "&. " gives "Open".
std::string without(std::string_view text, std::string_view drop)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

}  // namespace

std::string menuCaptionKey(std::string_view caption)
{
    // Captions keep dots and inner blanks, unlike items, and an empty caption still yields
    // "IDE_MU_".
    return "IDE_MU_" + without(zv::text::trim(caption), "&");
}

std::string cleanMenuItem(std::string_view text)
{
    const size_t tab = text.find('\t');
    // Text after a tab is cut off before cleaning: "&Save\tCtrl+S" becomes "Save".
    if (tab != std::string_view::npos) text = text.substr(0, tab);
    return without(zv::text::trim(text), "&. ");
}

std::string popupItemKey(std::string_view text)
{
    std::string item = cleanMenuItem(text);
    return item.empty() ? std::string() : "IDE_MU_" + item;
}

std::string submenuItemKey(std::string_view parent, std::string_view item)
{
    std::string p = cleanMenuItem(parent), i = cleanMenuItem(item);
    // Only an empty item gives ""; an empty cleaned parent still yields "IDE_MU__" plus the item.
    return i.empty() ? std::string() : "IDE_MU_" + p + "_" + i;
}

std::string_view commandPrompt(std::string_view s)
{
    const size_t nl = s.find('\n');
    return nl == std::string_view::npos ? s : s.substr(0, nl);
}

std::string_view commandTip(std::string_view s)
{
    const size_t nl = s.find('\n');
    // "Open\nOpens a file" gives the tip "Opens a file"; with no newline the tip is empty, so
    // tooltipKey returns "".
    return nl == std::string_view::npos ? std::string_view() : s.substr(nl + 1);
}

std::string promptKey(std::string_view commandString)
{
    // "Open file." becomes "SB_Openfile".
    std::string p = without(commandPrompt(commandString), " .,");
    return p.empty() ? std::string() : "SB_" + p;
}

std::string tooltipKey(std::string_view commandString)
{
    std::string t = without(commandTip(commandString), " .");
    return t.empty() ? std::string() : "TT_" + t;
}

std::optional<std::string> lookupText(IZVTranslations* translations, std::string_view key)
{
    if (!translations || key.empty()) return std::nullopt;
    const Bstr k = Bstr::fromUtf8(key);
    Bstr text;
    ZV_CHECK(translations->get_resourceString(k, &text));
    // The comparison ignores case, so a key handed back in another case also counts as missing.
    if (text.isEmpty() || zv::text::equalsNoCase(text.view(), k.view())) return std::nullopt;
    return text.toUtf8();
}

std::string textOr(IZVTranslations* translations, std::string_view key, std::string_view fallback)
{
    std::optional<std::string> text = lookupText(translations, key);
    return text ? *text : std::string(fallback);
}

}  // namespace zv::shell
