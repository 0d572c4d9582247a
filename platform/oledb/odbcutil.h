#pragma once
// Small helpers around the ODBC driver manager (unixODBC) shared by the
// provider over ODBC and the components that call ODBC themselves: reading
// diagnostics, escaping catalog search patterns, and the ODBC SQL types as
// OLE DB type indicators. Narrow strings are UTF-8.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oledb/errorrecords.h"
#include "platform/oledb/initstring.h"
#include "platform/oledb/odbcheaders.h"
#include "platform/oledb/oledbtypes.h"

namespace zv::odbc {

// How long a connect attempt may block its caller when the caller set no
// login time-out: a server that takes the connection and never answers must
// not hold the IDE for good.
inline constexpr int kDefaultLoginTimeoutSeconds = 5;
// How long one statement or catalog call may wait for the server (a lock held
// by another session, a long query) before the driver gives up with its text.
inline constexpr int kDefaultQueryTimeoutSeconds = 5;

// One connection of the program to a data source (ZVDB's own ODBC connects and the OLE DB
// provider's alike): its handles, shared by the objects that use them, and what was noted of it
// as its connect returned (zv::odbc::connectNoted). Ended by close or its destruction, which
// disconnects and frees the handles for all of its users at once.
struct Connection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    std::string patternEscape;  // the driver's search-pattern escape
    // A descriptor of its own for the socket through which the driver talks to the server (-1: not
    // known): the one stream socket its connect added while no other connect ran, else the one
    // whose local port the server names as the session's client port. A wait of the connection
    // past its bound is ended by shutting it down (zv::odbc::ServerWait); being the record's own,
    // the number is never another's until close ends it, whatever the driver closes meanwhile.
    int socket = -1;
    // How long the SQLite driver waits for a lock, as the connection string set it (0: not known,
    // and an empty listing is then always checked by asking the database).
    std::chrono::milliseconds lockWait{0};

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }
    void close();
};

// Allocates a statement handle on dbc that carries the default query time-out;
// every statement and catalog call of the program is made on one.
SQLRETURN allocStatement(SQLHDBC dbc, SQLHSTMT* stmt);
// Reads past every result the statement on stmt still holds after the one it is at (a
// batch's later statements, a procedure's), so that its connection takes the next statement:
// a driver may keep the connection busy with results nobody read. Waits for the server under
// the connection's bound. SQL_SUCCESS, or SQL_ERROR with the diagnostics of the first result
// that failed on stmt (the server runs no statement of a batch after a failed one).
SQLRETURN discardResults(SQLHSTMT stmt, const Connection& connection);
// Frees a statement handle (none when null), once every result it holds is discarded while its
// connection is connected (null: it is not); stmt ends null. Every statement handle of the
// program is freed here.
void freeStatement(SQLHSTMT* stmt, const Connection* connection);
// The TCP port of the session's client end as its server sees it (PostgreSQL and MariaDB/MySQL
// are asked); nullopt where the server names none (a Unix-domain socket) or is not asked.
std::optional<int> sessionClientPort(const Connection& connection);
// Bounds the server's own waits on a new connection for the databases whose
// drivers ignore the query time-out (MySQL and MariaDB wait for locks; the
// PostgreSQL driver's catalog calls do), by session settings of about the same
// length. Failures are ignored: the settings only bound waits.
void boundSessionWaits(const Connection& connection);
// The SQLite driver waits for a lock that another connection holds (its connect
// too) for its own busy time-out, its Timeout attribute in milliseconds, which
// is minutes unless set and is deaf to the query time-out. Adds the default
// bound to the pairs of a connection string for that driver (named by DRIVER,
// or by the data source DSN names) that sets none; answers whether it did. With
// wait, says how long the string has that driver wait (the bound, or its own
// Timeout when that is a number of milliseconds; 0 when not known or another driver).
bool boundSqliteWaits(std::vector<zv::oledb::KeyValue>& pairs, std::chrono::milliseconds* wait = nullptr);
// The MariaDB and MySQL drivers ignore the login time-out: a server that takes the
// connection and never greets holds their connect as long as their own CONN_TIMEOUT
// (seconds) says, for good unless set, and a server silent in a statement holds it as long
// as READ_TIMEOUT and WRITE_TIMEOUT say. Adds seconds for the connect and the query time-out
// and the grace for reads and writes (none of them when seconds is 0, a connect asked to
// wait as long as the server does) to the pairs of a connection string for those drivers,
// each that neither they nor the data source DSN names set; answers whether it added one.
bool boundMySqlConnect(std::vector<zv::oledb::KeyValue>& pairs, int seconds);

