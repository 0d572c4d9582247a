#include "platform/text/text.h"

#include "platform/text/utf8_p.h"

namespace zv::text {

namespace {

// Bytes that are not part of a valid UTF-8 sequence compare as themselves, after
// every code point.
constexpr char32_t kInvalidBase = 0x110000;

// Decodes one code point at s[i] and advances i; an invalid byte gives
// kInvalidBase + byte and consumes that byte only.
char32_t decode(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    return detail::decodeUtf8(s, i, &cp) ? cp : kInvalidBase + b0;
}

char32_t decode(std::u16string_view s, size_t& i) { return detail::decodeUtf16(s, i); }

// Appends a code point as UTF-8, or an invalid byte as itself.
void appendUtf8OrByte(std::string& out, char32_t cp)
{
    if (cp >= kInvalidBase)
        out.push_back(static_cast<char>(cp - kInvalidBase));
    else
        detail::appendUtf8(out, cp);
}

char32_t fold(char32_t c) { return c >= kInvalidBase ? c : foldCodePoint(c); }

template <typename View> int compareFolded(View a, View b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = a[i];
        char32_t cb = b[j];
        if (ca < 0x80 && cb < 0x80) {  // the common case: plain ASCII
            ++i;
            ++j;
            if (ca == cb) continue;
            if (ca >= 'A' && ca <= 'Z') ca += 32;
            if (cb >= 'A' && cb <= 'Z') cb += 32;
            if (ca != cb) return ca < cb ? -1 : 1;
            continue;
        }
        ca = fold(decode(a, i));
        cb = fold(decode(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

template <typename Map> std::string mapUtf8(std::string_view s, Map map)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = decode(s, i);
        appendUtf8OrByte(out, c >= kInvalidBase ? c : map(c));
    }
    return out;
}

template <typename Map> std::u16string mapUtf16(std::u16string_view s, Map map)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) detail::appendUtf16(out, map(decode(s, i)));
    return out;
}

}  // namespace

int compareNoCase(std::string_view a, std::string_view b) { return compareFolded(a, b); }
int compareNoCase(std::u16string_view a, std::u16string_view b) { return compareFolded(a, b); }

std::string toLower(std::string_view s) { return mapUtf8(s, lowerCodePoint); }
std::string toUpper(std::string_view s) { return mapUtf8(s, upperCodePoint); }
std::u16string toLower(std::u16string_view s) { return mapUtf16(s, lowerCodePoint); }
std::u16string toUpper(std::u16string_view s) { return mapUtf16(s, upperCodePoint); }

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    size_t i = 0;
    size_t j = 0;
    while (j < prefix.size()) {
        if (i >= s.size()) return false;
        if (fold(decode(s, i)) != fold(decode(prefix, j))) return false;
    }
    return true;
}

void appendFoldCase(std::string& out, std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        // Runs of ASCII, the usual case, are copied then folded in place.
        size_t j = i;
        while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
        if (j > i) {
            size_t start = out.size();
            out.append(s.data() + i, j - i);
            for (char* p = out.data() + start; p != out.data() + out.size(); ++p) {
                if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
            }
            i = j;
            if (i == s.size()) break;
        }
        char32_t c = decode(s, i);
        if (c >= kInvalidBase) {
            // 0xFF never occurs in UTF-8, so an escaped invalid byte cannot be
            // mistaken for part of a valid sequence.
            out.push_back('\xFF');
            out.push_back(static_cast<char>(c - kInvalidBase));
        } else {
            appendUtf8OrByte(out, foldCodePoint(c));
        }
    }
}

std::string foldCase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    appendFoldCase(out, s);
    return out;
}

std::string_view trim(std::string_view s)
{
    constexpr std::string_view blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

}  // namespace zv::text
