// The logger over its local socket: one Trace from a client against a bare
// request-and-acknowledge round trip over the same kind of socket, measured in
// the same run (target: a trace costs at most 3 times the round trip), and
// 10,000 traces from 4 clients at once (target: no line lost). Reported, not
// asserted. The logger runs from the build tree with a private machine hive,
// runtime folder and log folder; it writes to its file only.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/logger.h"
#include "platform/com/classregistry.h"
#include "platform/com/localclient.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

// A private environment for the logger of this run, removed at the end.
class Environment {
public:
    Environment()
    {
        char tmpl[] = "/tmp/zvlb-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        dir_ = tmpl;
        fs::create_directories(dir_ / "logs");
        fs::path built = zv::paths::installRoot() / "registry" / "machine.reg";
        fs::copy_file(built, dir_ / "machine.reg");
        setenv("ZV_MACHINE_HIVE", (dir_ / "machine.reg").c_str(), 1);
        setenv("ZV_USER_HIVE", (dir_ / "user.reg").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ZV_LOGGER_EXIT_DELAY_MS", "1000", 1);
        const std::string key = "SOFTWARE\\Brenvale\\ZorvaneStudio\\Logger";
        zv::reg::setDword(HKEY_LOCAL_MACHINE, key, "ToFile", 1);
        zv::reg::setDword(HKEY_LOCAL_MACHINE, key, "ToWindow", 0);
        zv::reg::setDword(HKEY_LOCAL_MACHINE, key, "DebugLevel", 0);
        zv::reg::setString(HKEY_LOCAL_MACHINE, key, "LogPath", (dir_ / "logs").string());
    }
    ~Environment()
    {
        // End the logger this run started (found by its socket), then clean up.
        int fd = zv::local::connectSocket(zv::local::socketPath(CLSID_LoggerCtrl));
        if (fd >= 0) {
            ucred cred{};
            socklen_t len = sizeof cred;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.pid > 0) ::kill(cred.pid, SIGTERM);
            ::close(fd);
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    fs::path logFile() const { return dir_ / "logs" / "logger.log"; }

private:
    fs::path dir_;
};

Environment& env()
{
    static Environment e;
    return e;
}

// The reference: a server thread that answers each length-prefixed frame with
// a 4-byte acknowledgement, over a Unix stream socket as the logger's.
class BareServer {
public:
    BareServer()
    {
        path_ = env().dir() / "bare.sock";
        ::unlink(path_.c_str());
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 4) != 0)
            std::abort();
        thread_ = std::thread([this] { serve(); });
        client_ = zv::local::connectSocket(path_);
    }
    ~BareServer()
    {
        ::close(client_);
        thread_.join();
        ::close(listen_);
        ::unlink(path_.c_str());
    }
    // One request of size bytes, one acknowledgement.
    void roundTrip(const std::string& frame)
    {
        send(client_, frame.data(), frame.size(), 0);
        char ack[4];
        size_t got = 0;
        while (got < sizeof ack) {
            ssize_t n = ::recv(client_, ack + got, sizeof ack - got, 0);
            if (n <= 0) std::abort();
            got += static_cast<size_t>(n);
        }
    }

private:
    void serve()
    {
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string buf;
        char chunk[4096];
        for (;;) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buf.append(chunk, static_cast<size_t>(n));
            while (buf.size() >= 4) {
                uint32_t len = 0;
                std::memcpy(&len, buf.data(), 4);
                if (buf.size() < 4 + len) break;
                buf.erase(0, 4 + len);
                const char ack[4] = {0, 0, 0, 0};
                ::send(fd, ack, sizeof ack, 0);
            }
        }
        ::close(fd);
    }

    fs::path path_;
    int listen_ = -1;
    int client_ = -1;
    std::thread thread_;
};

// A frame of the size a trace request has on the wire.
std::string requestFrame()
{
    std::string payload(96, 'x');
    uint32_t len = static_cast<uint32_t>(payload.size());
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &len, 4);
    return frame + payload;
}

double secondsPer(int n, const std::function<void()>& fn)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

ComPtr<ILoggerCtrl> createLogger()
{
    ComPtr<ILoggerCtrl> logger;
    if (FAILED(zv::createInstance("Logger.LoggerCtrl", &logger, CLSCTX_LOCAL_SERVER))) std::abort();
    return logger;
}

// A trace on a held object, the server writing its line, against the bare round trip.
void traceCompared(benchmark::State& state, _TLevel level)
{
    env();
    ComPtr<ILoggerCtrl> logger = createLogger();
    BareServer bare;
    const std::string frame = requestFrame();
    const Bstr module(u"Bench");
    const Bstr text(u"A message of ordinary length from a component");
    for (auto _ : state) benchmark::DoNotOptimize(logger->Trace(level, module, text));
    const int n = 20000;
    double bareSeconds = secondsPer(n, [&] { bare.roundTrip(frame); });
    double traceSeconds = secondsPer(n, [&] { logger->Trace(level, module, text); });
    state.counters["bare_us"] = bareSeconds * 1e6;
    state.counters["trace_us"] = traceSeconds * 1e6;
    state.counters["ratio"] = traceSeconds / bareSeconds;
}

void BM_TraceWrittenToFile(benchmark::State& state) { traceCompared(state, TL_Error); }
BENCHMARK(BM_TraceWrittenToFile)->Unit(benchmark::kMicrosecond);

// Above the debug level: only the call itself.
void BM_TraceFiltered(benchmark::State& state) { traceCompared(state, TL_DebugL3); }
BENCHMARK(BM_TraceFiltered)->Unit(benchmark::kMicrosecond);

// What components do: create, trace, release.
void BM_TraceWithFreshObject(benchmark::State& state)
{
    env();
    ComPtr<ILoggerCtrl> keep = createLogger();  // keeps the server from ending between iterations
    for (auto _ : state) {
        ComPtr<ILoggerCtrl> logger = createLogger();
        benchmark::DoNotOptimize(logger->Trace(TL_Error, Bstr(u"Bench"), Bstr(u"fresh object")));
    }
}
BENCHMARK(BM_TraceWithFreshObject)->Unit(benchmark::kMicrosecond);

size_t countLines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// 10,000 traces from 4 clients at once, each with its own connection.
void BM_FourClientsTenThousandTraces(benchmark::State& state)
{
    env();
    ComPtr<ILoggerCtrl> keep = createLogger();
    size_t lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(env().logFile(), ec);
        state.ResumeTiming();
        std::vector<std::thread> clients;
        std::atomic<int> failed{0};
        for (int c = 0; c < 4; ++c) {
            clients.emplace_back([c, &failed] {
                ComPtr<ILoggerCtrl> logger = createLogger();
                const Bstr module(u"Client" + std::u16string(1, char16_t(u'0' + c)));
                for (int i = 0; i < 2500; ++i)
                    if (FAILED(logger->Trace(TL_Error, module, Bstr(std::to_string(i))))) ++failed;
            });
        }
        for (auto& t : clients) t.join();
        state.PauseTiming();
        lost += 10000 - countLines(env().logFile());
        state.ResumeTiming();
        state.counters["failed_calls"] = failed.load();
    }
    state.counters["lost_lines"] = static_cast<double>(lost);
}
BENCHMARK(BM_FourClientsTenThousandTraces)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
