// The update check against a real HTTPS server on loopback (Python's, with a
// certificate made by openssl for the test): good and bad version files, a
// server that stalls or sends too much, a certificate nobody vouches for, and
// the whole check from start-up to the question on the user-interface thread.

#include <gtest/gtest.h>
#include "platform/testsupport/testenv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <thread>

#include "shelltestenv.h"
#include "platform/com/comobject.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/enginestubs.h"
#include "platform/ui/scriptedui.h"
#include "shell/shellcodes.h"
#include "shell/update/updatecheck.h"
#include "shell/update/versionfetcher.h"

namespace fs = std::filesystem;

namespace zv::shell::test {

namespace {

// The certificate and the server, shared by every test of a suite.
class Server {
public:
    // Makes a certificate and key in a fresh temporary folder, then starts the Python server with
    // both and reads its port from the first line it prints. When either step fails, a failure is
    // recorded for the running test and the constructor returns early, so port_ stays 0.
    Server()
    {
        cert_ = (dir_.path() / "cert.pem").string();
        key_ = (dir_.path() / "key.pem").string();
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  QString::fromStdString(key_), "-out", QString::fromStdString(cert_)});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl: " << openssl.readAllStandardError().toStdString();
            return;
        }
        // Keeping standard error on its own channel means readLine() below sees only what the
        // server prints on standard output.
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(ZV_PYTHON3, {ZV_VERINFO_SERVER, QString::fromStdString(cert_), QString::fromStdString(key_)});
        // Blocks for up to 30 seconds until the server has printed something.
        if (!server_.waitForReadyRead(30000)) {
            ADD_FAILURE() << "the server did not start: " << server_.readAllStandardError().toStdString();
            return;
        }
        // The first line is the port; trimmed() drops the newline, and toInt() yields 0 for
        // anything that is not a number.
        port_ = server_.readLine().trimmed().toInt();
    }
    ~Server()
    {
        // The server is killed and then waited for, so the process is gone before the temporary
        // folder holding the key is removed.
        server_.kill();
        server_.waitForFinished(5000);
    }
    // The name becomes the last path segment after the fixed update path. The scheme can be
    // changed so a test can speak plain http to the same port.
    std::string url(const std::string& name, const char* scheme = "https") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/studio/update/v/" + name;
    }
    const std::string& cert() const { return cert_; }

private:
    zv::test::TempDir dir_;
    std::string cert_, key_;
    QProcess server_;
    int port_ = 0;
};

// Set by WithServer::SetUpTestSuite and read by options() and the tests; it is null outside a
// suite that derives from WithServer.
Server* server = nullptr;

