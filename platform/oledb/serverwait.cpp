#include "platform/oledb/serverwait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "platform/logclient/logclient.h"
#include "platform/oledb/odbcutil.h"

namespace zv::odbc {

namespace {

// The coarse clock: a bound of seconds needs no finer one, and guarding a call reads
// it each time, where the precise clock costs several times as much.
constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;
constexpr long long kClockSlackNs = 10'000'000;

long long nowNs()
{
    timespec t{};
    clock_gettime(kClock, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// How soon a call past its bound is looked at again when its thread was not
// waiting on a socket at that moment (busy in the driver, or between reads).
constexpr long long kRetryNs = 200'000'000;

class ConnectWatch;

// One per thread that guards a call: its kernel id and the deadline of the call it
// is in (0: none), with the socket of that call's connection. The caller writes them;
// the watchdog only reads them.
struct Slot {
    pid_t tid = 0;
    std::atomic<long long> deadline{0};
    // The guarded connection's own descriptor of its socket (-1: not known), stored before the
    // deadline.
    std::atomic<int> socket{-1};
    // The connect under way on the thread (null: none); set and read under the watchdog's lock.
    const ConnectWatch* connecting = nullptr;
    long long ended = 0;  // the deadline the watchdog acted on or gave up (watchdog's own)
    // The deadline of a call the watchdog could not end: the thread says so in its next
    // diagnostics, once (the watchdog sets it, the thread takes it).
    std::atomic<long long> unbounded{0};
};

// Copies memory of this process that another thread may be changing; false when it is gone,
// and *refused set when the kernel does not let this process read its own memory so.
bool readOwnMemory(void* to, unsigned long long from, size_t length, bool* refused)
{
    iovec local{to, length};
    iovec remote{reinterpret_cast<void*>(from), length};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(length)) return true;
    if (errno == EPERM || errno == ENOSYS || errno == EACCES) *refused = true;
    return false;
}

// What a thread is blocked on, from the kernel's view of its system call.
struct Waiting {
    bool onDescriptors = false;  // in a call that waits for descriptors (not asleep, not computing)
    std::vector<int> fds;        // the descriptors, where the kernel shows them
    bool hidden = false;         // they are in memory the kernel does not let the watchdog read
};

// nullopt when the kernel does not say.
std::optional<Waiting> waitOf(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    FILE* f = std::fopen(path, "re");
    if (!f) return std::nullopt;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read) return std::nullopt;
    Waiting waiting;
    char* p = line;
    char* end = nullptr;
    const long nr = std::strtol(p, &end, 10);
    if (end == p) return waiting;  // "running": not in a system call
    unsigned long long arg[6] = {};
    for (auto& a : arg) {
        p = end;
        a = std::strtoull(p, &end, 16);
        if (end == p) return waiting;
    }
    auto pollSet = [&](unsigned long long address, unsigned long long count) {
        pollfd set[64];
        count = std::min<unsigned long long>(count, 64);
        if (count && readOwnMemory(set, address, count * sizeof(pollfd), &waiting.hidden))
            for (unsigned long long i = 0; i < count; ++i) waiting.fds.push_back(set[i].fd);
    };
    auto selectSet = [&](unsigned long long address, unsigned long long count) {
        fd_set set;
        if (!address || !readOwnMemory(&set, address, sizeof set, &waiting.hidden)) return;
        for (int fd = 0; fd < static_cast<int>(std::min<unsigned long long>(count, FD_SETSIZE)); ++fd)
            if (FD_ISSET(fd, &set)) waiting.fds.push_back(fd);
    };
    waiting.onDescriptors = true;
    switch (nr) {
    case SYS_read:
    case SYS_readv:
    case SYS_write:
    case SYS_writev:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_sendto:
    case SYS_sendmsg:
    case SYS_connect: waiting.fds.push_back(static_cast<int>(arg[0])); break;
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll: pollSet(arg[0], arg[1]); break;
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_pselect6:
        selectSet(arg[1], arg[0]);
        selectSet(arg[2], arg[0]);
        break;
    default: waiting.onDescriptors = false; break;
    }
    return waiting;
}

// A stream socket that talks to a peer (connected or connecting), not one that listens.
bool streamSocket(int fd)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &length) != 0 || value != SOCK_STREAM) return false;
    length = sizeof value;
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &value, &length) == 0 && value == 0;
}

