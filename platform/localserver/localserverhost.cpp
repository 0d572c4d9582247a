#include "platform/localserver/localserverhost.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/com/localclient.h"
#include "platform/com/localstub.h"
#include "platform/com/localwire.h"
#include "platform/paths/errors.h"

namespace fs = std::filesystem;

namespace zv {

namespace {

bool sameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string ownProgram()
{
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

HRESULT createThroughFactory(std::span<const ClassInfo> classes, REFCLSID served, REFCLSID asked, IUnknown** object)
{
    *object = nullptr;
    // A socket serves one class.
    if (asked != served) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    HRESULT hr = moduleGetClassObject(classes, asked, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object));
}

// Room a connection keeps for reading: a request of ordinary size arrives whole in one recv.
constexpr size_t kReadChunk = 64 * 1024;
// A buffer grown for a large request is let go once it is empty again.
constexpr size_t kKeepBuffer = 1024 * 1024;

uint32_t frameLength(const char* p)
{
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(p[i])) << (8 * i);
    return len;
}

// Sends what the socket takes now: the count sent (0 when it is full), -1 when the peer is gone.
ssize_t sendSome(int fd, const char* data, size_t size)
{
    for (;;) {
        // MSG_NOSIGNAL: a client that died must not take the server down with SIGPIPE.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

QString systemError(const QString& what, const fs::path& path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(what, QString::fromStdString(path.string()), QString::fromStdString(zv::paths::systemErrorWords(errno)));
}

}  // namespace

struct LocalServerHost::Connection {
    int fd = -1;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;  // made when a reply does not go out in one send
    std::unique_ptr<local::Stub> stub;
    // Received bytes are [head, tail) of in, whose size is cap; requests are read in place.
    std::unique_ptr<char[]> in;
    size_t cap = 0;
    size_t head = 0;
    size_t tail = 0;
    std::string out;  // what the socket did not take of a reply; no request is read meanwhile
    size_t outDone = 0;
    bool busy = false;    // a call is running (perhaps in a nested event loop)
    bool closed = false;  // dropped; resources go when the running call returns

    // Room to receive into, with the frame at head fitting whole. Never while
    // busy: the running call reads its request where it lies.
    void makeRoom()
    {
        size_t pending = tail - head;
        if (pending == 0) {
            head = tail = 0;
            if (cap > kKeepBuffer) {
                in.reset();
                cap = 0;
            }
        }
        // Bytes wanted from head: the whole frame once its length is known (pages
        // of a large buffer are only backed as they fill), else at least one more.
        size_t want = pending + 1;
        if (pending >= 4 && frameLength(in.get() + head) <= wire::kMaxFrame)
            want = std::max(want, 4 + size_t(frameLength(in.get() + head)));
        if (cap - head >= want) return;
        if (cap >= want) {
            std::memmove(in.get(), in.get() + head, pending);
        } else {
            size_t size = std::max(want, kReadChunk);
            auto bigger = std::make_unique_for_overwrite<char[]>(size);
            if (pending) std::memcpy(bigger.get(), in.get() + head, pending);
            in = std::move(bigger);
            cap = size;
        }
        head = 0;
        tail = pending;
    }

    // Closes the socket; its notifiers may be the ones whose signal is running.
    void closeSocket()
    {
        for (QSocketNotifier** n : {&reader, &writer}) {
            if (*n) {
                (*n)->setEnabled(false);
                (*n)->deleteLater();
                *n = nullptr;
            }
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct LocalServerHost::Private {
    std::span<const ClassInfo> classes;
    struct Listener {
        CLSID clsid;
        fs::path path;
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        dev_t dev = 0;  // the socket file made, so that a later server's is never removed
        ino_t ino = 0;

        void unlinkOwn() const
        {
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) ::unlink(path.c_str());
        }
        void close()
        {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
            ::close(fd);
            fd = -1;
        }
    };
    std::vector<Listener> listeners;
    std::vector<std::shared_ptr<Connection>> connections;
    QString error;

    bool listensOn(int fd) const
    {
        return std::any_of(listeners.begin(), listeners.end(), [fd](const Listener& l) { return l.fd == fd; });
    }
};

LocalServerHost::CommandLine LocalServerHost::processCommandLine(int argc, char** argv,
                                                                 std::span<const ClassInfo> classes,
                                                                 const LocalServerRegistration& registration)
{
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i] ? argv[i] : "";
        if (a.empty() || (a.front() != '-' && a.front() != '/')) continue;
        a.remove_prefix(1);
        if (sameNoCase(a, "Embedding")) {
            result.embedding = true;
        } else if (sameNoCase(a, "RegServer")) {
            std::string path = registration.serverPath.empty() ? ownProgram() : registration.serverPath;
            result.start = Start::Exit;
            HRESULT hr = path.empty() ? E_FAIL : S_OK;
            for (const ClassInfo& info : classes)
                if (SUCCEEDED(hr)) hr = registerClass(info, path, true);
            for (const InterfaceRegistration& r : registration.interfaces)
                if (SUCCEEDED(hr)) hr = registerInterface(r.iid, r.name, r.proxyStub);
            if (FAILED(hr))
                std::fprintf(stderr, "%s: registration failed: 0x%08X\n", argv[0], static_cast<unsigned>(hr));
            result.exitCode = FAILED(hr) ? 1 : 0;
            return result;
        } else if (sameNoCase(a, "UnregServer")) {
            result.start = Start::Exit;
            HRESULT hr = S_OK;
            for (const ClassInfo& info : classes)
                if (FAILED(unregisterClass(info))) hr = SELFREG_E_CLASS;
            for (const InterfaceRegistration& r : registration.interfaces)
                if (FAILED(unregisterInterface(r.iid))) hr = SELFREG_E_CLASS;
            if (FAILED(hr))
                std::fprintf(stderr, "%s: unregistration failed: 0x%08X\n", argv[0], static_cast<unsigned>(hr));
            result.exitCode = FAILED(hr) ? 1 : 0;
            return result;
        }
    }
    return result;
}

LocalServerHost::LocalServerHost(std::span<const ClassInfo> classes, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->classes = classes;
}

LocalServerHost::~LocalServerHost()
{
    if (isListening()) shutdown();
    for (auto& c : d->connections) {
        c->closed = true;
        c->stub->reset();
        delete c->reader;
        delete c->writer;
        c->reader = c->writer = nullptr;
        c->closeSocket();
    }
}

bool LocalServerHost::listen(bool embedding)
{
    d->error.clear();
    for (const ClassInfo& info : d->classes) {
        Private::Listener l;
        l.clsid = info.clsid;
        l.path = local::socketPath(info.clsid);
        // Only a holder of the start lock may take a left-over socket's place.
        // A client that started us holds it while it waits; without one, take it.
        std::optional<local::StartLock> lock;
        lock.emplace(local::lockPath(info.clsid), embedding ? std::chrono::milliseconds(0) : local::kStartTimeout);
        auto fail = [&](QString why) {
            d->error = std::move(why);
            lock.reset();
            shutdown();
            return false;
        };
        const QString where = QString::fromStdString(l.path.string());
        if (!embedding && !lock->locked()) return fail(QStringLiteral("cannot take the start lock of %1").arg(where));
        if (local::someoneListens(l.path))
            return fail(QStringLiteral("another server already listens on %1").arg(where));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (l.path.native().size() >= sizeof addr.sun_path)
            return fail(QStringLiteral("the socket path %1 is too long").arg(where));
        std::memcpy(addr.sun_path, l.path.c_str(), l.path.native().size() + 1);
        ::unlink(l.path.c_str());
        l.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (l.fd < 0) return fail(systemError(QStringLiteral("cannot make a socket for"), l.path));
        // The socket file takes the socket's mode when bound: only this user may connect.
        struct stat st;
        if (::fchmod(l.fd, 0600) != 0 || ::bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(l.fd, SOMAXCONN) != 0 || ::lstat(l.path.c_str(), &st) != 0) {
            QString why = systemError(QStringLiteral("cannot listen on"), l.path);
            ::close(l.fd);
            return fail(why);
        }
        l.dev = st.st_dev;
        l.ino = st.st_ino;
        l.notifier = new QSocketNotifier(l.fd, QSocketNotifier::Read, this);
        const int fd = l.fd;
        const CLSID served = l.clsid;
        connect(l.notifier, &QSocketNotifier::activated, this, [this, fd, served] { accept(fd, served); });
        d->listeners.push_back(std::move(l));
    }
    return true;
}

void LocalServerHost::shutdown()
{
    std::vector<std::unique_ptr<local::StartLock>> locks;
    for (const auto& l : d->listeners)
        locks.push_back(std::make_unique<local::StartLock>(local::lockPath(l.clsid), local::kStartTimeout));
    for (auto& l : d->listeners) {
        // Connections not yet taken are refused when the socket closes: their
        // clients retry and start a fresh server.
        l.unlinkOwn();
        l.close();
    }
    d->listeners.clear();
}

int LocalServerHost::retire()
{
    std::vector<std::unique_ptr<local::StartLock>> locks;
    for (const auto& l : d->listeners)
        locks.push_back(std::make_unique<local::StartLock>(local::lockPath(l.clsid), local::kStartTimeout));
    // First nobody new can connect: the name goes, and a client that found it
    // just before is refused by the shut socket instead of joining the queue
    // after it was emptied. Then everyone already queued is taken on.
    for (auto& l : d->listeners) {
        l.notifier->setEnabled(false);
        l.unlinkOwn();
        ::shutdown(l.fd, SHUT_RD);
    }
    for (size_t i = 0; i < d->listeners.size(); ++i) {
        const int fd = d->listeners[i].fd;
        const CLSID served = d->listeners[i].clsid;
        accept(fd, served);
    }
    for (auto& l : d->listeners) l.close();
    d->listeners.clear();
    return clientCount();
}

bool LocalServerHost::isListening() const { return !d->listeners.empty(); }

int LocalServerHost::clientCount() const { return static_cast<int>(d->connections.size()); }

QString LocalServerHost::errorString() const { return d->error; }

void LocalServerHost::accept(int listenFd, const CLSID& served)
{
    // A slot of clientConnected may shut the host down: then the socket is gone.
    while (d->listensOn(listenFd)) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of resources: wait a little rather than spin; the clients stay queued.
                auto it = std::find_if(d->listeners.begin(), d->listeners.end(),
                                       [listenFd](const Private::Listener& l) { return l.fd == listenFd; });
                QSocketNotifier* n = it->notifier;
                n->setEnabled(false);
                QTimer::singleShot(100, n, [this, n] {
                    for (const auto& l : d->listeners)
                        if (l.notifier == n) n->setEnabled(true);
                });
            }
            return;
        }
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        std::span<const ClassInfo> classes = d->classes;
        c->stub = std::make_unique<local::Stub>([classes, served](REFCLSID asked, IUnknown** object) {
            return createThroughFactory(classes, served, asked, object);
        });
        c->reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        std::weak_ptr<Connection> weak = c;
        connect(c->reader, &QSocketNotifier::activated, this, [this, weak] {
            if (auto c = weak.lock()) readFrom(c);
        });
        d->connections.push_back(c);
        emit clientConnected();
    }
}

