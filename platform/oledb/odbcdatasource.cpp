/*
 * COdbcDataSource turns its initialization properties into either a driver connection string or
 * separate data source, user and password arguments, then opens one ODBC connection in Initialize.
 * The connection is published to conn_ only after every step succeeds, and sessions share it
 * through the same shared pointer. Properties can be set only before Initialize. Once connected,
 * GetProperties adds the DBMS name, version and current catalog. CreateSession and GetKeywords
 * refuse to run until a connection exists, and Uninitialize drops this object's reference to it.
 */
#include <algorithm>
#include <cstring>

#include "platform/oledb/errorrecords.h"
#include "platform/oledb/odbcprovider_p.h"
#include "platform/text/text.h"
#include "platform/com/outparam.h"

namespace zv::oledb {

// The new object is handed out only through QueryInterface, so riid decides which interface the
// caller receives.
HRESULT createOdbcDataSource(REFIID riid, void** ppv)
{
    auto ds = COdbcDataSource::create();
    return ds->QueryInterface(riid, ppv);
}

bool COdbcDataSource::connectionString(std::string* out, std::string* error, std::chrono::milliseconds* lockWait) const
{
    std::vector<KeyValue> pairs;
    std::string ext = props_.text(DBPROP_INIT_PROVIDERSTRING);
    // A provider string that is blank after trimming counts as absent and adds no pairs.
    if (!zv::text::trim(ext).empty()) {
        auto parsed = parseOdbcString(ext);
        if (!parsed) {
            *error = "The Extended Properties are not a valid ODBC connection string.";
            return false;
        }
        pairs = std::move(*parsed);
    }
    std::string dsn = props_.text(DBPROP_INIT_DATASOURCE);
    // A data source, a user and a password go to the driver apart; the SQLite and MariaDB
    // drivers' take a string, which alone sets how long the one waits for a lock and the other
    // for its connect, reads and writes (when the string cannot carry the values, they go apart).
    const bool byName = pairs.empty() && !dsn.empty();
    // driverOf is given only the DSN here, so the kind comes from the named data source alone.
    const zv::odbc::DriverKind named = byName ? zv::odbc::driverOf({{"DSN", dsn}}) : zv::odbc::DriverKind::Other;
    // Fallback to separate arguments: out is emptied, which tells Initialize to use SQLConnect. It
    // succeeds only when connectArgumentsProblem finds nothing wrong with the DSN, user and
    // password.
    auto apart = [&] {
        *error =
            zv::odbc::connectArgumentsProblem(dsn, props_.text(DBPROP_AUTH_USERID), props_.text(DBPROP_AUTH_PASSWORD));
        out->clear();
        return error->empty();
    };
    // For example, DSN "sales" with no provider string and a driver that is neither SQLite nor
    // MariaDB returns here, with no string.
    if (byName && named != zv::odbc::DriverKind::Sqlite && named != zv::odbc::DriverKind::MariaDb) return apart();
    // The DSN property is put first only when the pairs name no DSN, DRIVER or FILEDSN, so a
    // provider string that picks its own target keeps it.
    if (!dsn.empty() && !findValue(pairs, "DSN") && !findValue(pairs, "DRIVER") && !findValue(pairs, "FILEDSN"))
        pairs.insert(pairs.begin(), {"DSN", dsn});
    // The properties win over what the provider string says; a driver takes
    // the first of repeated keys, so the old ones go.
    auto replace = [&](const char* key, DBPROPID id) {
        auto v = props_.get(id);
        if (!v) return;
        // Matching is case-insensitive, so "uid=a" from the provider string is removed before
        // "UID" is appended.
        std::erase_if(pairs, [&](const KeyValue& kv) { return zv::text::equalsNoCase(kv.key, key); });
        pairs.push_back({key, v->toUtf8()});
    };
    replace("UID", DBPROP_AUTH_USERID);
    replace("PWD", DBPROP_AUTH_PASSWORD);
    // Reached with no provider string and no DSN, even if a user or password was set.
    if (pairs.empty()) {
        *error = "No data source name was given.";
        return false;
    }
    // The SQLite driver creates a missing database file on connect; opening a
    // connection must never create its database, so a missing file is a
    // connection that cannot be opened.
    if (auto driver = findValue(pairs, "DRIVER");
        driver && zv::text::toLower(*driver).find("sqlite") != std::string::npos && !findValue(pairs, "NoCreat"))
        pairs.push_back({"NoCreat", "1"});
    // lockWait is handed over with the pairs, and Initialize copies whatever it holds afterwards
    // into the connection.
    zv::odbc::boundSqliteWaits(pairs, lockWait);
    // The MySQL connect bound is derived from the login time-out, so a DBPROP_INIT_TIMEOUT of 0 is
    // passed on as 0.
    const bool bounded = zv::odbc::boundMySqlConnect(pairs, loginTimeout());
    // A MariaDB data source by name whose time-outs are set already needs no string.
    if (byName && named == zv::odbc::DriverKind::MariaDb && !bounded) return apart();
    auto text = zv::odbc::formatForDriver(pairs, zv::odbc::driverOf(pairs), error);
    // Every value is overwritten with NULs, because the pairs may hold the password. The formatted
    // text, if any, is now the only copy.
    for (auto& pair : pairs) std::fill(pair.value.begin(), pair.value.end(), '\0');
    // A MariaDB data source named alone can still connect by separate arguments when its values
    // cannot be written in the driver's grammar.
    if (!text && byName && named == zv::odbc::DriverKind::MariaDb) return apart();
    if (!text) return false;
    *out = std::move(*text);
    return true;
}

int COdbcDataSource::loginTimeout() const
{
    // The caller's login time-out (0: none), else the default one.
    if (auto chosen = props_.get(DBPROP_INIT_TIMEOUT)) return std::max(0, chosen->toInt());
    return zv::odbc::kDefaultLoginTimeoutSeconds;
}

HRESULT COdbcDataSource::Initialize()
{
    // A second Initialize is refused until Uninitialize clears conn_.
    if (conn_) return DB_E_ALREADYINITIALIZED;
    std::string text, error;
    std::chrono::milliseconds lockWait{0};
    if (!connectionString(&text, &error, &lockWait)) return postError(E_FAIL, error, kOdbcProviderSource);

    // The handles are built on a local object so that a failure at any step leaves conn_ empty and
    // the data source uninitialized.
    auto conn = std::make_shared<OdbcConnection>();
    conn->lockWait = lockWait;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &conn->env)))
        return postError(E_FAIL, "The ODBC driver manager could not be initialised.", kOdbcProviderSource);
    // ODBC requires the environment's version to be set before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(conn->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, conn->env, &conn->dbc)))
        return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_ENV, conn->env, E_FAIL, kOdbcProviderSource));
    const int timeout = loginTimeout();
    // The time-out must be set before connecting to bound the login.
    SQLSetConnectAttr(conn->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)),
                      0);
    SQLCHAR outText[1024];
    SQLSMALLINT outLength = 0;
    std::string dsn = props_.text(DBPROP_INIT_DATASOURCE), uid = props_.text(DBPROP_AUTH_USERID),
                pwd = props_.text(DBPROP_AUTH_PASSWORD);
    // Empty strings become null pointers rather than empty arguments.
    auto arg = [](std::string& s) { return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()); };
    SQLRETURN rc = zv::odbc::connectNoted(*conn, [&] {
        // An empty connection string means connectionString chose separate arguments.
        if (text.empty()) return SQLConnect(conn->dbc, arg(dsn), SQL_NTS, arg(uid), SQL_NTS, arg(pwd), SQL_NTS);
        // With SQL_DRIVER_NOPROMPT and no window, the driver never asks the user for missing
        // values and fails instead.
        return SQLDriverConnect(conn->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                static_cast<SQLSMALLINT>(text.size()), outText, sizeof outText, &outLength,
                                SQL_DRIVER_NOPROMPT);
    });
    // The returned string may hold the password: it is wiped at once.
    std::memset(outText, 0, sizeof outText);
    std::fill(text.begin(), text.end(), '\0');
    std::fill(pwd.begin(), pwd.end(), '\0');
    if (!SQL_SUCCEEDED(rc)) {
        auto records = zv::odbc::errorRecords(SQL_HANDLE_DBC, conn->dbc, E_FAIL, kOdbcProviderSource);
        // A driver can fail without posting a diagnostic, so a generic record keeps the error from
        // being empty.
        if (records.empty())
            records.push_back({E_FAIL, "The ODBC driver could not connect.", kOdbcProviderSource, "", 0});
        return postErrors(E_FAIL, records);
    }
    std::string catalog = props_.text(DBPROP_INIT_CATALOG);
    if (!catalog.empty()) {
        zv::odbc::ServerWait wait(conn.get());  // some drivers ask the server to change the catalog
        rc = SQLSetConnectAttr(conn->dbc, SQL_ATTR_CURRENT_CATALOG, catalog.data(),
                               static_cast<SQLINTEGER>(catalog.size()));
        if (!SQL_SUCCEEDED(rc))
            return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_DBC, conn->dbc, E_FAIL, kOdbcProviderSource));
    }
    zv::odbc::boundSessionWaits(*conn);
    // Values that later calls depend on are read once while connected: the search pattern escape
    // and the DBMS name and version.
    conn->patternEscape = zv::odbc::searchPatternEscape(conn->dbc);
    dbmsName_ = zv::odbc::infoText(conn->dbc, SQL_DBMS_NAME);
    dbmsVersion_ = zv::odbc::infoText(conn->dbc, SQL_DBMS_VER);
    conn_ = std::move(conn);
    return S_OK;
}

