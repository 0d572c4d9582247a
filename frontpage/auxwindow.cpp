#include "auxwindow.h"

#include <charconv>

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/paths/paths.h"
#include "workspacehost.h"

namespace zv::frontpage {

namespace {

constexpr int kWizardHandover = 0x041D - 0x0400;  // WM_USER+29
constexpr int kRefreshRequest = 0x801F - 0x8000;  // WM_APP+31

}  // namespace

CAuxWindow::CAuxWindow(int interval, IWorkspaceHost* callback) : interval_(interval), callback_(callback)
{
    timer_.setInterval(interval_);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (callback_) callback_->OnTimer();
    });
}

CAuxWindow::~CAuxWindow()
{
    timer_.stop();
    if (server_) server_->close();
}

QString CAuxWindow::socketPath() const
{
    return QString::fromStdString((zv::paths::runtimeDir() / "_zorvane_aux").string());
}

bool CAuxWindow::Create()
{
    timer_.start();
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QString path = socketPath();
    QLocalServer::removeServer(path);
    // Without the socket the add-in still works; only the wizard cannot reach it.
    if (!server_->listen(path)) return true;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] { onReadable(s); });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

void CAuxWindow::onReadable(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(64);
        std::string answer = handle(line.trimmed().toStdString());
        socket->write(QByteArray::fromStdString(answer + "\n"));
    }
    if (socket->bytesAvailable() > 64) socket->abort();  // no line this long is ours
}

std::string CAuxWindow::handle(const std::string& line)
{
    int message = 0;
    long long value = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    auto r1 = std::from_chars(p, end, message);
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ' ') return "0";
    auto r2 = std::from_chars(r1.ptr + 1, end, value);
    if (r2.ec != std::errc() || r2.ptr != end || value < 0 || value > 0xFFFF || !callback_) return "0";
    if (message == kWizardHandover) return callback_->OnWizardHandover(static_cast<uint16_t>(value)) ? "1" : "0";
    if (message == kRefreshRequest) {
        callback_->RequestRefresh(static_cast<LONG>(value));
        return "0";
    }
    return "0";
}

}  // namespace zv::frontpage
