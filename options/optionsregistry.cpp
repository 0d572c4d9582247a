/*
 * Reads, writes and deletes string values under the Options key, one subkey per subfolder. All
 * three functions build the key with optionsKeyOf and treat an empty result, meaning a path too
 * long, as a failure.
 */
#include "optionsregistry.h"

namespace zv::options {

std::string optionsKeyOf(std::string_view subFolder)
{
    std::string key(kOptionsKey);
    key.append(subFolder);
    // The length is checked before the trailing separators go. "general" gives the Options key
    // plus "general", and an empty subfolder gives the Options key without its final backslash.
    if (key.size() > kMaxText) return {};
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

std::optional<std::string> readOption(HKEY hive, std::string_view subFolder, std::string_view name)
{
    std::string key = optionsKeyOf(subFolder);
    if (key.empty()) return std::nullopt;
    std::optional<std::string> v = zv::reg::getString(hive, key, std::string(name));
    if (v && v->size() > kMaxText) return std::nullopt;
    return v;
}

bool writeUserOption(std::string_view subFolder, std::string_view name, std::string_view value)
{
    std::string key = optionsKeyOf(subFolder);
    if (key.empty() || value.size() > kMaxText) return false;
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                       nullptr) != ERROR_SUCCESS)
        return false;
    std::string data(value);
    LONG rc = RegSetValueEx(k, std::string(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

bool deleteUserOption(std::string_view subFolder, std::string_view name)
{
    std::string key = optionsKeyOf(subFolder);
    if (key.empty()) return false;
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return false;
    LONG rc = RegDeleteValue(k, std::string(name));
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

}  // namespace zv::options
