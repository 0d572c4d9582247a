#include "platform/paths/replace.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zv::paths {

ssize_t readAt(int fd, char* buf, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int writeRun(int fd, std::string_view bytes, OwnBytes& run)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        // Where the bytes went, told by the write itself: with O_APPEND, the end as it was at that
        // moment, after whatever another writer appended before.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end < 0) return errno;
        const off_t start = end - static_cast<off_t>(n);
        // Another writer's bytes between two writes of ours leave only the later run at the end.
        if (run.start >= 0 && start != run.end) run.earlier = true;
        if (run.start < 0 || start != run.end) run.start = start;
        run.end = end;
        done += static_cast<size_t>(n);
    }
    return 0;
}

bool takeBack(int fd, OwnBytes& run)
{
    struct stat st {};
    const bool cut =
        run.start < 0 || (::fstat(fd, &st) == 0 && st.st_size == run.end && ::ftruncate(fd, run.start) == 0);
    if (run.start >= 0 && cut) ::lseek(fd, run.start, SEEK_SET);
    const bool none = cut && !run.earlier;
    run = {};
    return none;
}

int writeAllOrNothing(int fd, std::string_view bytes, bool* partStays)
{
    if (partStays) *partStays = false;
    if (const int err = takeRoomProof(fd, bytes.size()); err != 0) return err;
    OwnBytes run;
    const int err = writeRun(fd, bytes, run);
    if (err != 0 && !takeBack(fd, run) && partStays) *partStays = true;
    return err;
}

namespace {

// The blocks a file of n data blocks of size block needs to find them: none for the first twelve,
// then one for each block of pointers on the way (one, two or three levels deep), as a file system
// that indexes its blocks in tables keeps them. A file system that keeps extents needs fewer.
uintmax_t indexBlocks(uintmax_t n, uintmax_t block)
{
    constexpr uintmax_t kDirect = 12;
    const uintmax_t per = std::max<uintmax_t>(block / 4, 1);
    const auto up = [](uintmax_t a, uintmax_t b) { return (a + b - 1) / b; };
    if (n <= kDirect) return 0;
    n -= kDirect;
    if (n <= per) return 1;
    n -= per;
    if (n <= per * per) return 2 + up(n, per);
    n -= per * per;
    return 3 + per + up(n, per * per) + up(n, per);
}

// The new blocks size more bytes at the end of the file open as fd need at most, counted in whole
// blocks (a part of one is one) with the index blocks they add; a file system that keeps no index
// blocks (tmpfs) adds none.
uintmax_t blocksNeeded(int fd, size_t size, uintmax_t block)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return UINTMAX_MAX;
    const uintmax_t have = (static_cast<uintmax_t>(st.st_size) + block - 1) / block;
    // The bytes that fit in the rest of the last block are already left out of size.
    const uintmax_t data = (size + block - 1) / block;
    struct statfs fs {};
    const bool indexed = ::fstatfs(fd, &fs) != 0 || (fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC);
    return data + (indexed ? indexBlocks(have + data, block) - indexBlocks(have, block) : 0);
}

// A new file of this user's on the file system that holds fd, in the file's folder, named by
// no name; -1 where none may be made there.
int scratchBeside(int fd)
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (n <= 0) return -1;
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    if (folder.front() != '/' || slash == std::string::npos) return -1;  // a removed file's, or none's
    folder.resize(std::max<size_t>(slash, 1));
    int scratch = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (scratch < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a name for a moment.
        std::string name = (folder == "/" ? folder : folder + "/") + ".zvroom-XXXXXX";
        scratch = ::mkostemp(name.data(), O_CLOEXEC);
        if (scratch >= 0) ::unlink(name.c_str());
    }
    struct stat mine {};
    struct stat theirs {};
    if (scratch >= 0 && (::fstat(scratch, &mine) != 0 || ::fstat(fd, &theirs) != 0 || mine.st_dev != theirs.st_dev)) {
        ::close(scratch);
        return -1;
    }
    return scratch;
}

