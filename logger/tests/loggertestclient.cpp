// zvloggertestclient: a component of its own process that traces to the logger,
// for the tests that need several client processes.
//
//   zvloggertestclient trace <count> <module>   count traces, each on a fresh
//                                              object by ProgID; exit 0 when
//                                              every call answered S_OK
//   zvloggertestclient hold <module>           one object, one trace, prints the
//                                              server's pid, waits for stdin to close
//   zvloggertestclient die <module>            one object, one trace, ends
//                                              without releasing it

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "common/logger.h"
#include "platform/com/classregistry.h"
#include "platform/com/localclient.h"

namespace {

HRESULT traceOnce(const std::string& module, const std::string& text, ComPtr<ILoggerCtrl>* keep = nullptr)
{
    ComPtr<ILoggerCtrl> logger;
    HRESULT hr = zv::createInstance("Logger.LoggerCtrl", &logger, CLSCTX_LOCAL_SERVER);
    if (FAILED(hr)) {
        std::fprintf(stderr, "create: 0x%08X\n", static_cast<unsigned>(hr));
        return hr;
    }
    hr = logger->Trace(TL_Error, Bstr::fromUtf8(module), Bstr::fromUtf8(text));
    if (keep) *keep = logger;
    return hr;
}

long serverPid()
{
    int fd = zv::local::connectSocket(zv::local::socketPath(CLSID_LoggerCtrl));
    if (fd < 0) return -1;
    ucred cred{};
    socklen_t len = sizeof cred;
    long pid = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : -1;
    ::close(fd);
    return pid;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    if (mode == "trace" && argc == 4) {
        int count = std::atoi(argv[2]);
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            HRESULT hr = traceOnce(argv[3], std::to_string(::getpid()) + " #" + std::to_string(i));
            if (FAILED(hr)) {
                std::fprintf(stderr, "trace %d: 0x%08X\n", i, static_cast<unsigned>(hr));
                ++failures;
            }
        }
        return failures ? 1 : 0;
    }
    if (mode == "hold") {
        ComPtr<ILoggerCtrl> logger;
        HRESULT hr = traceOnce(argv[2], "holding " + std::to_string(::getpid()), &logger);
        std::printf("%ld\n", SUCCEEDED(hr) ? serverPid() : -1L);
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {}
        return SUCCEEDED(hr) ? 0 : 1;
    }
    if (mode == "die") {
        ComPtr<ILoggerCtrl> logger;
        HRESULT hr = traceOnce(argv[2], "dying", &logger);
        // The reference is never released: the process just ends.
        ::_exit(SUCCEEDED(hr) ? 0 : 1);
    }
    return 2;
}
