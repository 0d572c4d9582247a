#pragma once
// Removing the files a page left behind after the engine renamed or deleted it.

#include <string>
#include <vector>

namespace zv::frontpage {

// Deletes every file of doomed that is not also in use: the same path, or a path
// the file system takes for the same file (a name differing only in case on a
// case-insensitive file system, a link). Failures are skipped; answers how many
// files went. toTrash: the user deleted the page, and its files go to the desktop's trash.
int RemoveFilesNotInUse(const std::vector<std::u16string>& doomed, const std::vector<std::u16string>& inUse,
                        bool toTrash = false);

}  // namespace zv::frontpage
