#pragma once
// A file system of its own, small, mounted in a folder for a test's time (as the superuser): where a full
// disk is the case under test. mounted() is false where the test may not mount (it skips, saying why).

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace zv::test {

class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& at, const char* size) : at_(at)
    {
        std::filesystem::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

}  // namespace zv::test
