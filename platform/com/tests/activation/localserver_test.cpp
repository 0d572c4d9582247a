// Local servers end to end: a real server program started on demand under the
// start lock, its proxy/stub module registered by zvregsvr, calls over the
// Unix socket, racing clients, a killed server and an idle one.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/com/classregistry.h"
#include "platform/com/comerror.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "platform/com/localclient.h"
#include "platform/com/localwire.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/testenv.h"

#include "remotesample.h"
#include "samplevalues.h"

// Declared for posix_spawn, which hands the race clients this process's environment, including
// XDG_RUNTIME_DIR, ZVTEST_IDLE_MS and ZVTEST_SERVER_LOG as set by main and SetUp.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// ProgramsThatDoNotServeFailQuickly writes its own LocalServer32 value for this class, and
// ServerSurvivesMisbehavingClients asks the RemoteSample server to create it.
ZV_GUID(CLSID_Unstartable, "{10002871-8530-4735-9349-FA58F6BE6CB1}");

// Polls every 5 ms and checks done before the deadline, so a condition that already holds returns
// true at once; returns false only after timeout has passed with done still false.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Signal 0 sends nothing and only checks the process; ESRCH means it no longer exists, while other
// errors such as EPERM count as still present.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A file that cannot be opened yields an empty string.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing log counts as zero lines, so starts() is 0 before any server has written to it.
int countLines(const fs::path& log, const std::string& prefix)
{
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) ++n;
    return n;
}

// The socket file goes with an orderly shutdown. (Probing by connecting would
// count as a client and keep the server alive.)
bool serverListens() { return fs::exists(zv::local::socketPath(CLSID_RemoteSample)); }

// Asks for the typed interface from a local server only, so success means a server process
// answered through the registered proxy/stub.
HRESULT createRemote(ComPtr<IRemoteSample>* out)
{
    return CoCreateInstance(CLSID_RemoteSample, nullptr, CLSCTX_LOCAL_SERVER, uuidof<IRemoteSample>(), out->putVoid());
}

// EXPECT rather than ASSERT because ASSERT cannot return a value; on failure the result is 0,
// which then fails the caller's pid comparisons.
LONG pidOf(IRemoteSample* r)
{
    LONG pid = 0;
    EXPECT_EQ(r->get_ProcessId(&pid), S_OK);
    return pid;
}

// Per test: fresh hives and temp dir, the server registered by its own -RegServer switch, the
// proxy/stub module registered by zvregsvr, and a new log whose "start " and "stop " lines are
// counted.
class LocalServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server of an earlier test may still be on its way out.
        ASSERT_TRUE(waitUntil([] { return !serverListens(); }));
        // The exit code must be 0; the program's output is shown on failure.
        auto r = zv::test::runProgram({ZVTEST_LOCALSERVER, "-RegServer"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Typed IRemoteSample calls depend on this proxy/stub registration; an interface without
        // one fails as in NoProxyMeansNoServer.
        r = zv::test::runProgram({(zv::test::buildRoot() / "zvregsvr").string(), ZVTEST_PS_MODULE});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The log lives in this test's temp dir, so counts never include servers of earlier tests.
        log_ = tmp_ / "server.log";
        // The variable is set after both registration runs, and servers started later see it in
        // the environment they inherit.
        setenv("ZVTEST_SERVER_LOG", log_.c_str(), 1);
    }

    // EXPECT so that a lingering server is reported while unsetenv still runs.
    void TearDown() override
    {
        // Leave no server behind: the next test counts its own starts.
        EXPECT_TRUE(waitUntil([] { return !serverListens(); }));
        unsetenv("ZVTEST_SERVER_LOG");
    }

    // One line per server process started during this test.
    int starts() const { return countLines(log_, "start "); }

    zv::test::PrivateHives hives_;
    zv::test::TempDir tmp_;
    fs::path log_;
};

