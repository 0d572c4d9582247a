#include "platform/oledb/odbcutil.h"
#include "platform/oledb/serverwait.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/text/text.h"

namespace zv::odbc {

namespace {

std::string profileText(const std::string& section, const char* key, const char* file)
{
    char buf[1024] = {};
    SQLGetPrivateProfileString(section.c_str(), key, "", buf, sizeof buf, file);
    return std::string(buf, strnlen(buf, sizeof buf));
}

std::string lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<Diagnostic> out;
    if (!handle) return out;
    for (SQLSMALLINT rec = 1; rec < 64; ++rec) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::string message(1024, '\0');
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, rec, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                          static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.assign(static_cast<size_t>(length) + 1, '\0');
            rc = SQLGetDiagRec(handleType, handle, rec, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        message.resize(std::strlen(message.c_str()));
        out.push_back({reinterpret_cast<const char*>(state), native, std::move(message)});
    }
    // A call that waited past its bound because the wait could not be seen says so beside the driver's text.
    if (takeUnboundedWait()) {
        if (out.empty())
            out.push_back({"HYT00", 0, unboundedWaitText()});
        else
            out.front().message += " " + unboundedWaitText();
    }
    return out;
}

std::string firstMessage(SQLSMALLINT handleType, SQLHANDLE handle)
{
    auto d = diagnostics(handleType, handle);
    return d.empty() ? std::string() : d.front().message;
}

std::vector<zv::oledb::ErrorRecord> errorRecords(SQLSMALLINT handleType, SQLHANDLE handle, HRESULT code,
                                                 const std::string& source)
{
    std::vector<zv::oledb::ErrorRecord> out;
    for (auto& d : diagnostics(handleType, handle)) out.push_back({code, d.message, source, d.sqlState, d.nativeError});
    return out;
}

void Connection::close()
{
    if (dbc) {
        if (connected) SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    dbc = SQL_NULL_HDBC;
    env = SQL_NULL_HENV;
    connected = false;
    if (socket >= 0) ::close(socket);
    socket = -1;
}

SQLRETURN discardResults(SQLHSTMT stmt, const Connection& connection)
{
    // A driver that never says the results are done is not followed for good.
    constexpr int kMostResults = 1 << 16;
    for (int i = 0; stmt && i < kMostResults; ++i) {
        SQLRETURN rc;
        {
            ServerWait wait(&connection);
            rc = SQLMoreResults(stmt);
        }
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return SQL_ERROR;
    }
    return SQL_SUCCESS;
}

void freeStatement(SQLHSTMT* stmt, const Connection* connection)
{
    if (!*stmt) return;
    if (connection && connection->connected) discardResults(*stmt, *connection);
    SQLFreeHandle(SQL_HANDLE_STMT, *stmt);
    *stmt = SQL_NULL_HSTMT;
}

SQLRETURN allocStatement(SQLHDBC dbc, SQLHSTMT* stmt)
{
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, stmt);
    if (SQL_SUCCEEDED(rc))
        SQLSetStmtAttr(*stmt, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kDefaultQueryTimeoutSeconds)), 0);
    return rc;
}

std::optional<int> sessionClientPort(const Connection& connection)
{
    const std::string dbms = lowered(infoText(connection.dbc, SQL_DBMS_NAME));
    const bool mysql = dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos;
    std::string sql;
    if (dbms.find("postgresql") != std::string::npos)
        sql = "select inet_client_port()";
    else if (mysql)
        // The host column says "address:port" for a TCP client, a bare name for a local socket.
        sql = "select host from information_schema.processlist where id = connection_id()";
    else
        return std::nullopt;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(allocStatement(connection.dbc, &stmt))) return std::nullopt;
    char text[300] = {};
    SQLLEN length = 0;
    SQLRETURN rc;
    {
        ServerWait wait(&connection);
        rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        if (SQL_SUCCEEDED(rc)) rc = SQLFetch(stmt);
        if (SQL_SUCCEEDED(rc)) rc = SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof text, &length);
    }
    freeStatement(&stmt, &connection);
    if (!SQL_SUCCEEDED(rc) || length == SQL_NULL_DATA || length <= 0) return std::nullopt;
    std::string_view answer(text, strnlen(text, sizeof text));
    if (mysql) {
        const size_t colon = answer.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        answer.remove_prefix(colon + 1);
    }
    int port = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), port);
    if (error != std::errc() || end != answer.data() + answer.size() || port <= 0 || port > 65535) return std::nullopt;
    return port;
}

