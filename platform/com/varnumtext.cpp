#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

#include "platform/com/varconv_p.h"

namespace zv::varconv {

namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u00A0';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int radixDigit(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    // Digits at or above the base are rejected, so '8' and 'a' fail in octal, and any other
    // character gives -1.
    return v < base ? v : -1;
}

HRESULT parseRadix(std::u16string_view s, int base, ParsedNumber* out)
{
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    uint64_t v = 0;
    const int shift = base == 16 ? 4 : 3;
    bool overflow = false;
    for (char16_t c : s) {
        int d = radixDigit(c, base);
        if (d < 0) return DISP_E_TYPEMISMATCH;
        // A shift would lose set bits once any of the top shift bits is set, e.g. at a seventeenth
        // hex digit after a non-zero first. The loop keeps reading so that a later bad character
        // still reports a type mismatch rather than overflow.
        if (v >> (64 - shift)) overflow = true;
        v = (v << shift) | uint64_t(d);
    }
    if (overflow) return DISP_E_OVERFLOW;
    // No sign is read before &H or &O, so negative stays false and the value is stored unsigned.
    out->radix = true;
    out->radixValue = v;
    return S_OK;
}

// Saturates: exponents beyond this range already mean overflow or zero for every type.
constexpr int64_t kExponentLimit = 1'000'000;

std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::u16string_view trimmed(std::u16string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

HRESULT parseNumber(std::u16string_view text, ParsedNumber* out)
{
    *out = ParsedNumber{};
    std::u16string_view s = trimmed(text);
    // After '&' only H or O, in either case, is accepted. A lone '&' fails too, since it has no
    // digits.
    if (s.size() >= 2 && s[0] == u'&') {
        if (s[1] == u'H' || s[1] == u'h') return parseRadix(s.substr(2), 16, out);
        if (s[1] == u'O' || s[1] == u'o') return parseRadix(s.substr(2), 8, out);
        return DISP_E_TYPEMISMATCH;
    }
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) out->negative = s[i++] == u'-';

    std::string all;  // every mantissa digit, the point removed
    int64_t fractionDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        if (isDigit(c)) {
            anyDigit = true;
            // Leading zeros are never stored, so "007.50" collects "750" and then loses its
            // trailing zero below.
            if (all.empty() && c == u'0') {
                if (point) ++fractionDigits;  // a leading zero after the point still shifts the value
                continue;
            }
            all.push_back(static_cast<char>(c));
            if (point) ++fractionDigits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Text without a digit, such as "." or "-", fails; "5." is accepted.
    if (!anyDigit) return DISP_E_TYPEMISMATCH;

    int64_t exp = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) expNeg = s[i++] == u'-';
        if (i >= s.size() || !isDigit(s[i])) return DISP_E_TYPEMISMATCH;
        // The exponent saturates at kExponentLimit instead of overflowing, so "1e99999999999"
        // reads as 1e1000000.
        for (; i < s.size() && isDigit(s[i]); ++i) exp = std::min(exp * 10 + (s[i] - u'0'), kExponentLimit);
        if (expNeg) exp = -exp;
    }
    // Any character left after the number, such as a second point or a letter, rejects the whole
    // text.
    if (i != s.size()) return DISP_E_TYPEMISMATCH;

    size_t trailing = 0;
    while (trailing < all.size() && all[all.size() - 1 - trailing] == '0') ++trailing;
    all.resize(all.size() - trailing);
    out->digits = std::move(all);
    // Example: "007.50" gives digits "75", fractionDigits 2 and one trailing zero, so the exponent
    // is 0 - 2 + 1 = -1, meaning 75e-1. Zero gives empty digits and exponent 0.
    out->exponent = out->digits.empty() ? 0 : exp - fractionDigits + int64_t(trailing);
    return S_OK;
}

