/*
 * These functions read and edit unixODBC's driver and data source configuration through its
 * installer API. Each access to odbc.ini runs inside a ConfigMode scope, which serializes callers
 * and selects the user or system file, then restores both on exit. listDataSources gathers section
 * names under one scope, then reads each section through readDataSource under a new one.
 * writeDataSource validates with checkDataSource first, then rewrites the section whole. The
 * create and manage dialogs are reached through a process-wide pointer that other code installs;
 * without it they do nothing.
 */
#include "platform/oledb/odbcinstaller.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/oledb/odbcheaders.h"

#include <odbcinst.h>

#include "platform/text/text.h"

namespace zv::odbc {

namespace {

constexpr const char* kOdbcIni = "odbc.ini";
// The limit of 32 matches the message checkDataSource gives.
constexpr size_t kMaxDsnLength = 32;

// The pointer is atomic so that installing dialogs and reading them may happen on different
// threads.
std::atomic<InstallerDialogs*> g_dialogs{nullptr};

// The installer's configuration mode is process-wide: one caller at a time,
// and both kinds of data source visible again afterwards.
std::mutex g_modeMutex;
// The mutex is not recursive, so a ConfigMode must never be created while the same thread already
// holds one.
class ConfigMode {
public:
    explicit ConfigMode(bool system) : lock_(g_modeMutex)
    {
        SQLSetConfigMode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
    }
    // The destructor body runs before the member lock_ is released, so the mode is reset to both
    // kinds while still locked.
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }

private:
    std::lock_guard<std::mutex> lock_;
};

std::string installerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    WORD length = 0;
    // Only the first installer error record is read; the fixed message is used when there is none
    // or it is empty.
    if (SQL_SUCCEEDED(SQLInstallerError(1, &code, message, sizeof message, &length)) && message[0]) return message;
    return "The ODBC configuration could not be written.";
}

// NUL-separated list, ending with an empty string.
std::vector<std::string> splitList(const char* buf, size_t size)
{
    std::vector<std::string> out;
    size_t i = 0;
    // Stops at the empty entry or the buffer's end; "a\0bc\0\0" gives {"a", "bc"}. strnlen keeps
    // an unterminated tail inside the buffer.
    while (i < size && buf[i]) {
        size_t n = strnlen(buf + i, size - i);
        out.emplace_back(buf + i, n);
        i += n + 1;
    }
    return out;
}

std::string profileValue(const std::string& section, const std::string& key, const char* file)
{
    std::vector<char> buf(4096);
    int n =
        SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", buf.data(), static_cast<int>(buf.size()), file);
    // A missing key reads as the empty default, so it cannot be told apart from an empty value.
    if (n <= 0) return "";
    return std::string(buf.data(), strnlen(buf.data(), buf.size()));
}

bool isPasswordKey(std::string_view key)
{
    return zv::text::equalsNoCase(key, "PWD") || zv::text::equalsNoCase(key, "Password");
}

}  // namespace

std::vector<DriverInfo> installedDrivers()
{
    std::vector<DriverInfo> out;
    std::vector<char> buf(16384);
    WORD used = 0;
    // When the driver list cannot be read, the result is an empty list rather than an error.
    if (!SQLGetInstalledDrivers(buf.data(), static_cast<WORD>(buf.size()), &used)) return out;
    for (auto& name : splitList(buf.data(), buf.size())) {
        if (zv::text::equalsNoCase(name, "ODBC")) continue;  // the driver manager's own section
        out.push_back({name, profileValue(name, "Description", "odbcinst.ini")});
    }
    return out;
}

std::vector<DataSourceEntry> listDataSources()
{
    std::vector<DataSourceEntry> out;
    for (bool system : {false, true}) {
        std::vector<std::string> names;
        {
            // The scope ends before readDataSource runs, since it takes the same mutex.
            ConfigMode mode(system);
            std::vector<char> buf(16384);
            // A null section and key ask for the list of section names.
            int n =
                SQLGetPrivateProfileString(nullptr, nullptr, "", buf.data(), static_cast<int>(buf.size()), kOdbcIni);
            if (n > 0) names = splitList(buf.data(), buf.size());
        }
        for (const auto& name : names) {
            // These two sections are the driver manager's own, not data sources.
            if (zv::text::equalsNoCase(name, "ODBC Data Sources") || zv::text::equalsNoCase(name, "Default")) continue;
            if (auto entry = readDataSource(name, system)) out.push_back(std::move(*entry));
        }
    }
    return out;
}

