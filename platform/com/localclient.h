#pragma once
// The client side of local servers: where a class's server listens, the lock
// that lets exactly one client start it, and activation (connect, or start the
// program with -Embedding and wait for it, then create the object and wrap the
// connection in a proxy).

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv::local {

// <runtime dir>/<CLSID without braces>.sock and .lock
std::filesystem::path socketPath(REFCLSID clsid);
std::filesystem::path lockPath(REFCLSID clsid);

// An exclusive flock on a class's start lock, taken with polling so that it
// never waits past the timeout; released on destruction.
class StartLock {
public:
    StartLock(const std::filesystem::path& path, std::chrono::milliseconds timeout);
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    bool locked() const { return locked_; }
    void release();

private:
    int fd_ = -1;
    bool locked_ = false;
};

// Connects a stream socket to path; -1 when nobody listens there.
int connectSocket(const std::filesystem::path& path);
// Whether some process accepts connections on path now.
bool someoneListens(const std::filesystem::path& path);

// CoCreateInstance for a class registered with LocalServer32 = serverCommand.
HRESULT activate(REFCLSID clsid, const std::string& serverCommand, REFIID riid, void** ppv);
// CoGetClassObject for such a class: a class object whose CreateInstance activates.
HRESULT getClassObject(REFCLSID clsid, const std::string& serverCommand, REFIID riid, void** ppv);

// How long a client waits for a server it started to listen.
inline constexpr std::chrono::milliseconds kStartTimeout{10000};

}  // namespace zv::local
