// zvlogger: the logger's program. Serves LoggerCtrl to every component as a
// local server, or registers it (-RegServer, -UnregServer), or shows only the
// options dialog (-Setup).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QGuiApplication>

#include "commandline.h"
#include "loggerctrl.h"
#include "platform/localserver/localserverhost.h"
#include "platform/ui/qtuiservices.h"
#include "qtpresenter.h"
#include "registration.h"
#include "serverlifetime.h"

namespace fs = std::filesystem;
using namespace zv::logger;

namespace {

// The one object of the process, made before clients can ask, and what its
// creation answered: every client gets the same object or the same failure.
ComPtr<CLoggerCtrl> g_logger;
HRESULT g_created = E_UNEXPECTED;

HRESULT createShared(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!g_logger) return FAILED(g_created) ? g_created : E_UNEXPECTED;
    return g_logger->QueryInterface(riid, ppv);
}

std::string ownProgram()
{
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

int reportRegistration(const char* what, HRESULT hr)
{
    if (SUCCEEDED(hr)) return 0;
    std::fprintf(stderr, "zvlogger: %s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    return 1;
}

// A server started where no display is reachable still logs to its file.
void chooseDisplayPlatform()
{
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const StartMode mode = parseCommandLine(argc, argv);
    const std::string program = ownProgram();
    // Registration needs no display: it runs before any Qt object exists.
    if (mode == StartMode::RegServer) return reportRegistration("registration", registerServer(program));
    if (mode == StartMode::UnregServer) return reportRegistration("unregistration", unregisterServer(program));

    chooseDisplayPlatform();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    zv::ui::installQtServices();

    const fs::path dir = fs::path(program).parent_path();
    const fs::path ini = dir / "Logger.ini";
    int rc = 0;
    {
        CQtLogPresenter presenter(dir);
        if (mode == StartMode::Setup) {
            CLoggerCtrl::create(&presenter, ini)->DoOptions();
            return 0;
        }

        g_logger = CLoggerCtrl::create(&presenter, ini);
        g_created = g_logger ? S_OK : E_OUTOFMEMORY;
        zv::ClassInfo served = loggerClassInfo();
        served.create = &createShared;
        const zv::ClassInfo classes[] = {served};
        {
            zv::LocalServerHost host(classes);
            if (!host.listen(mode == StartMode::Embedding)) {
                // Another logger already serves this user: it takes the clients.
                std::fprintf(stderr, "zvlogger: %s\n", host.errorString().toLocal8Bit().constData());
                g_logger.reset();
                return 0;
            }

            CServerLifetime lifetime(exitDelayFromEnvironment());
            QObject::connect(&host, &zv::LocalServerHost::clientConnected, &lifetime,
                             [&] { lifetime.setClients(host.clientCount()); });
            QObject::connect(&host, &zv::LocalServerHost::lastClientGone, &lifetime, [&] { lifetime.setClients(0); });
            // A window nobody can see (the offscreen platform of headless runs)
            // must not keep the server for ever.
            if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
                QObject::connect(&presenter, &CQtLogPresenter::windowOpened, &lifetime,
                                 [&] { lifetime.setWindowOpen(true); });
                QObject::connect(&presenter, &CQtLogPresenter::windowClosed, &lifetime,
                                 [&] { lifetime.setWindowOpen(false); });
            }
            // Under the start lock the socket goes, so that a client arriving later
            // starts a new server; a client that connected just before is still
            // served, and the process ends once it has gone too.
            QObject::connect(&lifetime, &CServerLifetime::idle, &app, [&] {
                if (host.retire() == 0) QApplication::quit();
            });
            lifetime.start();
            rc = QApplication::exec();
        }
        // Writes the settings back.
        g_logger.reset();
    }
    return rc;
}
