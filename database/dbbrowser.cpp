/*
 * Serves the connection dialogs. FetchDSN fills a sorted list of ODBC data source names that
 * get_CountDSN and get_ItemDSN read, and CreateDSN and ManageDSN open the installer's dialogs.
 * CreateConnectionString runs the OLE DB Data Links dialog from the connection string, user and
 * password set through the properties, and on success replaces all three: user and password come
 * from the chosen properties, and the string is stored without the password. Every setter turns a
 * null string into an empty one, so the getters never hand out a null string.
 */
#include "dbbrowser.h"

#include <algorithm>

#include "ansitext.h"
#include "datasource.h"
#include "dberrors.h"
#include "platform/oledb/odbcheaders.h"
#include "platform/oledb/odbcinstaller.h"
#include "platform/oledb/oledb.h"
#include "platform/ui/uiservices.h"
#include "platform/com/outparam.h"

namespace zv::database {

namespace {

constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7u);  // HRESULT of ERROR_CANCELLED

// Traces at level 0 that the named class could not be created, with its code.
void traceMissing(HRESULT hr, const char* what)
{
    TraceText(0, "Error code: %X\r\nError description: %s", static_cast<unsigned>(hr),
              (std::string("An ") + what +
               " class is not registered in the registration database. Also can indicate that the type of server "
               "you requested in the CLSCTX enumeration is not registered or the values for the server types in the "
               "registry are corrupt. Please, reinstall MDAC.")
                  .c_str());
}

}  // namespace

HRESULT CDBBrowser::get_CountDSN(LONG* pVal) { return zv::copyOut(static_cast<LONG>(names_.size()), pVal); }

HRESULT CDBBrowser::get_ItemDSN(LONG index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) return E_INVALIDARG;
    *pVal = Bstr(names_[static_cast<size_t>(index)]);
    return S_OK;
}

HRESULT CDBBrowser::FetchDSN()
{
    // The old list is cleared first; when the environment cannot be allocated the list stays empty
    // and the call still succeeds.
    names_.clear();
    SQLHENV env = SQL_NULL_HENV;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        if (SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            for (;;) {
                SQLCHAR name[32] = {};
                SQLSMALLINT length = 0;
                // Each call returns the next name; the loop ends at SQL_NO_DATA or any error.
                SQLRETURN rc = SQLDataSources(env, SQL_FETCH_NEXT, name, sizeof name, &length, nullptr, 0, nullptr);
                if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
                // Names are read into 32 bytes and kept to at most 31 characters.
                names_.push_back(cutText(reinterpret_cast<const char*>(name), 31));
            }
        }
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    // Sorted by the locale's comparison rather than by byte order.
    std::sort(names_.begin(), names_.end(),
              [](const std::string& a, const std::string& b) { return compareLocale(a, b) < 0; });
    return S_OK;
}

HRESULT CDBBrowser::CreateDSN(LONG* lVal)
{
    // The value from the installer dialog is passed back as it is; the call succeeds whatever it
    // was.
    int added = zv::odbc::createDataSource(zv::ui::current()->activeWindow(), "");
    if (lVal) *lVal = added;
    return S_OK;
}

HRESULT CDBBrowser::ManageDSN()
{
    zv::odbc::manageDataSources(zv::ui::current()->activeWindow());
    return S_OK;
}

