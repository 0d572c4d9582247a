#pragma once
// Downloads the version file over HTTPS into memory, with the server's
// certificate checked, time and size limits and the HTTP status checked.
// Blocking: the update check runs it on a worker thread.

#include <atomic>
#include <string>

namespace zv::shell {

struct FetchOptions {
    std::string address;  // https only
    std::string caFile;   // certificates to trust instead of the system's; empty: the system's
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 30;
    // A transfer slower than one byte a second for this long is given up.
    long stallSeconds = 10;
    size_t maxBytes = 64 * 1024;
};

struct FetchResult {
    bool ok = false;
    std::string body;
    long httpStatus = 0;
    std::string error;  // why it failed, for the log; never shown
};

// stop: set from another thread to end the transfer early.
FetchResult fetchVersionFile(const FetchOptions& options, const std::atomic<bool>* stop = nullptr);

}  // namespace zv::shell
