#pragma once
// Files the user deletes from a project go to the desktop's trash, where a file manager can put them back.

#include <filesystem>

namespace zv::ui {

// Moves the file or folder at path (a link itself, not what it leads to) into the desktop's trash; on a file
// system without one, or where the move is refused, deletes it instead. True when nothing is left at path.
bool moveToTrashOrDelete(const std::filesystem::path& path);

}  // namespace zv::ui
