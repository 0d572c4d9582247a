// The IDE at rest: the processor time zvs (with its browser processes) takes over
// ten seconds with nothing to do, with the sample project open and no page, and
// then with a page open in the Design sheet. The two figures belong together:
// an open page should cost next to nothing while nobody works on it. The run
// starts its own X display with a window manager (Xvfb and openbox):
//
//   build/ci/bench/shell_idle_bench
//
// Counters: cpu_no_page and cpu_page in per cent of one core, and their difference.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "platform/testsupport/process.h"
#include "platform/testsupport/xdisplay.h"
#include "processgroup.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Processor ticks used so far by every process of the group.
long long groupTicks(pid_t group)
{
    long long ticks = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        const std::string name = e->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in("/proc/" + name + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The fields after the command's closing parenthesis: state is field 3, pgrp 5, utime 14, stime 15.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        std::vector<std::string> f;
        for (std::string v; fields >> v && f.size() < 13;) f.push_back(v);
        if (f.size() < 13 || std::stol(f[2]) != group) continue;
        ticks += std::stoll(f[11]) + std::stoll(f[12]);
    }
    closedir(proc);
    return ticks;
}

double cpuPercent(pid_t group, std::chrono::seconds span)
{
    const long long before = groupTicks(group);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long used = groupTicks(group) - before;
    return 100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / seconds;
}

// xdotool bounded in time: a window that never comes must not hold the run.
bool xdo(std::vector<std::string> args, int seconds = 60)
{
    args.insert(args.begin(), {"/usr/bin/timeout", std::to_string(seconds), "/usr/bin/xdotool"});
    return zv::test::runProgram(args).exitCode == 0;
}

void IdleCpuWithAndWithoutAPage(benchmark::State& state)
{
    zv::test::XDisplay display;
    if (!display.ok()) {
        state.SkipWithError(display.error().c_str());
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("zvs-idle-bench-" + std::to_string(getpid()));
    fs::remove_all(home);
    for (const char* sub : {"config", "state", "cache", "run"}) fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(fs::path(ZV_ROOT) / "Examples" / "Demo", home / "Demo", fs::copy_options::recursive);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool replaced = false;
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=",
                                 "ZV_USER_HIVE=", "ZV_MACHINE_HIVE=", "QT_QPA_PLATFORM="})
            replaced = replaced || v.rfind(name, 0) == 0;
        if (!replaced) env.push_back(v);
    }
    for (const auto& [name, sub] : {std::pair{"XDG_CONFIG_HOME=", "config"},
                                    {"XDG_STATE_HOME=", "state"},
                                    {"XDG_CACHE_HOME=", "cache"},
                                    {"XDG_RUNTIME_DIR=", "run"}})
        env.push_back(name + (home / sub).string());
    env.push_back("HOME=" + home.string());
    env.push_back("QT_QPA_PLATFORM=xcb");

    for (auto _ : state) {
        const pid_t pid =
            zv::bench::spawnGroup(fs::path(ZV_ROOT) / "zvs", {(home / "Demo" / "Demo.zvs").string()}, env);
        if (pid < 0 || !xdo({"search", "--sync", "--onlyvisible", "--name", "ZorvaneStudio"})) {
            if (pid > 0) zv::bench::endGroup(pid);
            state.SkipWithError("zvs showed no window");
            break;
        }
        std::this_thread::sleep_for(5s);  // start-up work settles
        const double noPage = cpuPercent(pid, 10s);
        // Open Page (Ctrl+O) with the page's path typed into the file dialog.
        // Ctrl+O until the dialog comes (the frame may still be taking its first events).
        bool asked = false;
        for (int i = 0; i < 10 && !asked; ++i) {
            xdo({"search", "--onlyvisible", "--name", "ZorvaneStudio", "windowactivate", "--sync", "key", "ctrl+o"},
                10);
            asked = xdo({"search", "--sync", "--onlyvisible", "--name", "Open Page"}, 5);
        }
        // The path goes into the dialog's name box; tried again while the dialog stays (a
        // completion list may take the first Return).
        bool opened = false;
        for (int i = 0; asked && i < 5 && !opened; ++i) {
            xdo({"search", "--onlyvisible", "--name", "Open Page", "windowactivate", "--sync"}, 10);
            xdo({"key", "ctrl+a"});
            xdo({"type", "--delay", "20", (home / "Demo" / "About.zvp").string()});
            xdo({"key", "Return"});
            for (int k = 0; k < 50 && xdo({"search", "--onlyvisible", "--name", "Open Page"}, 5); ++k)
                std::this_thread::sleep_for(100ms);
            opened = !xdo({"search", "--onlyvisible", "--name", "Open Page"}, 5);
        }
        if (!opened) {
            zv::bench::endGroup(pid);
            state.SkipWithError("the page did not open");
            break;
        }
        std::this_thread::sleep_for(8s);  // the Design sheet loads and settles
        const double page = cpuPercent(pid, 10s);
        zv::bench::endGroup(pid);
        state.SetIterationTime(20);
        state.counters["cpu_no_page"] = noPage;
        state.counters["cpu_page"] = page;
        state.counters["difference"] = page - noPage;
    }
    fs::remove_all(home);
}

}  // namespace

BENCHMARK(IdleCpuWithAndWithoutAPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
