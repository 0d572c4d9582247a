#include "platform/com/localclient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/com/localwire.h"
#include "platform/com/proxy.h"
#include "platform/paths/paths.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace zv::local {

namespace {

constexpr HRESULT kPathTooLong = HRESULT_FROM_WIN32(206);  // ERROR_FILENAME_EXCED_RANGE

std::string bareGuid(REFCLSID clsid)
{
    std::string s = clsid.toString();
    return s.size() == 38 ? s.substr(1, 36) : s;
}

bool fitsSocketAddress(const fs::path& p) { return p.native().size() < sizeof(sockaddr_un::sun_path); }

bool sendAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL: a server that died must not take the client down with SIGPIPE.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// What one recv gives, at least one byte; false when the server closed or died.
bool recvSome(int fd, char* data, size_t size, size_t* got)
{
    for (;;) {
        ssize_t n = ::recv(fd, data, size, 0);
        if (n > 0) {
            *got = static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool recvAll(int fd, char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        size_t n = 0;
        if (!recvSome(fd, data + done, size - done, &n)) return false;
        done += n;
    }
    return true;
}

// One connection to one object in the server.
class LocalChannel final : public ComObject<LocalChannel, IRpcChannel> {
public:
    explicit LocalChannel(int fd) : fd_(fd) {}
    ~LocalChannel() override
    {
        if (fd_ >= 0) {
            // Best effort: the server also takes the end of the connection as the release.
            std::string bye = wire::encodeRelease();
            ::send(fd_, bye.data(), bye.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd_);
        }
    }

    HRESULT createInstance(REFCLSID clsid, REFIID iid)
    {
        std::string reply;
        HRESULT hr = roundTrip(wire::encodeCreateInstance(clsid, iid), &reply);
        if (FAILED(hr)) return hr;
        wire::Reader r(reply);
        HRESULT result;
        if (!wire::decodeHresult(r, &result)) return protocolError();
        return result;
    }

    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excep, UINT* argErr) override
    {
        if (excep) *excep = EXCEPINFO{};
        if (result) result->clear();
        std::string request;
        UINT bad = 0;
        HRESULT hr = wire::encodeInvoke(id, flags, params, result != nullptr, &request, &bad);
        if (FAILED(hr)) {
            if (argErr) *argErr = bad;
            return hr;
        }
        std::string payload;
        hr = roundTrip(request, &payload);
        if (FAILED(hr)) return hr;
        wire::Reader r(payload);
        wire::InvokeReply reply;
        if (!wire::decodeInvokeReply(r, &reply)) return protocolError();

        if (result && SUCCEEDED(reply.hr)) *result = std::move(reply.result);
        UINT cArgs = params ? params->cArgs : 0;
        for (auto& [index, value] : reply.byRefValues) {
            if (index < cArgs && params->rgvarg[index].isByRef())
                zv::disp_detail::writeBack(params->rgvarg[index], value);
        }
        if (argErr && (reply.hr == DISP_E_TYPEMISMATCH || reply.hr == DISP_E_PARAMNOTFOUND)) *argErr = reply.argErr;
        if (reply.hasException) {
            if (excep) {
                *excep = std::move(reply.excep);
            } else {
                // Nobody asked for the exception: keep its text for GetErrorInfo.
                SetErrorInfo(0, makeErrorInfo(reply.excep.bstrSource, reply.excep.bstrDescription).get());
            }
        }
        if (reply.hasErrorInfo) SetErrorInfo(0, makeErrorInfo(reply.errorSource, reply.errorDescription).get());
        return reply.hr;
    }

    HRESULT GetIDsOfNames(const char16_t* const* names, UINT count, DISPID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (count == 0) return S_OK;
        if (count > wire::kMaxNames) return E_INVALIDARG;
        std::string payload;
        HRESULT hr = roundTrip(wire::encodeIdsOfNames(names, count), &payload);
        if (FAILED(hr)) return hr;
        wire::Reader r(payload);
        HRESULT result;
        std::vector<DISPID> got;
        if (!wire::decodeIdsReply(r, &result, &got) || got.size() != count) return protocolError();
        std::copy(got.begin(), got.end(), ids);
        return result;
    }

private:
    // Sends a request and waits for its answer. Any failure ends the
    // connection: later calls fail at once instead of waiting on a dead server.
    HRESULT roundTrip(const std::string& request, std::string* payload)
    {
        std::lock_guard lock(m_);
        if (fd_ < 0) return RPC_E_DISCONNECTED;
        if (!sendAll(fd_, request)) return dropLocked();
        // An answer of ordinary size comes whole in the first recv; a large one is read on.
        char first[4096];
        size_t got = 0;
        while (got < 4) {
            size_t n = 0;
            if (!recvSome(fd_, first + got, sizeof first - got, &n)) return dropLocked();
            got += n;
        }
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(first[i])) << (8 * i);
        // The server sends one frame per request, never more.
        if (len > wire::kMaxFrame || got - 4 > len) return dropLocked();
        payload->assign(first + 4, got - 4);
        if (got - 4 < len) {
            size_t have = got - 4;
            payload->resize(len);
            if (!recvAll(fd_, payload->data() + have, len - have)) return dropLocked();
        }
        return S_OK;
    }

    HRESULT dropLocked()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return RPC_E_DISCONNECTED;
    }