// The suites that speak to the server start it first and stop it at their end.
class WithServer : public ::testing::Test {
protected:
    // Each suite gets its own server and certificate, so Fetch and Check each start one.
    static void SetUpTestSuite() { server = new Server; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
};

class Fetch : public WithServer {};

// Builds fetch options for one named file that trust only the test certificate and give up after
// one second without progress.
FetchOptions options(const std::string& name)
{
    FetchOptions o;
    o.address = server->url(name);
    o.caFile = server->cert();
    o.stallSeconds = 1;
    // A stalled transfer ends at the time limit (curl notices the stall only over several seconds).
    o.totalTimeoutSeconds = name == "stall" ? 1 : 20;
    return o;
}

TEST_F(Fetch, GoodFilesArriveWhole)
{
    // Each of these three files must come back with status 200 and a body that is not empty.
    for (const char* name : {"good", "crlf", "nobar"}) {
        FetchResult r = fetchVersionFile(options(name));
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
        EXPECT_EQ(r.httpStatus, 200);
        EXPECT_FALSE(r.body.empty());
    }
    // The body is returned byte for byte, with the spaces, the trailing newline and the shell
    // characters in the address; parsing is left to the caller.
    EXPECT_EQ(fetchVersionFile(options("good")).body, "3, 1, 0, 12 | https://example.test/new?a=1;b=$(id)\n");
}

TEST_F(Fetch, BadAnswersAreRefused)
{
    struct Case {
        const char* name;
        long status;  // 0: not checked
    };
    // The status is checked only where the server answers with one. An HTML page answered with 200
    // is still refused, so success takes more than the status code.
    const Case cases[] = {
        {"missing", 404}, {"error", 500}, {"html", 200}, {"huge", 0}, {"endless", 0}, {"stall", 0}, {"tohttp", 0},
    };
    for (const Case& c : cases) {
        FetchResult r = fetchVersionFile(options(c.name));
        EXPECT_FALSE(r.ok) << c.name;
        // A refused answer leaves the body empty, so no partial content reaches the caller.
        EXPECT_TRUE(r.body.empty()) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
        if (c.status) {
            EXPECT_EQ(r.httpStatus, c.status) << c.name;
        }
    }
}

TEST_F(Fetch, OnlyHttpsWithACertificateWeTrust)
{
    // The system's certificates do not vouch for the test server's.
    FetchOptions o = options("good");
    o.caFile.clear();
    FetchResult r = fetchVersionFile(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
    // Plain http is never spoken.
    o = options("good");
    o.address = server->url("good", "http");
    EXPECT_FALSE(fetchVersionFile(o).ok);
    // A file address is refused as well, because only https is fetched.
    o.address = "file:///etc/hostname";
    EXPECT_FALSE(fetchVersionFile(o).ok);
}

TEST_F(Fetch, AStopRequestEndsAStalledTransfer)
{
    FetchOptions o = options("stall");
    o.stallSeconds = 60;
    std::atomic<bool> stop{false};
    FetchResult r;
    // The worker writes r, and join() orders that write before the checks read it.
    std::thread t([&] { r = fetchVersionFile(o, &stop); });
    // The 200 ms wait lets the request reach the stalling server before the stop flag is raised.
    QThread::msleep(200);
    stop = true;
    t.join();
    EXPECT_FALSE(r.ok);
}

// A store whose reads fail.
class BrokenOptions : public ComObject<BrokenOptions, zv::test::Stub<IOptionsData>> {
public:
    // Both calls fail, so the check cannot read its options and has to report the failure.
    HRESULT get_item(const Bstr&, const Bstr&, Bstr*) override { return E_FAIL; }
    HRESULT put_item(const Bstr&, const Bstr&, const Bstr&) override { return E_FAIL; }
};

class Check : public WithServer {
protected:
    void SetUp() override { shell.use(engine); }
    void setOption(const char* name, const std::string& value)
    {
        ASSERT_EQ(engine.options->put_item(Bstr("general"), Bstr(name), Bstr(value)), S_OK);
    }
    std::optional<std::string> profile(const char* name)
    {
        // Reads a string value under kUpdateKey in the current user's hive, which is where the
        // check keeps LastTime and VerInfo. It gives nullopt when the value is absent.
        return zv::reg::getString(HKEY_CURRENT_USER, kUpdateKey, name);
    }
    // Runs a check to its end; whether it started.
    bool run(CUpdateCheck& check)
    {
        // The options are changed before start(). The two-second total limit keeps a stalled file
        // from holding the test.
        check.fetchOptions().caFile = server->cert();
        check.fetchOptions().stallSeconds = 1;
        check.fetchOptions().totalTimeoutSeconds = 2;
        // An own version of 3,1,0,9 makes the 3,1,0,12 of the good file count as newer.
        check.setOwnVersion("3,1,0,9");
        bool uiThread = false;
        // Records whether done was delivered on the application's main thread.
        QObject::connect(&check, &CUpdateCheck::done,
                         [&] { uiThread = QThread::currentThread() == QCoreApplication::instance()->thread(); });
        // When start() refuses, run() returns at once without waiting. That happens when the check
        // is switched off or has already run today.
        if (!check.start()) return false;
        // qWaitFor processes events while it waits, which lets the queued done signal reach the
        // main thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return check.finished(); }, 30000));
        EXPECT_TRUE(uiThread);
        return true;
    }

    Site site;
    Engine engine;
    FakeShell shell;
    RecordingOpener opener;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

TEST_F(Check, ANewerVersionIsAnnouncedOnceADay)
{
    setOption("CheckForUpdates", "TRUE");
    setOption("UpdateAddress", server->url("good"));
    // Queues the answer for the one question this check is expected to ask.
    ui.pushButton(IDYES);
    {
        // The check is destroyed at the end of this block, before the stored values are read.
        CUpdateCheck check(shell, opener);
        check.setToday("Day one");
        ASSERT_TRUE(run(check));
    }
    EXPECT_EQ(profile("LastTime"), "Day one");
    // The version is stored without the spaces it had in the file.
    EXPECT_EQ(profile("VerInfo"), "3,1,0,12");
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].type, MB_YESNO | MB_ICONQUESTION);
    // The address is handed to the opener unchanged, shell characters included.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.test/new?a=1;b=$(id)"}));

    // Not again the same day.
    CUpdateCheck again(shell, opener);
    again.setToday("Day one");
    // A second check on the same day refuses to start.
    EXPECT_FALSE(run(again));
    // The next day the file is read again, but the version was announced already.
    CUpdateCheck nextDay(shell, opener);
    nextDay.setToday("Day two");
    // On the next day the check runs, but the fetched version equals the stored VerInfo, so no new
    // question is asked.
    EXPECT_TRUE(run(nextDay));
    EXPECT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(profile("LastTime"), "Day two");
}

TEST_F(Check, BadFilesLeaveNoTraceButTheDate)
{
    setOption("CheckForUpdates", "true");
    // Every bad file still updates LastTime, so the server is asked again only on the next day.
    for (const char* name : {"missing", "html", "huge", "stall", "old", "nobar"}) {
        setOption("UpdateAddress", server->url(name));
        CUpdateCheck check(shell, opener);
        check.setToday(std::string("Day of ") + name);
        ASSERT_TRUE(run(check)) << name;
        EXPECT_EQ(profile("LastTime"), std::string("Day of ") + name);
    }
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_EQ(profile("VerInfo"), std::nullopt);
    EXPECT_TRUE(opener.opened.empty());
    // Bad files are not reported as errors.
    EXPECT_TRUE(shell.reports.empty());
}

TEST_F(Check, SwitchedOffOrWithoutItsOptionNothingRuns)
{
    // Only a true value switches the check on, so an empty value, false and no all keep start()
    // from running.
    for (const char* value : {"", "false", "no"}) {
        setOption("CheckForUpdates", value);
        CUpdateCheck check(shell, opener);
        check.setToday("Any day");
        EXPECT_FALSE(check.start()) << value;
    }
    // LastTime is never written while the check is switched off.
    EXPECT_EQ(profile("LastTime"), std::nullopt);

    ComPtr<BrokenOptions> broken = BrokenOptions::create();
    // With options that cannot be read, start() refuses and files exactly one report under
    // kCodeUpdateCheck.
    shell.optionsObject = broken.get();
    CUpdateCheck check(shell, opener);
    EXPECT_FALSE(check.start());
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodeUpdateCheck);
}

TEST_F(Check, ACheckThatIsDroppedWhileItWaitsEndsCleanly)
{
    setOption("CheckForUpdates", "true");
    setOption("UpdateAddress", server->url("stall"));
    {
        CUpdateCheck check(shell, opener);
        check.setToday("Stalled day");
        check.fetchOptions().caFile = server->cert();
        // A long stall limit keeps the worker waiting on the server when the check is destroyed.
        check.fetchOptions().stallSeconds = 60;
        ASSERT_TRUE(check.start());
        // The 100 ms wait puts the worker in the middle of the transfer.
        QTest::qWait(100);
    }
    // The worker was told to stop and joined; nothing arrives afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.calls().empty());
}

}  // namespace

}  // namespace zv::shell::test
