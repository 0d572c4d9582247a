#pragma once
// The add-in's hidden helper: its 100-millisecond timer, and the per-user local
// socket "_zorvane_aux" through which the web wizard hands a new web over
// ("29 <crc>": answered "1" when handled, "0" when not) or asks for a refresh
// ("31 <n>"). The socket lives in the user's private runtime folder.

#include <QObject>
#include <QTimer>

class QLocalServer;
class QLocalSocket;

namespace zv::frontpage {

class IWorkspaceHost;

class CAuxWindow : public QObject {
    Q_OBJECT

public:
    CAuxWindow(int interval, IWorkspaceHost* callback);
    ~CAuxWindow() override;
    bool Create();
    QString socketPath() const;

    // One request line; the answer to send back (untrusted input: strict parsing).
    std::string handle(const std::string& line);

private:
    void onReadable(QLocalSocket* socket);

    int interval_;
    IWorkspaceHost* callback_;
    QTimer timer_;
    QLocalServer* server_ = nullptr;
};

}  // namespace zv::frontpage
