// The logger as components use it: the real zvlogger started on demand by
// activation, clients in several processes, racing starts, the exit after the
// last release, a killed server, a client that dies, and hostile texts.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "childprocess.h"
#include "common/logger.h"
#include "loggersettings.h"
#include "logtext.h"
#include "platform/com/classregistry.h"
#include "platform/com/localclient.h"
#include "platform/logclient/logclient.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"

namespace zv::logger::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zv::logger::LoggerSettings;

namespace {

// Polls the predicate every 5 ms until it returns true or the timeout (20 s by default) runs out,
// and returns false only on timeout. The predicate is checked again after each sleep, before the
// deadline is tested.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    // Saves the variable's previous value, if it had one, and then overwrites it, because setenv
    // is called with overwrite set to 1.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts back the saved value, or removes the variable if it was unset before. This lets a test
    // leave the environment as it found it, even when scopes are nested, as with the delay
    // override in NoMessageLostWhileServersComeAndGo.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive the object; every use here
    // passes a string literal.
    const char* name_;
    // Stays empty when the variable was unset at construction, which tells the destructor to unset
    // it.
    std::optional<std::string> old_;
};

// Every server lookup in servers() searches for processes of this program running in this
// fixture's runtime folder.
const fs::path kProgram = zv::test::buildRoot() / "zvlogger";

// Each test gets private registry hives, its own log folder and its own runtime folder. Servers
// started by one test therefore never share sockets, settings or a log file with another.
class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sockets need a short path: a runtime folder of our own under /tmp.
        char tmpl[] = "/tmp/zvl-XXXXXX";
        // mkdtemp fills in the XXXXXX and returns null on failure, which ends SetUp before any
        // variable is set.
        ASSERT_TRUE(::mkdtemp(tmpl));
        runtime_ = tmpl;
        // Set before any server exists, so servers started by activation inherit this runtime
        // folder.
        runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime_.string());
        // The server waits 300 ms after its last release before ending. EndsAfterTheLastRelease
        // sleeps 600 ms and OpenWindowKeepsTheServer sleeps 1500 ms, both well past this delay.
        delayEnv_ = std::make_unique<ScopedEnv>("ZV_LOGGER_EXIT_DELAY_MS", "300");
        // Logs to logger.log in logs_ with the window off and debug level 3. The settings are
        // saved before any server starts, so each server reads them.
        LoggerSettings s;
        s.toFile = true;
        s.toWindow = false;
        s.logPath = logs_.path().string();
        s.debugLevel = 3;
        ASSERT_TRUE(zv::logger::saveSettings(s));
    }

    // Kills any server still running, waits for all of them to disappear, then removes the runtime
    // folder; a failed removal is ignored through the error code.
    void TearDown() override
    {
        // Leave no server behind.
        for (pid_t pid : servers()) ::kill(pid, SIGKILL);
        EXPECT_TRUE(waitUntil([&] { return servers().empty(); }));
        std::error_code ec;
        fs::remove_all(runtime_, ec);
    }

    // Lists the pids of zvlogger processes tied to this fixture's runtime folder; an empty list
    // means no server is left.
    std::vector<pid_t> servers() const { return serversOf(kProgram, runtime_); }
    // Gives the pid of the process listening on the logger's socket, for use while a client still
    // holds an object.
    pid_t listener() const { return listenerPid(zv::local::socketPath(CLSID_LoggerCtrl)); }
    std::string log() const { return zv::test::readFile(logs_ / "logger.log"); }
    // "module | text" of each line, without the time.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        // Captures what follows the "HH:MM:SS | " prefix up to the first CR or LF. A text with an
        // embedded CR LF is therefore split, which is why HostileTextsCrossSafely searches the raw
        // log instead.
        static const std::regex line("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] \\| ([^\r\n]*)\r\n");
        std::string all = log();
        for (std::sregex_iterator it(all.begin(), all.end(), line), end; it != end; ++it) out.push_back((*it)[1]);
        return out;
    }
    // Activation by ProgID with CLSCTX_LOCAL_SERVER starts zvlogger when no server is listening
    // yet.
    static HRESULT create(ComPtr<ILoggerCtrl>* out)
    {
        return zv::createInstance("Logger.LoggerCtrl", out, CLSCTX_LOCAL_SERVER);
    }
    // Puts the test client's path in front, so {"hold", "X"} becomes {client, "hold", "X"}.
    static std::vector<std::string> client(std::vector<std::string> args)
    {
        args.insert(args.begin(), ZV_LOGGER_TEST_CLIENT);
        return args;
    }

    zv::test::PrivateHives hives_;
    zv::test::TempDir logs_;
    fs::path runtime_;
    std::unique_ptr<ScopedEnv> runtimeEnv_, delayEnv_;
};

