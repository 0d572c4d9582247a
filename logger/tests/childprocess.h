#pragma once
// The logger servers of the logger's tests: those that belong to one runtime
// folder found in /proc, and the one listening on a socket. Child processes
// themselves come from platform/testsupport/process.h.

#include <filesystem>
#include <vector>

#include <sys/types.h>

#include "platform/testsupport/process.h"

namespace zv::logger::test {

// Processes running program whose environment has XDG_RUNTIME_DIR=runtimeDir.
std::vector<pid_t> serversOf(const std::filesystem::path& program, const std::filesystem::path& runtimeDir);

// The pid of the process listening on a Unix socket; -1 when none listens.
pid_t listenerPid(const std::filesystem::path& socket);

}  // namespace zv::logger::test
