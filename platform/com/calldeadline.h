#pragma once
// The time by which the native calls made on this thread should give up. A
// caller that must end by then (a script run with a time limit) sets it for
// as long as it runs; a call that may run long (a pattern search) ends by it
// instead of keeping its caller waiting past its limit.

#include <chrono>

namespace zv {

using CallClock = std::chrono::steady_clock;

// The current thread's deadline; time_point::max() when none is set.
CallClock::time_point callDeadline();

// Sets the thread's deadline (never later than one already set) for its lifetime.
class CallDeadlineScope {
public:
    explicit CallDeadlineScope(CallClock::time_point deadline);
    ~CallDeadlineScope();
    CallDeadlineScope(const CallDeadlineScope&) = delete;
    CallDeadlineScope& operator=(const CallDeadlineScope&) = delete;

private:
    CallClock::time_point previous_;
};

}  // namespace zv
