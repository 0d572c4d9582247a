#pragma once
// The menu and toolbar descriptions (XML texts kept in the add-in) and the
// generators that turn them into command-bar controls.

#include <functional>
#include <string>

#include "common/zvfphost.h"
#include "platform/com/comptr.h"
#include "platform/xml/node.h"

namespace zv::frontpage {

class CAddInLog;

inline constexpr int kMenuDescription = 202;
inline constexpr int kToolbarDescription = 213;
inline constexpr int kRecentItemIcon = 212;

// The description text of a resource identifier; empty when there is none.
std::string GetTextResource(int id);

struct GenerateContext {
    // The translation of a key; empty when there is no translator or no text.
    std::function<std::u16string(const std::string& key)> translate;
    // Connects a button's click to the command sink.
    std::function<HRESULT(CommandBarControl* button)> connect;
    // Draws an icon of the add-in as the button's face.
    std::function<HRESULT(CommandBarControl* button, int iconId)> setIcon;
};

HRESULT GenerateMenu(CommandBarControls* parent, const zv::xml::Node& element, GenerateContext& ctx,
                     ComPtr<CommandBarControl>* result);
HRESULT GenerateToolbar(CommandBars* bars, const zv::xml::Node& element, GenerateContext& ctx,
                        ComPtr<CommandBar>* result);
HRESULT GenerateButton(CommandBarControls* parent, const zv::xml::Node& element, GenerateContext& ctx,
                       ComPtr<CommandBarControl>* result);

// The host's menu bar; remembers its name in menuBarName.
HRESULT FindMainMenu(CommandBars* bars, std::u16string& menuBarName, CAddInLog& log, ComPtr<CommandBar>* result);

// "true" exactly, as every boolean of the descriptions.
inline bool isTrue(const std::optional<std::string>& v) { return v && *v == "true"; }

}  // namespace zv::frontpage
