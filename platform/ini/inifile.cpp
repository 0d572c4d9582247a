/*
 * Turns profile file text into parsed File objects and caches them per path. parseLines splits the
 * text into lines, classify tags each one, and buildFile gathers the entries under one Section per
 * case-folded name, in the order the names first appear. load compares the file's current stamp
 * with the cached one under g_mutex and returns the cached File when they match; otherwise it
 * reads and parses outside the lock and stores the result. forget drops a path's entry so the next
 * load reads the file again.
 */
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/ini/inifile_p.h"
#include "platform/paths/files.h"
#include "platform/text/text.h"

namespace zv::ini::detail {

namespace {

// Trimming only decides the kind, while text keeps the raw line. The tests run in the order blank,
// comment, section, entry, so ";x=y" is a comment and "[a=b" is a section.
Line classify(std::string_view raw)
{
    Line line;
    line.text = std::string(raw);
    std::string_view t = text::trim(raw);
    if (t.empty()) {
        line.kind = LineKind::Blank;
    } else if (t.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        line.kind = LineKind::Section;
        std::string_view inner = t.substr(1);
        // With no "]" the rest of the line is the name; with one, anything after it is ignored, so
        // "[ Other ] x" gives "Other".
        if (auto close = inner.find(']'); close != std::string_view::npos) inner = inner.substr(0, close);
        line.name = std::string(text::trim(inner));
    } else if (auto eq = t.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Entry;
        line.name = std::string(text::trim(t.substr(0, eq)));
        line.value = std::string(text::trim(t.substr(eq + 1)));
    } else {
        // A line with none of these marks, such as "NoEquals line", is kept so that section
        // listings can give it back.
        line.kind = LineKind::Other;
    }
    return line;
}

struct CacheEntry {
    paths::FileStamp stamp;
    std::shared_ptr<const File> file;
};

std::mutex g_mutex;
std::unordered_map<std::string, CacheEntry> g_cache;
// When the cache reaches this size it is emptied whole before the new entry goes in.
constexpr size_t kCacheLimit = 256;

}  // namespace

std::vector<Line> parseLines(std::string_view text)
{
    // The BOM is only looked for at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        // Dropping one trailing CR makes CR LF lines read the same as LF lines. A final "\n"
        // yields no empty last line, because the loop stops once start reaches the size.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        lines.push_back(classify(raw));
        start = end + 1;
    }
    return lines;
}

const Section* File::find(std::string_view name) const
{
    name = text::trim(name);  // as the names in the file are read
    for (const Section& s : sections) {
        if (text::equalsNoCase(s.name, name)) return &s;
    }
    return nullptr;
}

const Entry* File::find(std::string_view section, std::string_view key) const
{
    const Section* s = find(section);
    if (!s) return nullptr;
    key = text::trim(key);
    for (const Entry& e : s->entries) {
        // Lines without "=" are skipped. The first match in file order wins, so "dup" finds
        // "first" and not "second".
        if (e.hasValue && text::equalsNoCase(e.key, key)) return &e;
    }
    return nullptr;
}

File buildFile(const std::vector<Line>& lines)
{
    File file;
    std::unordered_map<std::string, size_t> byName;  // folded name -> index
    Section* current = nullptr;
    for (const Line& line : lines) {
        switch (line.kind) {
        case LineKind::Section: {
            // The map keeps the index of the first spelling. A later "[general]" adds its entries
            // to that Section after those already there.
            auto [it, added] = byName.try_emplace(text::foldCase(line.name), file.sections.size());
            if (added) file.sections.push_back(Section{line.name, {}});
            current = &file.sections[it->second];
            break;
        }
        case LineKind::Entry:
            // Entries before any section header are dropped. line joins the trimmed parts, so
            // "Name = Value  " becomes "Name=Value".
            if (current) current->entries.push_back(Entry{line.name, line.value, line.name + "=" + line.value, true});
            break;
        case LineKind::Other:
            if (current) current->entries.push_back(Entry{{}, {}, std::string(text::trim(line.text)), false});
            break;
        case LineKind::Blank:
        case LineKind::Comment: break;
        }
    }
    return file;
}

std::shared_ptr<const File> load(const std::string& path)
{
    // A missing or unreadable file gives this shared empty File and is not cached, so the file is
    // read once it appears.
    static const auto empty = std::make_shared<const File>();
    auto stamp = paths::fileStamp(path.c_str());
    if (!stamp) return empty;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_cache.find(path);
        // The lock covers only the lookup. Two threads can therefore parse the same file at once,
        // and the later store replaces the earlier one.
        if (it != g_cache.end() && it->second.stamp == *stamp) return it->second.file;
    }
    std::string content;
    paths::FileStamp readStamp;
    if (paths::readWholeFile(path, content, &readStamp) != 0) return empty;
    auto file = std::make_shared<const File>(buildFile(parseLines(content)));
    std::lock_guard lock(g_mutex);
    if (g_cache.size() >= kCacheLimit) g_cache.clear();
    // The stamp stored is the one readWholeFile returned with the content, not the one checked
    // above.
    g_cache[path] = CacheEntry{readStamp, file};
    return file;
}

void forget(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_cache.erase(path);
}

std::string_view unquote(std::string_view value)
{
    // Both ends must hold the same quote character and the value must be at least two characters
    // long. So "\"" and "\"abc'" come back unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace zv::ini::detail
