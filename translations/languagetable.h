#pragma once
// The texts of one language file: key -> text, keys compared without case.
//
// The file is UTF-8 text read line by line (LF ends a line, a CR before it is
// dropped); a line is split at its first "=" with no trimming, lines without
// "=" are ignored, and the first of two equal keys wins. Lines of any length
// are taken. A line that is not valid UTF-8 is read as Windows-1252, the code
// page older language files were written in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::translations {

class LanguageTable {
public:
    // false when the file cannot be opened (the table is then empty).
    bool load(const std::filesystem::path& file);
    void loadText(std::string_view content);
    void clear();
    size_t size() const { return entries_.size(); }

    // The text of a key with its escapes expanded; none when the key is missing.
    // The text lives as long as the table holds it.
    std::optional<std::u16string_view> find(std::u16string_view key) const;

private:
    // A key (lower-cased) and its text, each a stretch of the pool.
    struct Entry {
        uint64_t hash;
        uint32_t key;
        uint32_t keyLength;
        uint32_t text;
        uint32_t textLength;
    };

    // Adds a lower-cased key unless it is there already (the first one wins).
    void add(std::u16string_view key, std::u16string_view rawText);
    // The same for a line of ASCII, folded and expanded straight from its bytes.
    void addAscii(std::string_view key, std::string_view rawText);
    void insert(const Entry& entry);
    const Entry* lookup(std::u16string_view lowered, uint64_t hash) const;
    void grow();
    void reserveSlots(size_t entries);
    void rehash();
    std::u16string_view keyOf(const Entry& e) const { return std::u16string_view(pool_).substr(e.key, e.keyLength); }
    std::u16string_view textOf(const Entry& e) const { return std::u16string_view(pool_).substr(e.text, e.textLength); }

    // Lookups are the hot path of every user-interface text: a key is hashed
    // as it stands, found through an open-addressing index over the entries and
    // compared folded, with no allocation. Loading writes every key and text
    // into one pool rather than a string each.
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // entry index + 1; 0 is a free slot; size a power of two
    std::u16string pool_;
};

// Lower-cases a key or a language name as the table stores it.
std::u16string lowerKey(std::u16string_view key);
// Backslash-n becomes a line feed, then backslash-t a tab; nothing else changes.
std::u16string expandEscapes(std::u16string_view text);
// Fills each "%s" in turn, every search starting at the beginning of the text;
// stops at the first argument that finds none.
std::u16string fillPlaceholders(std::u16string text, const std::vector<std::u16string>& args);
// One line of a language file as text: UTF-8, or Windows-1252 when it is not valid UTF-8.
std::u16string decodeLine(std::string_view line);

}  // namespace zv::translations
