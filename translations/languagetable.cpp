#include "languagetable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/paths/files.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"

namespace zv::translations {

namespace {

constexpr char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool isAscii(std::string_view s)
{
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

bool isAscii(std::u16string_view s)
{
    for (char16_t c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::u16string lowerKey(std::u16string_view key)
{
    if (!isAscii(key)) return text::toLower(key);
    std::u16string out(key);
    for (char16_t& c : out) c = foldAscii(c);
    return out;
}

namespace {

// Four UTF-16 code units at a time. A word whose units are all ASCII is folded
// at once: bit 7 of a unit marks A-Z, and becomes the 0x20 that lowers it.
constexpr uint64_t kNonAscii = 0xFF80FF80FF80FF80ull;

uint64_t load4(const char16_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

[[gnu::noinline]] uint64_t foldWordSlow(uint64_t w)
{
    uint64_t out = 0;
    for (unsigned shift = 0; shift < 64; shift += 16)
        out |= uint64_t(foldAscii(static_cast<char16_t>(w >> shift))) << shift;
    return out;
}

inline uint64_t foldWord(uint64_t w)
{
    if (w & kNonAscii) [[unlikely]]
        return foldWordSlow(w);
    uint64_t upper = (w + 0x003F003F003F003Full) & ~(w + 0x0025002500250025ull) & 0x0080008000800080ull;
    return w | (upper >> 2);
}

// The tail of fewer than four units as one word, zeros after it.
uint64_t tailWord(const char16_t* p, size_t n)
{
    uint64_t w = 0;
    for (size_t k = 0; k < n; ++k) w |= uint64_t(p[k]) << (16 * k);
    return w;
}

// Hash of a key with A-Z folded. The folded key is written to out (room for
// the key rounded up to four units); false when the key holds anything but
// ASCII, which must be lower-cased in full first.
bool foldedHash(std::u16string_view s, char16_t* out, uint64_t* hash)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = kMul ^ s.size();
    uint64_t seen = 0;
    size_t i = 0;
    for (; i + 4 <= s.size(); i += 4) {
        uint64_t w = load4(s.data() + i);
        seen |= w;
        w = foldWord(w);
        std::memcpy(out + i, &w, sizeof w);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    uint64_t w = tailWord(s.data() + i, s.size() - i);
    seen |= w;
    w = foldWord(w);
    std::memcpy(out + i, &w, sizeof w);
    h = (h ^ w) * kMul;
    // A full final mix: the index takes the low bits.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    *hash = h;
    return (seen & kNonAscii) == 0;
}

// The hash of a key already in the table's form (lower-cased); scratch is any
// buffer the caller reuses.
uint64_t hashOfLowered(std::u16string_view lowered, std::u16string& scratch)
{
    scratch.resize(lowered.size() + 4);
    uint64_t h = 0;
    foldedHash(lowered, scratch.data(), &h);
    return h;
}

bool sameKey(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

}  // namespace

std::u16string expandEscapes(std::u16string_view text)
{
    // One pass does what replacing every backslash-n and then every backslash-t
    // does: neither replacement can make or break a pair of the other kind.
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u't')) {
            out.push_back(text[++i] == u'n' ? u'\n' : u'\t');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string fillPlaceholders(std::u16string text, const std::vector<std::u16string>& args)
{
    for (const std::u16string& arg : args) {
        size_t at = text.find(u"%s");
        if (at == std::u16string::npos) break;
        text.replace(at, 2, arg);
    }
    return text;
}

std::u16string decodeLine(std::string_view line)
{
    if (isAscii(line)) return std::u16string(line.begin(), line.end());
    return text::decodeUtf8Or1252(line);
}

bool LanguageTable::load(const std::filesystem::path& file)
{
    clear();
    // A folder, a pipe, a device or nothing: not a language file.
    std::string content;
    if (zv::paths::readWholeFile(file.string(), content) != 0) return false;
    loadText(content);
    return true;
}

void LanguageTable::clear()
{
    entries_.clear();
    slots_.clear();
}

void LanguageTable::loadText(std::string_view content)
{
    clear();
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    entries_.reserve(static_cast<size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
    std::u16string scratch;
    size_t pos = 0;
    while (pos < content.size()) {
        const char* start = content.data() + pos;
        const void* nl = std::memchr(start, '\n', content.size() - pos);
        size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : content.size() - pos;
        std::string_view line(start, len);
        pos += len + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t eq = line.find('=');
        // A line without "=" is no entry; one without a key could never be asked for.
        if (eq == std::string_view::npos || eq == 0) continue;
        if (isAscii(line)) {
            std::u16string key(eq, u'\0');
            for (size_t i = 0; i < eq; ++i) key[i] = foldAscii(static_cast<char16_t>(line[i]));
            std::u16string text(line.begin() + static_cast<std::ptrdiff_t>(eq) + 1, line.end());
            add(std::move(key), text, scratch);
        } else {
            std::u16string decoded = decodeLine(line);
            size_t eq16 = decoded.find(u'=');
            add(lowerKey(std::u16string_view(decoded).substr(0, eq16)), std::u16string_view(decoded).substr(eq16 + 1),
                scratch);
        }
    }
}

void LanguageTable::add(std::u16string key, std::u16string_view rawText, std::u16string& scratch)
{
    uint64_t h = hashOfLowered(key, scratch);
    if (lookup(key, h)) return;
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    entries_.push_back({h, std::move(key), expandEscapes(rawText)});
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0) {
            slots_[i] = static_cast<uint32_t>(entries_.size());
            return;
        }
    }
}

void LanguageTable::grow()
{
    size_t n = slots_.empty() ? 64 : slots_.size() * 2;
    while (n < (entries_.size() + 1) * 2) n *= 2;
    slots_.assign(n, 0);
    size_t mask = n - 1;
    for (size_t e = 0; e < entries_.size(); ++e) {
        size_t i = entries_[e].hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<uint32_t>(e + 1);
    }
}

const LanguageTable::Entry* LanguageTable::lookup(std::u16string_view key, uint64_t hash) const
{
    if (slots_.empty()) return nullptr;
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
        const Entry& e = entries_[slots_[i] - 1];
        if (e.hash == hash && sameKey(key, e.key)) return &e;
    }
    return nullptr;
}

const std::u16string* LanguageTable::find(std::u16string_view key) const
{
    // The usual key is short ASCII: folded on the stack while it is hashed.
    constexpr size_t kShort = 60;
    if (key.size() <= kShort) {
        char16_t folded[kShort + 4];
        uint64_t h = 0;
        if (foldedHash(key, folded, &h)) {
            const Entry* e = lookup(std::u16string_view(folded, key.size()), h);
            return e ? &e->text : nullptr;
        }
    }
    const std::u16string lowered = lowerKey(key);
    std::u16string scratch;
    const Entry* e = lookup(lowered, hashOfLowered(lowered, scratch));
    return e ? &e->text : nullptr;
}

}  // namespace zv::translations
