#pragma once
// A bound on every ODBC call that waits for the database server. The query
// and login time-outs let the server or the driver end a wait with its own text;
// a server that stops answering altogether (a stopped process, a machine gone, a
// server that takes the connection and never greets) cannot say anything, and a
// driver blocked on its socket, or deaf to the time-out, never returns. So a
// call that waits longer than its time-out and a grace has its connection's
// socket shut down: the driver returns at once with its own text for a lost
// connection, and the connection stays unusable until it is opened again.
//
// The socket is the connection's own, noted as its connect returned: the one
// stream socket the connect added while no other connect ran (a connect still
// running alone is looked at the same way when its own bound passes), else the
// one whose local port the server names as the session's client port; the
// connection's record holds a descriptor of its own for it. Nothing is read of
// the waiting thread, so a sandbox that hides what another thread waits on
// changes nothing, and connects never wait on each other. Where no socket is
// known (a driver with several sockets, a local socket whose connect
// overlapped another), the socket the guarded thread is blocked on is read from
// the kernel at that moment. Guarding a call costs a clock read and a few atomic stores on the
// caller's thread, no allocation and no wake-up.

#include <functional>
#include <string>

#include "platform/oledb/odbcheaders.h"

namespace zv::odbc {

// How much longer than the query or login time-out a call may wait before its
// connection is given up for a server that no longer answers.
inline constexpr int kServerSilenceGraceSeconds = 5;

struct Connection;

// Connects through connect (SQLConnect or SQLDriverConnect on the connection's
// handle), bounded by the login time-out set on it (none when it is 0) and the
// grace: a driver that ignores the time-out is ended all the same. Once connect
// succeeds, the connection is connected and its socket noted. Answers connect's
// result.
SQLRETURN connectNoted(Connection& connection, const std::function<SQLRETURN()>& connect);

// Where neither the connection's socket is known nor the kernel shows what a call waits on (a
// sandbox that refuses process_vm_readv), the watchdog cannot end it: the log says so once, and
// so do the next diagnostics of the thread whose call it was (takeUnboundedWait answers true
// once, until the thread's next guard).
std::string unboundedWaitText();
bool takeUnboundedWait();

// While one lives, the calls it guards on this thread may wait for the server of
// the connection (none when null or not connected) for the query time-out and the
// grace; after that the connection's socket is shut down. Guards nest: the outer
// bound holds.
class ServerWait {
public:
    explicit ServerWait(const Connection* connection);
    // A bound of its own, from now, for a connect under way.
    explicit ServerWait(int seconds);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

private:
    void arm(int seconds, int socket);
    bool armed_ = false;
    long long deadline_ = 0;
    long long previous_ = 0;
    int previousSocket_ = -1;
};

}  // namespace zv::odbc
