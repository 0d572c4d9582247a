// The service components of the stand-in: the initialisation service
// (IDataInitialize), the Data Links object (IDBPromptInitialize) and the
// creation function that hands them out with the data conversion library.

#include <algorithm>
#include <atomic>

#include "platform/com/comerror.h"
#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/oledb/dataconvert.h"
#include "platform/oledb/datalinks.h"
#include "platform/oledb/errorrecords.h"
#include "platform/oledb/initproperties.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/providers.h"
#include "platform/text/text.h"

namespace zv::oledb {

namespace {

constexpr const char* kServiceSource = "OLE DB Service Components";

// Turns initialization strings into provider data sources and back; GetDataSource parses the text,
// picks the provider and pushes the DBINIT values, and GetInitializationString rebuilds text from
// a source's DBINIT properties.
class CDataInitialize : public ComObject<CDataInitialize, IDataInitialize> {
public:
    HRESULT GetDataSource(IUnknown* outer, DWORD, const Bstr& initString, REFIID riid, IUnknown** dataSource) override
    {
        if (!dataSource) return E_POINTER;
        if (outer) return CLASS_E_NOAGGREGATION;
        *dataSource = nullptr;
        // A string that does not parse is reported through postError as DB_E_ERRORSOCCURRED before
        // any provider is looked up.
        auto pairs = parseInitString(initString.toUtf8());
        if (!pairs) return postError(DB_E_ERRORSOCCURRED, "The initialization string is not valid.", kServiceSource);
        const std::string* name = findValue(*pairs, "Provider");
        // A string without a provider names the provider over ODBC, as it always has.
        const ProviderInfo* provider = findProvider(name && !zv::text::trim(*name).empty() ? *name : "MSDASQL");
        if (!provider || !provider->create) return REGDB_E_CLASSNOTREG;

        InitProperties props;
        std::string badKey;
        // apply stops at the first key whose value it rejects and names it in badKey, which goes
        // into the posted error text.
        if (!props.apply(*pairs, &badKey))
            return postError(DB_E_ERRORSOCCURRED, "The value of " + badKey + " is not valid.", kServiceSource);
        ComPtr<IDBProperties> ds;
        HRESULT hr = provider->create(uuidof<IDBProperties>(), ds.putVoid());
        if (FAILED(hr)) return hr;
        std::vector<DBPROPSET> sets;
        props.getProperties({}, &sets);
        // The parsed DBINIT values are handed to the new source in one SetProperties call; a
        // failure there is returned as is and the caller gets no object.
        hr = ds->SetProperties(sets);
        if (FAILED(hr)) return hr;
        // The caller receives its own reference for riid; the local reference is dropped when ds
        // goes out of scope.
        return ds->QueryInterface(riid, reinterpret_cast<void**>(dataSource));
    }

