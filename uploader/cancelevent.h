#pragma once
// The process-wide cancel signal of an upload: set once by the dialog's cancel
// path, reset before a worker starts, tested by the worker before every chunk.

#include <atomic>

namespace zv::uploader {

class CancelEvent {
public:
    void set() { set_.store(true, std::memory_order_release); }
    void reset() { set_.store(false, std::memory_order_release); }
    bool isSet() const { return set_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> set_{false};
};

}  // namespace zv::uploader
