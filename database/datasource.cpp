/*
 * Opens one database either through OLE DB, from an initialisation string with the user and
 * password appended, or through ODBC, from a data source name, and keeps what the open produced
 * for the later calls. Open must come first: MakeSession, DbmsName and CurrentCatalog read the
 * data source or the ODBC handles it leaves, and answer with E_UNEXPECTED, an empty handle or ""
 * when there are none. The ODBC handles are held by a shared pointer so that each session made by
 * MakeSession shares them with this object. Copies that carry the password are overwritten with
 * zeros once the provider or driver has taken them.
 */
#include "datasource.h"

#include <cstring>

#include "ansitext.h"
#include "dberrors.h"
#include "platform/com/errorinfo.h"
#include "platform/oledb/initstring.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/serverwait.h"

namespace zv::database {

std::string CDataSource::InitString(const std::string& source, const std::string& user, const std::string& password)
{
    // Without a user nothing is appended, so a password is never added alone: user "" with
    // password "x" gives back source unchanged.
    if (user.empty() || source.empty()) return source;
    std::string text = source + ";User ID=" + zv::oledb::quoteInitValue(user);
    if (!password.empty()) text += ";Password=" + zv::oledb::quoteInitValue(password);
    return text;
}

HRESULT CDataSource::Open(const std::string& source, const std::string& user, const std::string& password,
                          DBConnectionType type)
{
    source_ = source;
    user_ = user;
    password_ = password;
    // Only ctConnectionString takes the OLE DB path; every other type is opened through ODBC.
    oledb_ = type == ctConnectionString ? 1 : 0;
    // A failure is described by the error info the provider leaves: none may be left from before.
    zv::clearErrorInfo();
    if (oledb_) {
        // Both handles are dropped first so that a failed open leaves neither behind; dataSource_
        // is set only after Initialize succeeds.
        dataSource_.reset();
        odbc_.reset();
        std::string text = InitString(source_, user_, password_);
        ComPtr<IDataInitialize> init;
        HRESULT hr = zv::oledb::createInstance(CLSID_MSDAINITIALIZE, &init);
        if (FAILED(hr)) return hr;
        ComPtr<IDBInitialize> ds;
        hr = init->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr(text), uuidof<IDBInitialize>(),
                                 reinterpret_cast<IUnknown**>(ds.put()));
        // The string holds the password, so it is wiped whether GetDataSource succeeded or not.
        std::fill(text.begin(), text.end(), '\0');
        if (FAILED(hr)) return hr;
        hr = ds->Initialize();
        if (FAILED(hr)) return hr;
        dataSource_ = ds;
        return S_OK;
    }

    // Close releases the previous handles, and odbc_ is set only at the end, so any OdbcError
    // thrown below leaves this object without handles.
    Close();
    auto handles = std::make_shared<OdbcHandles>();
    checkOdbc(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->env), SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    checkOdbc(SQLSetEnvAttr(handles->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, handles->env);
    checkOdbc(SQLAllocHandle(SQL_HANDLE_DBC, handles->env, &handles->dbc), SQL_HANDLE_ENV, handles->env);
    // The OLE DB provider gives its connects the same default time-out.
    SQLSetConnectAttr(handles->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(zv::odbc::kDefaultLoginTimeoutSeconds)), 0);
    // An empty value reaches the driver as a null pointer, that is as an absent argument; taking
    // data() is why the copies below are not const.
    auto arg = [](std::string& s) { return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()); };
    if (std::string problem = zv::odbc::connectArgumentsProblem(source_, user_, password_); !problem.empty())
        throw OdbcError(problem);
    // Copies, so that wiping them never touches the stored members.
    std::string dsn = source_, uid = user_, pwd = password_;
    // The three values go to the driver apart, except for the SQLite and MariaDB drivers: the one
    // bounds its lock waits (its connect's too) only by its Timeout attribute, the other its
    // connect, reads and writes only by its own time-outs, which only a connection string can set;
    // that string is written in the driver's own grammar, which refuses what it cannot carry
    // (the MariaDB driver then gets the values apart, and the watchdog alone bounds its waits).
    std::vector<zv::oledb::KeyValue> pairs{{"DSN", dsn}};
    std::string text, refused;
    // The SQLite check runs first and may fill lockWait; the MariaDB check is made only when the
    // SQLite one answers false.
    const bool sqlite = zv::odbc::boundSqliteWaits(pairs, &handles->lockWait);
    if (sqlite || zv::odbc::boundMySqlConnect(pairs, zv::odbc::kDefaultLoginTimeoutSeconds)) {
        if (!uid.empty()) pairs.push_back({"UID", uid});
        if (!pwd.empty()) pairs.push_back({"PWD", pwd});
        auto formatted = zv::odbc::formatForDriver(
            pairs, sqlite ? zv::odbc::DriverKind::Sqlite : zv::odbc::DriverKind::MariaDb, &refused);
        // Each value in pairs is a copy that may hold the password, wiped as soon as the string is
        // formatted.
        for (auto& pair : pairs) std::fill(pair.value.begin(), pair.value.end(), '\0');
        // When no string could be formatted, text stays empty and the connect below passes the
        // values apart.
        if (formatted) text = std::move(*formatted);
        // Only a refusal by the SQLite grammar is an error; a refused MariaDB string falls back to
        // separate values.
        if (!sqlite) refused.clear();
    }
    if (!refused.empty()) {
        std::fill(pwd.begin(), pwd.end(), '\0');
        throw OdbcError(refused);
    }
    SQLRETURN rc = zv::odbc::connectNoted(*handles, [&] {
        // A formatted connection string goes through SQLDriverConnect without a prompt; otherwise
        // the DSN, user and password go apart through SQLConnect.
        if (!text.empty())
            return SQLDriverConnect(handles->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                    static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        return SQLConnect(handles->dbc, arg(dsn), SQL_NTS, arg(uid), SQL_NTS, arg(pwd), SQL_NTS);
    });
    // Wiped before checkOdbc, which throws on a failed connect.
    std::fill(pwd.begin(), pwd.end(), '\0');
    std::fill(text.begin(), text.end(), '\0');
    checkOdbc(rc, SQL_HANDLE_DBC, handles->dbc);
    zv::odbc::boundSessionWaits(*handles);
    handles->patternEscape = zv::odbc::searchPatternEscape(handles->dbc);
    // Stored only once the connect and the session settings have succeeded.
    odbc_ = std::move(handles);
    return S_OK;
}

