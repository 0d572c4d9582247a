#pragma once
// Turning fuzz input into the UTF-16 text the HTML readers take: UTF-8 when
// it is valid, otherwise each byte as one unit.

#include <string>
#include <string_view>

#include "platform/text/utf.h"

namespace zv::fuzz {

inline std::u16string utf16(std::string_view bytes)
{
    if (zv::text::isValidUtf8(bytes)) return zv::text::utf8ToUtf16(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) out.push_back(c);
    return out;
}

}  // namespace zv::fuzz
