#include "loggersettings.h"

#include <optional>
#include <vector>

#include "platform/paths/paths.h"
#include "platform/registry/registry.h"

namespace zv::logger {

namespace {

const char kToFile[] = "ToFile";
const char kToWindow[] = "ToWindow";
const char kLogPath[] = "LogPath";
const char kDebugLevel[] = "DebugLevel";

}  // namespace

LoggerSettings defaultSettings()
{
    LoggerSettings s;
    s.logPath = paths::stateDir().string();
    return s;
}

LoggerSettings loadSettings()
{
    LoggerSettings s = defaultSettings();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
    auto dword = [&](const char* name) -> std::optional<DWORD> {
        DWORD type = 0, value = 0, size = sizeof value;
        LONG rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
        return value;
    };
    if (auto v = dword(kToFile)) s.toFile = *v != 0;
    if (auto v = dword(kToWindow)) s.toWindow = *v != 0;
    if (auto v = dword(kDebugLevel)) s.debugLevel = static_cast<int32_t>(*v);
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, kLogPath, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::vector<BYTE> data(size + 1, 0);
        if (RegQueryValueEx(key, kLogPath, nullptr, &type, data.data(), &size) == ERROR_SUCCESS && type == REG_SZ)
            s.logPath = reinterpret_cast<const char*>(data.data());
    }
    RegCloseKey(key);
    return s;
}

bool saveSettings(const LoggerSettings& s)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return false;
    auto setDword = [&](const char* name, DWORD value) {
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
    };
    bool ok = setDword(kToFile, s.toFile ? 1 : 0);
    ok = setDword(kToWindow, s.toWindow ? 1 : 0) && ok;
    ok = RegSetValueEx(key, kLogPath, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.logPath.c_str()),
                       static_cast<DWORD>(s.logPath.size() + 1)) == ERROR_SUCCESS &&
         ok;
    ok = setDword(kDebugLevel, static_cast<DWORD>(s.debugLevel)) && ok;
    RegCloseKey(key);
    return ok;
}

}  // namespace zv::logger
