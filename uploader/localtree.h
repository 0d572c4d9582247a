#pragma once
// The local side of an upload: listing a folder the way the worker sends it,
// counting the tree, and removing the tree after the upload without ever
// reaching past it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zv::uploader {

struct LocalEntry {
    std::string name;
    bool folder = false;
};

struct FolderListing {
    bool ok = false;  // false: the folder could not be read
    std::vector<LocalEntry> entries;
    int64_t sizeSum = 0;  // bytes of the files listed
};

// The entries of folder, sorted by name without regard to case, folders and
// files mixed. Hidden entries (a name starting with ".") are left out; so are
// symbolic links to folders, which could lead outside the tree or round in a
// circle. A link to a file counts as that file.
FolderListing listFolder(const std::filesystem::path& folder, bool wantFiles = true, bool wantFolders = true);

struct TreeCount {
    int64_t files = 0;
    int64_t bytes = 0;
};
// Files and bytes below folder; a folder that cannot be read counts nothing.
TreeCount countTree(const std::filesystem::path& folder);

// Whether folder names an existing folder that may be uploaded.
bool isExistingFolder(const std::string& folder);

enum class RemoveVerdict {
    Remove,         // an ordinary folder: remove it
    NothingThere,   // not an existing folder: nothing to do
    Refused,        // a root, the home folder or above it, or a symbolic link
    ProjectFolder,  // it holds a project: kept (projectFileIn names the file)
};
// The first project or page file (.zvs, .zvp, in any case) at any depth below folder, relative to
// it; empty when there is none. Symbolic links to folders are not followed, as removal does not.
std::string projectFileIn(const std::string& folder);

// What removing folder would do, decided before anything is touched.
RemoveVerdict removeVerdict(const std::string& folder);

// Removes a file or link inside an open folder; answers 0 or an errno value.
// Tests replace it to make one entry fail.
using UnlinkFn = std::function<int(int dirFd, const char* name)>;

// Removes folder with everything below it, never following a symbolic link
// (a link is removed as a link). Stops at the first file that cannot be removed
// (what was removed stays removed). True when the folder is gone or was never
// there; false when it was refused or a removal failed.
bool removeLocalTree(const std::string& folder, const UnlinkFn& unlinkFn = {});

}  // namespace zv::uploader