// The sockets the process holds, as descriptor and inode.
std::vector<std::pair<int, unsigned long long>> heldSockets()
{
    std::vector<std::pair<int, unsigned long long>> sockets;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return sockets;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end || fd == own || fd < 0 || fd > INT_MAX) continue;
        struct stat st {};
        if (fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode))
            sockets.push_back({static_cast<int>(fd), static_cast<unsigned long long>(st.st_ino)});
    }
    closedir(dir);
    return sockets;
}

// The descriptor of the stream socket with that inode; -1 when the process holds none.
int descriptorOf(unsigned long long socket)
{
    for (const auto& [fd, inode] : heldSockets())
        if (inode == socket && streamSocket(fd)) return fd;
    return -1;
}

// The one stream socket of the process whose local TCP port is port; -1 when it holds none or
// several (connections to several servers may share a local port).
int descriptorWithLocalPort(int port)
{
    int found = -1;
    for (const auto& [fd, inode] : heldSockets()) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (!streamSocket(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        int local = -1;
        if (address.ss_family == AF_INET) local = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
        if (address.ss_family == AF_INET6) local = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
        if (local != port) continue;
        if (found >= 0) return -1;
        found = fd;
    }
    return found;
}

// Connects begun, and those under way: a connect counts itself in before it makes a socket.
std::atomic<unsigned long long> connectsBegun{0};
std::atomic<int> connectsUnderWay{0};

class Watchdog;

// One connect under way on this thread, with the sockets the process held before it: a socket
// it adds is its connection's, as long as no other connect was under way meanwhile. Nothing
// waits for another connect: one that overlapped another knows no socket.
class ConnectWatch {
public:
    ConnectWatch();
    ~ConnectWatch();
    ConnectWatch(const ConnectWatch&) = delete;
    ConnectWatch& operator=(const ConnectWatch&) = delete;

    // The inode of the one stream socket the connect added so far; 0 when it added none or
    // several, or when another connect began or was under way since it began.
    unsigned long long added() const
    {
        if (!alone_ || connectsBegun.load() != number_) return 0;
        unsigned long long found = 0;
        for (const auto& [fd, inode] : heldSockets()) {
            if (std::binary_search(before_.begin(), before_.end(), inode) || !streamSocket(fd)) continue;
            if (found && found != inode) return 0;
            found = inode;
        }
        // A connect that began while the sockets were read may have added one of them.
        return connectsBegun.load() == number_ ? found : 0;
    }

private:
    unsigned long long number_ = 0;
    bool alone_ = false;
    std::vector<unsigned long long> before_;
    Slot& slot_;
};

class Watchdog {
public:
    static Watchdog& instance()
    {
        // Never destroyed: calls may still be guarded while the program ends.
        static Watchdog* dog = new Watchdog;
        return *dog;
    }

    void add(Slot* slot)
    {
        std::lock_guard lock(mutex_);
        slots_.push_back(slot);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    // Called by the slot's thread as it ends; the watchdog holds the lock while it
    // reads a thread's memory, so that memory outlives the reading.
    void remove(Slot* slot)
    {
        std::lock_guard lock(mutex_);
        std::erase(slots_, slot);
    }
    // The connect under way on the slot's thread (null: it ended).
    void watchConnect(Slot& slot, const ConnectWatch* watch)
    {
        std::lock_guard lock(mutex_);
        slot.connecting = watch;
    }
    // A slot was given deadline: the watchdog is woken only when it sleeps past it.
    void armed(long long deadline)
    {
        if (deadline < wakeAt_.load()) {
            std::lock_guard lock(mutex_);
            changed_.notify_one();
        }
    }
    // Waits until the watchdog is not ending a call: one that saw a deadline before it changed has
    // shut its socket by then, and later looks see the change.
    void settle() { std::lock_guard lock(mutex_); }

private:
    enum class Ending { Ended, NotWaiting, Unreadable };

    // Shuts down the socket of the connection the slot's thread waits for.
    Ending endWait(Slot& slot, long long deadline)
    {
        // A thread asleep or computing is looked at again: the driver may be waiting out a lock.
        const std::optional<Waiting> waiting = waitOf(slot.tid);
        if (waiting && !waiting->onDescriptors) return Ending::NotWaiting;
        // The connection's own descriptor of its socket, noted as its connect returned, or the
        // socket a connect under way alone added so far.
        int noted = slot.socket.load();
        if (noted < 0 && slot.connecting)
            if (const unsigned long long socket = slot.connecting->added()) noted = descriptorOf(socket);
        // The thread may have left the call meanwhile: only the call past its bound is ended.
        if (slot.deadline.load() != deadline) return Ending::NotWaiting;
        if (noted >= 0) {
            // The server stays silent: its connection is given up, and the driver's
            // blocked call returns with the driver's own text.
            shutdown(noted, SHUT_RDWR);
            return Ending::Ended;
        }
        // No socket known (connects that overlapped, a driver with several): the one the thread waits on.
        if (!waiting) return Ending::NotWaiting;
        bool ended = false;
        for (int fd : waiting->fds) {
            if (!streamSocket(fd) || slot.deadline.load() != deadline) continue;
            shutdown(fd, SHUT_RDWR);
            ended = true;
        }
        return ended ? Ending::Ended : waiting->hidden ? Ending::Unreadable : Ending::NotWaiting;
    }

    // The call waits on what the kernel hides: it is left to the driver, and said once.
    void giveUp(Slot& slot, long long deadline)
    {
        slot.ended = deadline;
        if (slot.deadline.load() != deadline) return;
        slot.unbounded.store(deadline);
        if (!told_) told_ = tell_ = true;
    }

    // When the watchdog must look next; with act, ends the calls past their bound first.
    long long next(long long now, bool act)
    {
        long long next = LLONG_MAX;
        for (Slot* slot : slots_) {
            const long long deadline = slot->deadline.load();
            if (!deadline || slot->ended == deadline) continue;
            if (deadline > now) {
                next = std::min(next, deadline);
                continue;
            }
            const Ending ending = act ? endWait(*slot, deadline) : Ending::NotWaiting;
            if (ending == Ending::Ended)
                slot->ended = deadline;
            else if (ending == Ending::Unreadable)
                giveUp(*slot, deadline);
            else
                next = std::min(next, now + kRetryNs);
        }
        return next;
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const long long wake = next(nowNs(), true);
            if (tell_) {
                // Without the lock: a trace may take a while, and guards must not wait for it.
                tell_ = false;
                lock.unlock();
                zv::logTrace(0, "Database", unboundedWaitText());
                lock.lock();
                continue;
            }
            // A deadline stored before the wake-up time is published is seen by the
            // second look or by its caller's check of wakeAt_, never by neither.
            wakeAt_.store(wake);
            if (next(nowNs(), false) < wake) continue;
            if (wake == LLONG_MAX)
                changed_.wait(lock);
            else
                changed_.wait_for(lock, std::chrono::nanoseconds(wake - nowNs() + kClockSlackNs));
            wakeAt_.store(LLONG_MIN);  // awake: callers need not wake it
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot*> slots_;
    std::atomic<long long> wakeAt_{LLONG_MIN};
    std::thread thread_;
    bool told_ = false;  // the log says (or is about to say) that a wait could not be bounded
    bool tell_ = false;  // ... and has yet to
};

// The calling thread's slot, made known to the watchdog on first use.
struct ThreadSlot {
    ThreadSlot()
    {
        slot.tid = static_cast<pid_t>(syscall(SYS_gettid));
        Watchdog::instance().add(&slot);
    }
    ~ThreadSlot() { Watchdog::instance().remove(&slot); }
    Slot slot;
};

// The calling thread's slot once it has one.
thread_local Slot* known = nullptr;

Slot& threadSlot()
{
    thread_local ThreadSlot mine;
    known = &mine.slot;
    return mine.slot;
}

ConnectWatch::ConnectWatch() : slot_(threadSlot())
{
    number_ = connectsBegun.fetch_add(1) + 1;
    alone_ = connectsUnderWay.fetch_add(1) == 0;
    if (alone_)
        for (const auto& [fd, inode] : heldSockets()) before_.push_back(inode);
    std::sort(before_.begin(), before_.end());
    Watchdog::instance().watchConnect(slot_, this);
}

ConnectWatch::~ConnectWatch()
{
    Watchdog::instance().watchConnect(slot_, nullptr);
    connectsUnderWay.fetch_sub(1);
}

}  // namespace

std::string unboundedWaitText()
{
    return "The wait for the database server is not bounded: the connection's socket is not known (another "
           "connect was under way as it was made, or its driver holds several), this system does not let the program "
           "see what a call waits on "
           "(process_vm_readv is refused), and the driver has no time-out of its own for that wait.";
}

bool takeUnboundedWait() { return known && known->unbounded.exchange(0) != 0; }

SQLRETURN connectNoted(Connection& connection, const std::function<SQLRETURN()>& connect)
{
    SQLULEN seconds = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection.dbc, SQL_ATTR_LOGIN_TIMEOUT, &seconds, 0, nullptr)))
        seconds = kDefaultLoginTimeoutSeconds;
    const ConnectWatch watch;
    SQLRETURN rc;
    {
        // A login time-out of 0 asks for none: the connect may wait as long as the server does.
        ServerWait wait(seconds == 0
                            ? 0
                            : static_cast<int>(std::min<SQLULEN>(seconds, INT_MAX - kServerSilenceGraceSeconds)) +
                                  kServerSilenceGraceSeconds);
        rc = connect();
    }
    if (SQL_SUCCEEDED(rc)) {
        connection.connected = true;
        // The socket the connect added, when it ran alone; else the server says which one it talks
        // to (the session's client port), as connects that overlapped cannot tell theirs apart.
        // Unix-domain sockets have no port: the first way alone knows them.
        const unsigned long long added = watch.added();
        int fd = added ? descriptorOf(added) : -1;
        if (fd < 0)
            if (const std::optional<int> port = sessionClientPort(connection)) fd = descriptorWithLocalPort(*port);
        if (fd >= 0) connection.socket = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    return rc;
}

