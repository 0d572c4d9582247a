#include "newprojectrules.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "recentlist.h"

namespace fs = std::filesystem;

namespace zv::dialogs {

namespace {

bool isFolder(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool pathExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

std::vector<std::string> locationFolders(const std::vector<std::string>& recentNewestFirst,
                                         const std::string& rootOption)
{
    std::vector<std::string> folders;
    for (const std::string& entry : recentNewestFirst) {
        std::string folder = fs::path(entry).parent_path().parent_path().string();
        if (folder.empty()) continue;
        bool known = std::any_of(folders.begin(), folders.end(),
                                 [&](const std::string& f) { return zv::text::equalsNoCase(f, folder); });
        if (!known) folders.push_back(folder);
    }
    if (recentNewestFirst.empty()) {
        if (!rootOption.empty()) {
            folders.push_back(zv::paths::join(rootOption, "Projects").string());
        } else {
            const char* home = std::getenv("HOME");
            folders.push_back(home && *home ? home : "/");
        }
    }
    return folders;
}

std::string defaultProjectName(const std::string& location)
{
    for (int n = 1;; ++n) {
        std::string name = "NewProject" + std::to_string(n);
        if (location.empty() || !pathExists(fs::path(location) / name)) return name;
    }
}

ProjectPath projectFilePath(const std::string& location, const std::string& name)
{
    ProjectPath result;
    if (location.empty()) return result;
    if (name.empty()) {
        result.state = PathState::NoName;
        return result;
    }
    if (zv::text::utf8CharCount(location) + zv::text::utf8CharCount(name) > kLongestNameAndLocation) {
        result.state = PathState::TooLong;
        return result;
    }
    std::string fileName = name;
    if (fs::path(name).extension().empty()) fileName += ".zvs";
    result.file = (fs::path(location) / name / fileName).string();
    result.state = PathState::Ready;
    return result;
}

bool locationHasRoot(const std::string& location) { return fs::path(location).is_absolute(); }

bool isAcceptableProjectName(const std::string& name)
{
    // A name of blanks only names no folder anyone could find again.
    if (name.find_first_not_of(" \t") == std::string::npos) return false;
    if (!zv::paths::isPlainName(name) || name.find('\\') != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

int pickLanguage(const std::vector<std::string>& values, const std::string& defaultLanguage)
{
    if (values.empty()) return -1;
    int picked = -1;
    const std::string wanted = zv::text::toLower(defaultLanguage);
    for (size_t i = 0; i < values.size(); ++i)
        if (zv::text::toLower(values[i]) == wanted) picked = static_cast<int>(i);  // a later match wins
    return picked < 0 ? 0 : picked;
}

bool createFolderWithParents(const std::string& path)
{
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    std::error_code ec;
    fs::create_directories(path, ec);
    return isFolder(path);
}

int openingMaximum(size_t entries)
{
    return std::clamp(static_cast<int>(std::min<size_t>(entries, CRecentList::kLargestMaximum)), 2,
                      CRecentList::kLargestMaximum);
}

int raisedMaximum(int maximum) { return maximum <= 0 ? 2 : std::min(maximum + 1, CRecentList::kLargestMaximum); }

}  // namespace zv::dialogs