HRESULT COdbcDataSource::Uninitialize()
{
    conn_.reset();
    return S_OK;
}

HRESULT COdbcDataSource::GetProperties(const std::vector<DBPROPIDSET>& sets, std::vector<DBPROPSET>* out)
{
    if (!out) return E_POINTER;
    out->clear();
    // The stored initialization properties come first; sets of the two groups answered below are
    // appended after them.
    HRESULT hr = props_.getProperties(sets, out);
    for (const auto& req : sets) {
        const bool info = req.guidPropertySet == DBPROPSET_DATASOURCEINFO;
        if (!info && req.guidPropertySet != DBPROPSET_DATASOURCE) continue;
        DBPROPSET s;
        s.guidPropertySet = req.guidPropertySet;
        std::vector<DBPROPID> ids = req.rgPropertyIDs;
        // An empty ID list means "all", which here is the two info values or the current catalog.
        if (ids.empty())
            ids = info ? std::vector<DBPROPID>{DBPROP_DBMSNAME, DBPROP_DBMSVER}
                       : std::vector<DBPROPID>{DBPROP_CURRENTCATALOG};
        for (DBPROPID id : ids) {
            DBPROP p{id, DBPROPOPTIONS_REQUIRED, DBPROPSTATUS_OK, Variant()};
            // Before Initialize every one of these properties is reported as not supported.
            if (!conn_)
                p.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
            else if (info && id == DBPROP_DBMSNAME)
                p.vValue = Variant(dbmsName_);
            else if (info && id == DBPROP_DBMSVER)
                p.vValue = Variant(dbmsVersion_);
            else if (!info && id == DBPROP_CURRENTCATALOG)
                p.vValue = Variant(zv::odbc::currentCatalog(conn_->dbc));
            else
                p.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
            // Any unsupported ID sets the result to DB_S_ERRORSOCCURRED, replacing what props_
            // returned.
            if (p.dwStatus != DBPROPSTATUS_OK) hr = DB_S_ERRORSOCCURRED;
            s.rgProperties.push_back(std::move(p));
        }
        out->push_back(std::move(s));
    }
    return hr;
}

HRESULT COdbcDataSource::SetProperties(const std::vector<DBPROPSET>& sets)
{
    // Properties are frozen while connected, since the connection was built from them.
    if (conn_) return DB_E_ALREADYINITIALIZED;
    return props_.setProperties(sets);
}

HRESULT COdbcDataSource::GetKeywords(Bstr* keywords)
{
    if (!keywords) return E_POINTER;
    *keywords = Bstr();
    if (!conn_) return DB_E_NOTINITIALIZED;
    *keywords = Bstr(zv::odbc::infoText(conn_->dbc, SQL_KEYWORDS));
    return S_OK;
}

HRESULT COdbcDataSource::CreateSession(IUnknown* outer, REFIID riid, IUnknown** session)
{
    if (!session) return E_POINTER;
    *session = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!conn_) return DB_E_NOTINITIALIZED;
    // The session holds the same shared connection, keeping the handles valid if this data source
    // is uninitialized first.
    auto s = COdbcSession::create(conn_);
    return s->QueryInterface(riid, reinterpret_cast<void**>(session));
}

HRESULT COdbcDataSource::GetClassID(CLSID* clsid) { return zv::copyOut(CLSID_MSDASQL, clsid); }

}  // namespace zv::oledb