// What a catalog call listed, as its message names it.
enum class CatalogListed {
    TablesAndViews,  // no type asked for
    Tables,
    Views,
    OtherTables,  // a type the file has no objects of (system tables, synonyms)
    Columns,
    PrimaryKeys,
    Procedures,
    ProcedureParameters,
    Catalogs,
    Schemata
};
// A table listing of the type asked for ("" none, else "TABLE", "VIEW", ...).
CatalogListed tablesOfType(std::string_view type);

// The SQLite driver answers a catalog call that could not read the catalog (another
// connection held the database locked, a file that is no database) with no rows and no
// diagnostic, as if the database were empty, also when it waited for a lock that went away.
// After a catalog call on the connection that gave no rows and waited out the whole lock wait the program
// sets, or the longer one its connection string sets, the text says the database is locked; after any other, however
// fast, the database is asked by a statement on the same connection: when it fails, the driver's text says why the
// listing could not be read; when it counts no object the listing would show (the tables and views of sqlite_master,
// only table's when given), the empty answer stands (""); when it counts some, the listing ended early and the text
// says so. "" for other drivers, which report their failures themselves.
std::string emptyCatalogFailure(const Connection& connection, std::chrono::steady_clock::duration callTook,
                                CatalogListed listed, const std::optional<std::string>& table = std::nullopt);

// Why a data source name, user and password cannot be passed to SQLConnect as
// themselves (a null character, a name longer than ODBC allows); "" when they can.
std::string connectArgumentsProblem(std::string_view dsn, std::string_view user, std::string_view password);

// The shipped drivers, each of which reads a connection string its own way.
enum class DriverKind { Sqlite, PostgreSql, MariaDb, Other };
// The driver a connection string's pairs reach: the one DRIVER names, else the
// Driver of the data source DSN names (a driver's name or its library's path).
DriverKind driverOf(const std::vector<zv::oledb::KeyValue>& pairs);
// The pairs as a connection string that the driver of kind reads back as the
// same pairs; nullopt, with a message naming the key (never the value, which
// may be a password), when a value cannot be written so that it stays itself.
std::optional<std::string> formatForDriver(const std::vector<zv::oledb::KeyValue>& pairs, DriverKind kind,
                                           std::string* error);

struct Diagnostic {
    std::string sqlState;
    SQLINTEGER nativeError = 0;
    std::string message;
};

// Every diagnostic record of a handle, in order.
std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
// The message of the first record; "" when there is none.
std::string firstMessage(SQLSMALLINT handleType, SQLHANDLE handle);
// The records as OLE DB error records with the given code and source.
std::vector<zv::oledb::ErrorRecord> errorRecords(SQLSMALLINT handleType, SQLHANDLE handle, HRESULT code,
                                                 const std::string& source);

// A catalog function's pattern argument that matches exactly name: "_", "%"
// and the escape itself are preceded by the driver's search-pattern escape
// (SQL_SEARCH_PATTERN_ESCAPE). Without an escape the name is returned as it is.
std::string escapeSearchPattern(std::string_view name, std::string_view escape);
// The driver's escape, asked once per connection handle.
std::string searchPatternEscape(SQLHDBC dbc);

// The OLE DB type of an ODBC SQL type, with the column flags it implies
// (DBCOLUMNFLAGS_ISLONG for the long text and binary types).
DBTYPE dbTypeOfSqlType(SQLSMALLINT sqlType, DBCOLUMNFLAGS* flags = nullptr);
bool isCharacterSqlType(SQLSMALLINT sqlType);
bool isNumericSqlType(SQLSMALLINT sqlType);
bool isDateTimeSqlType(SQLSMALLINT sqlType);

// Reads one column of the current row with SQLGetData as text (nullopt: NULL
// or unreadable). Long values are read in pieces up to maxBytes.
std::optional<std::string> getText(SQLHSTMT stmt, SQLUSMALLINT column, size_t maxBytes = 1 << 20);
std::optional<int64_t> getInteger(SQLHSTMT stmt, SQLUSMALLINT column);

// SQLGetInfo for a text answer; "" when the driver gives none.
std::string infoText(SQLHDBC dbc, SQLUSMALLINT infoType);
// The connection's current catalog where the driver names tables by catalog,
// else "": catalog calls restricted to it list the connection's own database,
// not every database the account can see.
std::string currentCatalog(SQLHDBC dbc);
// Whether a row of a catalog function asked for catalog wanted belongs to
// another one: some drivers read the catalog argument as a pattern, so that
// "shop_1" also finds "shopx1". A row naming no catalog is the one asked for;
// letter case does not count, as servers that store names in one case read them.
bool otherCatalog(std::string_view rowCatalog, std::string_view wanted);

}  // namespace zv::odbc
