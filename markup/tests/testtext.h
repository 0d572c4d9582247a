#pragma once
// Texts of the markup tests shown in failure messages as UTF-8.

#include <string>
#include <string_view>

#include "platform/text/utf.h"

namespace zv::markup::test {

inline std::string u8(std::u16string_view s) { return zv::text::utf16ToUtf8(s); }

}  // namespace zv::markup::test
