/*
 * Test fixtures for the registry code, steered through the ZV_USER_HIVE and ZV_MACHINE_HIVE
 * environment variables. Hives and EnvVar save the earlier value of each variable when they are
 * built, set their own, and put the old value back (or unset it) when they are destroyed, so each
 * test leaves the environment as it found it. The key helpers wrap the registry calls in gtest
 * EXPECT checks, so a failing call is recorded while the test goes on with whatever came back.
 */
#include "regtest.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace zv::reg::test {

namespace {
// Gives nullopt for an unset variable, so restore can tell "was unset" apart from "was set to an
// empty string" and unset it again.
std::optional<std::string> getEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}
}  // namespace

// dir is declared before the saved values, so the folder exists before user() and machine() are
// used in the body, and the old values are read before they are overwritten.
Hives::Hives() : oldUser_(getEnv("ZV_USER_HIVE")), oldMachine_(getEnv("ZV_MACHINE_HIVE"))
{
    setenv("ZV_USER_HIVE", user().c_str(), 1);
    setenv("ZV_MACHINE_HIVE", machine().c_str(), 1);
}

Hives::~Hives()
{
    restore("ZV_USER_HIVE", oldUser_);
    restore("ZV_MACHINE_HIVE", oldMachine_);
}

void Hives::reloadUserFromFile()
{
    fs::path current = std::getenv("ZV_USER_HIVE");
    // copies_ is pre-incremented, so the first copy is copy1.reg and no name repeats within one
    // fixture; the source is whatever the variable points at now, so repeated calls chain copy to
    // copy.
    fs::path copy = dir.path() / ("copy" + std::to_string(++copies_) + ".reg");
    fs::copy_file(current, copy);
    setenv("ZV_USER_HIVE", copy.c_str(), 1);
}

HKEY openKey(HKEY root, const std::string& path, REGSAM sam)
{
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, sam, &k), ERROR_SUCCESS) << path;
    return k;
}

HKEY createKey(HKEY root, const std::string& path, REGSAM sam)
{
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &k, nullptr), ERROR_SUCCESS)
        << path;
    return k;
}

std::vector<std::string> enumKeys(HKEY key)
{
    std::vector<std::string> names;
    // size has to be reset on every pass because each call overwrites it with the length of the
    // name it wrote; any error other than ERROR_NO_MORE_ITEMS is recorded and ends the loop, so a
    // steady failure cannot loop forever.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        LONG e = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (e == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(e, ERROR_SUCCESS);
        if (e != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

std::vector<std::string> enumValues(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        LONG e = RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (e == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(e, ERROR_SUCCESS);
        if (e != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

std::vector<BYTE> bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }

// A null value means the variable is unset for the scope, not set to an empty string.
EnvVar::EnvVar(const char* name, const char* value) : name_(name), old_(getEnv(name))
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvVar::~EnvVar() { restore(name_, old_); }

}  // namespace zv::reg::test
