#pragma once
// Stops a script that runs too long. Only the time spent in script code
// counts: while the script waits for a native call (a dialog the user answers,
// say), the clock stands still.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CScriptWatchdog {
public:
    // expire is called once, on the watchdog's own thread, when the script
    // time reaches limit (it must be safe to call from there).
    CScriptWatchdog(std::chrono::milliseconds limit, std::function<void()> expire);
    ~CScriptWatchdog();  // stops the watchdog's thread
    CScriptWatchdog(const CScriptWatchdog&) = delete;
    CScriptWatchdog& operator=(const CScriptWatchdog&) = delete;

    // Whether script code is running now.
    void setRunning(bool running);
    bool expired() const;

private:
    using Clock = std::chrono::steady_clock;
    void watch();

    const std::chrono::milliseconds limit_;
    std::function<void()> expire_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    bool stop_ = false;
    bool expired_ = false;
    Clock::duration used_{};
    Clock::time_point since_{};
    std::thread thread_;
};