void LocalServerHost::readFrom(const std::shared_ptr<Connection>& c)
{
    if (c->closed) return;
    // A call that runs a nested event loop may see more bytes arrive: they
    // are kept behind its request, and taken when it returns.
    if (!c->busy) c->makeRoom();
    if (c->tail == c->cap) {
        c->reader->setEnabled(false);  // busy and full: serve() reads on
        return;
    }
    ssize_t n;
    do {
        n = ::recv(c->fd, c->in.get() + c->tail, c->cap - c->tail, 0);
    } while (n < 0 && errno == EINTR);
    bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    if (n > 0) c->tail += static_cast<size_t>(n);
    // Requests that came before the end are answered (a release, typically).
    if (!c->busy) serve(c);
    if (gone) drop(c);
}

void LocalServerHost::serve(const std::shared_ptr<Connection>& c)
{
    if (c->closed || c->busy) return;
    c->busy = true;
    while (c->out.empty() && c->tail - c->head >= 4) {
        uint32_t len = frameLength(c->in.get() + c->head);
        if (len > wire::kMaxFrame) {
            // The peer does not speak this protocol.
            c->busy = false;
            drop(c);
            return;
        }
        if (c->tail - c->head - 4 < len) break;
        bool close = false;
        std::string reply = c->stub->handle(std::string_view(c->in.get() + c->head + 4, len), &close);
        c->head += 4 + size_t(len);
        if (c->closed) break;
        if (!reply.empty()) {
            ssize_t n = sendSome(c->fd, reply.data(), reply.size());
            if (n < 0) {
                c->busy = false;
                drop(c);
                return;
            }
            if (static_cast<size_t>(n) < reply.size()) {
                // The client reads slowly: the rest goes when the socket takes it.
                c->out = std::move(reply);
                c->outDone = static_cast<size_t>(n);
                if (!c->writer) {
                    c->writer = new QSocketNotifier(c->fd, QSocketNotifier::Write, this);
                    std::weak_ptr<Connection> weak = c;
                    connect(c->writer, &QSocketNotifier::activated, this, [this, weak] {
                        if (auto c = weak.lock()) writeTo(c);
                    });
                }
                c->writer->setEnabled(true);
            }
        }
        if (close) {
            c->busy = false;
            drop(c);
            return;
        }
    }
    if (c->head == c->tail) c->head = c->tail = 0;
    c->busy = false;
    if (c->closed) {
        drop(c);
        return;
    }
    c->reader->setEnabled(c->out.empty());
}

void LocalServerHost::writeTo(const std::shared_ptr<Connection>& c)
{
    if (c->closed || c->out.empty()) return;
    ssize_t n = sendSome(c->fd, c->out.data() + c->outDone, c->out.size() - c->outDone);
    if (n < 0) {
        drop(c);
        return;
    }
    c->outDone += static_cast<size_t>(n);
    if (c->outDone < c->out.size()) return;
    c->out = std::string();
    c->outDone = 0;
    c->writer->setEnabled(false);
    c->reader->setEnabled(true);
    // Requests that came while the reply waited.
    serve(c);
}

void LocalServerHost::drop(const std::shared_ptr<Connection>& c)
{
    if (!c->closed) {
        c->closed = true;
        std::erase(d->connections, c);
        if (c->reader) c->reader->setEnabled(false);
        if (c->writer) c->writer->setEnabled(false);
        if (!c->busy) c->closeSocket();
        if (d->connections.empty()) {
            // Release the object before telling the program, which may quit.
            if (!c->busy) c->stub->reset();
            emit lastClientGone();
        }
    }
    if (!c->busy && c->stub->hasObject()) c->stub->reset();
    if (!c->busy) c->closeSocket();
}

}  // namespace zv
