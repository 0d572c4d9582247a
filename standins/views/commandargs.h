#pragma once
// Checks of the values that come in with ExecCommand. Whatever passes here is
// handed to the page as data (never as script text), and addresses are kept to
// the schemes a page view has any business with.

#include <optional>
#include <string>

#include <QUrl>

#include "platform/com/variant.h"

namespace zv::views {

// The text of an [in] argument; none when it is missing, empty or not text-like.
std::optional<std::string> textArgument(const Variant& in);
// "#RRGGBB" (also "#RGB" or a colour name of letters), as the page takes it.
std::optional<std::string> colourArgument(const Variant& in);
// A font size: a number or its text, kept within 1 to 7 as the page's sizes go.
std::optional<int> fontSizeArgument(const Variant& in);
// A VARIANT_BOOL switch; a missing argument turns the current state over.
std::optional<bool> switchArgument(const Variant& in, bool current);
// Where the browse sheet may go: http, https, file and about:blank.
std::optional<QUrl> addressArgument(const std::string& text);
// A link or image address for the page: relative, or http, https, ftp, mailto or file.
std::optional<std::string> linkArgument(const std::string& text);

}  // namespace zv::views
