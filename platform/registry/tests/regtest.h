#pragma once
// Private hive files for one test, and small helpers over the Win32 calls.

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"

namespace zv::reg::test {

// Points both hives at files of a fresh temporary folder (the machine hive empty,
// unlike zv::test::PrivateHives) and restores the environment afterwards.
class Hives {
public:
    Hives();
    ~Hives();
    std::filesystem::path user() const { return dir.path() / "user.reg"; }
    std::filesystem::path machine() const { return dir.path() / "machine.reg"; }
    // Points HKEY_CURRENT_USER at a copy of its file, so that the next read parses the text.
    void reloadUserFromFile();

    zv::test::TempDir dir;

private:
    std::optional<std::string> oldUser_, oldMachine_;
    int copies_ = 0;
};

HKEY openKey(HKEY root, const std::string& path, REGSAM sam = KEY_ALL_ACCESS);
HKEY createKey(HKEY root, const std::string& path, REGSAM sam = KEY_ALL_ACCESS);
std::vector<std::string> enumKeys(HKEY key);
std::vector<std::string> enumValues(HKEY key);
std::vector<BYTE> bytes(std::string_view s);

// Sets or clears an environment variable for a scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value);
    ~EnvVar();

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace zv::reg::test
