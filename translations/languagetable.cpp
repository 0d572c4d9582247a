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
    // Eight bytes at a time: a byte beyond ASCII has its top bit set.
    const char* p = s.data();
    size_t n = s.size();
    uint64_t seen = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        seen |= w;
    }
    for (; n > 0; ++p, --n) seen |= static_cast<unsigned char>(*p);
    return (seen & 0x8080808080808080ull) == 0;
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

// Keys are read four UTF-16 code units (one 64-bit word) at a time; a key's
// last word overlaps the one before it rather than being padded, so that a
// key is hashed and compared without copying it.
constexpr uint64_t kNonAscii = 0xFF80FF80FF80FF80ull;
// Bit 5 of every unit: the one bit in which A-Z and a-z differ.
constexpr uint64_t kCaseBits = 0x0020002000200020ull;

uint64_t load4(const char16_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A word of ASCII units with A-Z lowered: bit 7 of a unit marks A-Z, and
// becomes the 0x20 that lowers it.
inline uint64_t foldAsciiWord(uint64_t w)
{
    uint64_t upper = (w + 0x003F003F003F003Full) & ~(w + 0x0025002500250025ull) & 0x0080008000800080ull;
    return w | (upper >> 2);
}

// The word at i, or the key's last four units when fewer than four are left;
// a key shorter than four units as one word, zeros after it.
inline uint64_t wordAt(const char16_t* p, size_t n, size_t i)
{
    if (n >= 4) return load4(p + std::min(i, n - 4));
    uint64_t w = 0;
    for (size_t k = 0; k < n; ++k) w |= uint64_t(p[k]) << (16 * k);
    return w;
}

// A hash that leaves out bit 5 of every unit, so that keys equal but for the
// case of their ASCII letters hash the same (the comparison tells the other
// keys apart). nonAscii says whether the key holds a unit beyond ASCII.
inline uint64_t caselessHash(std::u16string_view s, bool* nonAscii)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const size_t n = s.size();
    uint64_t h = kMul ^ n;
    uint64_t seen = 0;
    for (size_t i = 0; i < n || i == 0; i += 4) {
        const uint64_t w = wordAt(s.data(), n, i);
        seen |= w;
        h = (h ^ (w & ~kCaseBits)) * kMul;
        h ^= h >> 29;
        if (n < 4) break;
    }
    // A full final mix: the index takes the low bits.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    *nonAscii = (seen & kNonAscii) != 0;
    return h;
}

uint64_t hashOfLowered(std::u16string_view lowered)
{
    bool nonAscii = false;
    return caselessHash(lowered, &nonAscii);
}

bool sameKey(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Whether an ASCII key, lowered, is the stored (lowered) key.
bool sameAsciiKeyFolded(std::u16string_view key, std::u16string_view stored)
{
    const size_t n = key.size();
    if (stored.size() != n) return false;
    for (size_t i = 0; i < n || i == 0; i += 4) {
        if (foldAsciiWord(wordAt(key.data(), n, i)) != wordAt(stored.data(), n, i)) return false;
        if (n < 4) break;
    }
    return true;
}

}  // namespace

namespace {

// Backslash-n and backslash-t expanded from text of any unit type into out,
// which has room for the whole text; returns the length written. One pass does
// what replacing every backslash-n and then every backslash-t does: neither
// replacement can make or break a pair of the other kind.
size_t expandEscapesInto(const char16_t* text, size_t size, char16_t* out)
{
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 1 < size && (text[i + 1] == u'n' || text[i + 1] == u't')) {
            out[n++] = text[++i] == u'n' ? u'\n' : u'\t';
        } else {
            out[n++] = c;
        }
    }
    return n;
}

// The same from ASCII text: the runs between backslashes are widened whole.
size_t expandEscapesInto(const char* text, size_t size, char16_t* out)
{
    size_t n = 0;
    size_t i = 0;
    while (i < size) {
        const void* slash = std::memchr(text + i, '\\', size - i);
        const size_t end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - text) : size;
        for (; i < end; ++i) out[n++] = static_cast<unsigned char>(text[i]);
        if (!slash) break;
        if (i + 1 < size && (text[i + 1] == 'n' || text[i + 1] == 't')) {
            out[n++] = text[i + 1] == 'n' ? u'\n' : u'\t';
            i += 2;
        } else {
            out[n++] = u'\\';
            ++i;
        }
    }
    return n;
}

}  // namespace

