#pragma once
// A bound on every ODBC call that waits for the database server. The query
// and login time-outs let the server or the driver end a wait with its own text;
// a server that stops answering altogether (a stopped process, a machine gone, a
// server that takes the connection and never greets) cannot say anything, and a
// driver blocked on its socket, or deaf to the time-out, never returns. So a
// call that waits longer than its time-out and a grace has the socket its thread
// is blocked on shut down: the driver returns at once with its own text for a
// lost connection, and the connection stays unusable until it is opened again.
//
// The socket is the one the guarded thread waits on at that moment, read from
// the kernel, so it is known for sure without noting anything at connect time:
// connects never wait on each other, and guarding a call costs a clock read and
// three atomic stores on the caller's thread, no allocation and no wake-up.

#include <functional>
#include <string>

#include "platform/oledb/odbcheaders.h"

namespace zv::odbc {

// How much longer than the query or login time-out a call may wait before its
// connection is given up for a server that no longer answers.
inline constexpr int kServerSilenceGraceSeconds = 5;

// Connects through connect (SQLConnect or SQLDriverConnect on dbc), bounded by
// the login time-out set on dbc (none when it is 0) and the grace: a driver that
// ignores the time-out is ended all the same. Answers connect's result.
SQLRETURN connectNoted(SQLHDBC dbc, const std::function<SQLRETURN()>& connect);

// Where the kernel hides what a call waits on (a sandbox that refuses process_vm_readv),
// the watchdog cannot end it: the log says so once, and so do the next diagnostics of the
// thread whose call it was (takeUnboundedWait answers true once, until the thread's next guard).
std::string unboundedWaitText();
bool takeUnboundedWait();

// While one lives, the calls it guards on this thread may wait for the server of
// dbc (none when null) for the query time-out and the grace; after that the
// socket the thread waits on is shut down. Guards nest: the outer bound holds.
class ServerWait {
public:
    explicit ServerWait(SQLHDBC dbc);
    // A bound of its own, from now.
    explicit ServerWait(int seconds);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

private:
    void arm(int seconds);
    bool armed_ = false;
    long long previous_ = 0;
};

}  // namespace zv::odbc
