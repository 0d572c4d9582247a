#include "platform/registry/hivestore_p.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/files.h"
#include "platform/paths/paths.h"
#include "platform/registry/hivefile_p.h"
#include "platform/registry/registry.h"

namespace zv::reg::detail {

namespace {

struct CacheEntry {
    paths::FileStamp stamp;
    std::shared_ptr<const RegKey> root;
    LONG status = ERROR_SUCCESS;
};

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, CacheEntry, FoldHash, std::equal_to<>> entries;
    std::string lastError;
    std::set<std::string> reported;
};

Cache& cache()
{
    static Cache* c = new Cache;  // never destroyed: used by other modules' static destructors
    return *c;
}

const char* rootName(HiveId id) { return id == HiveId::User ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"; }

const std::shared_ptr<const RegKey>& emptyRoot(HiveId id)
{
    static const auto user = std::make_shared<const RegKey>("HKEY_CURRENT_USER");
    static const auto machine = std::make_shared<const RegKey>("HKEY_LOCAL_MACHINE");
    return id == HiveId::User ? user : machine;
}

const char* absoluteEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? v : nullptr;
}

// Fills out with the hive's path; reuses out's storage, so a warm call allocates nothing.
void resolvePath(HiveId id, std::string& out)
{
    if (id == HiveId::User) {
        if (const char* v = std::getenv("ZV_USER_HIVE"); v && *v) {
            out.assign(v);
        } else if (const char* xdg = absoluteEnv("XDG_CONFIG_HOME")) {
            out.assign(xdg).append("/zorvane/user.reg");
        } else {
            out.assign((paths::configDir() / "user.reg").string());
        }
        return;
    }
    if (const char* v = std::getenv("ZV_MACHINE_HIVE"); v && *v) {
        out.assign(v);
        return;
    }
    static const std::string machineDefault = (paths::installRoot() / "registry" / "machine.reg").string();
    out.assign(machineDefault);
}

std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool canWrite(const std::string& path)
{
    // A hive read-only by its mode is read-only for the superuser too, as every file the program
    // replaces (zv::paths::replaceFile): asking says so before a change is tried.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                   ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
        return false;
    // A hive this user may write in a folder they may not is written in place, under the writers'
    // lock that is there already.
    if (exists && ::faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return ::faccessat(AT_FDCWD, (path + ".lock").c_str(), R_OK, AT_EACCESS) == 0;
    // A new hive is made in its folder (or the first one that exists), which must be writable.
    std::string dir = folderOf(path);
    while (::access(dir.c_str(), F_OK) != 0 && dir != "/" && dir != ".") dir = folderOf(dir);
    return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

LONG errorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return ERROR_CANTWRITE;
    }
}

// Records a parse failure; the message goes to standard error once per text.
void reportMalformed(const std::string& path, const std::string& error)
{
    std::string message = path + ":" + error;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.lastError = message;
    if (c.reported.insert(message).second) std::fprintf(stderr, "registry: %s\n", message.c_str());
}

void reportParsed(const std::string& path)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (c.lastError.compare(0, path.size() + 1, path + ":") == 0) c.lastError.clear();
}

void store(const std::string& path, const CacheEntry& entry)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.entries[path] = entry;
}

// Parses a hive's text; a failure is reported and gives a null tree.
std::unique_ptr<RegKey> parse(HiveId id, const std::string& path, std::string_view text)
{
    std::string error;
    auto root = parseHive(text, rootName(id), error);
    if (root)
        reportParsed(path);
    else
        reportMalformed(path, error);
    return root;
}

