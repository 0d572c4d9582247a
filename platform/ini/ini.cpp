/*
 * Implements the private profile functions and the zv::ini wrappers on parsed INI files. Reads
 * call load(file), look up sections and entries in the File it answers, and copy results into
 * caller buffers, cut at UTF-8 boundaries when they do not fit. Writes trim and vet the names.
 * Then, under one mutex, they reread the raw text, parse it into Lines, replace, insert or drop
 * lines, and write it back atomically, keeping its byte-order mark and first line ending.
 */
#include "platform/ini/ini.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/ini/inifile_p.h"
#include "platform/paths/files.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"

using namespace zv::ini::detail;

namespace {

// A value cut to size-1 bytes at a character boundary; the answer is size-1 when
// it was cut, so that callers can tell.
DWORD copyValue(std::string_view value, char* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    if (value.size() <= size - 1) {
        if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
        buffer[value.size()] = '\0';
        return static_cast<DWORD>(value.size());
    }
    // Example: "hello" in size 4 becomes "hel" and answers 3; a multibyte character across the cut
    // is dropped whole, and every byte after the cut is zeroed.
    std::string_view cut = zv::text::truncateUtf8(value, size - 1);
    if (!cut.empty()) std::memcpy(buffer, cut.data(), cut.size());
    std::memset(buffer + cut.size(), 0, size - cut.size());
    return size - 1;
}

// Names each followed by a NUL, then a final NUL; cut to size-2 bytes (answering
// size-2) when they do not fit.
DWORD copyList(const std::vector<std::string_view>& items, char* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    std::string content;
    for (std::string_view item : items) {
        content.append(item);
        content.push_back('\0');
    }
    // Example: "a" and "bc" make "a\0bc\0", which needs size 6 with the final NUL and answers 5.
    if (content.size() + 1 <= size) {
        std::memcpy(buffer, content.data(), content.size());
        buffer[content.size()] = '\0';
        // An empty list still ends in two NULs when there is room.
        if (content.empty() && size >= 2) buffer[1] = '\0';
        return static_cast<DWORD>(content.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // The same list in size 5 is cut to "a\0b", zero-filled to "a\0b\0\0", and answers 3.
    std::string_view cut = zv::text::truncateUtf8(content, size - 2);
    std::memcpy(buffer, cut.data(), cut.size());
    std::memset(buffer + cut.size(), 0, size - cut.size());
    return size - 2;
}

std::vector<std::string_view> keyNames(const Section* section)
{
    std::vector<std::string_view> names;
    if (!section) return names;
    for (const Entry& e : section->entries) {
        // Entries without a value are skipped; duplicates differing only in case keep their first
        // spelling and position.
        if (!e.hasValue) continue;
        bool seen = false;
        for (std::string_view n : names) {
            if (zv::text::equalsNoCase(n, e.key)) {
                seen = true;
                break;
            }
        }
        if (!seen) names.push_back(e.key);
    }
    return names;
}

std::vector<std::string_view> sectionNameList(const File& file)
{
    std::vector<std::string_view> names;
    for (const Section& s : file.sections) names.push_back(s.name);
    return names;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that would change the shape of the file when written are refused.
bool writable(const char* section, const char* key, const char* value)
{
    std::string_view s = section;
    // A ']' or line break in a section name, or a key with '=', a line break or a leading '[' or
    // ';', would not read back as written, so the write is refused.
    if (hasLineBreak(s) || s.find(']') != std::string_view::npos) return false;
    if (key) {
        std::string_view k = zv::text::trim(key);
        if (hasLineBreak(key) || k.find('=') != std::string_view::npos) return false;
        if (!k.empty() && (k.front() == '[' || k.front() == ';')) return false;
    }
    // A value may hold anything but a line break; a null key or value skips its own checks.
    return !(value && hasLineBreak(value));
}

bool isSection(const Line& line, std::string_view name)
{
    return line.kind == LineKind::Section && zv::text::equalsNoCase(line.name, name);
}

void setValue(std::vector<Line>& lines, const char* section, const char* key, const char* value)
{
    // The first entry a reader would find is the one replaced.
    bool inSection = false;
    for (Line& line : lines) {
        // Each header switches inSection on or off, so every repeat of the section is searched and
        // the first matching entry wins.
        if (line.kind == LineKind::Section)
            inSection = isSection(line, section);
        else if (inSection && line.kind == LineKind::Entry && zv::text::equalsNoCase(line.name, zv::text::trim(key))) {
            // The stored key name is kept; only the text after it changes.
            line.text = line.name + "=" + value;
            return;
        }
    }
    Line entry;
    entry.kind = LineKind::Entry;
    entry.text = std::string(key) + "=" + value;
    // Not found: the new entry goes into the first header with this name, or into a new section at
    // the end.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isSection(lines[i], section)) continue;
        // After the last line of the section that is not blank.
        size_t insertAt = i + 1;
        // Blank lines ending the section stay after the new entry, so the gap before the next
        // header survives.
        for (size_t j = i + 1; j < lines.size() && lines[j].kind != LineKind::Section; ++j) {
            if (lines[j].kind != LineKind::Blank) insertAt = j + 1;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
        return;
    }
    Line header;
    header.kind = LineKind::Section;
    header.text = std::string("[") + section + "]";
    lines.push_back(std::move(header));
    lines.push_back(std::move(entry));
}

void deleteLines(std::vector<Line>& lines, const char* section, const char* key)
{
    std::vector<Line> kept;
    kept.reserve(lines.size());
    bool inSection = false;
    for (Line& line : lines) {
        if (line.kind == LineKind::Section) inSection = isSection(line, section);
        // With no key, every line from a matching header to the next header, header included, is
        // dropped; with a key, every matching entry is, not just the first.
        bool drop = inSection &&
                    (!key || (line.kind == LineKind::Entry && zv::text::equalsNoCase(line.name, zv::text::trim(key))));
        if (!drop) kept.push_back(std::move(line));
    }
    lines = std::move(kept);
}

std::mutex g_writeMutex;

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const std::string& file)
{
    // Checked before parsing: a missing or empty buffer gets nothing and answers 0.
    if (!buffer || size == 0) return 0;
    auto parsed = load(file);
    // A null section asks for all section names and a null key for the section's key names, each
    // as a NUL-separated list; an unknown section gives an empty list.
    if (!section) return copyList(sectionNameList(*parsed), buffer, size);
    if (!key) return copyList(keyNames(parsed->find(section)), buffer, size);
    if (const Entry* e = parsed->find(section, key)) return copyValue(unquote(e->value), buffer, size);
    // A missing entry answers the default, trimmed, or an empty string for a null default.
    return copyValue(zv::text::trim(defaultValue ? defaultValue : ""), buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const std::string& file)
{
    if (!section || !key) return static_cast<UINT>(defaultValue);
    auto parsed = load(file);
    const Entry* e = parsed->find(section, key);
    if (!e) return static_cast<UINT>(defaultValue);
    std::string_view v = unquote(e->value);
    // An empty value falls back to the default, unlike "abc", which reads as 0.
    if (v.empty()) return static_cast<UINT>(defaultValue);
    // Leading decimal digits with an optional sign; a value without digits reads as 0.
    size_t i = 0;
    bool negative = false;
    if (v[0] == '-' || v[0] == '+') {
        negative = v[0] == '-';
        ++i;
    }
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(v[i] - '0');
    // Negatives wrap as unsigned: "-12" answers 0u - 12, which an INT caller reads back as -12;
    // "+7x" answers 7.
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const std::string& file)
{
    if (!buffer || size == 0) return 0;
    std::vector<std::string_view> lines;
    auto parsed = load(file);
    if (section) {
        if (const Section* s = parsed->find(section)) {
            // Raw entry lines, value-less ones included, in file order.
            for (const Entry& e : s->entries) lines.push_back(e.line);
        }
    }
    return copyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const std::string& file)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}

BOOL WritePrivateProfileString(const char* sectionIn, const char* keyIn, const char* value, const std::string& file)
{
    // A null section or an empty path fails at once; a null key deletes the section, and a null
    // value deletes the key.
    if (!sectionIn || file.empty()) return FALSE;
    // Names are written as reading finds them: without blanks around them.
    const std::string sectionName(zv::text::trim(sectionIn));
    const std::string keyName(keyIn ? zv::text::trim(keyIn) : std::string_view());
    const char* section = sectionName.c_str();
    const char* key = keyIn ? keyName.c_str() : nullptr;
    if (!writable(section, key, value)) return FALSE;
    std::lock_guard lock(g_writeMutex);
    std::string content;
    int err = zv::paths::readWholeFile(file, content);
    // Any read error other than a missing file fails.
    if (err && err != ENOENT) return FALSE;
    if (err == ENOENT && (!key || !value)) return TRUE;  // nothing to delete

    bool bom = content.compare(0, 3, "\xEF\xBB\xBF") == 0;
    size_t firstEnd = content.find('\n');
    // Line endings follow the first line: "\r\n" only when it ends that way, otherwise "\n" for
    // every line.
    const char* eol = (firstEnd != std::string::npos && firstEnd > 0 && content[firstEnd - 1] == '\r') ? "\r\n" : "\n";
    std::vector<Line> lines = parseLines(content);
    if (key && value)
        setValue(lines, section, key, value);
    else
        deleteLines(lines, section, key);

    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (const Line& line : lines) {
        out += line.text;
        out += eol;
    }
    // An unchanged result is not rewritten.
    if (out == content) return TRUE;
    err = zv::paths::writeFileAtomically(file, out, 0666);
    // forget runs whether or not the write succeeded.
    forget(file);
    return err == 0 ? TRUE : FALSE;
}

namespace zv::ini {

std::optional<std::string> get(const std::string& file, const std::string& section, const std::string& key)
{
    auto parsed = load(file);
    // Values come back unquoted, unlike section() below, which returns them as stored.
    if (const Entry* e = parsed->find(section, key)) return std::string(unquote(e->value));
    return std::nullopt;
}

std::string get(const std::string& file, const std::string& section, const std::string& key,
                const std::string& defaultValue)
{
    auto value = get(file, section, key);
    return value ? *value : defaultValue;
}

std::vector<std::string> sectionNames(const std::string& file)
{
    auto parsed = load(file);
    std::vector<std::string> names;
    for (std::string_view n : sectionNameList(*parsed)) names.emplace_back(n);
    return names;
}

std::vector<std::string> keys(const std::string& file, const std::string& section)
{
    auto parsed = load(file);
    std::vector<std::string> names;
    for (std::string_view n : keyNames(parsed->find(section))) names.emplace_back(n);
    return names;
}

std::vector<std::pair<std::string, std::string>> section(const std::string& file, const std::string& section)
{
    auto parsed = load(file);
    std::vector<std::pair<std::string, std::string>> pairs;
    if (const Section* s = parsed->find(section)) {
        for (const Entry& e : s->entries) {
            // Every valued entry in order, duplicates included, unlike keys().
            if (e.hasValue) pairs.emplace_back(e.key, e.value);
        }
    }
    return pairs;
}

bool write(const std::string& file, const std::string& section, const std::string& key, const std::string& value)
{
    // An empty value sets the key to empty; this overload never deletes.
    return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file) != FALSE;
}

}  // namespace zv::ini
