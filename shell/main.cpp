// zvs: the Zorvane Studio IDE.

#include <QApplication>

#include "commandline.h"
#include "frameworkapp.h"
#include "mainframe.h"
#include "platform/com/classregistry.h"
#include "platform/ui/qtuiservices.h"
#include "shellstyle.h"

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZorvaneStudio"));
    QApplication::setOrganizationName(QStringLiteral("Brenvale"));
    zv::shell::installShellStyle();
    CoInitialize(nullptr);
    zv::ui::installQtServices();

    int result = 1;
    {
        // The command line as the program got it, without Qt's own options.
        std::vector<std::string> arguments;
        const QStringList all = QApplication::arguments();
        for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(all[i].toStdString());
        const std::string project = zv::shell::startupProjectPath(arguments);

        zv::shell::CZVFrameworkApp app;
        zv::shell::CMainFrame frame(app);
        // Without the engine or any part of the frame there is no window: the
        // logged code or the error box already said why.
        if (frame.create()) {
            frame.showFrame();
            app.OpenStartupProject(project, [&frame](const std::string& name) { frame.UpdateTitle(name); });
            result = QApplication::exec();
        }
    }
    zv::ui::install(nullptr);
    CoUninitialize();
    return result;
}