// Each spelling of the switch is tried after a fresh -UnregServer, so each one alone must recreate
// the keys.
TEST_F(LocalServer, RegServerWritesTheProgramAsLocalServer32)
{
    const std::string key = "Software\\Classes\\CLSID\\" + CLSID_RemoteSample.toString();
    // The registered value is compared with the resolved absolute path, not with the path as
    // given.
    std::string program = fs::canonical(ZVTEST_LOCALSERVER).string();
    for (const char* reg : {"-RegServer", "/regserver", "-REGSERVER"}) {
        // Unregistering removes both the class key and the ProgID key.
        ASSERT_EQ(zv::test::runProgram({ZVTEST_LOCALSERVER, "-UnregServer"}).exitCode, 0);
        EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, key));
        EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\ZVTestLocal.RemoteSample"));
        ASSERT_EQ(zv::test::runProgram({ZVTEST_LOCALSERVER, reg}).exitCode, 0) << reg;
        EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, key + "\\LocalServer32", ""), program) << reg;
        EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, key + "\\InprocServer32")) << reg;
    }
    // The interface key names the proxy/stub class from the module registered in SetUp.
    EXPECT_EQ(zv::reg::getString(
                  HKEY_LOCAL_MACHINE,
                  "Software\\Classes\\Interface\\" + uuidof<IRemoteSample>().toString() + "\\ProxyStubClsid32", ""),
              CLSID_RemoteSamplePS.toString());
    // Registering and unregistering never count as starting the server.
    EXPECT_EQ(starts(), 0);
}

TEST_F(LocalServer, TypedProxyCallsTheServer)
{
    ComPtr<IRemoteSample> r;
    ASSERT_EQ(createRemote(&r), S_OK);
    // A different process id shows the call ran in the server, not in this process.
    EXPECT_NE(pidOf(r.get()), ::getpid());

    // Non-ASCII text including a character outside the BMP, which takes a surrogate pair in
    // UTF-16, must come back unchanged.
    const Bstr text(u"Ærø 𝄞");
    EXPECT_EQ(r->put_Text(text), S_OK);
    Bstr back;
    EXPECT_EQ(r->get_Text(&back), S_OK);
    EXPECT_EQ(back, text);
    // Larger than any single socket read.
    const Bstr big(std::u16string(1 << 20, u'x'));
    // 1 << 20 code units are 2 MiB as UTF-16, sent and then received; only the lengths are
    // compared.
    EXPECT_EQ(r->put_Text(big), S_OK);
    EXPECT_EQ(r->get_Text(&back), S_OK);
    EXPECT_EQ(back.length(), big.length());

    LONG sum = 0;
    EXPECT_EQ(r->Add(2, 40, &sum), S_OK);
    EXPECT_EQ(sum, 42);

    // The in/out Variant is changed in the server and copied back: 41 becomes 42 and "hey" becomes
    // "hey!".
    Variant v(41);
    EXPECT_EQ(r->Bump(&v), S_OK);
    EXPECT_EQ(v.toInt(), 42);
    v = Variant(u"hey");
    EXPECT_EQ(r->Bump(&v), S_OK);
    EXPECT_EQ(v.toUtf8(), "hey!");

    // zv::check throws ComError for the failing HRESULT, carrying the source and description set
    // in the server.
    try {
        zv::check(r->Refuse());
        ADD_FAILURE() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), REMOTE_E_REFUSED);
        EXPECT_EQ(e.source().toUtf8(), kRemoteSource);
        EXPECT_EQ(e.description().toUtf8(), kRemoteRefusal);
    }

    // Objects stay in their process.
    IDispatch* object = reinterpret_cast<IDispatch*>(1);
    // object starts as a non-null junk pointer, so the test proves the refusal also sets it to
    // null.
    EXPECT_EQ(r->MakeObject(&object), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object, nullptr);
    Variant copy;
    // An object is refused as an argument as well as a result.
    EXPECT_EQ(r->Echo(Variant(static_cast<IDispatch*>(r.get())), &copy), DISP_E_TYPEMISMATCH);
    // And the connection still works after a refusal.
    EXPECT_EQ(r->Add(1, 1, &sum), S_OK);
}

TEST_F(LocalServer, ValuesCrossByCopy)
{
    ComPtr<IRemoteSample> r;
    ASSERT_EQ(createRemote(&r), S_OK);
    for (const auto& [name, value] : zv::test::sampleValues()) {
        Variant copy;
        ASSERT_EQ(r->Echo(value, &copy), S_OK) << name;
        EXPECT_EQ(copy.vt(), value.vt()) << name;
        EXPECT_TRUE(copy == value) << name;
    }
}

