#include "scriptwatchdog.h"

CScriptWatchdog::CScriptWatchdog(std::chrono::milliseconds limit, std::function<void()> expire)
    : limit_(limit), expire_(std::move(expire)), thread_([this] { watch(); })
{
}

CScriptWatchdog::~CScriptWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CScriptWatchdog::setRunning(bool running)
{
    {
        std::lock_guard lock(mutex_);
        if (running == running_) return;
        const Clock::time_point now = Clock::now();
        if (running_) used_ += now - since_;
        since_ = now;
        running_ = running;
    }
    changed_.notify_all();
}

bool CScriptWatchdog::expired() const
{
    std::lock_guard lock(mutex_);
    return expired_;
}

void CScriptWatchdog::watch()
{
    std::unique_lock lock(mutex_);
    while (!stop_ && !expired_) {
        if (!running_) {
            changed_.wait(lock);
            continue;
        }
        const Clock::time_point deadline = since_ + (limit_ - used_);
        if (Clock::now() >= deadline) {
            expired_ = true;
            lock.unlock();
            expire_();
            return;
        }
        changed_.wait_until(lock, deadline);
    }
}