// Stale temporary files of writers that died; only called under the hive's lock,
// when no other writer can be busy with one.
void removeStaleTemps(const std::string& path)
{
    std::string dir = folderOf(path);
    std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp.";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// The hives this thread holds the writers' lock of: a read of one of them here reads what this
// thread itself has written, without the shared lock, which would wait on its own.
thread_local std::set<std::string> heldHives;

// A hive's lock, "<hive>.lock": held by one writer at a time, or shared by readers. A hive that is
// not this user's alone is written in place (zv::paths::replaceFile), so a reader holds it shared
// while it reads, never seeing the new bytes half written over the old.
class HiveLock {
public:
    // The writers' lock, the lock file made where missing.
    HiveLock(const std::string& path, mode_t mode) : path_(path)
    {
        std::string lockPath = path + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd_ < 0) fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        error_ = take(LOCK_EX);
        if (error_ == 0) heldHives.insert(path_);
    }
    // A reader's share of it, where a lock file is there (none is where no writer ever wrote)
    // and this thread holds none.
    explicit HiveLock(const std::string& path)
    {
        if (heldHives.count(path)) return;
        fd_ = ::open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0 && take(LOCK_SH) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HiveLock()
    {
        if (!path_.empty() && error_ == 0) heldHives.erase(path_);
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    int error() const { return error_; }

private:
    int take(int how)
    {
        while (::flock(fd_, how) != 0)
            if (errno != EINTR) return errno;
        return 0;
    }

    std::string path_;  // the hive, for the writers' lock
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

std::string hiveFile(HiveId id)
{
    std::string path;
    resolvePath(id, path);
    return path;
}

HiveSnapshot readHive(HiveId id)
{
    // The last tree this thread used, so that the usual read takes no lock.
    struct Memo {
        std::string path;
        paths::FileStamp stamp;
        HiveSnapshot snapshot;
    };
    thread_local std::string hivePaths[2];
    thread_local Memo memos[2];
    std::string& path = hivePaths[id == HiveId::User ? 0 : 1];
    Memo& memo = memos[id == HiveId::User ? 0 : 1];
    resolvePath(id, path);
    auto stamp = paths::fileStamp(path.c_str());
    if (!stamp) return {emptyRoot(id), ERROR_SUCCESS};  // no hive yet: an empty one
    if (memo.snapshot.root && memo.stamp == *stamp && memo.path == path) return memo.snapshot;
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        auto it = c.entries.find(path);
        if (it != c.entries.end() && it->second.stamp == *stamp) {
            memo = Memo{path, *stamp, {it->second.root, it->second.status}};
            return memo.snapshot;
        }
    }
    std::string content;
    paths::FileStamp readStamp;
    int readErr = 0;
    {
        HiveLock shared(path);
        readErr = paths::readWholeFile(path, content, &readStamp);
    }
    if (readErr != 0) return {emptyRoot(id), ERROR_SUCCESS};
    CacheEntry entry;
    entry.stamp = readStamp;
    if (auto root = parse(id, path, content))
        entry.root = std::move(root);
    else
        entry.status = ERROR_BADDB;
    store(path, entry);
    return {entry.root, entry.status};
}

bool hiveWritable(HiveId id) { return canWrite(hiveFile(id)); }

LONG writeHive(HiveId id, const std::function<LONG(RegKey& root)>& change)
{
    std::string path = hiveFile(id);
    if (!canWrite(path)) return ERROR_ACCESS_DENIED;
    mode_t mode = id == HiveId::User ? 0600 : 0644;
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path), ec);

    HiveLock lock(path, mode);
    if (lock.error()) return errorFromErrno(lock.error());

    // Another process may have written since our last read: start from the file as it is now.
    std::string content;
    paths::FileStamp stamp;
    int err = paths::readWholeFile(path, content, &stamp);
    bool exists = err == 0;
    if (err && err != ENOENT) return errorFromErrno(err);
    std::unique_ptr<RegKey> root = parse(id, path, exists ? std::string_view(content) : std::string_view());
    if (!root) {
        store(path, CacheEntry{stamp, nullptr, ERROR_BADDB});
        return ERROR_BADDB;
    }
    LONG result = change(*root);
    std::string text = result == ERROR_SUCCESS ? serializeHive(*root) : std::string();
    if (result != ERROR_SUCCESS) return result;
    if (exists && text == content) {
        store(path, CacheEntry{stamp, std::shared_ptr<const RegKey>(std::move(root)), ERROR_SUCCESS});
        return ERROR_SUCCESS;
    }
    removeStaleTemps(path);
    err = paths::writeFileAtomically(path, text, mode);
    if (err) return errorFromErrno(err);
    if (auto newStamp = paths::fileStamp(path.c_str())) {
        store(path, CacheEntry{*newStamp, std::shared_ptr<const RegKey>(std::move(root)), ERROR_SUCCESS});
    }
    return ERROR_SUCCESS;
}

std::string lastError()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.lastError;
}

}  // namespace zv::reg::detail
