/*
 * Reads and writes the close-when-done flag as a DWORD under the current user's key.
 */
#include "profile.h"

#include "platform/registry/registry.h"

namespace zv::uploader {

// A missing value reads as 0, which is false.
bool readCloseFlag() { return zv::reg::getDword(HKEY_CURRENT_USER, kProfileKey, kCloseValue).value_or(0) != 0; }

void writeCloseFlag(bool close) { zv::reg::setDword(HKEY_CURRENT_USER, kProfileKey, kCloseValue, close ? 1 : 0); }

}  // namespace zv::uploader