void boundSessionWaits(const Connection& connection)
{
    std::string dbms = infoText(connection.dbc, SQL_DBMS_NAME);
    for (char& c : dbms) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string seconds = std::to_string(kDefaultQueryTimeoutSeconds);
    std::vector<std::string> settings;
    if (dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos)
        settings = {"SET SESSION lock_wait_timeout = " + seconds, "SET SESSION innodb_lock_wait_timeout = " + seconds,
                    // MariaDB only; MySQL refuses it and keeps the two above.
                    "SET SESSION max_statement_time = " + seconds};
    // PostgreSQL's driver runs its catalog calls without the statement's time-out, and a
    // column listing waits for a table another session holds locked. A lock wait a little
    // longer than the time-out ends those with the server's text; a statement still ends
    // by its own time-out first.
    else if (dbms.find("postgresql") != std::string::npos)
        settings = {"SET lock_timeout = " + std::to_string(kDefaultQueryTimeoutSeconds * 1000 + 500)};
    for (auto& sql : settings) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(allocStatement(connection.dbc, &stmt))) return;
        {
            ServerWait wait(&connection);
            SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
        }
        freeStatement(&stmt, &connection);
    }
}

bool boundSqliteWaits(std::vector<zv::oledb::KeyValue>& pairs, std::chrono::milliseconds* wait)
{
    if (wait) *wait = std::chrono::milliseconds(0);
    if (driverOf(pairs) != DriverKind::Sqlite) return false;
    if (const std::string* own = zv::oledb::findValue(pairs, "Timeout")) {
        // Known only as plain decimal digits: a sign, an exponent or blanks the driver may read
        // otherwise, and then the wait is unknown (0).
        long long ms = 0;
        const bool digits = !own->empty() && own->find_first_not_of("0123456789") == std::string::npos;
        const auto [end, error] = std::from_chars(own->data(), own->data() + own->size(), ms);
        if (wait && digits && error == std::errc() && end == own->data() + own->size() && ms > 0)
            *wait = std::chrono::milliseconds(ms);
        return false;
    }
    pairs.push_back({"Timeout", std::to_string(kDefaultQueryTimeoutSeconds * 1000)});
    if (wait) *wait = std::chrono::seconds(kDefaultQueryTimeoutSeconds);
    return true;
}

bool boundMySqlConnect(std::vector<zv::oledb::KeyValue>& pairs, int seconds)
{
    if (seconds <= 0 || driverOf(pairs) != DriverKind::MariaDb) return false;
    const std::string* dsn = zv::oledb::findValue(pairs, "DSN");
    // What the string or the data source sets itself stays.
    auto unset = [&](const char* key) {
        return !zv::oledb::findValue(pairs, key) && (!dsn || profileText(*dsn, key, "ODBC.INI").empty());
    };
    // A statement's read or write waits as long as its time-out and the grace, as the watchdog lets it.
    const std::string statement = std::to_string(kDefaultQueryTimeoutSeconds + kServerSilenceGraceSeconds);
    std::vector<zv::oledb::KeyValue> bounds;
    for (auto [key, value] : {std::pair<const char*, std::string>{"CONN_TIMEOUT", std::to_string(seconds)},
                              {"READ_TIMEOUT", statement},
                              {"WRITE_TIMEOUT", statement}})
        if (unset(key)) bounds.push_back({key, value});
    pairs.insert(pairs.end(), bounds.begin(), bounds.end());
    return !bounds.empty();
}

