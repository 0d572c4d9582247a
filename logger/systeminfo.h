#pragma once
// The system-information header of the log window: product version, system,
// the versions of the libraries that show pages and read XML, memory and disk.

#include <filesystem>
#include <optional>
#include <string>

namespace zv::logger {

struct SystemInfo {
    std::optional<std::string> studioVersion;  // of zvs beside the logger
    std::optional<std::string> engineVersion;  // of the engine module (libzvproject.so) beside it
    std::string system;                        // "Linux 6.1.0-18-amd64"
    std::string distribution;                  // "Debian GNU/Linux 12 (bookworm)"
    std::string webEngineVersion;              // empty when a source is missing
    std::string xmlVersion;
    std::string qtVersion;
    long long ramAvailableMb = 0;
    long long ramTotalMb = 0;
    long long diskFreeMb = 0;
    long long diskTotalMb = 0;
};

// Reads everything now; missing sources leave their parts empty.
SystemInfo collectSystemInfo(const std::filesystem::path& programDir);

// The header's five lines joined by CR LF, without a final line break.
std::string formatSystemHeader(const SystemInfo& info);

// "libxml2.so.2.9.14" -> "2.9.14": the version a shared library's real file name carries.
std::string versionFromLibraryName(const std::string& fileName);

}  // namespace zv::logger
