#pragma once
// The uploader's one setting: whether the dialog closes by itself when the
// upload ends (HKEY_CURRENT_USER, value Close). Nothing else is stored.

namespace zv::uploader {

inline constexpr const char* kProfileKey = "Software\\Brenvale\\ZorvaneStudio\\Zorvane Studio";
inline constexpr const char* kCloseValue = "Close";

bool readCloseFlag();
void writeCloseFlag(bool close);

}  // namespace zv::uploader
