/*
 * Converts between COLORREF values and "#RRGGBB" text, and reads a colour out of a dialog's
 * Variant answer.
 */
#include "colorvalue.h"

#include <cstdio>

#include "platform/text/text.h"

namespace zv::shell {

std::string formatColor(COLORREF color)
{
    char buf[8];
    // Eight bytes hold "#", six hex digits and the terminator.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return buf;
}

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<COLORREF> parseColor(std::string_view text)
{
    std::string_view t = zv::text::trim(text);
    if (!t.empty() && t.front() == '#') t.remove_prefix(1);
    if (t.size() != 6) return std::nullopt;
    unsigned value = 0;
    for (char c : t) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // Digits accumulate high nibble first: "#1A2B3C" gives 0x1A2B3C, which splits into red
        // 0x1A, green 0x2B and blue 0x3C.
        value = value << 4 | unsigned(d);
    }
    return RGB(BYTE(value >> 16), BYTE(value >> 8), BYTE(value));
}

std::optional<COLORREF> colorFromDialogResult(const Variant& result)
{
    // The result is dereferenced before its type is tested; anything but a string yields nullopt.
    Variant v = result.dereferenced();
    if (v.vt() != VT_BSTR) return std::nullopt;
    return parseColor(v.bstrVal().toUtf8());
}

}  // namespace zv::shell
