// Real processes sharing one hive: simultaneous writers, a writer killed in the
// middle of a write, readers seeing other processes' writes, and a machine hive
// this user may not write.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "regtest.h"

// Passed to posix_spawn so that each child starts with this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace zv::reg::test {

namespace {

// Two values of one large size that differ in every byte, so a read mixing old and new text
// matches neither.
const std::string kBigA(300000, 'a');
const std::string kBigB(300000, 'b');

// Polls every millisecond until the file exists and returns false once the deadline passes; the
// test processes use a file as their signal.
bool waitForFile(const fs::path& p, std::chrono::seconds deadline = std::chrono::seconds(60))
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Starts this same binary again through /proc/self/exe. argv[0] is the program path, so the mode
// becomes argv[1] for childMain. Returns -1 if the spawn fails.
pid_t spawnChild(std::vector<std::string> args)
{
    args.insert(args.begin(), "/proc/self/exe");
    std::vector<char*> argv;
    // a.data() gives a writable char* into strings that live in args until posix_spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int waitExit(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // Gives the exit code, or 128 plus the signal number for a killed child, and -1 if waitpid
    // fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for the go file so that both writers start together, then writes count distinct names
// under one key. Returns 3 when the wait times out and 2 on a failed write.
int writerMain(const std::string& prefix, int count, const fs::path& go)
{
    if (!waitForFile(go)) return 3;
    for (int i = 0; i < count; ++i) {
        if (zv::reg::setString(HKEY_CURRENT_USER, "Software\\Race", prefix + std::to_string(i), prefix) !=
            ERROR_SUCCESS)
            return 2;
    }
    return 0;
}

int flipperMain(const fs::path& ready)
{
    for (int i = 0; i < 1000000; ++i) {
        // Starts with kBigB when i is 0 and then alternates.
        if (zv::reg::setString(HKEY_CURRENT_USER, "Software\\Kill", "Big", i % 2 ? kBigA : kBigB) != ERROR_SUCCESS)
            return 2;
        // The ready file appears only after the first write has succeeded, so the parent knows a
        // full hive exists and that writing is under way; the loop runs until the parent kills it.
        if (i == 0) {
            FILE* f = std::fopen(ready.c_str(), "w");
            if (f) std::fclose(f);
        }
    }
    return 0;
}

}  // namespace

// Handles the arguments spawnChild passes in. argv[2] goes into ZV_USER_HIVE before any registry
// call, so the child works on the parent's hive file. Each mode needs an exact argument count, and
// anything else returns 100.
int childMain(int argc, char** argv)
{
    std::string mode = argv[1];
    if (argc < 3) return 100;
    setenv("ZV_USER_HIVE", argv[2], 1);
    if (mode == "--child-writer" && argc == 6) return writerMain(argv[3], std::atoi(argv[4]), argv[5]);
    if (mode == "--child-flipper" && argc == 4) return flipperMain(argv[3]);
    if (mode == "--child-set" && argc == 6) {
        return zv::reg::setString(HKEY_CURRENT_USER, argv[3], argv[4], argv[5]) == ERROR_SUCCESS ? 0 : 2;
    }
    return 100;
}

namespace {

class Processes : public ::testing::Test {
protected:
    Hives hives;
};

TEST_F(Processes, TwoWritersAtTheSameMomentBothSurvive)
{
    const int count = 60;
    fs::path go = hives.dir / "go";
    // Both writers block on the go file, which is created only after both have been spawned.
    pid_t a = spawnChild({"--child-writer", hives.user().string(), "A", std::to_string(count), go.string()});
    pid_t b = spawnChild({"--child-writer", hives.user().string(), "B", std::to_string(count), go.string()});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    hives.dir.write("go", "");
    EXPECT_EQ(waitExit(a), 0);
    EXPECT_EQ(waitExit(b), 0);
    auto names = zv::reg::valueNames(HKEY_CURRENT_USER, "Software\\Race");
    // 2 × 60 = 120 names; if one writer's save replaced the file with a copy that lacked the
    // other's names, the count would fall short.
    EXPECT_EQ(names.size(), 2u * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Race", "A" + std::to_string(i)), "A");
        EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Race", "B" + std::to_string(i)), "B");
    }
}

TEST_F(Processes, AWriterKilledMidWriteLeavesTheOldOrTheNewHive)
{
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Keep", "v", "kept"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Kill", "Big", kBigA), ERROR_SUCCESS);
    // The fixed seed gives the same kill delays, from 0 to 3999 microseconds, on every run.
    std::mt19937 rng(12345);
    fs::path ready = hives.dir / "ready";
    for (int round = 0; round < 20; ++round) {
        fs::remove(ready);
        pid_t pid = spawnChild({"--child-flipper", hives.user().string(), ready.string()});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitForFile(ready));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
        kill(pid, SIGKILL);
        EXPECT_EQ(waitExit(pid), 128 + SIGKILL);

