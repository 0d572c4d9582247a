#include "trash.h"

#include <QFile>

namespace zv::ui {

bool moveToTrashOrDelete(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    if (QFile::moveToTrash(QFile::decodeName(path.c_str()))) return true;
    fs::remove_all(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace zv::ui