void CDataSource::Close()
{
    dataSource_.reset();
    if (odbc_) {
        odbc_->close();
        odbc_.reset();
    }
}

HRESULT CDataSource::MakeSession(CConnectionContext& context)
{
    // The context learns which path is in use before either kind of session handle is set.
    context.oledb = oledb_;
    if (oledb_) {
        context.settings.ReadDatabaseKeyWords(dataSource_.get());
        ComPtr<IDBCreateSession> create;
        if (!dataSource_) return E_UNEXPECTED;
        HRESULT hr = dataSource_->QueryInterface(uuidof<IDBCreateSession>(), create.putVoid());
        if (FAILED(hr)) return hr;
        ComPtr<IUnknown> session;
        // The session is asked for IOpenRowset and stored in the context as IUnknown.
        hr = create->CreateSession(nullptr, uuidof<IOpenRowset>(), session.put());
        if (FAILED(hr)) return hr;
        context.session = session;
        return S_OK;
    }
    // Without ODBC handles the settings are read from a null connection handle.
    context.settings.ReadDatabaseKeyWords(odbc_ ? odbc_->dbc : SQL_NULL_HDBC);
    context.odbc = odbc_;
    return S_OK;
}

std::string CDataSource::DbmsName() const
{
    if (oledb_) {
        ComPtr<IDBProperties> props;
        if (!dataSource_ || FAILED(dataSource_->QueryInterface(uuidof<IDBProperties>(), props.putVoid()))) return "";
        std::vector<DBPROPSET> sets;
        // Only the DBMS name of the data-source info set is asked for; the first BSTR value found
        // is returned, and any failure gives "".
        if (FAILED(props->GetProperties({DBPROPIDSET{{DBPROP_DBMSNAME}, DBPROPSET_DATASOURCEINFO}}, &sets))) return "";
        for (const auto& set : sets)
            for (const auto& p : set.rgProperties)
                if (p.dwPropertyID == DBPROP_DBMSNAME && p.vValue.vt() == VT_BSTR) return p.vValue.bstrVal().toUtf8();
        return "";
    }
    if (!odbc_ || !odbc_->dbc) return "";
    // The buffer is zeroed and strnlen bounds the length, so a name left unterminated still ends
    // inside the buffer; the result is cut to 254 characters.
    char buf[255] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(odbc_->dbc, SQL_DBMS_NAME, buf, sizeof buf, &length))) return "";
    return cutText(std::string_view(buf, strnlen(buf, sizeof buf)), 254);
}

std::string CDataSource::CurrentCatalog() const
{
    if (oledb_) {
        ComPtr<IDBProperties> props;
        if (!dataSource_ || FAILED(dataSource_->QueryInterface(uuidof<IDBProperties>(), props.putVoid()))) return "";
        std::vector<DBPROPSET> sets;
        if (FAILED(props->GetProperties({DBPROPIDSET{{DBPROP_CURRENTCATALOG}, DBPROPSET_DATASOURCE}}, &sets)))
            return "";
        for (const auto& set : sets)
            for (const auto& p : set.rgProperties)
                if (p.dwPropertyID == DBPROP_CURRENTCATALOG && p.vValue.vt() == VT_BSTR)
                    return p.vValue.bstrVal().toUtf8();
        return "";
    }
    // ODBC asks the connection itself; without handles the answer is "".
    return odbc_ ? zv::odbc::currentCatalog(odbc_->dbc) : "";
}

}  // namespace zv::database
