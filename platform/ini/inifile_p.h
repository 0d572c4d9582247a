#pragma once
// The parsed form of a profile file, shared by the readers and the writer.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv::ini::detail {

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct Line {
    LineKind kind = LineKind::Blank;
    std::string text;   // as in the file, without the line end
    std::string name;   // Section: the section name; Entry: the key (trimmed)
    std::string value;  // Entry: the value, trimmed, quotes kept
};

// Splits text into classified lines: CR LF or LF ends, a UTF-8 BOM dropped.
std::vector<Line> parseLines(std::string_view text);

struct Entry {
    std::string key;    // empty for a line without "="
    std::string value;  // trimmed, quotes kept
    std::string line;   // what a section listing gives: "key=value", or the line without "="
    bool hasValue = false;
};

struct Section {
    std::string name;
    std::vector<Entry> entries;  // of every section of that name, in file order
};

struct File {
    std::vector<Section> sections;  // in file order, one per name (the first spelling)
    const Section* find(std::string_view name) const;
    // The first entry of the section with that key.
    const Entry* find(std::string_view section, std::string_view key) const;
};

File buildFile(const std::vector<Line>& lines);

// The parsed file at path, read again only when the file changed; an empty file
// when it cannot be read.
std::shared_ptr<const File> load(const std::string& path);
void forget(const std::string& path);

// One pair of matching double or single quotes around a value removed.
std::string_view unquote(std::string_view value);

}  // namespace zv::ini::detail