HRESULT CDBBrowser::BuildConnectionString()
{
    // Empty when no connection string is set, and then the dialog starts with no data source.
    std::string start = CDataSource::InitString(connectionString_.toUtf8(), userId_.toUtf8(), password_.toUtf8());
    ComPtr<IDataInitialize> init;
    HRESULT hr = zv::oledb::createInstance(CLSID_MSDAINITIALIZE, &init);
    if (FAILED(hr)) {
        traceMissing(hr, "IDataInitialize");
        return hr;
    }
    ComPtr<IUnknown> dataSource;
    if (!start.empty()) {
        hr = init->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr(start), uuidof<IDBInitialize>(), dataSource.put());
        std::fill(start.begin(), start.end(), '\0');
        if (FAILED(hr)) {
            // A string no provider accepts: the dialog starts blank.
            connectionString_ = Bstr::empty();
            // The recursion stops after one step: with the string cleared, InitString returns ""
            // and this branch is skipped.
            return BuildConnectionString();
        }
        ComPtr<IDBProperties> props;
        hr = dataSource->QueryInterface(uuidof<IDBProperties>(), props.putVoid());
        if (FAILED(hr)) {
            traceMissing(hr, "IDBProperties");
            return hr;
        }
    }
    ComPtr<IDBPromptInitialize> prompt;
    hr = zv::oledb::createInstance(CLSID_DataLinks, &prompt);
    if (FAILED(hr)) {
        traceMissing(hr, "IDBPromptInitialize");
        return hr;
    }
    // Ownership passes to PromptDataSource, which may replace the object; adopt takes back
    // whatever it leaves.
    IUnknown* result = dataSource.detach();
    hr = prompt->PromptDataSource(nullptr, zv::ui::current()->activeWindow(),
                                  DBPROMPTOPTIONS_WIZARDSHEET | DBPROMPTOPTIONS_PROPERTYSHEET, nullptr,
                                  uuidof<IDBProperties>(), &result);
    ComPtr<IUnknown> chosen = ComPtr<IUnknown>::adopt(result);
    // S_FALSE means the user cancelled the dialog, reported as kCancelled.
    if (hr == S_FALSE) return kCancelled;
    if (FAILED(hr)) return hr;
    ComPtr<IDBInitialize> initialize;
    hr = chosen->QueryInterface(uuidof<IDBInitialize>(), initialize.putVoid());
    if (FAILED(hr)) return hr;
    // User and password are cleared, then filled from the first property set only where the dialog
    // left a non-empty value whose status is OK.
    password_ = Bstr::empty();
    userId_ = Bstr::empty();
    ComPtr<IDBProperties> props;
    hr = chosen->QueryInterface(uuidof<IDBProperties>(), props.putVoid());
    if (FAILED(hr)) return hr;
    std::vector<DBPROPSET> sets;
    if (SUCCEEDED(props->GetProperties({}, &sets)) && !sets.empty()) {
        for (const auto& p : sets.front().rgProperties) {
            if (p.vValue.isEmpty() || p.dwStatus != DBPROPSTATUS_OK) continue;
            if (p.dwPropertyID == DBPROP_AUTH_PASSWORD) password_ = Bstr(p.vValue.toUtf8());
            if (p.dwPropertyID == DBPROP_AUTH_USERID) userId_ = Bstr(p.vValue.toUtf8());
        }
    }
    // The password stays in Password only: the string is kept by the project.
    Bstr text;
    // False leaves the password out of the string.
    hr = init->GetInitializationString(chosen.get(), false, &text);
    if (FAILED(hr)) return hr;
    connectionString_ = text.isNull() ? Bstr::empty() : text;
    return S_OK;
}

HRESULT CDBBrowser::CreateConnectionString(LONG* pVal)
{
    HRESULT hr = BuildConnectionString();
    // Only success or failure reaches the caller, as 1 or 0; the call itself always answers S_OK.
    if (pVal) *pVal = SUCCEEDED(hr) ? 1 : 0;
    return S_OK;
}

HRESULT CDBBrowser::get_ConnectionString(Bstr* pVal) { return zv::copyOut(connectionString_, pVal); }
HRESULT CDBBrowser::put_ConnectionString(const Bstr& v)
{
    connectionString_ = v.isNull() ? Bstr::empty() : v;
    return S_OK;
}
HRESULT CDBBrowser::get_Password(Bstr* pVal) { return zv::copyOut(password_, pVal); }
HRESULT CDBBrowser::put_Password(const Bstr& v)
{
    password_ = v.isNull() ? Bstr::empty() : v;
    return S_OK;
}
HRESULT CDBBrowser::get_UserID(Bstr* pVal) { return zv::copyOut(userId_, pVal); }
HRESULT CDBBrowser::put_UserID(const Bstr& v)
{
    userId_ = v.isNull() ? Bstr::empty() : v;
    return S_OK;
}

HRESULT createDBBrowser(REFIID riid, void** ppv) { return CDBBrowser::create()->QueryInterface(riid, ppv); }

}  // namespace zv::database
