#pragma once
// Reading the add-in's registry keys with the buffer limits they were written for.

#include <optional>
#include <string>
#include <vector>

#include "platform/com/types.h"

namespace zv::frontpage {

struct RegValue {
    std::string name;
    DWORD type = 0;
    std::string data;  // without the terminating NUL for strings
    DWORD size = 0;    // bytes as stored (NUL included for strings)
};

enum class KeyOpen { Failed, Created, Existing };

// Opens (creating when missing) an HKEY_CURRENT_USER key and reads its values in
// order until one does not fit nameChars characters (NUL included) or dataBytes
// bytes; that value and the ones after it are not read.
KeyOpen ReadValues(const std::string& key, DWORD nameChars, DWORD dataBytes, std::vector<RegValue>* values);
// Opens the key as ReadValues does and reads one value by name, when it fits dataBytes bytes.
KeyOpen ReadValue(const std::string& key, const std::string& name, DWORD dataBytes, std::optional<RegValue>* value);
bool WriteString(const std::string& key, const std::string& name, const std::string& value);

}  // namespace zv::frontpage
