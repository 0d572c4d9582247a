// siteuploader: uploads one local folder tree to a folder on an FTP server with
// a progress dialog. Started by another program with switches:
//   siteuploader /S:server /P:port /L:user /W:password|- /F:remote /D:local /V:yes|no /R:yes|no
// "/W:-" reads the password from standard input, out of other users' sight.

#include <QApplication>

#include "commandline.h"
#include "platform/com/classregistry.h"
#include "platform/ui/qttexts.h"
#include "platform/ui/qtuiservices.h"
#include "secrets.h"
#include "uploaddialog.h"

int main(int argc, char** argv)
{
    std::string line = zv::uploader::joinArguments(argc, argv);
    zv::uploader::UploadSettings settings = zv::uploader::parseCommandLine(line);
    zv::uploader::wipe(line);
    zv::uploader::hideSecretArguments(argc, argv);
    if (settings.passwordFromStdin) settings.password = zv::uploader::readPasswordFromStdin();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane Studio"));
    zv::ui::installQtServices();
    CoInitialize(nullptr);

    int exitCode = 1;
    {
        // The buttons of Qt's boxes speak the language of the dialog's texts.
        const zv::ui::InterfaceQtTexts qtTexts;
        zv::uploader::UploadDialog dialog(std::move(settings));
        if (dialog.openDialog()) dialog.exec();
        exitCode = dialog.uploadFinished() ? 0 : 1;
    }
    CoUninitialize();
    return exitCode;
}