TEST_F(Server, RegisteredInTheBuild)
{
    const std::string clsid = "CLSID\\" + CLSID_LoggerCtrl.toString();
    // LocalServer32 must name the canonical path of the built program.
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, clsid + "\\LocalServer32", ""), fs::canonical(kProgram).string());
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, clsid, ""), "LoggerCtrl Class");
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, clsid, "AppID"), APPID_Logger.toString());
    EXPECT_TRUE(zv::reg::keyExists(HKEY_CLASSES_ROOT, clsid + "\\Programmable"));
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, clsid + "\\TypeLib", ""), LIBID_LOGGERLib.toString());
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, "AppID\\" + APPID_Logger.toString(), ""), "Logger");
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, "AppID\\zvlogger", "AppID"), APPID_Logger.toString());
    for (const char* progid : {"Logger.LoggerCtrl", "Logger.LoggerCtrl.1"}) {
        CLSID found{};
        // Both the version-independent and the versioned ProgID must resolve to the same CLSID.
        EXPECT_EQ(CLSIDFromProgID(std::string_view(progid), &found), S_OK) << progid;
        EXPECT_EQ(found, CLSID_LoggerCtrl) << progid;
    }
    // Proxies for ILoggerCtrl go through the class named here, whose in-process server must be the
    // built libLoggerPS.so.
    auto ps = zv::reg::getString(HKEY_CLASSES_ROOT,
                                 "Interface\\" + uuidof<ILoggerCtrl>().toString() + "\\ProxyStubClsid32", "");
    ASSERT_TRUE(ps);
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, "CLSID\\" + *ps + "\\InprocServer32", ""),
              fs::canonical(zv::test::buildRoot() / "libLoggerPS.so").string());
    // Registering starts nothing.
    EXPECT_TRUE(servers().empty());
}

TEST_F(Server, RegServerAndUnregServer)
{
    zv::test::TempDir dir;
    // Registration writes to a throwaway machine hive rather than the fixture's hives.
    ScopedEnv hive("ZV_MACHINE_HIVE", (dir / "machine.reg").string());
    const std::string clsid = "Software\\Classes\\CLSID\\" + CLSID_LoggerCtrl.toString();
    // Each spelling of the switch is checked, with dash or slash and in any case; every spelling
    // must register and then unregister completely.
    for (const char* reg : {"-RegServer", "/regserver", "-REGSERVER"}) {
        auto r = zv::test::runProgram({kProgram.string(), reg});
        ASSERT_EQ(r.exitCode, 0) << reg << ": " << r.output;
        EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, clsid + "\\LocalServer32", ""),
                  fs::canonical(kProgram).string());
        EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\Logger.LoggerCtrl.1"));
        // A slash-style register is paired with /unregserver and a dash-style one with
        // -UnregServer.
        r = zv::test::runProgram({kProgram.string(), reg[0] == '/' ? "/unregserver" : "-UnregServer"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, clsid));
        EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\Logger.LoggerCtrl"));
        EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\AppID\\zvlogger"));
        EXPECT_FALSE(
            zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\TypeLib\\" + LIBID_LOGGERLib.toString()));
    }
    // Neither started a server nor wrote settings.
    EXPECT_TRUE(servers().empty());
    // Registering must not create the settings key that saveSettings writes.
    EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, zv::logger::kSettingsKey));
}

