/*
 * For each doomed path, the function skips it when any in-use path names the same file, or when
 * nothing is there. Otherwise it deletes it, to the trash or directly, and counts only successful
 * removals.
 */
#include "pagefiles.h"

#include <algorithm>
#include <filesystem>

#include "platform/com/bstr.h"
#include "platform/ui/trash.h"

namespace zv::frontpage {

int RemoveFilesNotInUse(const std::vector<std::u16string>& doomed, const std::vector<std::u16string>& inUse,
                        bool toTrash)
{
    namespace fs = std::filesystem;
    int removed = 0;
    for (const std::u16string& d : doomed) {
        fs::path p(Bstr(d).toUtf8());
        bool used = std::any_of(inUse.begin(), inUse.end(), [&](const std::u16string& u) {
            std::error_code ec;
            // On error, equivalent answers false, e.g. when the in-use path does not exist, so
            // such a path shields nothing.
            return u == d || fs::equivalent(p, fs::path(Bstr(u).toUtf8()), ec);
        });
        std::error_code ec;
        // symlink_status examines a link itself, so a dangling link still counts as present and is
        // removed.
        if (used || !fs::exists(fs::symlink_status(p, ec))) continue;
        if (toTrash ? zv::ui::moveToTrashOrDelete(p) : fs::remove(p, ec)) ++removed;
    }
    return removed;
}

}  // namespace zv::frontpage