// The blocks this user may take on the file system that holds fd, as far as it tells them for
// certain; nullopt where in doubt. Another user may take those not kept for the superuser
// (f_bavail). The superuser may take the free ones (f_bfree) less what the file system keeps back
// even from the superuser: ext4 holds some clusters for its own use (told in sysfs) and counts them
// as free; a file system of that family whose held clusters are not told, and any other whose
// count may include blocks kept back, leaves it in doubt.
std::optional<fsblkcnt_t> blocksMine(int fd, const struct statvfs& vfs)
{
    if (::geteuid() != 0) return vfs.f_bavail;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return std::nullopt;
    if (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC) return vfs.f_bfree;  // nothing kept back
    struct stat st {};
    if (fs.f_type != EXT4_SUPER_MAGIC || ::fstat(fd, &st) != 0) return std::nullopt;
    // The file system's name in sysfs is its device's kernel name.
    char device[PATH_MAX];
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    const ssize_t n = ::readlink(link.c_str(), device, sizeof device - 1);
    if (n <= 0) return std::nullopt;
    const std::string target(device, static_cast<size_t>(n));
    const std::string name = target.substr(target.rfind('/') + 1);
    std::ifstream held("/sys/fs/ext4/" + name + "/reserved_clusters");
    char digits[24] = {};
    held.read(digits, sizeof digits - 1);
    char* end = nullptr;
    errno = 0;
    const unsigned long long clusters = std::strtoull(digits, &end, 10);
    if (end == digits || errno != 0 || (*end != '\n' && *end != '\0')) return std::nullopt;
    // Counted as blocks: a file system of clusters larger than a block keeps more, and is refused sooner.
    return vfs.f_bfree > clusters ? vfs.f_bfree - clusters : 0;
}

}  // namespace

int takeRoomProof(int fd, size_t size)
{
    struct statvfs vfs {};
    const bool counted = ::fstatvfs(fd, &vfs) == 0 && vfs.f_frsize > 0;
    // The bytes that go into the rest of the file's last block need no new room: a full disk
    // still takes a line that fits there.
    if (struct stat st{}; counted && ::fstat(fd, &st) == 0 && st.st_size % vfs.f_frsize != 0) {
        const auto rest = static_cast<size_t>(vfs.f_frsize - st.st_size % vfs.f_frsize);
        // The block is there, unless the file ends in a hole.
        if (static_cast<uintmax_t>(st.st_blocks) * 512 >= static_cast<uintmax_t>(st.st_size))
            size -= std::min(size, rest);
    }
    // Room plainly there is not asked for: the proof only spares a refused write its bytes.
    if (size == 0 || (counted && vfs.f_bavail / 2 > size / vfs.f_frsize + 256)) return 0;
    // Blocks kept for the superuser are no room for another user, and blocks kept back from everyone
    // none for the superuser either.
    const std::optional<fsblkcnt_t> mine = counted ? blocksMine(fd, vfs) : std::nullopt;
    const int scratch = scratchBeside(fd);
    int err = scratch < 0 ? EOPNOTSUPP : ::fallocate(scratch, 0, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
    if (err != 0 && err != ENOSPC && err != EDQUOT) {
        // No room reserved here (ext2, or no file may be made beside this one). The bytes need every
        // block they touch and the index blocks the file system adds to reach them: more than this
        // user may take is no room, refused before a byte is written, as bytes taken back from a
        // file other programs append to can take theirs with them.
        // Where the count is in doubt, the room is written if it may be, else the surest count,
        // that of another user, decides.
        if (counted && (mine || scratch < 0) && blocksNeeded(fd, size, vfs.f_frsize) > mine.value_or(vfs.f_bavail)) {
            err = ENOSPC;
        } else if (scratch >= 0) {
            // Else the room is written, in the scratch file.
            const std::string zeros(size_t(1) << 20, '\0');
            OwnBytes run;
            err = 0;
            for (size_t done = 0; err == 0 && done < size; done += zeros.size())
                err = writeRun(scratch, std::string_view(zeros).substr(0, std::min(zeros.size(), size - done)), run);
        }
    }
    if (scratch >= 0) ::close(scratch);  // its room goes back with it
    return err == ENOSPC || err == EDQUOT ? err : 0;
}

namespace {

// Writes count bytes from data at offset; 0 or an errno value.
int writeAt(int fd, const char* data, size_t count, off_t offset)
{
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The holes of the file's first limit bytes filled with the zeros they read as, so that writing
// over them needs no more room.
int fillHoles(int fd, off_t limit)
{
    const std::string zeros(size_t(1) << 16, '\0');
    for (off_t at = 0; at < limit;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= limit) return 0;  // no holes, or none the file system tells of
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        data = data < 0 ? limit : std::min(data, limit);
        for (off_t pos = hole; pos < data;) {
            const size_t n = static_cast<size_t>(std::min<off_t>(data - pos, static_cast<off_t>(zeros.size())));
            if (const int err = writeAt(fd, zeros.data(), n, pos); err != 0) return err;
            pos += static_cast<off_t>(n);
        }
        at = data;
    }
    return 0;
}

}  // namespace

NewBytes bytesOf(std::string_view bytes)
{
    return [bytes](off_t offset, size_t count, std::string& into) {
        into.assign(bytes.substr(static_cast<size_t>(offset), count));
        return 0;
    };
}

NewBytes bytesOfFile(int in)
{
    return [in](off_t offset, size_t count, std::string& into) {
        into.resize(count);
        const ssize_t n = readAt(in, into.data(), count, offset);
        if (n < 0) return errno;
        return static_cast<size_t>(n) == count ? 0 : EIO;  // the file got shorter meanwhile
    };
}

namespace {

constexpr size_t kBytesPiece = size_t(1) << 20;

}  // namespace

InPlaceReplacement::~InPlaceReplacement() { giveBack(); }

void InPlaceReplacement::giveBack()
{
    if (!takeBack(fd_, tail_)) partStays_ = true;
    // A refusal leaves the file's modification time as well, where this user may set it.
    if (claimed_ && !partStays_) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, oldTime_};
        ::futimens(fd_, times);
    }
    claimed_ = false;
}

