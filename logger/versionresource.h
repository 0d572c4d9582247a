#pragma once
// Product versions of the system's programs and modules: an ELF file carries
// its version resource as a section ".zv_version" of NUL-separated "Name=value"
// strings; versionstamp.cpp puts one into the logger's own binaries.

#include <filesystem>
#include <optional>
#include <string>

namespace zv::logger {

// The "ProductVersion" of file; nullopt when the file is missing, is not a
// 64-bit ELF file, or has no such entry. Reads only headers and that section,
// all bounded by the file's size.
std::optional<std::string> productVersion(const std::filesystem::path& file);

}  // namespace zv::logger
