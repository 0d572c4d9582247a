#pragma once
// A named pipe nobody writes to, where a reader expects a file: opening it to
// read blocks until a writer comes. So that such a reader fails its test
// instead of hanging it, a writer comes after `patience`, closes at once and
// remembers that a reader was waiting.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace zv::test {

class IdlePipe {
public:
    explicit IdlePipe(std::filesystem::path path, std::chrono::milliseconds patience = std::chrono::seconds(3));
    ~IdlePipe();
    IdlePipe(const IdlePipe&) = delete;
    IdlePipe& operator=(const IdlePipe&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // True when a reader had blocked on the pipe.
    bool readerBlocked() const;

private:
    std::filesystem::path path_;
    std::chrono::milliseconds patience_;
    mutable std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool blocked_ = false;
    std::thread writer_;
};

}  // namespace zv::test
