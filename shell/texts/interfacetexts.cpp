/*
 * Serves the shell's translated texts. Any ComError from a lookup is caught in lookup, reported
 * through the shell port with kCodeTranslation and turned into nullopt, so the other methods treat
 * a failure like a missing text. The menu, prompt and tooltip methods build their keys with the
 * keys helpers and fall back to the English text, either the one passed in or the one taken from
 * the command string.
 */
#include "interfacetexts.h"

#include "shell/shellcodes.h"
#include "textkeys.h"
#include "platform/text/text.h"

namespace zv::shell {

std::string textOr(IZVTranslations* translations, std::string_view key, std::string_view fallback)
{
    std::optional<std::string> text = lookupText(translations, key);
    return text ? *text : std::string(fallback);
}

std::optional<std::string> CInterfaceTexts::lookup(const std::string& key)
{
    try {
        return lookupText(shell_.translations(), key);
    } catch (const ComError& e) {
        shell_.reportComError(e, kCodeTranslation);
        return std::nullopt;
    }
}

std::string CInterfaceTexts::text(const std::string& key, const std::string& fallback)
{
    return lookup(key).value_or(fallback);
}

std::string CInterfaceTexts::menuBarCaption(const std::string& caption)
{
    return text(keys::menuCaptionKey(caption), caption);
}

std::optional<std::string> CInterfaceTexts::menuItemText(const std::string& item, const std::string& parentItem)
{
    // An empty parentItem means a top-level popup item; otherwise the key joins the parent and the
    // item.
    std::string key = parentItem.empty() ? keys::popupItemKey(item) : keys::submenuItemKey(parentItem, item);
    if (key.empty()) return std::nullopt;
    auto text = lookup(key);
    // Rejecting text that still contains "IDE_MU_" keeps an unresolved key from showing as menu
    // text.
    if (!text || text->find("IDE_MU_") != std::string::npos) return std::nullopt;
    return text;
}

CInterfaceTexts::Prompt CInterfaceTexts::prompt(const std::string& commandString)
{
    std::string key = keys::promptKey(commandString);
    // An empty key gives empty text with restartIdleTimer false; otherwise the flag is set even
    // when the English prompt is used.
    if (key.empty()) return {};
    return {text(key, std::string(keys::commandPrompt(commandString))), true};
}

std::string CInterfaceTexts::tooltip(const std::string& commandString)
{
    std::string english(keys::commandTip(commandString));
    std::string key = keys::tooltipKey(commandString);
    // When the tip cleans to nothing, the English tip, which may be empty, is returned without a
    // lookup.
    return key.empty() ? english : text(key, english);
}

}  // namespace zv::shell
