#include "platform/testsupport/idlepipe.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::test {

IdlePipe::IdlePipe(std::filesystem::path path, std::chrono::milliseconds patience)
    : path_(std::move(path)), patience_(patience)
{
    std::filesystem::create_directories(path_.parent_path());
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + path_.string());
    writer_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stop_.wait_for(lock, patience_, [this] { return stopping_; })) {
            // Succeeds only while a reader has the pipe open, i.e. is blocked in open or read.
            int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                blocked_ = true;
                ::close(fd);
            }
        }
    });
}

IdlePipe::~IdlePipe()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    writer_.join();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

bool IdlePipe::readerBlocked() const
{
    std::lock_guard lock(mutex_);
    return blocked_;
}

}  // namespace zv::test