int InPlaceReplacement::claim()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    oldSize_ = st.st_size;
    oldTime_ = st.st_mtim;
    claimed_ = true;
    const int err = claimRoom();
    if (err != 0) giveBack();
    return err;
}

int InPlaceReplacement::claimRoom()
{
    const off_t size = static_cast<off_t>(size_);
    // The blocks of the old bytes that the new ones go over: reserved where they are holes, or
    // where the file system reserves none (ext2), the holes filled with the zeros they read as.
    if (const off_t inside = std::min(oldSize_, size);
        inside > 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, inside) != 0) {
        if (errno == ENOSPC || errno == EDQUOT) return errno;
        if (const int err = fillHoles(fd_, inside); err != 0) return err;
    }
    if (size <= oldSize_) return 0;
    const size_t growth = static_cast<size_t>(size - oldSize_);
    if (const int err = takeRoomProof(fd_, growth); err != 0) return err;
    // The new bytes past the old length appended, at the end wherever another writer has moved it
    // meanwhile: never over their bytes, and taken back only while the file ends with these.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) return errno;
    int err = 0;
    std::string piece;
    for (size_t done = 0; err == 0 && done < growth; done += piece.size()) {
        err = bytes_(oldSize_ + static_cast<off_t>(done), std::min(kBytesPiece, growth - done), piece);
        if (err == 0) err = writeRun(fd_, piece, tail_);
    }
    if (::fcntl(fd_, F_SETFL, flags) != 0 && err == 0) err = errno;
    if (err != 0) giveBack();
    return err;
}

int InPlaceReplacement::put()
{
    const off_t size = static_cast<off_t>(size_);
    // The claim's bytes stand where they belong when they went right after the old ones; else
    // another writer's bytes came between, and the new bytes go whole over the file's.
    const bool moved = tail_.start >= 0 && (tail_.start != oldSize_ || tail_.end != size);
    const off_t over = moved ? size : std::min(oldSize_, size);
    int err = 0;
    std::string piece;
    for (off_t done = 0; err == 0 && done < over; done += static_cast<off_t>(piece.size())) {
        err = bytes_(done, static_cast<size_t>(std::min<off_t>(kBytesPiece, over - done)), piece);
        if (err == 0) err = writeAt(fd_, piece.data(), piece.size(), done);
    }
    if (err == 0 && (size < oldSize_ || moved) && ::ftruncate(fd_, size) != 0) err = errno;
    if (err == 0 && ::lseek(fd_, size, SEEK_SET) < 0) err = errno;
    if (err == 0) {
        tail_ = {};
        claimed_ = false;
    }
    return err;
}

