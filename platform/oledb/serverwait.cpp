#include "platform/oledb/serverwait.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/oledb/odbcutil.h"

namespace zv::odbc {

namespace {

using Clock = std::chrono::steady_clock;

// A socket by its descriptor and its identity, so that a descriptor closed and
// reused for something else is never shut down.
struct Socket {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator<(const Socket& o) const { return std::tie(fd, dev, ino) < std::tie(o.fd, o.dev, o.ino); }
    bool stillSame() const
    {
        struct stat st {};
        return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
    }
};

// The connected stream sockets of this process.
std::set<Socket> connectedSockets()
{
    std::set<Socket> out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return out;
    const int own = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        if (!end || *end || fd == own) continue;
        struct stat st {};
        if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        int type = 0;
        socklen_t length = sizeof type;
        if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) continue;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
        out.insert({static_cast<int>(fd), st.st_dev, st.st_ino});
    }
    closedir(dir);
    return out;
}

struct Watch {
    SQLHDBC dbc = SQL_NULL_HDBC;
    Clock::time_point deadline;
};

class Watchdog {
public:
    static Watchdog& instance()
    {
        // Never destroyed: calls may still be guarded while the program ends.
        static Watchdog* dog = new Watchdog;
        return *dog;
    }

    std::mutex connectMutex;

    void note(SQLHDBC dbc, const Socket& s)
    {
        std::lock_guard lock(mutex_);
        sockets_[dbc] = s;
    }
    void forget(SQLHDBC dbc)
    {
        std::lock_guard lock(mutex_);
        sockets_.erase(dbc);
    }
    unsigned long arm(SQLHDBC dbc)
    {
        std::lock_guard lock(mutex_);
        if (!sockets_.count(dbc)) return 0;
        const unsigned long id = ++next_;
        watches_[id] = {dbc,
                        Clock::now() + std::chrono::seconds(kDefaultQueryTimeoutSeconds + kServerSilenceGraceSeconds)};
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        changed_.notify_all();
        return id;
    }
    void disarm(unsigned long id)
    {
        if (!id) return;
        std::lock_guard lock(mutex_);
        watches_.erase(id);
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto now = Clock::now();
            auto next = Clock::time_point::max();
            for (auto it = watches_.begin(); it != watches_.end();) {
                if (it->second.deadline <= now) {
                    // The server stays silent: its connection is given up, and the
                    // driver's blocked read returns with the driver's own text.
                    auto s = sockets_.find(it->second.dbc);
                    if (s != sockets_.end()) {
                        if (s->second.stillSame()) shutdown(s->second.fd, SHUT_RDWR);
                        sockets_.erase(s);
                    }
                    it = watches_.erase(it);
                } else {
                    next = std::min(next, it->second.deadline);
                    ++it;
                }
            }
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<SQLHDBC, Socket> sockets_;
    std::map<unsigned long, Watch> watches_;
    unsigned long next_ = 0;
    std::thread thread_;
};

}  // namespace

SQLRETURN connectNoted(SQLHDBC dbc, const std::function<SQLRETURN()>& connect)
{
    Watchdog& dog = Watchdog::instance();
    std::lock_guard lock(dog.connectMutex);
    const std::set<Socket> before = connectedSockets();
    const SQLRETURN rc = connect();
    if (!SQL_SUCCEEDED(rc)) return rc;
    std::set<Socket> opened;
    for (const Socket& s : connectedSockets())
        if (!before.count(s)) opened.insert(s);
    // Another thread may have opened a socket meanwhile: only a socket known
    // for sure is ever shut down.
    if (opened.size() == 1) dog.note(dbc, *opened.begin());
    return rc;
}

void forgetConnection(SQLHDBC dbc) { Watchdog::instance().forget(dbc); }

ServerWait::ServerWait(SQLHDBC dbc) : id_(dbc ? Watchdog::instance().arm(dbc) : 0) {}

ServerWait::~ServerWait() { Watchdog::instance().disarm(id_); }

}  // namespace zv::odbc
