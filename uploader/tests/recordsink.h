#pragma once
// Collects the worker's records for a test and lets it wait for one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "progressrecord.h"

namespace zv::uploader::test {

class RecordSink : public IProgressSink {
public:
    void post(ProgressRecord record) override
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
        changed_.notify_all();
    }

    std::vector<ProgressRecord> records() const
    {
        std::lock_guard lock(mutex_);
        return records_;
    }

    std::vector<int> kinds() const
    {
        std::lock_guard lock(mutex_);
        std::vector<int> k;
        for (const auto& r : records_) k.push_back(r.kind);
        return k;
    }

    // Waits until some record satisfies pred; false after the deadline.
    bool waitFor(const std::function<bool(const ProgressRecord&)>& pred,
                 std::chrono::seconds deadline = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] {
            for (const auto& r : records_)
                if (pred(r)) return true;
            return false;
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ProgressRecord> records_;
};

}  // namespace zv::uploader::test
