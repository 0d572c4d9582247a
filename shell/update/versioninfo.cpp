/*
 * Parses the update server's version file and its comma-separated version numbers, compares
 * versions, and reports the program's own version from a build-time macro, which falls back to all
 * zeros when the build does not define it.
 */
#include "versioninfo.h"

#include "platform/text/text.h"

#ifndef ZV_PRODUCT_VERSION
#define ZV_PRODUCT_VERSION "0,0,0,0"
#endif

namespace zv::shell {

namespace {

std::string withoutBlanks(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

}  // namespace

std::optional<VersionFile> parseVersionFile(std::string_view content)
{
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    // Only the first line matters; with no newline, find gives npos and substr takes the whole
    // content.
    std::string_view line = content.substr(0, content.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    // Only the first bar splits, so an address containing "|" keeps it.
    return VersionFile{withoutBlanks(line.substr(0, bar)), std::string(zv::text::trim(line.substr(bar + 1)))};
}

std::optional<Version> parseVersion(std::string_view text)
{
    std::string t = withoutBlanks(text);
    if (t.empty()) return std::nullopt;
    Version v{0, 0, 0, 0};
    size_t part = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        long long n = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            n = n * 10 + (t[i] - '0');
            // Checked after every digit, so a long run of digits is rejected before n can overflow
            // or leave the int range.
            if (n > 0x7FFFFFFF) return std::nullopt;
            ++i;
        }
        if (i == start) return std::nullopt;
        // Numbers past the fourth are accepted but dropped, so "1,2,3,4,5" parses as {1,2,3,4}.
        if (part < 4) v[part] = static_cast<int>(n);
        ++part;
        if (i == t.size()) break;
        if (t[i] != ',') return std::nullopt;
        ++i;
    }
    return v;
}

// std::array compares element by element, so {1,10,0,0} is newer than {1,9,9,9}.
bool isNewer(const Version& remote, const Version& own) { return remote > own; }

std::string productVersion() { return ZV_PRODUCT_VERSION; }

}  // namespace zv::shell
