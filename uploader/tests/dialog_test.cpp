// The progress dialog under the offscreen platform, driving real uploads.

#include <chrono>
#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "commandline.h"
#include "common/zvoptions.h"
#include "ftpfixture.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "platform/ui/qttexts.h"
#include "platform/ui/scriptedui.h"
#include "profile.h"
#include "uploaddialog.h"

namespace fs = std::filesystem;

namespace zv::uploader::test {
namespace {

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class DialogTest : public ::testing::Test {
protected:
    UploadSettings settings(const FtpTestServer& server, const std::string& extra = {},
                            const std::string& password = FtpTestServer::kPassword)
    {
        return parseCommandLine("/S:127.0.0.1 /P:" + std::to_string(server.port()) + " /L:rw /W:" + password +
                                " /F:site /D:" + site().string() + " /V:yes " + extra);
    }
    fs::path site() const { return local_.path() / "site"; }

    zv::test::PrivateHives hives_;
    zv::ui::ScriptedUi ui_;
    zv::ui::ScopedInstall scope_{&ui_};
    zv::test::TempDir local_;
};

TEST_F(DialogTest, UploadsTheTreeAndClosesByItself)
{
    FtpTestServer server;
    local_.write("site/index.htm", "<html></html>");
    local_.write("site/img/logo.png", std::string(20000, '\x89'));
    writeCloseFlag(true);

    UploadDialog dialog(settings(server));
    QSignalSpy finished(&dialog, &QDialog::finished);
    ASSERT_TRUE(dialog.openDialog());
    dialog.show();
    EXPECT_TRUE(dialog.closeCheckBox()->isChecked());
    EXPECT_EQ(dialog.closeCheckBox()->text(), "Close this dialog box when upload completes");
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));

    EXPECT_TRUE(ui_.calls().empty());
    EXPECT_TRUE(dialog.uploadFinished());
    EXPECT_EQ(readFileBytes(server.root() / "site" / "index.htm"), "<html></html>");
    EXPECT_EQ(readFileBytes(server.root() / "site" / "img" / "logo.png"), std::string(20000, '\x89'));
    EXPECT_EQ(dialog.windowTitle(), "100% uploaded");
    EXPECT_EQ(dialog.countLine()->text(), "2 of 2");
    EXPECT_EQ(dialog.totalBar()->value(), dialog.totalBar()->maximum());
    // Without /R: the uploaded local folder is removed when the dialog ends.
    EXPECT_FALSE(fs::exists(site()));
}

