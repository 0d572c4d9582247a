// Uploading a site to a loopback FTP server: siteuploader against
// `lftp -e "mirror -R"` on the same tree, to the same server, in the same run.
// The tree is 1,000 files of 10 KB in ten folders and one file of 100 MB.
// Reported, not asserted: the closing line gives the ratio (target: at most 1.25).

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/registry.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both give the fallback.
fs::path envPath(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Holds the child's pid and the parent's ends of its pipes. A value stays -1 when it is absent,
// and out is set only when stdout was piped.
struct Spawned {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

// The child's stdin is always a pipe from the parent. Its stdout is a second pipe when pipeOut is
// set, otherwise /dev/null, and stderr is inherited. Throws if a pipe or the start fails.
Spawned spawn(const std::vector<std::string>& args, bool pipeOut)
{
    int in[2], out[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the child; dup2 onto fd 0 and fd 1 gives the child
    // copies without that flag.
    if (pipe2(in, O_CLOEXEC) != 0 || (pipeOut && pipe2(out, O_CLOEXEC) != 0)) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (pipeOut)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copy gives posix_spawn the non-const char* strings it needs for argv.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    Spawned s;
    // posix_spawn takes argv[0] as a path and does not search PATH, which is why every caller
    // passes a full path.
    if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so the child sees end of input once s.in is closed.
    close(in[0]);
    s.in = in[1];
    if (pipeOut) {
        close(out[1]);
        s.out = out[0];
    }
    return s;
}

// Returns the exit code, or -1 when the child ended without exiting normally, for example by a
// signal.
int waitExit(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Fixture {
public:
    Fixture()
    {
        base_ = fs::temp_directory_path() / ("upload_bench-" + std::to_string(getpid()));
        fs::create_directories(base_ / "served");
        makeTree();
        // Both variables go into this process's environment, which every child started through
        // spawn inherits through environ.
        setenv("ZV_USER_HIVE", (base_ / "user.reg").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The dialog ends by itself when the upload is done.
        zv::reg::setDword(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Zorvane Studio", "Close", 1);

        fs::path script = envPath("ZV_SOURCE_DIR", ZV_SOURCE_DIR_DEFAULT) / "scripts/testing/ftpserver.py";
        server_ =
            spawn({"/usr/bin/python3", script.string(), "--root", (base_ / "served").string(), "--max-seconds", "3600"},
                  true);
        std::string line;
        // Reads the server's stdout until the first newline. Each wait lasts at most 20 s; a
        // timeout or end of output throws.
        while (line.find('\n') == std::string::npos) {
            pollfd p{server_.out, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) throw std::runtime_error("the FTP server did not start");
            char buf[64];
            ssize_t n = read(server_.out, buf, sizeof buf);
            if (n <= 0) throw std::runtime_error("the FTP server did not start");
            line.append(buf, size_t(n));
        }
        // The first five characters of the line are skipped and the number after them is the port;
        // stoi throws if no number follows.
        port_ = std::stoi(line.substr(5));
    }
    ~Fixture()
    {
        // Closes the server's stdin, sends SIGTERM and reaps it, then removes the whole working
        // tree.
        close(server_.in);
        kill(server_.pid, SIGTERM);
        waitExit(server_.pid);
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    const fs::path& tree() const { return tree_; }
    fs::path served() const { return base_ / "served"; }
    int port() const { return port_; }
    // Each run uploads to a new remote folder (run1, run2, …) shared by both benchmarks, so no
    // upload meets files left by an earlier one.
    std::string nextRemote() { return "run" + std::to_string(++runs_); }

private:
    void makeTree()
    {
        tree_ = base_ / "site";
        // The fixed seed makes the tree's content the same in every run of the benchmark.
        std::mt19937 gen(1);
        std::string block(10 * 1024, '\0');
        for (int f = 0; f < 10; ++f) {
            fs::path folder = tree_ / ("folder" + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < 100; ++i) {
                for (char& c : block) c = char(gen());
                std::ofstream(folder / ("page" + std::to_string(i) + ".htm"), std::ios::binary)
                    .write(block.data(), std::streamsize(block.size()));
            }
        }
        std::ofstream big(tree_ / "big.bin", std::ios::binary);
        std::string chunk(1024 * 1024, '\0');
        for (int i = 0; i < 100; ++i) {
            // Only every 64th byte of each 1 MB chunk is refilled; the 100 chunks make the 100 MB
            // file.
            for (size_t j = 0; j < chunk.size(); j += 64) chunk[j] = char(gen());
            big.write(chunk.data(), std::streamsize(chunk.size()));
        }
    }

    fs::path base_, tree_;
    Spawned server_;
    int port_ = 0;
    int runs_ = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Timing is paused so that deleting the uploaded copy is not counted as upload time.
void cleanRemote(benchmark::State& state, const std::string& remote)
{
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(fixture().served() / remote, ec);
    state.ResumeTiming();
}

void BM_SiteUploader(benchmark::State& state)
{
    Fixture& f = fixture();
    fs::path exe = envPath("ZV_ROOT", ZV_ROOT_DEFAULT) / "siteuploader";
    for (auto _ : state) {
        std::string remote = f.nextRemote();
        Spawned p = spawn({exe.string(), "/S:127.0.0.1", "/P:" + std::to_string(f.port()), "/L:rw", "/W:-",
                           "/F:" + remote, "/D:" + f.tree().string(), "/V:yes", "/R:no"},
                          false);
        // sizeof pw - 1 leaves out the terminating NUL, so exactly "rwpass\n" goes to the child's
        // stdin.
        const char pw[] = "rwpass\n";
        if (write(p.in, pw, sizeof pw - 1) < 0) state.SkipWithError("stdin");
        close(p.in);
        // SkipWithError does not leave the loop, so the remote folder is still cleaned.
        if (waitExit(p.pid) != 0) state.SkipWithError("siteuploader failed");
        cleanRemote(state, remote);
    }
}

void BM_LftpMirror(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        std::string remote = f.nextRemote();
        // cmd:fail-exit makes lftp exit with an error code when a command fails, which the
        // waitExit check below relies on; a single retry keeps a failure from stalling the run.
        std::string script =
            "set ftp:ssl-allow no; set ftp:passive-mode on; set net:max-retries 1; "
            "set cmd:fail-exit yes; mirror -R " +
            f.tree().string() + " " + remote + "; quit";
        Spawned p = spawn(
            {"/usr/bin/lftp", "-u", "rw,rwpass", "-p", std::to_string(f.port()), "-e", script, "127.0.0.1"}, false);
        close(p.in);
        if (waitExit(p.pid) != 0) state.SkipWithError("lftp failed");
        cleanRemote(state, remote);
    }
}

// Real time is measured because the work is done in child processes, not in the benchmark thread.
BENCHMARK(BM_SiteUploader)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LftpMirror)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the runs as usual and keeps their times for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores each run's adjusted real time under its name before the usual console output.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0, theirs = 0;
    for (const auto& [name, t] : reporter.times) {
        // Names are matched by prefix because the reported names carry suffixes such as the
        // iteration count.
        if (name.rfind("BM_SiteUploader", 0) == 0) ours = t;
        if (name.rfind("BM_LftpMirror", 0) == 0) theirs = t;
    }
    // The ratio is printed only when both benchmarks produced a positive time.
    if (ours > 0 && theirs > 0)
        std::cout << "siteuploader / lftp mirror -R: " << ours / theirs << " (target: at most 1.25)\n";
    benchmark::Shutdown();
    return 0;
}
