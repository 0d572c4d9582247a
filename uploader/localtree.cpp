/*
 * Implements the local side of an upload with POSIX file calls. listFolder reads one level,
 * skipping hidden names and linked folders, and countTree walks the tree through it to total files
 * and bytes. Removal happens in two steps: removeVerdict decides from path checks alone, and only
 * on Remove does removeLocalTree reopen the folder without following links and empty it through
 * folder descriptors.
 */
#include "localtree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::uploader {

namespace fs = std::filesystem;

FolderListing listFolder(const fs::path& folder, bool wantFiles, bool wantFolders)
{
    FolderListing listing;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An unreadable folder answers ok false, with no entries and a zero sum.
    if (ec) return listing;
    listing.ok = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (zv::paths::isHidden(name)) continue;
        std::error_code sec;
        fs::file_status own = entry.symlink_status(sec);
        fs::file_status target = fs::is_symlink(own) ? entry.status(sec) : own;
        bool isFolder = fs::is_directory(target);
        // A broken link is not a folder, so it is listed as a file but adds no bytes.
        if (isFolder && fs::is_symlink(own)) continue;
        if (!isFolder && fs::is_regular_file(target)) {
            std::error_code zec;
            auto size = fs::file_size(entry.path(), zec);
            // Sizes are added before the want filter, so a folders-only listing still sums the
            // files it leaves out.
            if (!zec) listing.sizeSum += static_cast<int64_t>(size);
        }
        if (isFolder ? wantFolders : wantFiles) listing.entries.push_back(LocalEntry{std::move(name), isFolder});
    }
    std::sort(listing.entries.begin(), listing.entries.end(), [](const LocalEntry& a, const LocalEntry& b) {
        int c = zv::text::compareNoCase(a.name, b.name);
        // Names equal but for case fall back to byte order, e.g. "A.txt" before "a.txt", so the
        // order never depends on the file system's.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return listing;
}

TreeCount countTree(const fs::path& folder)
{
    TreeCount count;
    FolderListing listing = listFolder(folder);
    if (!listing.ok) return count;
    // sizeSum already holds this level's file bytes; recursion adds only what lies below, and
    // linked folders never appear, so it cannot loop.
    count.bytes = listing.sizeSum;
    for (const LocalEntry& e : listing.entries) {
        if (!e.folder) {
            ++count.files;
            continue;
        }
        TreeCount below = countTree(folder / e.name);
        count.files += below.files;
        count.bytes += below.bytes;
    }
    return count;
}

bool isExistingFolder(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code ec;
    return fs::is_directory(folder, ec);
}

namespace {

fs::path homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Without HOME, the password entry of the real user is used; empty when both fail.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// True when a is b or a folder above b.
bool isSameOrAbove(const fs::path& a, const fs::path& b)
{
    auto ai = a.begin(), bi = b.begin();
    for (; ai != a.end(); ++ai, ++bi) {
        // Example: a /home, b /home/ann gives true; a /home/ann, b /home runs out of b first and
        // gives false.
        if (bi == b.end() || *ai != *bi) return false;
    }
    return true;
}

fs::path withoutTrailingSlash(const std::string& folder)
{
    fs::path p = fs::path(folder).lexically_normal();
    // "/tmp/up/" normalizes to a path with an empty file name and becomes "/tmp/up"; "/" stays as
    // it is.
    if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
    return p;
}

int defaultUnlink(int dirFd, const char* name) { return unlinkat(dirFd, name, 0) == 0 ? 0 : errno; }

// Removes what the open folder fd holds; false at the first file that stays.
bool removeContent(int fd, const UnlinkFn& unlinkFn)
{
    // fdopendir takes over fd, so closedir closes it; fd is closed here only when fdopendir fails.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    // Names first, then removals: changing a folder while reading it may skip entries.
    std::vector<std::string> names;
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        names.emplace_back(d->d_name);
    }
    bool ok = true;
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // The no-follow stat means a link is never treated as a folder; it goes to unlinkFn like a
        // file.
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) removeContent(sub, unlinkFn);  // a subfolder's result is ignored, as its removal below tells
            unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else if (unlinkFn(dirfd(dir), name.c_str()) != 0) {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return ok;
}

}  // namespace

std::string projectFileIn(const std::string& folder)
{
    std::error_code ec;
    const fs::path top = withoutTrailingSlash(folder);
    fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec);
    // The loop stops at the first iteration error and answers empty; linked folders are not
    // entered under the default options.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = zv::text::toLower(it->path().extension().string());
        // The lowered extension also matches "site.ZVS"; a folder with such a name is not taken.
        if ((ext == ".zvs" || ext == ".zvp") && !it->is_directory(ec))
            return it->path().lexically_relative(top).string();
    }
    return {};
}

RemoveVerdict removeVerdict(const std::string& folder)
{
    if (folder.empty()) return RemoveVerdict::Refused;
    fs::path p = withoutTrailingSlash(folder);
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return RemoveVerdict::NothingThere;
    if (S_ISLNK(st.st_mode)) return RemoveVerdict::Refused;
    if (!S_ISDIR(st.st_mode)) return RemoveVerdict::NothingThere;

    std::error_code ec;
    fs::path real = fs::canonical(p, ec);
    if (ec) return RemoveVerdict::Refused;
    // canonical resolves links in parent folders too, so a path that leads to the root is refused.
    if (real == real.root_path()) return RemoveVerdict::Refused;
    fs::path home = homeFolder();
    if (!home.empty()) {
        fs::path realHome = fs::weakly_canonical(home, ec);
        // A home that cannot be resolved refuses every folder; with no home known, this check is
        // skipped.
        if (ec || isSameOrAbove(real, realHome)) return RemoveVerdict::Refused;
    }
    // Removing a project folder would lose the project, however the upload was started.
    if (!projectFileIn(folder).empty()) return RemoveVerdict::ProjectFolder;
    return RemoveVerdict::Remove;
}

bool removeLocalTree(const std::string& folder, const UnlinkFn& unlinkFn)
{
    switch (removeVerdict(folder)) {
    case RemoveVerdict::NothingThere: return true;
    case RemoveVerdict::Refused:
    case RemoveVerdict::ProjectFolder: return false;
    case RemoveVerdict::Remove: break;
    }
    fs::path p = withoutTrailingSlash(folder);
    // Opening again without following links means a link put in place after the verdict makes open
    // fail.
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    if (!removeContent(fd, unlinkFn ? unlinkFn : UnlinkFn(defaultUnlink))) return false;
    // rmdir fails when anything is left, such as a subfolder that could not be emptied.
    return rmdir(p.c_str()) == 0;
}

}  // namespace zv::uploader
