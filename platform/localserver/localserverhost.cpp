#include "platform/localserver/localserverhost.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "platform/com/localclient.h"
#include "platform/com/localstub.h"
#include "platform/com/localwire.h"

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

HRESULT createThroughFactory(std::span<const ClassInfo> classes, REFCLSID served, REFCLSID asked,
                             IUnknown** object)
{
    *object = nullptr;
    // A socket serves one class.
    if (asked != served) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    HRESULT hr = moduleGetClassObject(classes, asked, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object));
}

}  // namespace

struct LocalServerHost::Connection {
    QLocalSocket* socket = nullptr;
    std::unique_ptr<local::Stub> stub;
    std::string buffer;
    bool busy = false;    // a call is running (perhaps in a nested event loop)
    bool closed = false;  // dropped; resources go when the running call returns
};

struct LocalServerHost::Private {
    std::span<const ClassInfo> classes;
    struct Listener {
        CLSID clsid;
        fs::path path;
        QLocalServer* server = nullptr;
    };
    std::vector<Listener> listeners;
    std::vector<std::shared_ptr<Connection>> connections;
    QString error;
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
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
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
        lock.emplace(local::lockPath(info.clsid),
                     embedding ? std::chrono::milliseconds(0) : local::kStartTimeout);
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
        ::unlink(l.path.c_str());
        l.server = new QLocalServer(this);
        l.server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!l.server->listen(QString::fromStdString(l.path.string()))) {
            QString why = l.server->errorString();
            delete l.server;
            return fail(why);
        }
        int index = static_cast<int>(d->listeners.size());
        connect(l.server, &QLocalServer::newConnection, this, [this, index] { accept(index); });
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
        // Connections not yet taken are refused: their clients retry and start a fresh server.
        while (l.server->hasPendingConnections()) {
            QLocalSocket* s = l.server->nextPendingConnection();
            s->abort();
            delete s;
        }
        l.server->close();
        ::unlink(l.path.c_str());
        delete l.server;
    }
    d->listeners.clear();
}

int LocalServerHost::retire()
{
    std::vector<std::unique_ptr<local::StartLock>> locks;
    for (const auto& l : d->listeners)
        locks.push_back(std::make_unique<local::StartLock>(local::lockPath(l.clsid), local::kStartTimeout));
    for (size_t i = 0; i < d->listeners.size(); ++i) {
        Private::Listener& l = d->listeners[i];
        // First nobody new can connect; then everyone already queued is accepted.
        ::unlink(l.path.c_str());
        bool timedOut = false;
        while (l.server->isListening() && !timedOut) l.server->waitForNewConnection(0, &timedOut);
        accept(static_cast<int>(i));
        l.server->close();
        delete l.server;
    }
    d->listeners.clear();
    return clientCount();
}

bool LocalServerHost::isListening() const
{
    return !d->listeners.empty();
}

int LocalServerHost::clientCount() const
{
    return static_cast<int>(d->connections.size());
}

QString LocalServerHost::errorString() const
{
    return d->error;
}

void LocalServerHost::accept(int serverIndex)
{
    if (serverIndex >= static_cast<int>(d->listeners.size())) return;
    const Private::Listener& l = d->listeners[serverIndex];
    while (l.server->hasPendingConnections()) {
        auto c = std::make_shared<Connection>();
        c->socket = l.server->nextPendingConnection();
        c->socket->setParent(nullptr);
        CLSID served = l.clsid;
        std::span<const ClassInfo> classes = d->classes;
        c->stub = std::make_unique<local::Stub>([classes, served](REFCLSID asked, IUnknown** object) {
            return createThroughFactory(classes, served, asked, object);
        });
        std::weak_ptr<Connection> weak = c;
        connect(c->socket, &QLocalSocket::readyRead, this, [this, weak] {
            if (auto c = weak.lock()) readFrom(c);
        });
        connect(c->socket, &QLocalSocket::disconnected, this, [this, weak] {
            if (auto c = weak.lock()) drop(c);
        });
        d->connections.push_back(c);
        emit clientConnected();
        // Bytes may have arrived before the signals were connected.
        if (c->socket->bytesAvailable() > 0) readFrom(c);
        if (!c->closed && c->socket->state() != QLocalSocket::ConnectedState) drop(c);
    }
}

void LocalServerHost::readFrom(const std::shared_ptr<Connection>& c)
{
    if (c->closed) return;
    QByteArray data = c->socket->readAll();
    c->buffer.append(data.constData(), static_cast<size_t>(data.size()));
    // A call that runs a nested event loop may see more bytes arrive; the outer
    // loop below takes them when the call returns.
    if (c->busy) return;
    c->busy = true;
    for (;;) {
        std::string payload;
        bool bad = false;
        if (!wire::takeFrame(c->buffer, &payload, &bad)) {
            if (bad) {
                c->busy = false;
                drop(c);
                return;
            }
            break;
        }
        bool close = false;
        std::string reply = c->stub->handle(payload, &close);
        if (c->closed) break;
        if (!reply.empty()) {
            c->socket->write(reply.data(), static_cast<qint64>(reply.size()));
            c->socket->flush();
        }
        if (close) {
            c->busy = false;
            drop(c);
            return;
        }
    }
    c->busy = false;
    if (c->closed) drop(c);
}

void LocalServerHost::drop(const std::shared_ptr<Connection>& c)
{
    if (!c->closed) {
        c->closed = true;
        std::erase(d->connections, c);
        c->socket->disconnect(this);
        if (!c->busy) c->socket->abort();
        if (d->connections.empty()) {
            // Release the object before telling the program, which may quit.
            if (!c->busy) c->stub->reset();
            emit lastClientGone();
        }
    }
    if (!c->busy && c->stub->hasObject()) c->stub->reset();
    if (!c->busy && c->socket) {
        c->socket->deleteLater();
        c->socket = nullptr;
    }
}

}  // namespace zv