TEST_F(Server, ClientsInSeveralProcessesShareOneServer)
{
    // Four processes race to start the logger; each holds its object.
    std::vector<std::unique_ptr<zv::test::ChildProcess>> holders;
    // The four holders start at once and race to activate. A pid set of size one, together with
    // one running server, shows they all reached the same process.
    for (int i = 0; i < 4; ++i)
        holders.push_back(std::make_unique<zv::test::ChildProcess>(client({"hold", "ProjectExplorer"})));
    std::set<std::string> pids;
    for (auto& h : holders) {
        ASSERT_TRUE(h->started());
        // Each holder prints the pid it read by SO_PEERCRED on a fresh connection, or -1 if its
        // trace failed.
        std::string pid = h->readLine(20s);
        ASSERT_FALSE(pid.empty());
        ASSERT_NE(pid, "-1");
        pids.insert(pid);
    }
    EXPECT_EQ(pids.size(), 1u);
    std::vector<pid_t> running = servers();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(std::to_string(running[0]), *pids.begin());

    // More components, each creating an object per trace, while the holders stay.
    std::vector<std::unique_ptr<zv::test::ChildProcess>> tracers;
    for (int i = 0; i < 3; ++i)
        tracers.push_back(std::make_unique<zv::test::ChildProcess>(client({"trace", "20", "ToolBox"})));
    // Each tracer makes 20 traces, creating a new object for each one while the holders keep the
    // server alive.
    for (auto& t : tracers) EXPECT_EQ(t->wait(60s), 0);
    // While the holders hold, the tracers used the one server; once they let go it may end at any moment.
    EXPECT_EQ(servers(), running);
    for (auto& h : holders) {
        // Closing stdin lets the holder return and release its object.
        h->closeInput();
        EXPECT_EQ(h->wait(20s), 0);
    }

    std::vector<std::string> got = lines();
    // 4 holder lines plus 3 tracers × 20 traces gives 64 lines.
    ASSERT_EQ(got.size(), 4u + 60u) << log();
    std::map<std::string, int> seen;
    for (const std::string& l : got) ++seen[l];
    // Each text carries its tracer's pid and index, so a count of exactly one shows nothing was
    // lost or written twice.
    for (auto& t : tracers)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(seen["ToolBox | " + std::to_string(t->pid()) + " #" + std::to_string(i)], 1);
    for (auto& h : holders) EXPECT_EQ(seen["ProjectExplorer | holding " + std::to_string(h->pid())], 1);
}

TEST_F(Server, EndsAfterTheLastRelease)
{
    pid_t pid = -1;
    {
        ComPtr<ILoggerCtrl> first, second;
        ASSERT_EQ(create(&first), S_OK);
        ASSERT_EQ(create(&second), S_OK);
        // Read while both objects are alive, so the listener is the one server both use.
        pid = listener();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(first->Trace(TL_Error, Bstr(u"Framework"), Bstr(u"one")), S_OK);
        first.reset();
        // One client left: the server stays well past its delay.
        std::this_thread::sleep_for(600ms);
        // 600 ms is twice the 300 ms delay set in SetUp.
        EXPECT_EQ(servers(), std::vector<pid_t>{pid});
        EXPECT_EQ(second->Trace2(TL_Error, Bstr(u"Framework"), 29), S_OK);
    }
    // Leaving the scope released second, the last reference, so the server must end and remove its
    // socket.
    EXPECT_TRUE(waitUntil([&] { return servers().empty(); }));
    EXPECT_FALSE(fs::exists(zv::local::socketPath(CLSID_LoggerCtrl)));
    // Trace2 took its text from the shipped Logger.ini; the settings were written back.
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "Framework | one");
    // The expected text comes from the same errorCodeText lookup on the built Logger.ini.
    EXPECT_EQ(got[1], "Framework | " + zv::logger::errorCodeText(zv::test::buildRoot() / "Logger.ini", 29));
}

TEST_F(Server, ClientThatDiesWithoutReleasing)
{
    // The die client ends with _exit and never releases its object.
    zv::test::ChildProcess dying(client({"die", "Editor"}));
    EXPECT_EQ(dying.wait(20s), 0);
    // The trace was written before the client died.
    EXPECT_EQ(lines(), std::vector<std::string>{"Editor | dying"});
    // Its connection closed with the process: the server ends on its own.
    EXPECT_TRUE(waitUntil([&] { return servers().empty(); }));
}

TEST_F(Server, KilledServer)
{
    ComPtr<ILoggerCtrl> logger;
    ASSERT_EQ(create(&logger), S_OK);
    EXPECT_EQ(logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"before")), S_OK);
    pid_t first = listener();
    ASSERT_GT(first, 0);
    // SIGKILL gives the server no chance to clean up, so the proxy still refers to a dead
    // connection.
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return servers().empty(); }));

    // The call fails, at once and without harm; the next trace starts a new server.
    EXPECT_TRUE(FAILED(logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"lost"))));
    // The second failed call shows the stale proxy does not recover on its own.
    EXPECT_TRUE(FAILED(logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"lost again"))));
    // zv::logTrace reaches a newly started server with a different pid, and neither lost text
    // appears in the log.
    zv::logTrace(0, "M", "after");
    std::vector<pid_t> now = servers();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], first);
    EXPECT_EQ(lines(), (std::vector<std::string>{"M | before", "M | after"}));
}

TEST_F(Server, NoMessageLostWhileServersComeAndGo)
{
    // No delay: the server ends the moment its last client goes, so clients keep
    // arriving while it decides to end.
    ScopedEnv noDelay("ZV_LOGGER_EXIT_DELAY_MS", "0");
    // Four tracers × 20 traces = 80 lines, all distinct because each text carries the tracer's pid
    // and index.
    std::vector<std::unique_ptr<zv::test::ChildProcess>> tracers;
    for (int i = 0; i < 4; ++i)
        tracers.push_back(std::make_unique<zv::test::ChildProcess>(client({"trace", "20", "Properties"})));
    for (auto& t : tracers) EXPECT_EQ(t->wait(120s), 0);
    std::vector<std::string> got = lines();
    EXPECT_EQ(got.size(), 80u);
    std::set<std::string> unique(got.begin(), got.end());
    // 80 distinct lines rule out duplicates as well as losses.
    EXPECT_EQ(unique.size(), 80u);
}