std::u16string expandEscapes(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    out.resize(expandEscapesInto(text.data(), text.size(), out.data()));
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
    pool_.clear();
}

void LanguageTable::loadText(std::string_view content)
{
    clear();
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    // Room for every line up front: one entry each at most, and no more units
    // of text than the file has bytes (lowering may add a few).
    size_t lines = 1;
    const char* const end = content.data() + content.size();
    for (const char* p = content.data(); (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++lines;
    entries_.reserve(lines);
    reserveSlots(lines);
    pool_.reserve(content.size());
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
            addAscii(line.substr(0, eq), line.substr(eq + 1));
        } else {
            std::u16string decoded = decodeLine(line);
            size_t eq16 = decoded.find(u'=');
            add(lowerKey(std::u16string_view(decoded).substr(0, eq16)), std::u16string_view(decoded).substr(eq16 + 1));
        }
    }
}

void LanguageTable::addAscii(std::string_view key, std::string_view rawText)
{
    // Key and text are written straight into the pool; a key seen before is
    // taken back out.
    const size_t keyAt = pool_.size();
    pool_.resize(keyAt + key.size() + rawText.size());
    char16_t* out = pool_.data() + keyAt;
    for (size_t i = 0; i < key.size(); ++i) out[i] = foldAscii(static_cast<char16_t>(key[i]));
    const std::u16string_view folded(out, key.size());
    const uint64_t h = hashOfLowered(folded);
    if (lookup(folded, h)) {
        pool_.resize(keyAt);
        return;
    }
    const size_t textLength = expandEscapesInto(rawText.data(), rawText.size(), out + key.size());
    pool_.resize(keyAt + key.size() + textLength);
    insert({h, uint32_t(keyAt), uint32_t(key.size()), uint32_t(keyAt + key.size()), uint32_t(textLength)});
}

void LanguageTable::add(std::u16string_view key, std::u16string_view rawText)
{
    const uint64_t h = hashOfLowered(key);
    if (lookup(key, h)) return;
    const size_t keyAt = pool_.size();
    pool_.append(key);
    pool_.resize(keyAt + key.size() + rawText.size());
    const size_t textLength = expandEscapesInto(rawText.data(), rawText.size(), pool_.data() + keyAt + key.size());
    pool_.resize(keyAt + key.size() + textLength);
    insert({h, uint32_t(keyAt), uint32_t(key.size()), uint32_t(keyAt + key.size()), uint32_t(textLength)});
}

void LanguageTable::insert(const Entry& entry)
{
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    entries_.push_back(entry);
    size_t mask = slots_.size() - 1;
    for (size_t i = entry.hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0) {
            slots_[i] = static_cast<uint32_t>(entries_.size());
            return;
        }
    }
}

void LanguageTable::reserveSlots(size_t entries)
{
    size_t n = 64;
    while (n < entries * 2) n *= 2;
    if (n > slots_.size()) {
        slots_.resize(n);
        rehash();
    }
}

void LanguageTable::grow()
{
    size_t n = slots_.empty() ? 64 : slots_.size() * 2;
    while (n < (entries_.size() + 1) * 2) n *= 2;
    slots_.resize(n);
    rehash();
}

void LanguageTable::rehash()
{
    std::fill(slots_.begin(), slots_.end(), 0);
    size_t mask = slots_.size() - 1;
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
        if (e.hash == hash && sameKey(key, keyOf(e))) return &e;
    }
    return nullptr;
}

std::optional<std::u16string_view> LanguageTable::find(std::u16string_view key) const
{
    if (slots_.empty()) return std::nullopt;
    // The usual key is ASCII: hashed and compared as it stands, folded word by word.
    bool nonAscii = false;
    const uint64_t h = caselessHash(key, &nonAscii);
    if (!nonAscii) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask; slots_[i] != 0; i = (i + 1) & mask) {
            const Entry& e = entries_[slots_[i] - 1];
            if (e.hash == h && sameAsciiKeyFolded(key, keyOf(e))) return textOf(e);
        }
        return std::nullopt;
    }
    const std::u16string lowered = lowerKey(key);
    const Entry* e = lookup(lowered, hashOfLowered(lowered));
    if (!e) return std::nullopt;
    return textOf(*e);
}

}  // namespace zv::translations