// Created by ProgID as plain IDispatch; calls go by name and DISPID through the generic proxy,
// with no typed proxy involved.
TEST_F(LocalServer, GenericDispatchProxyNeedsNoProxyModule)
{
    ComPtr<IDispatch> d;
    ASSERT_EQ(zv::createInstance("ZVTestLocal.RemoteSample", &d, CLSCTX_LOCAL_SERVER), S_OK);
    // Add(2, 40) gave 42 above, so one argument giving 12 means the server supplied 10 for the
    // missing one.
    EXPECT_EQ(zv::disp::call(d.get(), u"add", {Variant(2)}).toInt(), 12);  // the default applies in the server
    // Names are matched without regard to case: put as "Text", read as "TEXT", and "processid"
    // resolves to 5.
    zv::disp::put(d.get(), u"Text", Variant(u"by name"));
    EXPECT_EQ(zv::disp::get(d.get(), u"TEXT").toUtf8(), "by name");
    EXPECT_EQ(zv::disp::idOf(d.get(), u"processid"), 5);

    const char16_t* unknown = u"NoSuchMember";
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    Variant result;
    EXPECT_EQ(zv::disp::tryInvoke(d.get(), 99, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
    // A known DISPID with three arguments is refused for the count before any conversion.
    EXPECT_EQ(zv::disp::tryInvoke(d.get(), 2, DISPATCH_METHOD, {Variant(1), Variant(2), Variant(3)}, &result),
              DISP_E_BADPARAMCOUNT);
    // DISPPARAMS holds arguments in reverse, so args[0] is the last parameter; the text there is
    // the bad argument, and argErr must change from 99 to its index 0.
    Variant args[2] = {Variant(u"not a number"), Variant(1)};
    DISPPARAMS dp{args, nullptr, 2, 0};
    UINT argErr = 99;
    EXPECT_EQ(d->Invoke(2, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &result, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);

    // The error info reaches a generic IDispatch caller too, and disp::call turns it into
    // ComError.
    try {
        zv::disp::call(d.get(), u"Refuse");
        ADD_FAILURE() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), REMOTE_E_REFUSED);
        EXPECT_EQ(e.source().toUtf8(), kRemoteSource);
        EXPECT_EQ(e.description().toUtf8(), kRemoteRefusal);
    }

    // By-reference arguments come back, of any type.
    Variant value(9);
    // Each by-reference argument is updated in the caller's own storage: Variant 9 to 10, LONG 1
    // to 2, BSTR "so" to "so!".
    EXPECT_EQ(zv::disp::tryInvoke(d.get(), 6, DISPATCH_METHOD, {Variant::byRef(VT_VARIANT, &value)}, &result), S_OK);
    EXPECT_EQ(value.toInt(), 10);
    LONG counter = 1;
    EXPECT_EQ(zv::disp::tryInvoke(d.get(), 6, DISPATCH_METHOD, {Variant::byRef(VT_I4, &counter)}, &result), S_OK);
    EXPECT_EQ(counter, 2);
    Bstr word(u"so");
    EXPECT_EQ(zv::disp::tryInvoke(d.get(), 6, DISPATCH_METHOD, {Variant::byRef(VT_BSTR, &word)}, &result), S_OK);
    EXPECT_EQ(word.toUtf8(), "so!");
}

TEST_F(LocalServer, TypedProxyAlsoAnswersAsIDispatch)
{
    ComPtr<IRemoteSample> r;
    ASSERT_EQ(createRemote(&r), S_OK);
    // The typed proxy answers QueryInterface for IDispatch with the same object identity, and
    // dispatch calls reach the same server.
    ComPtr<IDispatch> d = r.as<IDispatch>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(IsSameObject(d.get(), r.get()));
    EXPECT_EQ(zv::disp::call(d.get(), u"Add", {Variant(1), Variant(2)}).toInt(), 3);
    // Interfaces the proxy does not carry are refused.
    EXPECT_FALSE(r.as<IConnectionPointContainer>());
}

TEST_F(LocalServer, NoProxyMeansNoServer)
{
    ComPtr<IUnknown> obj;
    // An interface without a registered proxy fails with E_NOINTERFACE, and no server process is
    // started for it, as the next two checks show.
    EXPECT_EQ(CoCreateInstance(CLSID_RemoteSample, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnproxied, obj.putVoid()),
              E_NOINTERFACE);
    EXPECT_FALSE(serverListens());
    EXPECT_EQ(starts(), 0);
}

TEST_F(LocalServer, ProgramsThatDoNotServeFailQuickly)
{
    // Written straight into this test's hives; each loop pass replaces the default value with the
    // next program.
    const std::string key = "Software\\Classes\\CLSID\\" + CLSID_Unstartable.toString() + "\\LocalServer32";
    // One path that cannot be executed and one program that exits at once without serving.
    for (const char* program : {"/nonexistent/zvserver", "/bin/true"}) {
        ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, key, "", program), ERROR_SUCCESS);
        auto started = std::chrono::steady_clock::now();
        ComPtr<IDispatch> d;
        // Both programs give CO_E_SERVER_EXEC_FAILURE.
        EXPECT_EQ(CoCreateInstance(CLSID_Unstartable, nullptr, CLSCTX_ALL, IID_IDispatch, d.putVoid()),
                  CO_E_SERVER_EXEC_FAILURE)
            << program;
        // A program that ends is noticed at once, not after the start timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - started, zv::local::kStartTimeout) << program;
    }
}

