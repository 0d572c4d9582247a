#pragma once
// Child processes for the logger's tests: started with pipes to their standard
// input and output, waited for with a deadline, and the logger servers that
// belong to one runtime folder found in /proc.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zvtest {

class Child {
public:
    // Starts args[0] with the test's environment; stdin and stdout are pipes,
    // stderr is inherited.
    explicit Child(std::vector<std::string> args);
    ~Child();  // kills a child still running and reaps it
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // One line of output without its line break; empty at end of output or after timeout.
    std::string readLine(std::chrono::milliseconds timeout);
    void closeInput();
    // The exit code (128 + signal), or -1 when the child has not ended in time.
    int wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string buffer_;
};

// Runs a program to its end: exit code and standard output plus error.
struct RunResult {
    int exitCode = -1;
    std::string output;
};
RunResult run(std::vector<std::string> args);

// Processes running program whose environment has XDG_RUNTIME_DIR=runtimeDir.
std::vector<pid_t> serversOf(const std::filesystem::path& program, const std::filesystem::path& runtimeDir);

// The pid of the process listening on a Unix socket; -1 when none listens.
pid_t listenerPid(const std::filesystem::path& socket);

}  // namespace zvtest
