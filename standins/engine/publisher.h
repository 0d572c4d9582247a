#pragma once
// Publishing: copies the generated site into the project's publish folder.
// The project and page files (.zvs, .zvp), hidden entries and the publish
// folder itself stay behind; symbolic links are not followed.

#include <filesystem>
#include <string>
#include <vector>

namespace zv::engine {

namespace fs = std::filesystem;

// Copies every file of the site below projectFolder into publishFolder, keeping
// the relative paths. Empty on success, else what went wrong.
std::string publishSite(const fs::path& projectFolder, const fs::path& publishFolder);
// Copies the given files (each inside projectFolder) to the same relative places.
std::string publishFiles(const fs::path& projectFolder, const fs::path& publishFolder,
                         const std::vector<fs::path>& files);

}  // namespace zv::engine
