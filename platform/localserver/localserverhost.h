#pragma once
// The host of a local server program: listens on the socket of each of its
// classes, creates an object through the class factory for every client that
// asks, and runs each call synchronously on the main thread. One connection is
// one reference; the program decides what to do when the last one goes
// (lastClientGone), typically shutdown() and quit after a delay.
//
//   int main(int argc, char** argv)
//   {
//       auto cl = zv::LocalServerHost::processCommandLine(argc, argv, kClasses);
//       if (cl.start == zv::LocalServerHost::Start::Exit) return cl.exitCode;
//       QApplication app(argc, argv);
//       zv::LocalServerHost host(kClasses);
//       if (!host.listen(cl.embedding)) return 0;  // another server already serves
//       ...
//   }

#include <memory>
#include <span>
#include <string>

#include <QObject>
#include <QString>

#include "platform/com/module.h"

namespace zv {

// An interface whose proxy/stub class the program registers with its classes.
struct InterfaceRegistration {
    IID iid;
    const char* name;
    CLSID proxyStub;
};

struct LocalServerRegistration {
    std::string serverPath;                             // empty: this program
    std::span<const InterfaceRegistration> interfaces;  // written by RegServer, removed by UnregServer
};

class LocalServerHost : public QObject {
    Q_OBJECT

public:
    enum class Start { Serve, Exit };
    struct CommandLine {
        Start start = Start::Serve;
        bool embedding = false;  // started by an activating client (-Embedding)
        int exitCode = 0;        // for Start::Exit
    };
    // "-RegServer" / "/RegServer" (any case) registers the classes with this
    // program as LocalServer32 and answers Exit; "-UnregServer" removes them;
    // "-Embedding" marks a start by activation. Needs no Qt: call it before the
    // application object exists, so that registration works without a display.
    static CommandLine processCommandLine(int argc, char** argv, std::span<const ClassInfo> classes,
                                          const LocalServerRegistration& registration = {});

    explicit LocalServerHost(std::span<const ClassInfo> classes, QObject* parent = nullptr);
    ~LocalServerHost() override;

    // Listens on every class's socket. embedding: started by a client, which
    // holds the start lock while it waits. False (with errorString) when another
    // server already serves a class or a socket cannot be made.
    bool listen(bool embedding);
    // Under the start lock: stops listening and removes the sockets, so that a
    // client arriving later starts a fresh server instead of reaching this one.
    // Connections already open stay until their clients close them.
    void shutdown();
    // Like shutdown(), but every client that has already connected, its
    // connection still queued in the socket's backlog included, is taken on and
    // served rather than refused. Answers the number of clients still connected:
    // 0 means the program may end now; else it ends when lastClientGone comes.
    int retire();

    bool isListening() const;
    int clientCount() const;
    QString errorString() const;

signals:
    void clientConnected();
    void lastClientGone();

private:
    struct Private;
    struct Connection;
    void accept(int listenFd, const CLSID& served);
    void readFrom(const std::shared_ptr<Connection>& c);
    void writeTo(const std::shared_ptr<Connection>& c);
    void serve(const std::shared_ptr<Connection>& c);
    void drop(const std::shared_ptr<Connection>& c);
    std::unique_ptr<Private> d;
};

}  // namespace zv