ServerWait::ServerWait(const Connection* connection)
{
    if (connection && connection->connected)
        arm(kDefaultQueryTimeoutSeconds + kServerSilenceGraceSeconds, connection->socket);
}

ServerWait::ServerWait(int seconds)
{
    if (seconds > 0) arm(seconds, -1);
}

void ServerWait::arm(int seconds, int socket)
{
    Slot& slot = threadSlot();
    previous_ = slot.deadline.load(std::memory_order_relaxed);
    const long long deadline = nowNs() + seconds * 1'000'000'000LL;
    if (previous_ && previous_ <= deadline) return;  // an outer guard ends first
    previousSocket_ = slot.socket.load(std::memory_order_relaxed);
    // A note of an earlier call is no note of this one (only this thread reads it).
    slot.unbounded.store(0, std::memory_order_relaxed);
    // The socket is seen by a watchdog that sees the deadline stored after it.
    slot.socket.store(socket, std::memory_order_relaxed);
    slot.deadline.store(deadline);
    deadline_ = deadline;
    armed_ = true;
    Watchdog::instance().armed(deadline);
}

ServerWait::~ServerWait()
{
    // Release is enough: before this thread can block in another call, the kernel's
    // scheduling has made the store visible to the watchdog's second look.
    if (!armed_) return;
    Slot& slot = threadSlot();
    slot.socket.store(previousSocket_, std::memory_order_relaxed);
    slot.deadline.store(previous_, std::memory_order_release);
    // A call that outlived its bound may be being ended right now: the descriptor it was given
    // stays the connection's until the watchdog is done with it.
    if (nowNs() + kClockSlackNs >= deadline_) Watchdog::instance().settle();
}

}  // namespace zv::odbc
