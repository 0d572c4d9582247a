// zvfphost: the web host that the add-in plugs into. Opens the folders named on
// its command line as webs and loads the add-ins registered for the user.

#include <cstdio>

#include <QApplication>
#include <QDir>

#include "hostwindows.h"
#include "platform/com/classregistry.h"
#include "platform/ui/qttexts.h"
#include "platform/ui/qtuiservices.h"

int main(int argc, char** argv)
{
    // The panes of an add-in show web pages: the browser shares its GL contexts with the
    // widgets, which must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvfphost"));
    CoInitialize(nullptr);
    zv::ui::installQtServices();
    int result = 0;
    {
        // The buttons of Qt's boxes speak the language of the add-ins' texts.
        const zv::ui::InterfaceQtTexts qtTexts;
        auto app = zv::fphost::CHostApp::create();
        zv::fphost::HostWindows windows(app.get());
        app->setUi(&windows);
        zv::fphost::AddInManager addins(app.get());
        addins.loadRegistered();
        const QStringList arguments = QApplication::arguments();
        for (qsizetype i = 1; i < arguments.size(); ++i)
            if (!windows.openWeb(arguments[i]))
                std::fprintf(stderr, "zvfphost: %s cannot be opened as a web\n", qPrintable(arguments[i]));
        result = QApplication::exec();
        // The add-ins go first, while the webs and their windows are still there.
        addins.unloadAll();
        for (const auto& web : std::vector<ComPtr<zv::fphost::CHostWeb>>(app->webs())) app->closeWeb(web.get());
        // The windows of closed webs were left for the loop to delete; it has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app->setUi(nullptr);
    }
    zv::ui::install(nullptr);
    CoUninitialize();
    return result;
}
