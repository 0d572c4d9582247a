#pragma once
// The update server's version file: its first line holds the newest version
// as four numbers separated by commas (blanks allowed anywhere), "|", and the
// address of the page that describes it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zv::shell {

using Version = std::array<int, 4>;

struct VersionFile {
    std::string version;  // the text left of the first "|", blanks removed
    std::string address;  // the text right of it, trimmed
};

// The first line of a downloaded file (a UTF-8 byte-order mark and a CR are
// dropped); nullopt when there is no line or no "|".
std::optional<VersionFile> parseVersionFile(std::string_view content);
// Up to four decimal numbers separated by commas; the missing ones count as 0.
// nullopt for a text that is not such a list ("", "3,x", "<html>", a number too large).
std::optional<Version> parseVersion(std::string_view text);
// Whether remote is newer than own, comparing the four numbers in order.
bool isNewer(const Version& remote, const Version& own);
// The program's own product version, as "a,b,c,d".
std::string productVersion();

}  // namespace zv::shell
