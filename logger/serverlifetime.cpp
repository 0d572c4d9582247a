/*
 * Decides when the logger server may exit. A single-shot timer runs only while nothing holds the
 * server, and its timeout emits idle. Each setter records its state and restarts the countdown
 * only on a change from busy to free.
 */
#include "serverlifetime.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace zv::logger {

std::chrono::milliseconds exitDelayFromEnvironment()
{
    const char* text = std::getenv("ZV_LOGGER_EXIT_DELAY_MS");
    if (!text || !*text) return kDefaultExitDelay;
    long ms = -1;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), ms);
    // Trailing text such as "50ms", negative values and anything above one hour fall back to the
    // default.
    if (ec != std::errc() || *end != '\0' || ms < 0 || ms > 3600000) return kDefaultExitDelay;
    return std::chrono::milliseconds(ms);
}

CServerLifetime::CServerLifetime(std::chrono::milliseconds delay, QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!busy()) emit idle();
    });
}

void CServerLifetime::setClients(int count)
{
    bool was = busy();
    // Negative counts are clamped to zero.
    clients_ = count < 0 ? 0 : count;
    changed(was);
}

void CServerLifetime::setWindowOpen(bool open)
{
    bool was = busy();
    windowOpen_ = open;
    changed(was);
}

void CServerLifetime::start()
{
    if (!busy()) timer_.start();
}

void CServerLifetime::changed(bool wasBusy)
{
    // A change from one free state to another leaves a running countdown alone instead of
    // restarting it.
    if (busy())
        timer_.stop();
    else if (wasBusy)
        timer_.start();  // the last holder let go: count from now
}

}  // namespace zv::logger
