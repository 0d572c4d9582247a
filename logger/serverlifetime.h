#pragma once
// When the logger process ends: a while after the last client let go, and
// never while a client is connected or the log window is open.

#include <chrono>

#include <QObject>
#include <QTimer>

namespace zv::logger {

inline constexpr std::chrono::milliseconds kDefaultExitDelay{5000};

// ZV_LOGGER_EXIT_DELAY_MS when set to a number of milliseconds (tests shorten
// the wait), else kDefaultExitDelay.
std::chrono::milliseconds exitDelayFromEnvironment();

class CServerLifetime : public QObject {
    Q_OBJECT

public:
    explicit CServerLifetime(std::chrono::milliseconds delay, QObject* parent = nullptr);

    void setClients(int count);
    void setWindowOpen(bool open);
    bool busy() const { return clients_ > 0 || windowOpen_; }

    // Starts the countdown, so that a server nobody reaches does not stay.
    void start();

signals:
    // The delay passed with nothing holding the server.
    void idle();

private:
    void changed(bool wasBusy);

    QTimer timer_;
    int clients_ = 0;
    bool windowOpen_ = false;
};

}  // namespace zv::logger
