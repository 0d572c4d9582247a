#pragma once
// A bound on every ODBC call that waits for the database server. The query
// time-out lets the server end a wait with its own text; a server that stops
// answering altogether (a stopped process, a machine gone) cannot say anything,
// and a driver blocked on its socket never returns. So every connect notes the
// socket the driver opened, and a call that waits longer than the query
// time-out and a grace shuts that socket down: the driver returns at once with
// its own text for a lost connection, and the connection stays unusable until
// it is opened again.

#include <functional>

#include "platform/oledb/odbcheaders.h"

namespace zv::odbc {

// How much longer than the query time-out a call may wait before its
// connection is given up for a server that no longer answers.
inline constexpr int kServerSilenceGraceSeconds = 5;

// Connects through connect (SQLConnect or SQLDriverConnect on dbc) and notes
// the socket it opened; answers connect's result. Connects are made one at a
// time so that each one's socket is told apart.
SQLRETURN connectNoted(SQLHDBC dbc, const std::function<SQLRETURN()>& connect);
// Forgets the socket of dbc; called before the connection is closed.
void forgetConnection(SQLHDBC dbc);

// While one lives, the call it guards may wait for the server of dbc for the
// query time-out and the grace; after that the connection's socket is shut down.
class ServerWait {
public:
    explicit ServerWait(SQLHDBC dbc);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

private:
    unsigned long id_ = 0;
};

}  // namespace zv::odbc