bool scaledMagnitude(const ParsedNumber& n, int scale, uint64_t* out)
{
    *out = 0;
    // Zero yields 0 at any scale; the sign is ignored, since only the magnitude is built.
    if (n.digits.empty()) return true;
    const int64_t size = int64_t(n.digits.size());
    const int64_t e = n.exponent + scale;
    // Integer part: the first size + e digits (followed by e zeros when e > 0).
    const int64_t intLen = std::max<int64_t>(0, std::min(size, size + e));
    // A uint64_t has at most 20 digits, so a longer integer part fails at once; shorter ones are
    // checked by the overflow builtins in push.
    if (size + e > 20) return false;
    uint64_t v = 0;
    auto push = [&](unsigned d) { return !__builtin_mul_overflow(v, 10u, &v) && !__builtin_add_overflow(v, d, &v); };
    for (int64_t k = 0; k < intLen; ++k)
        if (!push(unsigned(n.digits[k] - '0'))) return false;
    for (int64_t k = 0; k < e; ++k)
        if (!push(0)) return false;
    // Example: 1.25 is digits "125" with exponent -2. At scale 1, e = -1 and v = 12; the dropped
    // '5' has nothing after it and v is even, so v stays 12, while 1.35 rounds 13 up to 14. When
    // size + e is negative the value is below 0.1 and stays 0.
    if (e < 0 && size + e >= 0) {
        // Digits were dropped: round half to even (the dropped part has no trailing zeros).
        const char first = n.digits[intLen];
        const bool more = intLen + 1 < size;
        if (first > '5' || (first == '5' && (more || (v & 1)))) {
            if (__builtin_add_overflow(v, 1u, &v)) return false;
        }
    }
    *out = v;
    return true;
}

HRESULT toDouble(const ParsedNumber& n, double* out)
{
    *out = 0;
    if (n.radix) {
        *out = double(n.radixValue);
        return S_OK;
    }
    if (n.digits.empty()) return S_OK;
    // The normalized form is rebuilt as text, e.g. "75e-1", for from_chars, which returns the
    // nearest double.
    std::string text = n.digits + "e" + std::to_string(n.exponent);
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too large overflows; too small is zero.
        if (int64_t(n.digits.size()) + n.exponent > 0) return DISP_E_OVERFLOW;
        v = 0;
    } else if (ec != std::errc()) {
        return DISP_E_TYPEMISMATCH;
    }
    *out = n.negative ? -v : v;
    return S_OK;
}

ParsedNumber exactDecimal(double v)
{
    char buf[64];
    // Without a format, to_chars gives the shortest text that reads back as v, so 0.1 yields
    // "0.1". For NaN or infinity the text has no digits, parseNumber fails, and n keeps empty
    // digits.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::u16string text = ascii(std::string_view(buf, size_t(res.ptr - buf)));
    ParsedNumber n;
    parseNumber(text, &n);
    return n;
}

std::u16string formatReal(double v, int digits)
{
    if (std::isnan(v)) return u"NaN";
    if (std::isinf(v)) return v < 0 ? u"-Infinity" : u"Infinity";
    if (v == 0) return u"0";
    // Rounded to `digits` significant digits: "d.ddde+XX".
    char buf[64];
    // A precision of digits - 1 after the point gives `digits` significant digits, e.g. 1234.56 at
    // 4 gives "1.235e+03".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    const size_t e = sci.find('e');
    std::string mantissa;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') mantissa.push_back(sci[i]);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    const int exp = std::stoi(sci.substr(e + 1));
    const int n = int(mantissa.size());

    // Plain notation while it needs no more than `digits` digits, counting the
    // zeros between the point and a small number's first digit.
    std::string out = negative ? "-" : "";
    // Example: 1234.56 at 4 digits has mantissa "1235" and exponent 3, so it prints 1235; at 5
    // digits the mantissa is "12346", printed 1234.6.
    if (exp >= 0 && exp < digits) {
        if (n <= exp + 1) {
            out += mantissa + std::string(size_t(exp + 1 - n), '0');
        } else {
            out += mantissa.substr(0, size_t(exp + 1)) + "." + mantissa.substr(size_t(exp + 1));
        }
    } else if (exp < 0 && -exp - 1 + n <= digits) {
        out += "0." + std::string(size_t(-exp - 1), '0') + mantissa;
    } else {
        out += mantissa.substr(0, 1);
        if (n > 1) out += "." + mantissa.substr(1);
        char ebuf[16];
        // The exponent keeps at least two digits, e.g. 1.5E+20 or 1E-07.
        std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        out += ebuf;
    }
    return ascii(out);
}

std::u16string formatCurrency(int64_t scaled)
{
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic handles INT64_MIN without overflow.
    const uint64_t mag = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
    // scaled is the amount times 10000, so 12345 prints 1.2345 and 15000 prints 1.5 once the
    // trailing zeros of ".5000" are dropped.
    std::string s = std::to_string(mag / 10000);
    unsigned frac = unsigned(mag % 10000);
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", frac);
        std::string f(buf);
        while (f.back() == '0') f.pop_back();
        s += f;
    }
    return ascii(negative ? "-" + s : s);
}

std::u16string formatInteger(int64_t v) { return ascii(std::to_string(v)); }

std::u16string formatUnsigned(uint64_t v) { return ascii(std::to_string(v)); }

}  // namespace zv::varconv
