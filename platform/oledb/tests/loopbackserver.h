#pragma once
// A database server fixture of scripts/testing run with the system's Python: it prints
// "PORT <n>" once the server accepts connections and stops the server when its input closes.

#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/process.h"

namespace zv::test {

struct LoopbackServer {
    std::unique_ptr<ChildProcess> process;
    int port = 0;
};

// Starts scripts/testing/<script> with the arguments; throws when the server does not come up.
LoopbackServer startLoopbackServer(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace zv::test