TEST_F(DialogTest, StaysOpenUntilClosedWhenTheBoxIsNotChecked)
{
    FtpTestServer server;
    local_.write("site/index.htm", "x");
    local_.write("site/big.bin", std::string(200 * 1024, 'b'));
    writeCloseFlag(false);

    UploadDialog dialog(settings(server, "/R:no"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    ASSERT_TRUE(dialog.openDialog());
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.uploadFinished() && !dialog.workerRunning(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(dialog.cancelButton()->text(), "Close");
    // Nothing is left to estimate once everything is sent.
    EXPECT_EQ(dialog.totalTimeLine()->text(), "Done (200 KB of 200 KB copied)");
    EXPECT_NE(dialog.rateLine()->text(), "0.0 KB/sec");

    // Enter does nothing; the button (now "Close") still runs the cancel path.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(readFileBytes(server.root() / "site" / "index.htm"), "x");
    EXPECT_TRUE(fs::exists(site() / "index.htm"));  // /R:no keeps it
}

TEST_F(DialogTest, CancelOnARefusedPasswordEndsTheDialog)
{
    FtpTestServer server;
    local_.write("site/index.htm", "x");
    writeCloseFlag(false);
    ui_.pushButton(IDCANCEL);

    UploadDialog dialog(settings(server, "/R:no", "wrong"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    ASSERT_TRUE(dialog.openDialog());
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    auto calls = ui_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "The password was not allowed");
    EXPECT_FALSE(dialog.uploadFinished());
    EXPECT_FALSE(fs::exists(server.root() / "site"));
}

TEST_F(DialogTest, TheCheckBoxIsStoredInTheProfile)
{
    local_.write("site/index.htm", "x");
    UploadDialog dialog(parseCommandLine("/D:" + site().string()));
    dialog.show();
    dialog.closeCheckBox()->click();
    EXPECT_EQ(zv::reg::getDword(HKEY_CURRENT_USER, kProfileKey, "Close"), 1u);
    dialog.closeCheckBox()->click();
    EXPECT_EQ(zv::reg::getDword(HKEY_CURRENT_USER, kProfileKey, "Close"), 0u);
}

TEST_F(DialogTest, EscapeCancelsInTheMiddleOfAFile)
{
    FtpTestServer server(64 * 1024);
    local_.write("site/big.bin", std::string(4 * 1024 * 1024, 'b'));
    writeCloseFlag(false);

    UploadDialog dialog(settings(server, "/R:no"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    ASSERT_TRUE(dialog.openDialog());
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.model().bytesDone() >= 4 * 8192; }));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_FALSE(dialog.uploadFinished());
    EXPECT_FALSE(dialog.workerRunning());
    EXPECT_TRUE(ui_.calls().empty());
    EXPECT_LT(fs::file_size(server.root() / "site" / "big.bin"), 4u * 1024 * 1024);
    EXPECT_TRUE(fs::exists(site() / "big.bin"));
}

// Services whose box, while it is open, gets the dialog cancelled, as a user
// closing the window would; the box itself then answers Retry.
class CancellingUi : public zv::ui::ScriptedUi {
public:
    UploadDialog* dialog = nullptr;
    int boxes = 0;
    int messageBox(void* owner, const std::string& text, const std::string& caption, UINT type) override
    {
        ++boxes;
        dialog->runCancelPath();
        ScriptedUi::messageBox(owner, text, caption, type);  // recorded
        return IDRETRY;
    }
};

TEST_F(DialogTest, CancelAnswersAPendingQuestionWithoutWaitingForIt)
{
    FtpTestServer server;
    local_.write("site/index.htm", "x");
    writeCloseFlag(false);
    CancellingUi cancelling;
    zv::ui::ScopedInstall scope(&cancelling);

    UploadDialog dialog(settings(server, "/R:no", "wrong"));
    cancelling.dialog = &dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    ASSERT_TRUE(dialog.openDialog());
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(cancelling.boxes, 1);  // the Retry given after the cancel was not taken
    EXPECT_FALSE(fs::exists(server.root() / "site"));
}

TEST_F(DialogTest, CancelWaitsForTheWorkerWithoutBlocking)
{
    // A server that takes the connection and never greets: the worker waits on it.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    local_.write("site/index.htm", "x");

    UploadDialog dialog(parseCommandLine("/S:127.0.0.1 /P:" + std::to_string(ntohs(addr.sin_port)) +
                                         " /L:rw /W:pw /R:no /D:" + site().string()));
    QSignalSpy finished(&dialog, &QDialog::finished);
    ASSERT_TRUE(dialog.openDialog());
    dialog.show();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    // The click returns at once; the dialog ends when the worker has.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_FALSE(dialog.workerRunning());
    EXPECT_TRUE(ui_.calls().empty());
    close(listener);
}

TEST_F(DialogTest, WithoutAnExistingLocalFolderNothingIsSentOrRemoved)
{
    FtpTestServer server;
    for (std::string extra : {std::string(), " /D:" + (local_.path() / "missing").string()}) {
        SCOPED_TRACE(extra);
        ui_.clear();
        UploadDialog dialog(
            parseCommandLine("/S:127.0.0.1 /P:" + std::to_string(server.port()) + " /L:rw /W:rwpass" + extra));
        EXPECT_FALSE(dialog.openDialog());
        auto calls = ui_.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].text.find("does not exist"), std::string::npos) << calls[0].text;
        EXPECT_FALSE(dialog.workerRunning());
    }
    EXPECT_TRUE(fs::is_empty(server.root()));
    EXPECT_TRUE(fs::exists(local_.path()));
}

// The program's boxes: Qt's buttons speak the language chosen in the options while the program runs.
TEST_F(DialogTest, TheBoxesButtonsSpeakTheInterfaceLanguage)
{
    {
        ComPtr<IOptionsData> options;
        ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &options), S_OK);
        ASSERT_EQ(options->put_item(Bstr("general"), Bstr("Internationalization"), Bstr("German")), S_OK);
    }
    auto buttons = [] {
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Retry | QMessageBox::Cancel);
        return QStringList{box.button(QMessageBox::Retry)->text(), box.button(QMessageBox::Cancel)->text()};
    };
    {
        const zv::ui::InterfaceQtTexts texts;
        EXPECT_EQ(buttons(), (QStringList{"&Wiederholen", "Abbrechen"}));
    }
    EXPECT_EQ(buttons(), (QStringList{"Retry", "Cancel"}));
}

TEST_F(DialogTest, BrokenTranslationServiceEndsTheDialog)
{
    // Registered, but its module is missing: not the same as not installed.
    const std::string clsid = "{1A9C2636-4DCE-487A-8F2E-427BFB820E37}";
    zv::reg::setString(HKEY_CURRENT_USER, "Software\\Classes\\ZVLang.ZVTranslations\\CLSID", "", clsid);
    zv::reg::setString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "",
                       (local_.path() / "missing" / "libZVLang.so").string());
    const std::string options = "{36EEC540-74FA-476D-BD5C-305A131190C2}";
    CLSID registered;
    if (FAILED(CLSIDFromProgID("ZVOptions.OptionsData", &registered))) {
        zv::reg::setString(HKEY_CURRENT_USER, "Software\\Classes\\ZVOptions.OptionsData\\CLSID", "", options);
        zv::reg::setString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\" + options + "\\InprocServer32", "",
                           (local_.path() / "missing" / "libZVOptions.so").string());
    }
    local_.write("site/index.htm", "x");

    UploadDialog dialog(parseCommandLine("/S:127.0.0.1 /D:" + site().string()));
    EXPECT_FALSE(dialog.openDialog());
    auto calls = ui_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Error occurred while getting the IZVTranslations interface");
    // The cancel path ran: the local folder goes as /R: says.
    EXPECT_FALSE(fs::exists(site()));
}

}  // namespace

// The program initializes COM on its main thread before any dialog opens.
const bool kComInit = zv::test::beforeTests([] { CoInitialize(nullptr); });
}  // namespace zv::uploader::test