        // Read the file as it is now, through a copy nobody has cached.
        fs::path copy = hives.dir / ("round" + std::to_string(round) + ".reg");
        fs::copy_file(hives.user(), copy);
        {
            // Pointing ZV_USER_HIVE at the copy makes the library parse that file from scratch.
            EnvVar user("ZV_USER_HIVE", copy.c_str());
            auto big = zv::reg::getString(HKEY_CURRENT_USER, "Software\\Kill", "Big");
            ASSERT_TRUE(big) << zv::reg::lastHiveError();
            EXPECT_TRUE(*big == kBigA || *big == kBigB) << "round " << round;
            // The untouched key must survive every kill.
            EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Keep", "v"), "kept");
        }
        fs::remove(copy);
    }
    // The next writer takes the lock and clears what the dead ones left.
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Keep", "v", "again"), ERROR_SUCCESS);
    // The next successful write must leave no file with .tmp. in its name.
    for (const auto& e : fs::directory_iterator(hives.dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
    }
    EXPECT_EQ(zv::reg::lastHiveError(), "");
}

// A hive with a second name (or another user's) is written in place, to stay the same file: a
// reader in another process sees the old or the new text, never the new half written over the old.
TEST_F(Processes, AHiveWrittenInPlaceIsNeverReadHalfWritten)
{
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Kill", "Big", kBigA), ERROR_SUCCESS);
    // A second name for the file; the link count must still be 2 at the end, which a file replaced
    // through a rename would not keep.
    fs::create_hard_link(hives.user(), hives.dir / "second-name.reg");
    const fs::path ready = hives.dir / "ready";
    const pid_t pid = spawnChild({"--child-flipper", hives.user().string(), ready.string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForFile(ready));
    int torn = 0;
    for (int read = 0; read < 2000; ++read) {
        const auto big = zv::reg::getString(HKEY_CURRENT_USER, "Software\\Kill", "Big");
        // A failed read, or one matching neither big string, counts as torn.
        if (!big || (*big != kBigA && *big != kBigB)) ++torn;
    }
    kill(pid, SIGKILL);
    waitExit(pid);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(fs::hard_link_count(hives.user()), 2u);
}

TEST_F(Processes, ReadersSeeWritesOfOtherProcesses)
{
    for (int i = 0; i < 10; ++i) {
        std::string value = std::to_string(i % 2);  // same size every time
        // The child has exited before the parent reads, so the parent must see a write made by
        // another process.
        EXPECT_EQ(waitExit(spawnChild({"--child-set", hives.user().string(), "Software\\Shared", "v", value})), 0);
        EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Shared", "v"), value);
    }
}

TEST_F(Processes, ThreadsOfOneProcessShareTheHive)
{
    const int threads = 4;
    const int count = 25;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t) {
        // Each thread writes 25 names of its own and reads each one back at once; any failure is
        // counted and the total checked after the join.
        workers.emplace_back([t, &failures] {
            std::string prefix = "T" + std::to_string(t) + "_";
            for (int i = 0; i < count; ++i) {
                std::string name = prefix + std::to_string(i);
                if (zv::reg::setString(HKEY_CURRENT_USER, "Software\\Threads", name, name) != ERROR_SUCCESS ||
                    zv::reg::getString(HKEY_CURRENT_USER, "Software\\Threads", name) != name) {
                    ++failures;
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(failures.load(), 0);
    // 4 × 25 = 100 distinct names must all be present.
    EXPECT_EQ(zv::reg::valueNames(HKEY_CURRENT_USER, "Software\\Threads").size(), size_t(threads * count));
}

// The checks of a user who may read but not write the machine hive; answers the
// number of the first check that failed, 0 when all passed.
int checkReadOnlyMachineHive()
{
    HKEY k = nullptr;
    if (zv::reg::getString(HKEY_LOCAL_MACHINE, "Software\\M", "v") != "1") return 1;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\M", 0, KEY_READ, &k) != ERROR_SUCCESS) return 2;
    RegCloseKey(k);
    // Asking for KEY_WRITE is refused already when the key is opened.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\M", 0, KEY_WRITE, &k) != ERROR_ACCESS_DENIED) return 3;
    if (zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\M", "v", "2") != ERROR_ACCESS_DENIED) return 4;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_ACCESS_DENIED)
        return 5;
    if (zv::reg::deleteTree(HKEY_LOCAL_MACHINE, "Software\\M") != ERROR_ACCESS_DENIED) return 6;
    // A new class through HKEY_CLASSES_ROOT would go to the machine hive, so it is refused too,
    // while reading the existing class Cls still works.
    if (zv::reg::setString(HKEY_CLASSES_ROOT, "NewClass", "", "x") != ERROR_ACCESS_DENIED) return 7;
    if (zv::reg::getString(HKEY_CLASSES_ROOT, "Cls", "") != "c") return 8;
    return 0;
}

TEST_F(Processes, TheMachineHiveNeedsWriteAccess)
{
    ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\M", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Cls", "", "c"), ERROR_SUCCESS);
    std::string before = zv::test::readFile(hives.machine());
    int result = 0;
    // As root, the test forks a child that drops to uid and gid 65534 and runs the checks. The
    // child exits 90 if it cannot switch users and 77 if it cannot read the machine hive, in which
    // case the test is skipped.
    if (geteuid() == 0) {
        // root may write anything: check as an unprivileged user instead.
        fs::permissions(hives.dir.path(), fs::perms(0755));
        fs::permissions(hives.machine(), fs::perms(0644));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
            if (access(hives.machine().c_str(), R_OK) != 0) _exit(77);  // cannot even be reached
            // The user hive path points at a file that does not exist, so the child's user hive
            // stays separate from the test's.
            setenv("ZV_USER_HIVE", "/nonexistent/user.reg", 1);
            _exit(checkReadOnlyMachineHive());
        }
        result = waitExit(pid);
        if (result == 77) GTEST_SKIP() << "the test folder is not reachable by an unprivileged user";
        ASSERT_NE(result, 90) << "cannot switch to an unprivileged user";
    } else {
        // The folder is made read-only for the checks and restored to 0755 afterwards.
        fs::permissions(hives.dir.path(), fs::perms(0555));
        result = checkReadOnlyMachineHive();
        fs::permissions(hives.dir.path(), fs::perms(0755));
    }
    EXPECT_EQ(result, 0) << "check " << result << " failed";
    // A hive read-only by its mode is refused to the superuser as well, from the first question.
    if (geteuid() == 0) {
        ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\U", "v", "1"), ERROR_SUCCESS);
        fs::permissions(hives.machine(), fs::perms(0444));
        fs::permissions(hives.user(), fs::perms(0444));
        const int asRoot = checkReadOnlyMachineHive();
        EXPECT_EQ(asRoot, 0) << "check " << asRoot << " failed for the superuser";
    }
    // None of the refused attempts may change the machine hive's text.
    EXPECT_EQ(zv::test::readFile(hives.machine()), before);
}

// A machine hive every user may write, in a folder only its owner may, is written in place by another
// user, as cp writes it: the file keeps its owner, and its readers see the change.
TEST_F(Processes, AHiveOthersMayWriteIsWrittenInItsFolder)
{
    if (geteuid() != 0) GTEST_SKIP() << "another user's hive needs the superuser to set it up";
    ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\M", "v", "1"), ERROR_SUCCESS);
    fs::permissions(hives.dir.path(), fs::perms(0755));
    // The file may be written by anyone, but only its owner may create files in its folder, so the
    // other user's write has to go into the existing file.
    fs::permissions(hives.machine(), fs::perms(0666));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        if (access(hives.machine().c_str(), W_OK) != 0) _exit(77);  // cannot even be reached
        setenv("ZV_USER_HIVE", "/nonexistent/user.reg", 1);
        _exit(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\M", "v", "2") == ERROR_SUCCESS ? 0 : 1);
    }
    const int result = waitExit(pid);
    if (result == 77) GTEST_SKIP() << "the test folder is not reachable by an unprivileged user";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, "Software\\M", "v"), "2");
    struct stat st {};
    ASSERT_EQ(::stat(hives.machine().c_str(), &st), 0);
    // The owner is still uid 0 and the mode still 0666, so the file was rewritten where it was
    // rather than replaced by a new file the child owns.
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

}  // namespace

}  // namespace zv::reg::test
