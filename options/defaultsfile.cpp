/*
 * Reads options.ini through the Windows profile functions. sectionLines fetches a section's raw
 * lines, and splitDefaultLine turns each line into a quote-stripped name and value. readDefault
 * looks up one option this way, and readDefaults walks every section. Lines without "=" or with an
 * over-long name or value are skipped, so they never stop the read.
 */
#include "defaultsfile.h"

#include <cstring>

#include "optionsregistry.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"

namespace zv::options {

namespace {

// The raw lines of a section, as the profile functions give them; the buffer
// grows until nothing is cut.
std::vector<std::string> sectionLines(const std::string& file, const std::string& section)
{
    std::vector<char> buf(4000);
    DWORD n = 0;
    for (;;) {
        n = GetPrivateProfileSection(section.c_str(), buf.data(), static_cast<DWORD>(buf.size()), file);
        // When the buffer is too small, GetPrivateProfileSection returns its size minus two. A
        // count that close may therefore be cut, so the buffer doubles from 4000 until the count
        // fits or the size reaches 2^28 bytes.
        if (n + 2 < buf.size() || buf.size() >= (size_t{1} << 28)) break;
        buf.resize(buf.size() * 2);
    }
    std::vector<std::string> lines;
    size_t pos = 0;
    // The buffer holds NUL-ended strings, with an extra NUL after the last one. strnlen keeps each
    // scan within the n bytes returned.
    while (pos < n && buf[pos] != '\0') {
        size_t len = strnlen(buf.data() + pos, n - pos);
        lines.emplace_back(buf.data() + pos, len);
        pos += len + 1;
    }
    return lines;
}

}  // namespace

std::string_view stripQuotes(std::string_view s)
{
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

std::optional<std::pair<std::string, std::string>> splitDefaultLine(std::string_view line)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // The limit is the store's, on the name and on the value each, not on the whole line.
    std::string_view name = stripQuotes(line.substr(0, eq)), value = stripQuotes(line.substr(eq + 1));
    if (name.size() > kMaxText || value.size() > kMaxText) return std::nullopt;
    return std::pair{std::string(name), std::string(value)};
}

std::optional<std::string> readDefault(const std::string& iniFile, const std::string& section, const std::string& name)
{
    for (const std::string& line : sectionLines(iniFile, section)) {
        std::optional<std::pair<std::string, std::string>> kv = splitDefaultLine(line);
        // The first matching line wins. With "n=a" followed by "N=b", the default of n is "a".
        if (kv && zv::text::equalsNoCase(kv->first, name)) return std::move(kv->second);
    }
    return std::nullopt;
}

std::optional<std::vector<DefaultEntry>> readDefaults(const std::string& iniFile)
{
    std::vector<std::string> sections = zv::ini::sectionNames(iniFile);
    // No section means nothing usable was read. The caller then leaves every stored value as it
    // is.
    if (sections.empty()) return std::nullopt;
    std::vector<DefaultEntry> out;
    for (const std::string& section : sections) {
        for (const std::string& line : sectionLines(iniFile, section)) {
            if (auto kv = splitDefaultLine(line)) out.push_back({section, std::move(kv->first), std::move(kv->second)});
        }
    }
    return out;
}

}  // namespace zv::options