CatalogListed tablesOfType(std::string_view type)
{
    std::string t(type);
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t.empty()      ? CatalogListed::TablesAndViews
           : t == "TABLE" ? CatalogListed::Tables
           : t == "VIEW"  ? CatalogListed::Views
                          : CatalogListed::OtherTables;
}

std::string emptyCatalogFailure(const Connection& connection, std::chrono::steady_clock::duration callTook,
                                CatalogListed listed, const std::optional<std::string>& table)
{
    std::string dbms = infoText(connection.dbc, SQL_DBMS_NAME);
    for (char& c : dbms) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (dbms.find("sqlite") == std::string::npos) return "";
    const char* what = "tables";
    // The objects of the file a listing shows; procedures and their parameters it has none of.
    std::string objects = "type in ('table', 'view')";
    switch (listed) {
    case CatalogListed::TablesAndViews:
    case CatalogListed::OtherTables: break;
    case CatalogListed::Tables: objects = "type = 'table'"; break;
    case CatalogListed::Views:
        what = "views";
        objects = "type = 'view'";
        break;
    case CatalogListed::Columns: what = "columns"; break;
    case CatalogListed::PrimaryKeys: what = "primary keys"; break;
    case CatalogListed::Procedures: what = "procedures"; break;
    case CatalogListed::ProcedureParameters: what = "procedure parameters"; break;
    case CatalogListed::Catalogs: what = "catalogs"; break;
    case CatalogListed::Schemata: what = "schemas"; break;
    }
    // A call that waited out the whole lock wait the program sets, or the longer one the connection
    // string sets, was given up by the driver: the lock is held still, and a question now would
    // wait for it as long again, twice over. One that waited less may have had the lock go away
    // and read an empty catalog, and so may any where the lock wait is not known (a value the
    // program does not read as the driver may, "+10000", "1e4"): the database is asked.
    if (connection.lockWait.count() > 0 &&
        callTook >= std::max<std::chrono::steady_clock::duration>(connection.lockWait,
                                                                  std::chrono::seconds(kDefaultQueryTimeoutSeconds)))
        return std::string("database is locked: another program holds the database, so its ") + what +
               " could not be listed.";
    // A table without a primary key lists none, and the file holds no procedures: for those, and
    // the listings of what is not an object of the file, any answer of the database confirms it.
    const bool counted = listed == CatalogListed::TablesAndViews || listed == CatalogListed::Tables ||
                         listed == CatalogListed::Views || listed == CatalogListed::Columns;
    std::string sql = "select count(*) from sqlite_master where " + objects;
    // The name goes as a value of its own, never into the text.
    std::string name = table.value_or("");
    SQLLEN nameLength = static_cast<SQLLEN>(name.size());
    if (table) sql += " and name = ?";
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(allocStatement(connection.dbc, &stmt))) return "";
    std::string failure;
    SQLRETURN rc = SQL_SUCCESS;
    if (table)
        rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(name.size(), 1), 0,
                              name.data(), nameLength, &nameLength);
    {
        ServerWait wait(&connection);
        if (SQL_SUCCEEDED(rc)) rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        if (SQL_SUCCEEDED(rc)) rc = SQLFetch(stmt);
    }
    if (!SQL_SUCCEEDED(rc)) {
        // The database's own words say why (held by another program, no database at all, ...).
        std::string why = firstMessage(SQL_HANDLE_STMT, stmt);
        if (why.empty()) why = "the database could not be read";
        failure = why + ": its " + what + " could not be listed.";
    } else if (counted && getInteger(stmt, 1).value_or(0) > 0) {
        failure = std::string("database is locked: another program held the database while its ") + what +
                  " were listed, so the listing ended early. List them again.";
    }
    freeStatement(&stmt, &connection);
    return failure;
}

