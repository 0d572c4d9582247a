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
#include <thread>
#include <vector>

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

// One per thread that guards a call: its kernel id and the deadline of the call it
// is in (0: none). The caller writes the deadline; the watchdog only reads it.
struct Slot {
    pid_t tid = 0;
    std::atomic<long long> deadline{0};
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

// The descriptors a thread is blocked on, read from the kernel's view of its system call;
// *refused set when they are in memory the kernel does not let the watchdog read.
std::vector<int> waitedDescriptors(pid_t tid, bool* refused)
{
    std::vector<int> fds;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    FILE* f = std::fopen(path, "re");
    if (!f) return fds;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read) return fds;
    char* p = line;
    char* end = nullptr;
    const long nr = std::strtol(p, &end, 10);
    if (end == p) return fds;  // "running": not in a system call
    unsigned long long arg[6] = {};
    for (auto& a : arg) {
        p = end;
        a = std::strtoull(p, &end, 16);
        if (end == p) return fds;
    }
    auto pollSet = [&](unsigned long long address, unsigned long long count) {
        pollfd set[64];
        count = std::min<unsigned long long>(count, 64);
        if (count && readOwnMemory(set, address, count * sizeof(pollfd), refused))
            for (unsigned long long i = 0; i < count; ++i) fds.push_back(set[i].fd);
    };
    auto selectSet = [&](unsigned long long address, unsigned long long count) {
        fd_set set;
        if (!address || !readOwnMemory(&set, address, sizeof set, refused)) return;
        for (int fd = 0; fd < static_cast<int>(std::min<unsigned long long>(count, FD_SETSIZE)); ++fd)
            if (FD_ISSET(fd, &set)) fds.push_back(fd);
    };
    switch (nr) {
    case SYS_read:
    case SYS_readv:
    case SYS_write:
    case SYS_writev:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_sendto:
    case SYS_sendmsg:
    case SYS_connect: fds.push_back(static_cast<int>(arg[0])); break;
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
    default: break;
    }
    return fds;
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
    // A slot was given deadline: the watchdog is woken only when it sleeps past it.
    void armed(long long deadline)
    {
        if (deadline < wakeAt_.load()) {
            std::lock_guard lock(mutex_);
            changed_.notify_one();
        }
    }

private:
    enum class Ending { Ended, NotWaiting, Unreadable };

    // Shuts down the socket the slot's thread waits on.
    Ending endWait(Slot& slot, long long deadline)
    {
        bool ended = false, refused = false;
        for (int fd : waitedDescriptors(slot.tid, &refused)) {
            // The thread may have left the call meanwhile: only the call past its bound is ended.
            if (!streamSocket(fd) || slot.deadline.load() != deadline) continue;
            // The server stays silent: its connection is given up, and the driver's
            // blocked call returns with the driver's own text.
            shutdown(fd, SHUT_RDWR);
            ended = true;
        }
        return ended ? Ending::Ended : refused ? Ending::Unreadable : Ending::NotWaiting;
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

}  // namespace

std::string unboundedWaitText()
{
    return "The wait for the database server is not bounded: this system does not let the program see what a "
           "call waits on (process_vm_readv is refused), and the driver has no time-out of its own for that wait.";
}

bool takeUnboundedWait() { return known && known->unbounded.exchange(0) != 0; }

SQLRETURN connectNoted(SQLHDBC dbc, const std::function<SQLRETURN()>& connect)
{
    SQLULEN seconds = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, &seconds, 0, nullptr)))
        seconds = kDefaultLoginTimeoutSeconds;
    // A login time-out of 0 asks for none: the connect may wait as long as the server does.
    if (seconds == 0) return connect();
    ServerWait wait(static_cast<int>(std::min<SQLULEN>(seconds, INT_MAX - kServerSilenceGraceSeconds)) +
                    kServerSilenceGraceSeconds);
    return connect();
}

ServerWait::ServerWait(SQLHDBC dbc)
{
    if (dbc) arm(kDefaultQueryTimeoutSeconds + kServerSilenceGraceSeconds);
}

ServerWait::ServerWait(int seconds)
{
    if (seconds > 0) arm(seconds);
}

void ServerWait::arm(int seconds)
{
    Slot& slot = threadSlot();
    previous_ = slot.deadline.load(std::memory_order_relaxed);
    const long long deadline = nowNs() + seconds * 1'000'000'000LL;
    if (previous_ && previous_ <= deadline) return;  // an outer guard ends first
    // A note of an earlier call is no note of this one (only this thread reads it).
    slot.unbounded.store(0, std::memory_order_relaxed);
    slot.deadline.store(deadline);
    armed_ = true;
    Watchdog::instance().armed(deadline);
}

ServerWait::~ServerWait()
{
    // Release is enough: before this thread can block in another call, the kernel's
    // scheduling has made the store visible to the watchdog's second look.
    if (armed_) threadSlot().deadline.store(previous_, std::memory_order_release);
}

}  // namespace zv::odbc
