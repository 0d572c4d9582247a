/*
 * Test helpers that find logger server processes. serversOf scans /proc for processes whose
 * executable is the given program and whose environment holds exactly that XDG_RUNTIME_DIR entry.
 * listenerPid connects to a Unix socket and asks the kernel which process is on the other end.
 */
#include "childprocess.h"

#include <fstream>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/com/localclient.h"

namespace fs = std::filesystem;

namespace zv::logger::test {

std::vector<pid_t> serversOf(const fs::path& program, const fs::path& runtimeDir)
{
    std::vector<pid_t> found;
    const fs::path wanted = fs::canonical(program);
    const std::string marker = "XDG_RUNTIME_DIR=" + runtimeDir.string();
    std::error_code ec;
    // An error opening /proc ends the loop and gives an empty list.
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        // Processes whose exe link cannot be read, such as those of other users, are skipped.
        if (fs::read_symlink(e.path() / "exe", linkError) != wanted || linkError) continue;
        std::ifstream env(e.path() / "environ", std::ios::binary);
        // environ is NUL-separated, so each getline yields one NAME=value entry.
        for (std::string var; std::getline(env, var, '\0');) {
            if (var == marker) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    return found;
}

pid_t listenerPid(const fs::path& socket)
{
    int fd = zv::local::connectSocket(socket);
    if (fd < 0) return -1;
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the credentials of the process that accepted the connection; any failure
    // gives -1.
    pid_t pid = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : -1;
    ::close(fd);
    return pid;
}

}  // namespace zv::logger::test
