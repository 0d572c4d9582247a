#include "trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zv::ui {

bool moveToTrashOrDelete(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    // The home trash lies in the user's data folder, which a new account may not have yet; without it the move
    // would make a trash relative to the working folder, where no file manager looks.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty()) QDir().mkpath(data);
    const QString name = QFile::decodeName(path.c_str());
    QString trashed;
    if (QFile::moveToTrash(name, &trashed)) {
        if (QDir::isAbsolutePath(trashed)) return true;
        // Moved into such a trash all the same: back where it was, its record gone, and deleted below.
        const fs::path moved = QFile::encodeName(trashed).toStdString();
        fs::rename(moved, path, ec);
        fs::remove(moved.parent_path().parent_path() / "info" / (moved.filename().string() + ".trashinfo"), ec);
    }
    fs::remove_all(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace zv::ui