    HRESULT GetInitializationString(IUnknown* dataSource, bool includePassword, Bstr* initString) override
    {
        if (!initString) return E_POINTER;
        *initString = Bstr();
        if (!dataSource) return E_INVALIDARG;
        // A source whose provider name cannot be found is rejected with E_INVALIDARG, before its
        // properties are read.
        std::string name = providerNameOf(dataSource);
        if (name.empty()) return E_INVALIDARG;
        ComPtr<IDBProperties> props;
        if (FAILED(dataSource->QueryInterface(uuidof<IDBProperties>(), props.putVoid())) || !props)
            return E_NOINTERFACE;
        std::vector<DBPROPSET> sets;
        HRESULT hr = props->GetProperties({}, &sets);
        if (FAILED(hr)) return hr;
        InitProperties store;
        // Only DBINIT properties with OK status and a non-empty value are carried into the string;
        // others are skipped.
        for (const auto& set : sets)
            if (set.guidPropertySet == DBPROPSET_DBINIT)
                for (const auto& p : set.rgProperties)
                    if (p.dwStatus == DBPROPSTATUS_OK && !p.vValue.isEmpty()) store.set(p.dwPropertyID, p.vValue);
        // Provider always comes first, followed by the store's pairs, which leave out the password
        // unless includePassword is set.
        std::vector<KeyValue> pairs{{"Provider", name}};
        for (auto& kv : store.pairs(includePassword)) pairs.push_back(std::move(kv));
        *initString = Bstr(formatInitString(pairs));
        return S_OK;
    }
};

// Shows the installed Data Links prompt and builds a data source from the settings it returns.
class CDataLinks : public ComObject<CDataLinks, IDBPromptInitialize> {
public:
    HRESULT PromptDataSource(IUnknown* outer, void* parent, DBPROMPTOPTIONS, const char16_t*, REFIID riid,
                             IUnknown** dataSource) override
    {
        if (!dataSource) return E_POINTER;
        if (outer) return CLASS_E_NOAGGREGATION;
        // A non-null *dataSource is both input and output: its settings seed the prompt, and it is
        // replaced only on success.
        DataLinkSettings settings = *dataSource ? DataLinkModel::fromDataSource(*dataSource) : DataLinkSettings();
        DataLinksPrompt* prompt = dataLinksPrompt();
        // S_FALSE means nothing was created, either because no prompt is installed or because the
        // prompt returned false.
        if (!prompt || !prompt->prompt(parent, settings)) return S_FALSE;
        ComPtr<IUnknown> created;
        HRESULT hr = DataLinkModel::createDataSource(settings, created.put());
        if (FAILED(hr)) return hr;
        IUnknown* result = nullptr;
        hr = created->QueryInterface(riid, reinterpret_cast<void**>(&result));
        if (FAILED(hr)) return hr;
        // The incoming source is released only after the new interface is obtained, so any failure
        // leaves *dataSource untouched.
        if (*dataSource) (*dataSource)->Release();
        *dataSource = result;
        return S_OK;
    }
};

// Shared by installDataLinksPrompt and dataLinksPrompt; null means PromptDataSource answers
// S_FALSE.
std::atomic<DataLinksPrompt*> g_prompt{nullptr};

}  // namespace

// The context argument is ignored; only the three listed class ids are served and any other
// answers REGDB_E_CLASSNOTREG.
HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (clsid == CLSID_MSDAINITIALIZE) return CDataInitialize::create()->QueryInterface(riid, ppv);
    if (clsid == CLSID_DataLinks) return CDataLinks::create()->QueryInterface(riid, ppv);
    if (clsid == CLSID_OLEDB_CONVERSIONLIBRARY) return createDataConvert()->QueryInterface(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

// Returns the prompt that was installed before, so a caller can put it back later.
DataLinksPrompt* installDataLinksPrompt(DataLinksPrompt* prompt) { return g_prompt.exchange(prompt); }

DataLinksPrompt* dataLinksPrompt() { return g_prompt.load(); }

DataLinkSettings DataLinkModel::fromDataSource(IUnknown* dataSource)
{
    DataLinkSettings s;
    // The provider is set before the property check, so a source without IDBProperties still
    // yields its provider name.
    std::string name = providerNameOf(dataSource);
    if (!name.empty()) s.provider = name;
    ComPtr<IDBProperties> props;
    if (!dataSource || FAILED(dataSource->QueryInterface(uuidof<IDBProperties>(), props.putVoid())) || !props) return s;
    std::vector<DBPROPSET> sets;
    if (FAILED(props->GetProperties({}, &sets))) return s;
    for (const auto& set : sets) {
        if (set.guidPropertySet != DBPROPSET_DBINIT) continue;
        for (const auto& p : set.rgProperties) {
            if (p.dwStatus != DBPROPSTATUS_OK || p.vValue.isEmpty()) continue;
            switch (p.dwPropertyID) {
            case DBPROP_INIT_DATASOURCE: s.dataSource = p.vValue.toUtf8(); break;
            case DBPROP_INIT_PROVIDERSTRING: s.providerString = p.vValue.toUtf8(); break;
            case DBPROP_AUTH_USERID: s.userId = p.vValue.toUtf8(); break;
            case DBPROP_AUTH_PASSWORD:
                s.password = p.vValue.toUtf8();
                // A password property that is present but empty sets blankPassword, so
                // initializationString still writes an empty Password value.
                s.blankPassword = s.password.empty();
                break;
            case DBPROP_AUTH_PERSIST_SENSITIVE_AUTHINFO: s.savePassword = p.vValue.toBool(); break;
            case DBPROP_INIT_CATALOG: s.initialCatalog = p.vValue.toUtf8(); break;
            case DBPROP_INIT_TIMEOUT: s.connectTimeout = p.vValue.toInt(); break;
            default: break;
            }
        }
    }
    return s;
}

DataLinkSettings DataLinkModel::fromInitString(const std::string& initString)
{
    ComPtr<IDataInitialize> init;
    CreateInstance(CLSID_MSDAINITIALIZE, nullptr, CLSCTX_INPROC_SERVER, uuidof<IDataInitialize>(), init.putVoid());
    ComPtr<IUnknown> ds;
    if (init &&
        SUCCEEDED(init->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr(initString), uuidof<IUnknown>(), ds.put())))
        return fromDataSource(ds.get());
    // A string that fails to parse leaves no error info for the caller and yields default
    // settings.
    zv::clearErrorInfo();
    return DataLinkSettings();
}

std::string DataLinkModel::initializationString(const DataLinkSettings& s, bool includePassword)
{
    // An empty provider becomes MSDASQL.1; pairs are then added only for settings that have a
    // value.
    std::vector<KeyValue> pairs{{"Provider", s.provider.empty() ? std::string("MSDASQL.1") : s.provider}};
    // For example, blankPassword with includePassword gives "Password=" with an empty value, while
    // an empty password without blankPassword adds no pair.
    if (includePassword && (!s.password.empty() || s.blankPassword))
        pairs.push_back({"Password", s.blankPassword ? std::string() : s.password});
    if (s.savePassword) pairs.push_back({"Persist Security Info", "True"});
    if (!s.userId.empty()) pairs.push_back({"User ID", s.userId});
    if (!s.dataSource.empty()) pairs.push_back({"Data Source", s.dataSource});
    if (!s.providerString.empty()) pairs.push_back({"Extended Properties", s.providerString});
    if (!s.initialCatalog.empty()) pairs.push_back({"Initial Catalog", s.initialCatalog});
    // A zero or negative timeout is left out, so the provider uses its own default.
    if (s.connectTimeout > 0) pairs.push_back({"Connect Timeout", std::to_string(s.connectTimeout)});
    return formatInitString(pairs);
}

HRESULT DataLinkModel::createDataSource(const DataLinkSettings& settings, IUnknown** dataSource)
{
    if (!dataSource) return E_POINTER;
    *dataSource = nullptr;
    ComPtr<IDataInitialize> init;
    HRESULT hr =
        CreateInstance(CLSID_MSDAINITIALIZE, nullptr, CLSCTX_INPROC_SERVER, uuidof<IDataInitialize>(), init.putVoid());
    if (FAILED(hr)) return hr;
    // The string holds the password, because the source cannot connect without it.
    std::string text = initializationString(settings, true);
    hr = init->GetDataSource(nullptr, CLSCTX_INPROC_SERVER, Bstr(text), uuidof<IUnknown>(), dataSource);
    // The local text is overwritten with zeros so the password it held does not linger in that
    // buffer.
    std::fill(text.begin(), text.end(), '\0');
    return hr;
}

std::string DataLinkModel::takeErrorText()
{
    ComPtr<IErrorInfo> info;
    // Without current error info the result is empty, and testConnection then falls back to
    // hresultText.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return "";
    std::string out;
    // Each error record's non-empty description becomes one line; if none gives text, the
    // top-level description is used.
    if (auto records = info.as<IErrorRecords>()) {
        ULONG count = 0;
        records->GetRecordCount(&count);
        for (ULONG i = 0; i < count; ++i) {
            ComPtr<IErrorInfo> one;
            Bstr text;
            if (SUCCEEDED(records->GetErrorInfo(i, LOCALE_USER_DEFAULT, one.put())) && one &&
                SUCCEEDED(one->GetDescription(&text)) && !text.isEmpty()) {
                if (!out.empty()) out += "\n";
                out += text.toUtf8();
            }
        }
    }
    if (out.empty()) {
        Bstr text;
        if (SUCCEEDED(info->GetDescription(&text))) out = text.toUtf8();
    }
    return out;
}

bool DataLinkModel::testConnection(const DataLinkSettings& settings, std::string* message)
{
    ComPtr<IUnknown> ds;
    HRESULT hr = createDataSource(settings, ds.put());
    // An unregistered provider gets its own message, which names the provider from the settings.
    if (hr == REGDB_E_CLASSNOTREG) {
        if (message) *message = "The provider \"" + settings.provider + "\" is not registered.";
        return false;
    }
    ComPtr<IDBInitialize> init;
    if (SUCCEEDED(hr)) hr = ds->QueryInterface(uuidof<IDBInitialize>(), init.putVoid());
    // Each step runs only if the one before it succeeded, so the first failing HRESULT is the one
    // reported.
    if (SUCCEEDED(hr)) hr = init->Initialize();
    if (FAILED(hr)) {
        std::string text = takeErrorText();
        if (message) *message = text.empty() ? zv::hresultText(hr) : text;
        return false;
    }
    // The source is uninitialized after a successful test, so no connection stays open.
    init->Uninitialize();
    if (message) *message = "Test connection succeeded.";
    return true;
}

std::vector<std::string> DataLinkModel::dataSourceNames()
{
    std::vector<std::string> out;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return out;
    // The environment is set to ODBC 3 before it is used for anything else.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // One extra byte leaves room for the terminator of a name of the longest allowed length.
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLSMALLINT length = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call starts from the beginning of the list and later calls continue from there,
    // until the call stops succeeding.
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &length, nullptr, 0, nullptr))) {
        out.emplace_back(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    // The names are sorted and repeats removed, so each one appears once in order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace zv::oledb