std::string connectArgumentsProblem(std::string_view dsn, std::string_view user, std::string_view password)
{
    for (std::string_view value : {dsn, user, password})
        if (value.find('\0') != std::string_view::npos)
            return "The data source name, user or password holds a null character, which ODBC cannot pass.";
    if (dsn.size() > SQL_MAX_DSN_LENGTH)
        return "The data source name is longer than the " + std::to_string(SQL_MAX_DSN_LENGTH) +
               " characters ODBC allows.";
    return "";
}

DriverKind driverOf(const std::vector<zv::oledb::KeyValue>& pairs)
{
    std::string driver;
    if (const std::string* named = zv::oledb::findValue(pairs, "DRIVER"))
        driver = *named;
    else if (const std::string* dsn = zv::oledb::findValue(pairs, "DSN"))
        driver = profileText(*dsn, "Driver", "ODBC.INI");
    if (driver.empty()) return DriverKind::Other;
    // A driver's name says little by itself: its library is what reads the string.
    const std::string known = lowered(driver + " " + profileText(driver, "Driver", "ODBCINST.INI"));
    if (known.find("sqlite") != std::string::npos) return DriverKind::Sqlite;
    if (known.find("psqlodbc") != std::string::npos || known.find("postgres") != std::string::npos)
        return DriverKind::PostgreSql;
    if (known.find("maodbc") != std::string::npos || known.find("mariadb") != std::string::npos ||
        known.find("mysql") != std::string::npos)
        return DriverKind::MariaDb;
    return DriverKind::Other;
}

std::optional<std::string> formatForDriver(const std::vector<zv::oledb::KeyValue>& pairs, DriverKind kind,
                                           std::string* error)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string out;
    for (const auto& kv : pairs) {
        const std::string& v = kv.value;
        // The driver manager reads braces before any driver does: a bare value must not begin with
        // one. The SQLite driver reads no braces at all, ends every value at ";" and keeps blanks;
        // the PostgreSQL driver reads braces in PWD only; the MariaDB driver reads them everywhere
        // but trims blanks at both ends of a value, braced or not.
        const bool bare =
            kind == DriverKind::Sqlite || (kind == DriverKind::PostgreSql && !zv::text::equalsNoCase(kv.key, "PWD"));
        const bool blanksAtEnds = !v.empty() && (isBlank(v.front()) || isBlank(v.back()));
        const bool carried = v.find('\0') == std::string::npos &&
                             (bare ? v.find(';') == std::string::npos && (v.empty() || v.front() != '{')
                                   : !(kind == DriverKind::MariaDb && blanksAtEnds));
        if (!carried) {
            *error =
                "The value of " + kv.key + " holds characters that the ODBC driver cannot read in a connection string.";
            return std::nullopt;
        }
        if (!out.empty()) out += ';';
        out += kv.key + "=" + (bare ? v : zv::oledb::quoteOdbcValue(v));
    }
    return out;
}

std::string escapeSearchPattern(std::string_view name, std::string_view escape)
{
    if (escape.empty()) return std::string(name);
    std::string out;
    out.reserve(name.size() + 8);
    for (size_t i = 0; i < name.size();) {
        if (name.compare(i, escape.size(), escape) == 0) {
            out += escape;
            out += escape;
            i += escape.size();
            continue;
        }
        if (name[i] == '_' || name[i] == '%') out += escape;
        out += name[i++];
    }
    return out;
}

std::string searchPatternEscape(SQLHDBC dbc) { return infoText(dbc, SQL_SEARCH_PATTERN_ESCAPE); }

