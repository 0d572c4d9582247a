// zvtestlocalserver: the local server of the activation tests. It serves
// ZVTestLocal.RemoteSample and ends ZVTEST_IDLE_MS milliseconds after its last
// client (5 s by default); each start is noted in $ZVTEST_SERVER_LOG.

#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/com/module.h"
#include "platform/localserver/localserverhost.h"

#include "remotesampleobject.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_RemoteSample, "ZVTestLocal", "RemoteSample", "ZVTestLocal RemoteSample", &zv::factoryFor<CRemoteSample>},
};

// Appends "<what> <pid>" as one line to the file named by ZVTEST_SERVER_LOG, so tests can count
// server starts and stops; with the variable unset or empty, or the file not openable, it does
// nothing.
void note(const std::string& what)
{
    const char* log = std::getenv("ZVTEST_SERVER_LOG");
    if (!log || !*log) return;
    int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string line = what + " " + std::to_string(::getpid()) + "\n";
    [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    // Command-line handling runs before any Qt object exists; when it asks for an exit, the
    // process ends with its exit code without listening.
    auto cl = zv::LocalServerHost::processCommandLine(argc, argv, kClasses);
    if (cl.start == zv::LocalServerHost::Start::Exit) return cl.exitCode;

    QCoreApplication app(argc, argv);
    note("start");
    zv::LocalServerHost host(kClasses);
    // A failed listen is logged as "busy" and the process still exits with 0.
    if (!host.listen(cl.embedding)) {
        note("busy");
        return 0;
    }
    const char* idleText = std::getenv("ZVTEST_IDLE_MS");
    // atoi gives 0 for text that is no number, which makes the idle wait zero.
    int idleMs = idleText ? std::atoi(idleText) : 5000;

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(idleMs);
    // On timeout the server quits only while no client is connected, and it shuts the host down
    // before leaving the event loop.
    QObject::connect(&idle, &QTimer::timeout, &app, [&] {
        if (host.clientCount() > 0) return;
        host.shutdown();
        note("stop");
        app.quit();
    });
    QObject::connect(&host, &zv::LocalServerHost::clientConnected, &idle, &QTimer::stop);
    QObject::connect(&host, &zv::LocalServerHost::lastClientGone, &idle, qOverload<>(&QTimer::start));
    idle.start();  // a server nobody reaches does not stay either
    return app.exec();
}
