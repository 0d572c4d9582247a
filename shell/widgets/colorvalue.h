#pragma once
// Colours as the colour buttons and the page view exchange them: a COLORREF
// (red in the low byte) and the text "#RRGGBB".

#include <optional>
#include <string>

#include "platform/com/variant.h"
#include "platform/ui/dialogs.h"

namespace zv::shell {

// "#RRGGBB" in upper case.
std::string formatColor(COLORREF color);
// The colour of a text of exactly six hexadecimal digits, with or without a
// leading "#" and surrounding blanks; nullopt for anything else ("none", "",
// "#FFF", "12345G", "#1234567").
std::optional<COLORREF> parseColor(std::string_view text);
// What a colour dialog page answered: a colour only when the result is such a text.
std::optional<COLORREF> colorFromDialogResult(const Variant& result);

}  // namespace zv::shell