std::string infoText(SQLHDBC dbc, SQLUSMALLINT infoType)
{
    if (!dbc) return "";
    char buf[1024] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(dbc, infoType, buf, sizeof buf, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return "";
    return std::string(buf, std::strlen(buf));
}

std::string currentCatalog(SQLHDBC dbc)
{
    if (!dbc || infoText(dbc, SQL_CATALOG_NAME) != "Y") return "";
    char buf[1024] = {};
    SQLINTEGER length = 0;
    SQLRETURN rc = SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf - 1, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return "";
    return std::string(buf, strnlen(buf, sizeof buf - 1));
}

bool otherCatalog(std::string_view rowCatalog, std::string_view wanted)
{
    if (rowCatalog.empty()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return !std::equal(rowCatalog.begin(), rowCatalog.end(), wanted.begin(), wanted.end(),
                       [&](char a, char b) { return lower(a) == lower(b); });
}

bool isCharacterSqlType(SQLSMALLINT t)
{
    switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return true;
    default: return false;
    }
}

bool isNumericSqlType(SQLSMALLINT t)
{
    switch (t) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT: return true;
    default: return false;
    }
}

bool isDateTimeSqlType(SQLSMALLINT t)
{
    switch (t) {
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: return true;
    default: return false;
    }
}

DBTYPE dbTypeOfSqlType(SQLSMALLINT t, DBCOLUMNFLAGS* flags)
{
    DBCOLUMNFLAGS f = 0;
    DBTYPE type;
    switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR: type = DBTYPE_STR; break;
    case SQL_LONGVARCHAR:
        type = DBTYPE_STR;
        f |= DBCOLUMNFLAGS_ISLONG;
        break;
    case SQL_WCHAR:
    case SQL_WVARCHAR: type = DBTYPE_WSTR; break;
    case SQL_WLONGVARCHAR:
        type = DBTYPE_WSTR;
        f |= DBCOLUMNFLAGS_ISLONG;
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL: type = DBTYPE_NUMERIC; break;
    case SQL_INTEGER: type = DBTYPE_I4; break;
    case SQL_SMALLINT: type = DBTYPE_I2; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: type = DBTYPE_R8; break;
    case SQL_REAL: type = DBTYPE_R4; break;
    case SQL_DATE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: type = DBTYPE_DBTIMESTAMP; break;
    case SQL_TIME:
    case SQL_TYPE_TIME: type = DBTYPE_DBTIME; break;
    case SQL_TYPE_DATE: type = DBTYPE_DBDATE; break;
    case SQL_BIT: type = DBTYPE_BOOL; break;
    case SQL_TINYINT: type = DBTYPE_I1; break;
    case SQL_BIGINT: type = DBTYPE_I8; break;
    case SQL_BINARY:
    case SQL_VARBINARY: type = DBTYPE_BYTES; break;
    case SQL_LONGVARBINARY:
        type = DBTYPE_BYTES;
        f |= DBCOLUMNFLAGS_ISLONG;
        break;
    case SQL_GUID: type = DBTYPE_GUID; break;
    default:  // intervals and driver-specific types are read as text
        type = DBTYPE_STR;
        break;
    }
    if (flags) *flags = f;
    return type;
}

std::optional<std::string> getText(SQLHSTMT stmt, SQLUSMALLINT column, size_t maxBytes)
{
    std::string out;
    char buf[4096];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buf, sizeof buf, &indicator);
        if (rc == SQL_NO_DATA) break;
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return out.empty() ? std::nullopt : std::optional(out);
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        size_t got = std::strlen(buf);
        if (out.size() < maxBytes) out.append(buf, std::min(got, maxBytes - out.size()));
        if (rc == SQL_SUCCESS) break;
        // SQL_SUCCESS_WITH_INFO: the value was longer than the buffer; read on.
        if (indicator != SQL_NO_TOTAL && indicator >= 0 && static_cast<size_t>(indicator) < sizeof buf) break;
    }
    return out;
}

std::optional<int64_t> getInteger(SQLHSTMT stmt, SQLUSMALLINT column)
{
    SQLBIGINT v = 0;
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_SBIGINT, &v, sizeof v, &indicator);
    if ((rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) || indicator == SQL_NULL_DATA) return std::nullopt;
    return static_cast<int64_t>(v);
}

}  // namespace zv::odbc