bool mayGiveGroup(gid_t gid)
{
    if (::geteuid() == 0 || ::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
    return count > 0 && ::getgroups(count, groups.data()) == count &&
           std::find(groups.begin(), groups.end(), gid) != groups.end();
}

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The names of the extended attributes (the ACL among them) of the file at path, or of the file
// open as fd when path is null; ENOTSUP where its file system keeps none reads as none.
int attributeNames(const char* path, int fd, std::vector<std::string>& names)
{
    names.clear();
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = path ? ::listxattr(path, nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? 0 : errno;
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t n = size == 0 ? 0
                          : path    ? ::listxattr(path, list.data(), list.size())
                                    : ::flistxattr(fd, list.data(), list.size());
        if (n < 0 && errno == ERANGE) continue;  // one was added meanwhile
        if (n < 0) return errno;
        for (size_t at = 0; at < static_cast<size_t>(n);) {
            const size_t end = list.find('\0', at);
            names.emplace_back(list.substr(at, end - at));
            at = end + 1;
        }
        return 0;
    }
    return EAGAIN;
}

}  // namespace

int copyAttributes(const std::string& from, int to)
{
    std::vector<std::string> theirs, mine;
    if (int err = attributeNames(from.c_str(), -1, theirs); err != 0) return err;
    if (int err = attributeNames(nullptr, to, mine); err != 0) return err;
    // What the new file took from its folder (a default ACL) and the old one has not goes.
    for (const std::string& name : mine)
        if (std::find(theirs.begin(), theirs.end(), name) == theirs.end() && ::fremovexattr(to, name.c_str()) != 0)
            return errno;
    for (const std::string& name : theirs) {
        // A program's capabilities belong to its bytes: the system drops them at any write into the
        // file, and new bytes never take them over.
        if (name == "security.capability") continue;
        std::string value;
        ssize_t n = -1;
        for (int tries = 0; tries < 8; ++tries) {
            n = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
            if (n < 0) return errno;
            value.resize(static_cast<size_t>(n));
            n = n == 0 ? 0 : ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
            if (n >= 0 || errno != ERANGE) break;
        }
        if (n < 0) return errno;
        value.resize(static_cast<size_t>(n));
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    }
    return 0;
}