    HRESULT protocolError()
    {
        std::lock_guard lock(m_);
        return dropLocked();
    }

    std::mutex m_;
    int fd_;
};

// Reaps a started server when it ends, so that no zombie stays behind while
// the client runs on.
void reapLater(pid_t pid)
{
    try {
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the zombie stays until the client exits: harmless.
    }
}

// LocalServer32 holds the program's path; a quoted path may be followed by arguments.
std::vector<std::string> commandArgs(const std::string& command)
{
    std::vector<std::string> args;
    std::string_view rest = command;
    if (!rest.empty() && rest.front() == '"') {
        size_t end = rest.find('"', 1);
        args.emplace_back(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && rest[i] == ' ') ++i;
            size_t j = rest.find(' ', i);
            if (j == std::string_view::npos) j = rest.size();
            if (j > i) args.emplace_back(rest.substr(i, j - i));
            i = j;
        }
    } else {
        args.emplace_back(rest);
    }
    fs::path program = args.front();
    if (program.is_relative()) args.front() = (zv::paths::installRoot() / program).string();
    return args;
}

bool spawnServer(const std::string& command, pid_t* pid)
{
    std::vector<std::string> args = commandArgs(command);
    if (args.front().empty()) return false;
    args.emplace_back("-Embedding");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Detached: its own session, no terminal input or output, errors still visible.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int rc = posix_spawn(pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

// A connection to the class's server, starting it when nobody listens.
HRESULT connectOrStart(REFCLSID clsid, const std::string& command, int* fd)
{
    fs::path sock = socketPath(clsid);
    if (!fitsSocketAddress(sock)) return kPathTooLong;
    *fd = connectSocket(sock);
    if (*fd >= 0) return S_OK;

    // Twice the start timeout: the holder may be waiting that long for its server.
    StartLock lock(lockPath(clsid), 2 * kStartTimeout);
    if (!lock.locked()) return CO_E_SERVER_EXEC_FAILURE;
    *fd = connectSocket(sock);
    if (*fd >= 0) return S_OK;

    // Nobody listens and nobody else is starting it: a socket file is left
    // over from a server that died.
    ::unlink(sock.c_str());
    pid_t pid = 0;
    if (!spawnServer(command, &pid)) return CO_E_SERVER_EXEC_FAILURE;

    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    auto wait = 2ms;
    for (;;) {
        *fd = connectSocket(sock);
        if (*fd >= 0) {
            reapLater(pid);
            return S_OK;
        }
        int status;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            // It ended without listening (a broken program, or another server won a race).
            *fd = connectSocket(sock);
            return *fd >= 0 ? S_OK : CO_E_SERVER_EXEC_FAILURE;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            reapLater(pid);
            return CO_E_SERVER_EXEC_FAILURE;
        }
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds(50));
    }
}

class LocalClassFactory final : public ComObject<LocalClassFactory, IClassFactory> {
public:
    LocalClassFactory(REFCLSID clsid, std::string command) : clsid_(clsid), command_(std::move(command)) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return activate(clsid_, command_, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    CLSID clsid_;
    std::string command_;
};

}  // namespace

fs::path socketPath(REFCLSID clsid) { return zv::paths::runtimeDir() / (bareGuid(clsid) + ".sock"); }

fs::path lockPath(REFCLSID clsid) { return zv::paths::runtimeDir() / (bareGuid(clsid) + ".lock"); }

StartLock::StartLock(const fs::path& path, std::chrono::milliseconds timeout)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto wait = 1ms;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds(20));
    }
}

StartLock::~StartLock() { release(); }

void StartLock::release()
{
    if (fd_ >= 0) {
        if (locked_) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    locked_ = false;
}

int connectSocket(const fs::path& path)
{
    if (!fitsSocketAddress(path)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool someoneListens(const fs::path& path)
{
    int fd = connectSocket(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

HRESULT activate(REFCLSID clsid, const std::string& serverCommand, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Know how to talk to the object before starting anything.
    bool generic = riid == IID_IUnknown || riid == IID_IDispatch;
    ComPtr<IProxyFactory> factory;
    if (!generic) {
        HRESULT hr = zv::findProxyFactory(riid, &factory);
        if (FAILED(hr)) return hr;
    }
    // A server that is shutting down may take a connection and then close it:
    // the next attempt finds its socket gone and starts a fresh one.
    HRESULT hr = CO_E_SERVER_EXEC_FAILURE;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = -1;
        hr = connectOrStart(clsid, serverCommand, &fd);
        if (FAILED(hr)) return hr;
        ComPtr<LocalChannel> channel = LocalChannel::create(fd);
        hr = channel->createInstance(clsid, riid);
        if (hr == RPC_E_DISCONNECTED) continue;
        if (FAILED(hr)) return hr;
        if (generic) return zv::createProxy(riid, channel.get(), ppv);
        ComPtr<IUnknown> proxy;
        hr = factory->CreateProxy(riid, channel.get(), proxy.put());
        if (FAILED(hr)) return hr;
        return proxy->QueryInterface(riid, ppv);
    }
    return hr;
}

HRESULT getClassObject(REFCLSID clsid, const std::string& serverCommand, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return LocalClassFactory::create(clsid, serverCommand)->QueryInterface(riid, ppv);
}

}  // namespace zv::local
