#pragma once
// Reading options.ini for restore_defaults: every section in file order, every
// "name=value" line of each, with one leading and one trailing double quote
// taken off name and value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::options {

struct DefaultEntry {
    std::string section;
    std::string name;
    std::string value;
    friend bool operator==(const DefaultEntry&, const DefaultEntry&) = default;
};

// One line of a section: nullopt without "=" or when its name or value is longer than the store keeps.
std::optional<std::pair<std::string, std::string>> splitDefaultLine(std::string_view line);
// One leading and one trailing double quote removed, each when present.
std::string_view stripQuotes(std::string_view s);
// The default of one option: the first line of the section whose name (quotes
// taken off) equals name without regard to case, read by the same rule as
// readDefaults; nullopt when there is none.
std::optional<std::string> readDefault(const std::string& iniFile, const std::string& section, const std::string& name);
// The whole file; nullopt when it holds no section (missing, empty or junk).
std::optional<std::vector<DefaultEntry>> readDefaults(const std::string& iniFile);

}  // namespace zv::options
