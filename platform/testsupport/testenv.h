#pragma once
// Test helpers: temporary folders and private registry hives.

#include <filesystem>
#include <functional>
#include <string>

namespace zv::test {

// A fresh folder under the test's private home, removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a file (creating folders) and answers its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// Points HKEY_CURRENT_USER at an empty hive and HKEY_LOCAL_MACHINE at a copy of
// the build's machine hive (so that registered classes stay visible), both in a
// temporary folder; restores the environment at the end.
class PrivateHives {
public:
    PrivateHives();
    ~PrivateHives();
    std::filesystem::path userHive() const { return dir_.path() / "user.reg"; }
    std::filesystem::path machineHive() const { return dir_.path() / "machine.reg"; }

private:
    TempDir dir_;
    std::string oldUser_, oldMachine_;
    bool hadUser_ = false, hadMachine_ = false;
};

// The build's installation root (ZV_ROOT) and the source tree (ZV_SOURCE_DIR).
std::filesystem::path buildRoot();
std::filesystem::path sourceDir();
std::string readFile(const std::filesystem::path& p);

// A path the test's environment gives (set by the build for the test program):
// the program exits with a message when it is missing.
const char* envPath(const char* name);

// Runs fn once before the program's first test, when its application exists: the
// program's own setup under a shared main. `const bool kSetUp = beforeTests(fn);`
bool beforeTests(std::function<void()> fn);

}  // namespace zv::test
