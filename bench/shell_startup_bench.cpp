// The IDE's start: time from starting zvs on a copy of the sample project to
// its first window on the screen, against Qt Creator (Debian's qtcreator) in
// the same run, each started with a fresh home (scripts/setup-bench installs
// Qt Creator). Run under a virtual display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/default/bench/shell_startup_bench
//
// A window counts when the X server maps a top-level window that is not a
// popup (MapNotify on the root window). Each program runs in a process group of
// its own, which is ended after the measure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "processgroup.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Display {
    xcb_connection_t* connection = nullptr;

    Display()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~Display()
    {
        if (connection) xcb_disconnect(connection);
    }

    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection)) free(e);
    }

    // Waits for a top-level window to be mapped; false at the deadline.
    bool waitForWindow(Clock::time_point deadline)
    {
        const int fd = xcb_get_file_descriptor(connection);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
                free(e);
                if (mapped) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(connection)) return false;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
    }
};

struct Program {
    std::string path;
    bool sampleProject;  // zvs gets the project as its argument
};

std::string findInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = list.find(':', start);
        const fs::path candidate = fs::path(list.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// A fresh home (and the sample project copied into it); the child's environment.
std::vector<std::string> freshHome(const fs::path& home, bool sampleProject)
{
    fs::remove_all(home);
    for (const char* sub : {"config", "state", "cache", "run"}) fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    if (sampleProject) fs::copy(fs::path(ZV_ROOT) / "Examples" / "Demo", home / "Demo", fs::copy_options::recursive);
    static const char* const kReplaced[] = {
        "HOME=",         "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=",
        "ZV_USER_HIVE=", "ZV_MACHINE_HIVE=", "QT_QPA_PLATFORM="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (std::none_of(std::begin(kReplaced), std::end(kReplaced),
                         [&](const char* name) { return v.rfind(name, 0) == 0; }))
            env.push_back(v);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_STATE_HOME=" + (home / "state").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

void startToFirstWindow(benchmark::State& state, const Program& program)
{
    if (program.path.empty() || access(program.path.c_str(), X_OK) != 0) {
        state.SkipWithError("the program is not installed");
        return;
    }
    // One connection for the whole run: the X server resets when its last client leaves.
    static Display display;
    if (!display.connection) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("zvs-startup-bench-" + std::to_string(getpid()));
    for (auto _ : state) {
        const std::vector<std::string> env = freshHome(home, program.sampleProject);
        std::vector<std::string> args;
        if (program.sampleProject) args.push_back((home / "Demo" / "Demo.zvs").string());
        display.drain();
        const auto start = Clock::now();
        const pid_t pid = zv::bench::spawnGroup(program.path, args, env);
        if (pid < 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        const bool shown = display.waitForWindow(start + std::chrono::seconds(120));
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        zv::bench::endGroup(pid);
        if (!shown) {
            state.SkipWithError("no window within two minutes");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    fs::remove_all(home);
}

void registerAll()
{
    benchmark::RegisterBenchmark("StartToFirstWindow/zvs", startToFirstWindow,
                                 Program{std::string(ZV_ROOT) + "/zvs", true})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("StartToFirstWindow/qtcreator", startToFirstWindow,
                                 Program{findInPath("qtcreator"), false})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

}  // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