// Three copies of this test binary plus the test itself create the object at the same moment; all
// must get the same server and the log must show one start.
TEST_F(LocalServer, RacingClientsStartOneServer)
{
    const fs::path go = tmp_ / "go", done = tmp_ / "done";
    std::vector<pid_t> children;
    std::vector<fs::path> outs;
    for (int i = 0; i < 3; ++i) {
        outs.push_back(tmp_ / ("client" + std::to_string(i)));
        // Same layout as main checks: program, --race-client, go file, done file, output file,
        // five in all.
        std::vector<std::string> args{fs::read_symlink("/proc/self/exe").string(), "--race-client", go.string(),
                                      done.string(), outs.back().string()};
        std::vector<char*> argv;
        // posix_spawn needs mutable char pointers; args stays alive until the call returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        // posix_spawn returns 0 on success and an error number otherwise; environ passes the
        // test's environment to the child.
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        children.push_back(pid);
    }
    // Creating the go file releases every waiting client at once, while this process creates its
    // own object right after.
    tmp_.write("go", "");
    ComPtr<IRemoteSample> mine;
    ASSERT_EQ(createRemote(&mine), S_OK);
    LONG server = pidOf(mine.get());

    for (const auto& out : outs) {
        // Clients write to a .part file and rename it, so an existing output file is complete.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(out); })) << out;
        // Each client reports the server's pid followed by a newline; a failed client writes a
        // "failed" line that cannot match.
        EXPECT_EQ(readAll(out), std::to_string(server) + "\n") << out;
    }
    // Clients hold their references until done exists, so the server keeps them all for the whole
    // race; each is then reaped and must exit 0.
    tmp_.write("done", "");
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The log is printed on failure to show which servers started.
    EXPECT_EQ(starts(), 1) << readAll(log_);
}

TEST_F(LocalServer, KilledServerFailsCallsQuietlyAndIsReplaced)
{
    ComPtr<IRemoteSample> r;
    ComPtr<IDispatch> d;
    ASSERT_EQ(createRemote(&r), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_RemoteSample, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, d.putVoid()), S_OK);
    LONG pid = pidOf(r.get());
    // SIGKILL gives the server no chance to shut down or answer pending calls.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return processGone(pid); }));

    LONG sum = 0;
    // A dead connection fails with RPC_E_DISCONNECTED rather than hanging, and a second call fails
    // the same way without waiting.
    EXPECT_EQ(r->Add(1, 2, &sum), RPC_E_DISCONNECTED);
    EXPECT_EQ(r->Add(1, 2, &sum), RPC_E_DISCONNECTED);  // and at once the next time
    Variant result;
    // The IDispatch proxy, for both Invoke and GetIDsOfNames, fails in the same way.
    EXPECT_EQ(zv::disp::tryInvoke(d.get(), 2, DISPATCH_METHOD, {Variant(1)}, &result), RPC_E_DISCONNECTED);
    const char16_t* name = u"Add";
    DISPID id;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), RPC_E_DISCONNECTED);

    ComPtr<IRemoteSample> again;
    // A new creation starts a second server with a different pid, so the log has two starts.
    ASSERT_EQ(createRemote(&again), S_OK);
    EXPECT_NE(pidOf(again.get()), pid);
    EXPECT_EQ(again->Add(1, 2, &sum), S_OK);
    EXPECT_EQ(starts(), 2);
}

