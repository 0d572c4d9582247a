#include "logfile.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::logger {

namespace {

// Another writer holds the file only for one line: wait a little for it, never long.
bool lockBriefly(int fd)
{
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 200ms;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
}

enum class Written { All, Nothing, Part };

Written writeAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done == 0 ? Written::Nothing : Written::Part;
        done += static_cast<size_t>(n);
    }
    return Written::All;
}

}  // namespace

LogFile::~LogFile() { close(); }

void LogFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool LogFile::open(const std::filesystem::path& file)
{
    // O_NONBLOCK: a FIFO put in the log's place must not stall the server.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = file;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
}

// One stat of the path per line: it sees a removed file, a renamed one (rotated
// away) and one replaced by another, where the descriptor's link count alone
// would miss a rename.
bool LogFile::stillAtPath() const
{
    struct stat st;
    return ::stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

bool LogFile::append(const std::filesystem::path& file, std::string_view data)
{
    if (fd_ >= 0 && file != path_) close();
    // A second round only after the kept file turned out stale or a write wrote nothing.
    for (int round = 0; round < 2; ++round) {
        bool fresh = fd_ < 0;
        if (fresh && !open(file)) return false;
        if (!lockBriefly(fd_)) return false;
        // Checked under the lock, so that a writer that rotates the file under it is seen.
        if (!fresh && !stillAtPath()) {
            close();
            continue;
        }
        Written w = writeAll(fd_, data);
        ::flock(fd_, LOCK_UN);
        if (w == Written::All) return true;
        close();
        // Part of the line is in the file: writing it again would double that part.
        if (w == Written::Part || fresh) return false;
    }
    return false;
}

}  // namespace zv::logger