bool renameKeepsFile(const std::string& target, const struct stat& st)
{
    const std::string folder = folderOf(target);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    const uid_t me = ::geteuid();
    // A sticky folder lets only the file's or the folder's owner take it out.
    if ((dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir.st_uid != me) return false;
    return S_ISREG(st.st_mode) && st.st_uid == me && st.st_nlink == 1 && mayGiveGroup(st.st_gid);
}

std::string stagedStem(std::string_view name, std::string_view lead)
{
    const size_t room = NAME_MAX - std::min<size_t>(NAME_MAX, lead.size() + kStagedEndRoom);
    size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    return std::string(lead) + std::string(name.substr(0, kept));
}

int createStaged(const std::string& target, std::string_view lead, const std::function<std::string(int)>& end,
                 mode_t mode, std::string* made)
{
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(0, nameStart) + stagedStem(std::string_view(target).substr(nameStart), lead);
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = stem + end(attempt);
        const int fd = ::open(name.c_str(), flags, mode);
        if (fd >= 0) {
            *made = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;  // errno is EEXIST
}

namespace {

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Writes all of bytes from the file's offset; 0 or an errno value.
int writeAll(int fd, std::string_view bytes)
{
    OwnBytes run;
    return writeRun(fd, bytes, run);
}

// A modification time later than old's, even within one clock tick, so that readers comparing
// stamps never miss a change.
struct timespec laterThan(const struct stat* old)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (!old) return now;
    const int64_t oldNs = int64_t(old->st_mtim.tv_sec) * 1000000000 + old->st_mtim.tv_nsec;
    int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (nowNs <= oldNs) {
        nowNs = oldNs + 1;
        now.tv_sec = nowNs / 1000000000;
        now.tv_nsec = nowNs % 1000000000;
    }
    return now;
}

// A new file beside target, given bytes (and, where old is given, old's group, attributes and mode),
// stored, and renamed over target. *kept false where the new file cannot carry all that old is (an
// attribute or the group refused): then nothing changed and the caller writes in place.
int renameOver(const std::string& target, std::string_view bytes, const struct stat* old, mode_t newMode, bool* kept)
{
    *kept = true;
    // "<name>.tmp.<pid>", which a writer that died left for the next to remove; a name already taken
    // is passed over for "<name>.tmp.<pid>.<n><random>".
    const std::string suffix = ".tmp." + std::to_string(::getpid());
    static std::atomic<unsigned> next{0};
    const auto end = [&](int attempt) {
        if (attempt == 0) return suffix;
        char drawn[16];
        std::snprintf(drawn, sizeof drawn, "%08x", static_cast<unsigned>(std::random_device{}()));
        return suffix + "." + std::to_string(next++) + drawn;
    };
    std::string tmp;
    Fd f{createStaged(target, "", end, old ? 0600 : newMode, &tmp)};
    if (f.fd < 0) return errno;
    int err = writeAll(f.fd, bytes);
    if (!err && old) {
        if (::fchown(f.fd, static_cast<uid_t>(-1), old->st_gid) != 0 || copyAttributes(target, f.fd) != 0 ||
            ::fchmod(f.fd, old->st_mode & 07777) != 0) {
            *kept = false;
            err = errno != 0 ? errno : EPERM;
        }
    }
    if (!err) {
        const struct timespec times[2] = {laterThan(old), laterThan(old)};
        if (::futimens(f.fd, times) != 0) err = errno;
    }
    if (!err && ::fsync(f.fd) != 0) err = errno;
    if (!err && ::close(f.fd) != 0) err = errno;
    f.fd = -1;
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        return err;
    }
    Fd dir{::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return 0;
}

// The file at path (made with newMode where create and it is missing) given bytes in place, once
// their room is proven; stored before the answer.
int writeInPlace(const std::string& path, std::string_view bytes, bool create, mode_t newMode, bool* partStays)
{
    // Never waits on a pipe, should one appear at the path meanwhile.
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    Fd f{::open(path.c_str(), create ? flags | O_CREAT : flags, newMode)};
    if (f.fd < 0) return errno == ENXIO ? EINVAL : errno;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK) != 0) return errno;
    int err = 0;
    {
        InPlaceReplacement replacement(f.fd, bytes.size(), bytesOf(bytes));
        err = replacement.claim();
        if (err == 0) err = replacement.put();
        if (err != 0) replacement.giveBack();
        if (partStays) *partStays = replacement.partStays();
    }
    if (err == 0) {
        // A later modification time, where this user may set it.
        const struct timespec times[2] = {{0, UTIME_OMIT}, laterThan(&st)};
        ::futimens(f.fd, times);
    }
    if (err == 0 && ::fsync(f.fd) != 0) err = errno;
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

}  // namespace

int replaceFile(const std::string& path, std::string_view bytes, mode_t newMode, bool* partStays)
{
    if (partStays) *partStays = false;
    bool kept = true;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return errno;
        // A link that names no file: the file is made where it points, and the link stays.
        if (struct stat link{}; ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return writeInPlace(path, bytes, true, newMode, partStays);
        return renameOver(path, bytes, nullptr, newMode, &kept);
    }
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // Read-only by its mode binds the superuser too; a file system mounted read-only says so.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::access(path.c_str(), W_OK) != 0) return errno;
    std::string target = path;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real) target = real.get();
    if (renameKeepsFile(target, st)) {
        const int err = renameOver(target, bytes, &st, newMode, &kept);
        if (kept) return err;
    }
    return writeInPlace(target, bytes, false, newMode, partStays);
}

}  // namespace zv::paths