// Two references share one server; it must stay while one remains and leave only after the last,
// removing its socket file and writing one stop line.
TEST_F(LocalServer, ServerLeavesAfterItsLastClientAndTheNextClientStartsAnother)
{
    ComPtr<IRemoteSample> a, b;
    ASSERT_EQ(createRemote(&a), S_OK);
    ASSERT_EQ(createRemote(&b), S_OK);
    LONG pid = pidOf(a.get());
    EXPECT_EQ(pidOf(b.get()), pid);
    a.reset();
    // One client is left: the server stays well past its idle delay.
    std::this_thread::sleep_for(600ms);
    LONG sum = 0;
    EXPECT_EQ(b->Add(1, 1, &sum), S_OK);
    b.reset();
    ASSERT_TRUE(waitUntil([&] { return processGone(pid); }));
    EXPECT_FALSE(fs::exists(zv::local::socketPath(CLSID_RemoteSample)));
    EXPECT_EQ(countLines(log_, "stop "), 1);

    ComPtr<IRemoteSample> c;
    ASSERT_EQ(createRemote(&c), S_OK);
    EXPECT_NE(pidOf(c.get()), pid);
    EXPECT_EQ(starts(), 2);
}

// Reads until the server closes the connection; false when it stays open.
bool serverCloses(int fd)
{
    // The 10 second receive timeout makes a connection the server keeps open end the read with an
    // error other than ECONNRESET, giving false instead of hanging.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4096];
    for (;;) {
        // Any data the server sends is discarded; only how the connection ends matters.
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // 0 is an orderly close, and ECONNRESET also counts as the server closing.
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
}

TEST_F(LocalServer, ServerSurvivesMisbehavingClients)
{
    ComPtr<IRemoteSample> r;
    ASSERT_EQ(createRemote(&r), S_OK);
    LONG pid = pidOf(r.get());
    const fs::path sock = zv::local::socketPath(CLSID_RemoteSample);
    // MSG_NOSIGNAL makes a send to a closed socket fail with EPIPE instead of raising SIGPIPE in
    // the test process.
    auto sendRaw = [](int fd, const std::string& bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    };

    // One frame just under the limit, of empty values that each take two bytes
    // on the wire: refused from the array's header, not turned into Variants.
    std::string emptyValues;
    {
        zv::wire::Writer w;
        // n elements of two bytes each; the 64 bytes left over hold the headers, keeping the frame
        // just under kMaxFrame.
        const uint32_t n = (zv::wire::kMaxFrame - 64) / 2;
        w.u8(uint8_t(zv::wire::Msg::Invoke));
        w.i32(3);
        w.u16(DISPATCH_METHOD);
        w.u8(1);
        w.u32(0);
        w.u32(1);
        w.u16(0);
        // One argument follows: a one-dimensional array of VT_VARIANT with n elements.
        w.u16(VT_ARRAY | VT_VARIANT);
        w.u16(VT_VARIANT);
        w.u32(1);
        w.u32(n);
        w.u32(0);
        w.u32(n);
        // Each element is VT_EMPTY, which is 0, written as two zero bytes; they are appended after
        // frame() has already set the length prefix.
        emptyValues = w.frame() + std::string(size_t(n) * 2, '\0');
        const uint32_t len = uint32_t(emptyValues.size() - 4);
        // The four prefix bytes are rewritten low byte first with the length of everything after
        // them.
        for (int i = 0; i < 4; ++i) emptyValues[size_t(i)] = char(len >> (8 * i));
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"frame of empty values", zv::wire::encodeCreateInstance(CLSID_RemoteSample, IID_IDispatch) + emptyValues},
        {"unknown message", std::string("\x01\x00\x00\x00\x7E", 5)},
        {"frame longer than allowed", std::string("\xFF\xFF\xFF\x7F", 4)},
        {"invoke that does not parse", std::string("\x02\x00\x00\x00\x02\x01", 6)},
        {"create for another class",
         zv::wire::encodeCreateInstance(CLSID_Unstartable, IID_IDispatch) + std::string("\x01\x00\x00\x00\x7E", 5)},
    };
    // Each case gets its own connection, and the server must close every one.
    for (const auto& c : cases) {
        int fd = zv::local::connectSocket(sock);
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_TRUE(sendRaw(fd, c.bytes)) << c.what;
        EXPECT_TRUE(serverCloses(fd)) << c.what;
        ::close(fd);
    }

    // A client that asks for a large answer and leaves without reading it.
    int fd = zv::local::connectSocket(sock);
    // This connection asks for a result and leaves without reading it.
    ASSERT_GE(fd, 0);
    // 4 << 20 code units are 8 MiB as UTF-16.
    Variant big(std::u16string(4 << 20, u'y'));
    DISPPARAMS dp{&big, nullptr, 1, 0};
    std::string invoke;
    UINT argErr;
    // True asks for a result; argErr is unused since the argument is plain text.
    ASSERT_EQ(zv::wire::encodeInvoke(3, DISPATCH_METHOD, &dp, true, &invoke, &argErr), S_OK);
    ASSERT_TRUE(sendRaw(fd, zv::wire::encodeCreateInstance(CLSID_RemoteSample, IID_IDispatch) + invoke));
    char firstBytes[16];
    // MSG_WAITALL waits until 16 bytes have arrived, so the server has begun its reply before the
    // client closes with the rest unread.
    EXPECT_EQ(::recv(fd, firstBytes, sizeof firstBytes, MSG_WAITALL), ssize_t(sizeof firstBytes));
    ::close(fd);

    // The first client still works with the same server, and no second server was started.
    LONG sum = 0;
    EXPECT_EQ(r->Add(20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(pidOf(r.get()), pid);
    EXPECT_EQ(starts(), 1);
    // A server that died would leave its socket file behind, which TearDown notices.
}

// A second client process of the race: waits for the start signal, creates,
// reports the server's process id, and holds its reference until told.
int raceClient(char** argv)
{
    // The three paths are those set up in RacingClientsStartOneServer.
    fs::path go = argv[2], done = argv[3], out = argv[4];
    // Exit codes: 3 when go never appears, 4 when done never appears, 1 when COM fails, 0 only on
    // success.
    if (!waitUntil([&] { return fs::exists(go); }, 30s)) return 3;
    ComPtr<IRemoteSample> r;
    HRESULT hr = createRemote(&r);
    LONG pid = 0;
    if (SUCCEEDED(hr)) hr = r->get_ProcessId(&pid);
    // Renaming within one directory replaces the name in one step, so the parent sees either no
    // file or the whole line.
    fs::path partial = out.string() + ".part";
    std::ofstream(partial) << (SUCCEEDED(hr) ? std::to_string(pid) : "failed " + std::to_string(hr)) << "\n";
    fs::rename(partial, out);
    // r is held until done appears, so this client remains one of the server's clients for the
    // whole race.
    if (!waitUntil([&] { return fs::exists(done); }, 60s)) return 4;
    return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The race client mode is checked before gtest sees the arguments.
    if (argc == 5 && std::string_view(argv[1]) == "--race-client") return raceClient(argv);

    // Socket addresses are short: keep the runtime folder out of the deep build tree.
    char runtime[] = "/tmp/zvrt-XXXXXX";
    // mkdtemp replaces the X characters in place; without the folder nothing can run, so the exit
    // code is 2.
    if (!::mkdtemp(runtime)) return 2;
    // Unix socket addresses have a small fixed size; every server and spawned client inherits
    // these variables.
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    // The idle delay the idle test's 600 ms sleep outlasts.
    setenv("ZVTEST_IDLE_MS", "300", 1);

    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    // The error_code form keeps a failed cleanup from throwing; the test result is returned either
    // way.
    fs::remove_all(runtime, ec);
    return rc;
}