std::optional<DataSourceEntry> readDataSource(const std::string& name, bool system)
{
    ConfigMode mode(system);
    std::vector<char> buf(16384);
    // A null key lists the section's keys; a missing or empty section yields nullopt.
    int n = SQLGetPrivateProfileString(name.c_str(), nullptr, "", buf.data(), static_cast<int>(buf.size()), kOdbcIni);
    if (n <= 0) return std::nullopt;
    DataSourceEntry entry;
    entry.name = name;
    entry.system = system;
    for (const auto& key : splitList(buf.data(), buf.size())) {
        // Each value is read under the same mode, so user and system sections of one name are
        // never mixed.
        std::string value = profileValue(name, key, kOdbcIni);
        if (zv::text::equalsNoCase(key, "Driver"))
            entry.driver = value;
        else if (zv::text::equalsNoCase(key, "Description"))
            entry.description = value;
        else
            entry.attributes.push_back({key, value});
    }
    return entry;
}

std::string checkDataSource(const DataSourceEntry& entry)
{
    // Checks run in order and the first failure is returned. The name is trimmed, as
    // writeDataSource trims it too.
    std::string name(zv::text::trim(entry.name));
    if (name.empty()) return "Enter a name for the data source.";
    if (name.size() > kMaxDsnLength) return "The name of a data source may have at most 32 characters.";
    if (!SQLValidDSN(name.c_str()) || name.find_first_of("\r\n") != std::string::npos)
        return "The name of a data source may not contain any of the characters []{}(),;?*=!@\\.";
    if (entry.driver.empty()) return "Choose the driver of the data source.";
    auto drivers = installedDrivers();
    // The driver must match an installed driver's name, ignoring case.
    if (std::none_of(drivers.begin(), drivers.end(),
                     [&](const DriverInfo& d) { return zv::text::equalsNoCase(d.name, entry.driver); }))
        return "The driver \"" + entry.driver + "\" is not installed.";
    if (entry.description.find_first_of("\r\n") != std::string::npos) return "The description must be a single line.";
    for (const auto& kv : entry.attributes) {
        std::string key(zv::text::trim(kv.key));
        if (key.empty()) return "Every attribute needs a name.";
        if (key.find_first_of("=;[]\r\n") != std::string::npos)
            return "The attribute name \"" + key + "\" contains a character that is not allowed.";
        if (zv::text::equalsNoCase(key, "Driver") || zv::text::equalsNoCase(key, "Description"))
            return "The attribute \"" + key + "\" is set by its own field.";
        // For example, an attribute "password" is refused, whatever its value.
        if (isPasswordKey(key))
            return "Passwords are not kept in data sources: give the password with the connection instead.";
        if (kv.value.find_first_of("\r\n") != std::string::npos)
            return "The value of \"" + key + "\" must be a single line.";
    }
    return "";
}

bool writeDataSource(const DataSourceEntry& entry, std::string* error)
{
    std::string problem = checkDataSource(entry);
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    std::string name(zv::text::trim(entry.name));
    // The mode is held across the removal and every write, so the whole rewrite goes to one file.
    ConfigMode mode(entry.system);
    // Start from an empty section so that attributes the user removed go too.
    SQLRemoveDSNFromIni(name.c_str());
    if (!SQLWriteDSNToIni(name.c_str(), entry.driver.c_str())) {
        if (error) *error = installerError();
        return false;
    }
    auto put = [&](const std::string& key, const std::string& value) {
        return SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), kOdbcIni) != FALSE;
    };
    // && short-circuits, so after the first failed write no further attributes are written.
    bool ok = entry.description.empty() || put("Description", entry.description);
    for (const auto& kv : entry.attributes) ok = ok && put(std::string(zv::text::trim(kv.key)), kv.value);
    if (!ok && error) *error = installerError();
    return ok;
}

bool removeDataSource(const std::string& name, bool system, std::string* error)
{
    ConfigMode mode(system);
    if (!SQLRemoveDSNFromIni(name.c_str())) {
        if (error) *error = installerError();
        return false;
    }
    return true;
}

// Returns the previously installed dialogs; null uninstalls them.
InstallerDialogs* installInstallerDialogs(InstallerDialogs* dialogs) { return g_dialogs.exchange(dialogs); }

InstallerDialogs* installerDialogs() { return g_dialogs.load(); }

int createDataSource(void* parent, const std::string& name)
{
    InstallerDialogs* d = installerDialogs();
    // Zero means no data source was added, including when no dialogs are installed.
    return d ? d->createDataSource(parent, name) : 0;
}

bool manageDataSources(void* parent)
{
    InstallerDialogs* d = installerDialogs();
    return d ? d->manageDataSources(parent) : false;
}

}  // namespace zv::odbc