TEST_F(Server, HostileTextsCrossSafely)
{
    ComPtr<ILoggerCtrl> logger;
    ASSERT_EQ(create(&logger), S_OK);
    std::u16string lone = u"half ";
    // 0xD83D is a high surrogate with no low half, so the log must hold U+FFFD (EF BF BD) in its
    // place.
    lone += char16_t(0xD83D);
    // CR LF in the module is kept as is, while ESC and BEL in the text become \x1B and \x07.
    EXPECT_EQ(logger->Trace(TL_Error, Bstr(u"Evil\r\nModule"), Bstr(u"esc\x1b]0;title\x07 end")), S_OK);
    EXPECT_EQ(logger->Trace(TL_Error, Bstr(u"M"), Bstr(lone)), S_OK);
    // A text of 3,000,000 characters must arrive whole.
    EXPECT_EQ(logger->Trace(TL_Error, Bstr(u"M"), Bstr(std::u16string(3'000'000, u'w'))), S_OK);
    // An out-of-range level with null strings still gives the line " |  | ".
    EXPECT_EQ(logger->Trace(static_cast<_TLevel>(-7), Bstr(), Bstr()), S_OK);
    logger.reset();
    // Each invalid byte, 0xFF and 0xC0, becomes its own U+FFFD.
    zv::logTrace(0, "M", std::string("bad \xff\xc0 utf8"));

    std::string all = log();
    EXPECT_NE(all.find(" | Evil\r\nModule | esc\\x1B]0;title\\x07 end\r\n"), std::string::npos);
    EXPECT_NE(all.find(" | M | half \xef\xbf\xbd\r\n"), std::string::npos);
    EXPECT_NE(all.find(" | M | " + std::string(3'000'000, 'w') + "\r\n"), std::string::npos);
    EXPECT_NE(all.find(" |  | \r\n"), std::string::npos);
    EXPECT_NE(all.find(" | M | bad \xef\xbf\xbd\xef\xbf\xbd utf8\r\n"), std::string::npos);
    // No raw ESC byte may reach the file.
    EXPECT_EQ(all.find('\x1b'), std::string::npos);
}

TEST_F(Server, OpenWindowKeepsTheServer)
{
    // A display where the window is really shown (offscreen windows do not hold it).
    const std::string xvfb = "/usr/bin/Xvfb";
    // Xvfb is the virtual X server used as the display.
    if (!fs::exists(xvfb)) GTEST_SKIP() << "Xvfb is not installed";
    int fds[2];
    // Both pipe ends are created close-on-exec. Only the write end has the flag cleared, and only
    // while Xvfb is started, so no other child inherits it.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::unique_ptr<zv::test::ChildProcess> display;
    {
        // Xvfb writes the number of the free display it chose to the descriptor.
        int flags = ::fcntl(fds[1], F_GETFD);
        ::fcntl(fds[1], F_SETFD, flags & ~FD_CLOEXEC);
        display = std::make_unique<zv::test::ChildProcess>(std::vector<std::string>{
            xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-ac", "-screen", "0", "1024x768x24"});
        ::close(fds[1]);
    }
    // Reads up to the newline Xvfb writes after the display number; an empty result means it
    // failed to start.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    ScopedEnv dsp("DISPLAY", ":" + number);
    ScopedEnv qpa("QT_QPA_PLATFORM", "xcb");

    // Starts from the settings SetUp saved and turns the window on before any server exists.
    LoggerSettings s = zv::logger::loadSettings();
    s.toWindow = true;
    ASSERT_TRUE(zv::logger::saveSettings(s));
    zv::logTrace(0, "Framework", "shown in the window");
    // The trace started exactly one server, which shows the window; logTrace's own client is
    // already gone at this point.
    std::vector<pid_t> running = servers();
    ASSERT_EQ(running.size(), 1u);
    // Every client is gone; several delays pass and the window still holds the server.
    std::this_thread::sleep_for(1500ms);
    // 1500 ms is five times the exit delay. The server is then killed directly because nothing
    // else would end it.
    EXPECT_EQ(servers(), running);
    ::kill(running[0], SIGKILL);
}

}  // namespace

}  // namespace zv::logger::test
