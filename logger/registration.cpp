/*
 * Writes and removes the machine-wide registry entries of the LoggerCtrl local server.
 * registerServer registers the class through registerClass first and stops if that fails. It then
 * adds the CLSID's AppID value, its Programmable key, the AppID key, the program-name AppID key
 * and the type-library key. unregisterServer unregisters the class and deletes the AppID,
 * type-library and program-name trees.
 */
#include "registration.h"

#include <filesystem>
#include <vector>

#include "common/logger.h"
#include "platform/registry/registry.h"

namespace zv::logger {

namespace {

const std::string kClasses = "Software\\Classes\\";

// loggerClassInfo's creation function: every request gets CLASS_E_CLASSNOTAVAILABLE, and the out
// pointer is cleared when one is given.
HRESULT notServedHere(REFIID, void** ppv)
{
    if (ppv) *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

std::string appIdKey() { return kClasses + "AppID\\" + APPID_Logger.toString(); }

std::string programKey(const std::string& programPath)
{
    // Keyed by the program's file name only: /opt/x/zvs gives Software\Classes\AppID\zvs.
    return kClasses + "AppID\\" + std::filesystem::path(programPath).filename().string();
}

std::string typeLibKey() { return kClasses + "TypeLib\\" + LIBID_LOGGERLib.toString(); }

}  // namespace

const ClassInfo& loggerClassInfo()
{
    // The program replaces the creation function with its own shared object (main.cpp).
    static const ClassInfo info{CLSID_LoggerCtrl, "Logger",     "LoggerCtrl",   "LoggerCtrl Class",
                                &notServedHere,   zv::kNoFlags, LIBID_LOGGERLib};
    return info;
}

HRESULT registerServer(const std::string& programPath)
{
    // An empty path fails before anything is written.
    if (programPath.empty()) return SELFREG_E_CLASS;
    HRESULT hr = registerClass(loggerClassInfo(), programPath, true);
    if (FAILED(hr)) return hr;
    const std::string clsidKey = kClasses + "CLSID\\" + CLSID_LoggerCtrl.toString();
    const std::string appId = APPID_Logger.toString();
    LONG rc = ERROR_SUCCESS;
    // Keeps the first failing code, while every later step still runs.
    auto check = [&](LONG r) {
        if (rc == ERROR_SUCCESS) rc = r;
    };
    check(reg::setString(HKEY_LOCAL_MACHINE, clsidKey, "AppID", appId));
    HKEY programmable = nullptr;
    LONG created = RegCreateKeyEx(HKEY_LOCAL_MACHINE, clsidKey + "\\Programmable", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_WRITE, nullptr, &programmable, nullptr);
    // Only the key's existence matters, so the handle is closed at once.
    if (created == ERROR_SUCCESS) RegCloseKey(programmable);
    check(created);
    check(reg::setString(HKEY_LOCAL_MACHINE, appIdKey(), "", "Logger"));
    check(reg::setString(HKEY_LOCAL_MACHINE, programKey(programPath), "AppID", appId));
    check(reg::setString(HKEY_LOCAL_MACHINE, typeLibKey() + "\\1.0", "", "LOGGERLib"));
    return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterServer(const std::string& programPath)
{
    HRESULT hr = unregisterClass(loggerClassInfo());
    std::vector<std::string> keys = {appIdKey(), typeLibKey()};
    // An empty file name, from an empty path or one ending in a separator, would name the AppID
    // folder itself rather than one program's key, so that key is skipped.
    if (!std::filesystem::path(programPath).filename().empty()) keys.push_back(programKey(programPath));
    for (const std::string& key : keys) {
        LONG rc = reg::deleteTree(HKEY_LOCAL_MACHINE, key);
        // A key that is already missing counts as removed; any other error makes the result
        // SELFREG_E_CLASS, but the remaining keys are still tried.
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) hr = SELFREG_E_CLASS;
    }
    return hr;
}

}  // namespace zv::logger
