#pragma once
// A file system of its own, small, mounted in a folder for a test's time (as the superuser): where a full
// disk is the case under test; tmpfs, or ext2 in an image file. mounted() is false where the test may not mount (it
// skips, saying why).

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/testsupport/process.h"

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

// The first of the programs found, or "" when none is there.
inline std::string programAt(std::initializer_list<const char*> paths)
{
    for (const char* p : paths)
        if (::access(p, X_OK) == 0) return p;
    return "";
}

// A small ext2 file system (1 KiB blocks, no room reserved for the superuser unless asked, and none
// reserved ahead for a file: ext2 cannot) in an image file, loop-mounted in a folder for the test's
// time; unmounted however the test ends. Given type "ext4", the same size of ext4 (no journal, as
// small as it is), which reserves room ahead and keeps some blocks back even from the superuser.
class Ext2Image {
public:
    // reserved: the percent of the blocks kept for the superuser.
    Ext2Image(const std::filesystem::path& image, const std::filesystem::path& at, const char* reserved = "0",
              const std::string& type = "ext2")
        : at_(at)
    {
        const std::string mkfs = programAt({("/usr/sbin/mkfs." + type).c_str(), ("/sbin/mkfs." + type).c_str()});
        const std::string mount = programAt({"/usr/bin/mount", "/bin/mount"});
        if (::geteuid() != 0) {
            why_ = "an " + type + " image can be mounted by the superuser only";
            return;
        }
        if (mkfs.empty() || mount.empty()) {
            why_ = "mkfs." + type + " (e2fsprogs) or mount is missing: run scripts/setup";
            return;
        }
        std::filesystem::create_directories(at);
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 1 << 20);
        const RunResult made = runProgram({mkfs, "-q", "-F", "-m", reserved, image.string()});
        if (made.exitCode != 0) {
            why_ = "mkfs." + type + " failed: " + made.output;
            return;
        }
        const RunResult mounted =
            runProgram({mount, "-t", type, "-o", "loop,nosuid,nodev", image.string(), at.string()});
        mounted_ = mounted.exitCode == 0;
        if (!mounted_) why_ = "loop mounting is not allowed here: " + mounted.output;
    }
    ~Ext2Image()
    {
        // Its loop device goes with the last use of the file system.
        if (mounted_ && ::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
    }
    Ext2Image(const Ext2Image&) = delete;
    Ext2Image& operator=(const Ext2Image&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace zv::test
