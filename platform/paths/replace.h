#pragma once
// Writes over files other programs share: bytes appended or put in place that a failure takes
// back without touching another writer's, the room for them proven before a byte is written,
// and the one routine that replaces a file's bytes for every writer here (replaceFile).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace zv::paths {

// Fills buf from offset as far as the file goes; the bytes read, or -1 (errno set).
ssize_t readAt(int fd, char* buf, size_t size, off_t offset);

// The bytes one writer put into a file as one run, [start, end), as its own writes placed them;
// start is -1 while there are none.
struct OwnBytes {
    off_t start = -1;
    off_t end = -1;
    bool earlier = false;  // bytes of the writer's lie before start too, another writer's after them
};

// Writes all of bytes at fd's offset (its end, for a file opened to append), noting in run where
// they went: 0 or an errno value, with what was written in run.
int writeRun(int fd, std::string_view bytes, OwnBytes& run);

// Cuts run off the file while the file still ends where run ends, so that what another writer
// appended after it stays; run is empty after. Whether the file holds none of run's bytes: false
// where another writer's bytes came after them, and they stay.
bool takeBack(int fd, OwnBytes& run);

// Writes bytes at fd's offset (its end, for a file opened to append) once the room for them is
// proven (takeRoomProof), so that a full disk refuses them without a byte written. A write that
// fails all the same takes back its own bytes (takeBack), never another writer's; 0 or an errno value,
// and in partStays whether some of them stay, after another writer's bytes came after them.
int writeAllOrNothing(int fd, std::string_view bytes, bool* partStays = nullptr);

// Whether the file system that holds fd has room for size more bytes at the file's end (the rest
// of its last block holds some), asked without changing the file: of a file of its own beside it,
// unnamed, given the room and removed. Where no such file may be made, the file system's count of
// free blocks (those this user may take) answers: no room where the bytes need more blocks than
// are free, counted in whole blocks with the index blocks the file system adds to reach them, so
// that a count in doubt refuses. 0 where the room is there or cannot be told, else ENOSPC or EDQUOT.
int takeRoomProof(int fd, size_t size);

// A file's new bytes, by range: fills into with count of them from offset; 0 or an errno value.
using NewBytes = std::function<int(off_t offset, size_t count, std::string& into)>;
NewBytes bytesOf(std::string_view bytes);  // bytes must outlive the answer
NewBytes bytesOfFile(int in);              // the file open as in, which must stay open

// A file's bytes replaced in place, so that it keeps its identity and every name, and a
// replacement that cannot finish leaves every byte as it was (and its modification time, where this
// user may set it). claim() makes every block the
// new bytes need the file's without changing a byte it had or another writer adds: its holes
// reserved or filled with the zeros they read as, the room for its growth proven, and the new
// bytes past its old length appended at its end, an own run. put() then writes the rest over the
// old bytes and only then cuts the file to its new length; the file's offset ends after the new
// bytes. A claim never put takes back its run (takeBack) when given back or when the replacement ends.
class InPlaceReplacement {
public:
    InPlaceReplacement(int fd, size_t size, NewBytes bytes) : fd_(fd), size_(size), bytes_(std::move(bytes)) {}
    ~InPlaceReplacement();
    InPlaceReplacement(const InPlaceReplacement&) = delete;
    InPlaceReplacement& operator=(const InPlaceReplacement&) = delete;
    int claim();  // 0, ENOSPC or EDQUOT, or another errno value
    int put();
    // A claim not put taken back now; whatever stays of it is told by partStays.
    void giveBack();
    // Whether a claim that failed or was given back left some of its bytes, after another writer's
    // bytes came after them.
    bool partStays() const { return partStays_; }

private:
    int claimRoom();

    int fd_;
    size_t size_;
    NewBytes bytes_;
    off_t oldSize_ = -1;          // known once claimed
    struct timespec oldTime_ {};  // the modification time before the claim
    bool claimed_ = false;        // claimed and not yet put: a give-back puts the time back
    OwnBytes tail_;               // the new bytes past the old length, appended by the claim until put
    bool partStays_ = false;
};

// The room a staged name keeps after its stem for what tells it apart (".tmp.<pid>.<n><random>",
// ".zvnew-<pid>-<n>"), so that a file whose name is as long as a name may be can still be staged.
inline constexpr size_t kStagedEndRoom = 48;

// The start of the name of every file staged beside the file named name: lead, then name, cut short
// (never inside a UTF-8 character) where lead, name and the room for an ending would be longer than
// a name may be. The same for every file of that name, so that what a writer left is found by it.
std::string stagedStem(std::string_view name, std::string_view lead);

// A new file of the caller's own beside target, open for writing: named stagedStem(target's name,
// lead) followed by end(try), made with O_EXCL and following no link, so that a name already taken
// (a leftover, or a file or link another user put there) passes to the next try. The fd, its path
// in *made, or -1 with errno set.
int createStaged(const std::string& target, std::string_view lead, const std::function<std::string(int)>& end,
                 mode_t mode, std::string* made);

// A file replaced with new bytes. Its rule, for every writer here: the file after a replacement is
// the old file with new bytes. It keeps its owner, group, mode, ACL and extended attributes, the
// same inode for every other name it has (hard links) and through a symbolic link (the file the
// link names is replaced; the link stays a link). A rename of a new file over it is used only
// where the rename carries all of that (this user's own file, one name, a group this user may give,
// in a folder this user may write and remove it from, every attribute copied); anywhere else the
// bytes are written in place once the room for them is proven (InPlaceReplacement). A refusal
// leaves every byte and attribute as it was, and every error the system reports (at write, at
// fsync, at close) is answered. A missing file is made with newMode (less the umask); a link that
// names no file makes the file it names. 0 or an errno value: EISDIR for a folder, EINVAL for
// anything else that is no regular file, EACCES for a file read-only by its mode or not writable
// by this user; in *partStays (when given) whether part of a failed in-place write stays, as
// another program wrote after it.
int replaceFile(const std::string& path, std::string_view bytes, mode_t newMode, bool* partStays = nullptr);

// Whether a new file renamed over the regular file st at target (no link) would be the same file
// to everyone but for its inode: this user's own, with one name, of a group this user may give,
// in a folder this user may write and take it out of.
bool renameKeepsFile(const std::string& target, const struct stat& st);

// Whether a new file of this user's may be given the group gid.
bool mayGiveGroup(gid_t gid);

// The ACL and extended attributes of the file at from given to the file open as to (which loses
// those it had), but for a program's capabilities, which a write drops; 0 or an errno value
// (ENOTSUP where to's file system holds none of them).
int copyAttributes(const std::string& from, int to);

}  // namespace zv::paths
