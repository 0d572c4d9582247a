/*
 * Lists database catalog metadata (tables, columns, primary keys, procedures, procedure
 * parameters, catalogs, schemata) one row at a time into the public row record, through ODBC
 * catalog functions or OLE DB schema rowsets as the connection context chooses. Open first resets
 * through Close and then takes one of two paths. The ODBC path records in present_ which fields
 * the result really has. The OLE DB path records in oledbSlots_ where each field lands in a bound
 * buffer. Both paths read their per-kind field table from fields(). MoveNext then fills row from
 * whichever path is open and returns E_FAIL at the end. When a catalog was named, it skips rows
 * whose catalog is a different one.
 */
#include "cataloglisting.h"

#include <chrono>
#include <cstring>

#include "ansitext.h"
#include "dberrors.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/serverwait.h"

namespace zv::database {

// One field of the row record: where ODBC delivers it (result column and C
// type; 0 when the ODBC function has no such column) and the schema rowset
// column that fills it over OLE DB.
struct CCatalogListing::Field {
    SQLUSMALLINT odbcColumn;
    SQLSMALLINT cType;  // SQL_C_CHAR, SQL_C_SSHORT or SQL_C_SLONG
    const char* oledbColumn;
    // Exactly one of these two members is set, and it decides whether a value goes to a text or a
    // number member of the row.
    std::string CatalogRow::*text = nullptr;
    int32_t CatalogRow::*number = nullptr;
};

namespace {

using F = std::string CatalogRow::*;
using N = int32_t CatalogRow::*;

// Both paths read text into this many bytes, so a value keeps at most 128 bytes.
constexpr size_t kTextBuffer = 129;  // 128 characters and the terminator

}  // namespace

// The tables are built once and shared by every listing. A field with ODBC column 0 is filled only
// over OLE DB, and a field without an OLE DB name is filled only over ODBC. Catalogs and schemata
// therefore have nothing to read over ODBC.
const std::vector<CCatalogListing::Field>& CCatalogListing::fields() const
{
    // t, s and l make text, short and long fields. The C type decides how readNext asks ODBC for a
    // number.
    auto t = [](SQLUSMALLINT col, const char* name, F f) { return Field{col, SQL_C_CHAR, name, f, nullptr}; };
    auto s = [](SQLUSMALLINT col, const char* name, N n) { return Field{col, SQL_C_SSHORT, name, nullptr, n}; };
    auto l = [](SQLUSMALLINT col, const char* name, N n) { return Field{col, SQL_C_SLONG, name, nullptr, n}; };
    static const std::vector<Field> tables = {
        t(1, "TABLE_CATALOG", &CatalogRow::TABLE_CATALOG), t(2, "TABLE_SCHEMA", &CatalogRow::TABLE_SCHEMA),
        t(3, "TABLE_NAME", &CatalogRow::TABLE_NAME),       t(4, "TABLE_TYPE", &CatalogRow::TABLE_TYPE),
        t(5, "DESCRIPTION", &CatalogRow::DESCRIPTION),
    };
    // The ODBC numbers follow SQLColumns' result positions. Column 8 and column 14 are not read,
    // and TYPE_NAME has no schema rowset column here, so only ODBC fills it.
    static const std::vector<Field> columns = {
        t(1, "TABLE_CATALOG", &CatalogRow::TABLE_CATALOG),
        t(2, "TABLE_SCHEMA", &CatalogRow::TABLE_SCHEMA),
        t(3, "TABLE_NAME", &CatalogRow::TABLE_NAME),
        t(4, "COLUMN_NAME", &CatalogRow::COLUMN_NAME),
        s(5, "DATA_TYPE", &CatalogRow::DATA_TYPE),
        t(6, nullptr, &CatalogRow::TYPE_NAME),
        l(7, "CHARACTER_MAXIMUM_LENGTH", &CatalogRow::CHARACTER_MAXIMUM_LENGTH),
        s(9, "NUMERIC_SCALE", &CatalogRow::NUMERIC_SCALE),
        s(10, "NUMERIC_PRECISION", &CatalogRow::NUMERIC_PRECISION),
        s(11, "IS_NULLABLE", &CatalogRow::IS_NULLABLE),
        t(12, "DESCRIPTION", &CatalogRow::DESCRIPTION),
        t(13, "COLUMN_DEFAULT", &CatalogRow::COLUMN_DEFAULT),
        s(15, "DATETIME_PRECISION", &CatalogRow::DATETIME_PRECISION),
        l(16, "CHARACTER_OCTET_LENGTH", &CatalogRow::CHARACTER_OCTET_LENGTH),
        l(17, "ORDINAL_POSITION", &CatalogRow::ORDINAL_POSITION),
        l(0, "COLUMN_HASDEFAULT", &CatalogRow::COLUMN_HASDEFAULT),
        l(0, "COLUMN_FLAGS", &CatalogRow::COLUMN_FLAGS),
    };
    // Over OLE DB the key's ORDINAL fills ORDINAL_POSITION. ODBC's key sequence column is not
    // read.
    static const std::vector<Field> keys = {
        t(1, "TABLE_CATALOG", &CatalogRow::TABLE_CATALOG), t(2, "TABLE_SCHEMA", &CatalogRow::TABLE_SCHEMA),
        t(3, "TABLE_NAME", &CatalogRow::TABLE_NAME),       t(4, "COLUMN_NAME", &CatalogRow::COLUMN_NAME),
        l(0, "ORDINAL", &CatalogRow::ORDINAL_POSITION),
    };
    // ODBC's columns 4 to 6 of SQLProcedures are skipped; its remarks at 7 fill DESCRIPTION.
    static const std::vector<Field> procedures = {
        t(1, "PROCEDURE_CATALOG", &CatalogRow::PROCEDURE_CATALOG),
        t(2, "PROCEDURE_SCHEMA", &CatalogRow::PROCEDURE_SCHEMA),
        t(3, "PROCEDURE_NAME", &CatalogRow::PROCEDURE_NAME),
        t(7, "DESCRIPTION", &CatalogRow::DESCRIPTION),
        s(8, "PROCEDURE_TYPE", &CatalogRow::PROCEDURE_TYPE),
    };
    // For parameters the decimal digits go to the precision and the radix to the scale, as they always have.
    static const std::vector<Field> parameters = {
        t(1, "PROCEDURE_CATALOG", &CatalogRow::PROCEDURE_CATALOG),
        t(2, "PROCEDURE_SCHEMA", &CatalogRow::PROCEDURE_SCHEMA),
        t(3, "PROCEDURE_NAME", &CatalogRow::PROCEDURE_NAME),
        t(4, "PARAMETER_NAME", &CatalogRow::PARAMETER_NAME),
        s(5, "PARAMETER_TYPE", &CatalogRow::PARAMETER_TYPE),
        s(6, "DATA_TYPE", &CatalogRow::DATA_TYPE),
        l(8, "CHARACTER_MAXIMUM_LENGTH", &CatalogRow::CHARACTER_MAXIMUM_LENGTH),
        s(10, "NUMERIC_PRECISION", &CatalogRow::NUMERIC_PRECISION),
        s(11, "NUMERIC_SCALE", &CatalogRow::NUMERIC_SCALE),
        l(0, "CHARACTER_OCTET_LENGTH", &CatalogRow::CHARACTER_OCTET_LENGTH),
        t(0, "DESCRIPTION", &CatalogRow::DESCRIPTION),
        l(0, "ORDINAL_POSITION", &CatalogRow::ORDINAL_POSITION),
    };
    static const std::vector<Field> catalogs = {
        t(0, "CATALOG_NAME", &CatalogRow::CATALOG_NAME),
        t(0, "DESCRIPTION", &CatalogRow::DESCRIPTION),
    };
    static const std::vector<Field> schemata = {
        t(0, "CATALOG_NAME", &CatalogRow::CATALOG_NAME),
        t(0, "SCHEMA_NAME", &CatalogRow::SCHEMA_NAME),
        t(0, "SCHEMA_OWNER", &CatalogRow::SCHEMA_OWNER),
    };
    switch (kind_) {
    case ListingKind::Tables: return tables;
    case ListingKind::Columns: return columns;
    case ListingKind::PrimaryKeys: return keys;
    case ListingKind::Procedures: return procedures;
    case ListingKind::ProcedureParameters: return parameters;
    case ListingKind::Catalogs: return catalogs;
    case ListingKind::Schemata: return schemata;
    }
    // This is reached only when kind_ holds a value outside the enumerators.
    return tables;
}

HRESULT CCatalogListing::Open(const CConnectionContext& context, const char* r1, const char* r2, const char* r3,
                              const char* r4)
{
    // Close runs first, so a reused object starts with no handles, no rows read and no catalog
    // filter.
    Close();
    oledb_ = context.oledb;
    // The filter is kept only when a catalog was given. MoveNext compares each row's catalog with
    // it.
    if (r1) catalog_ = r1;
    return oledb_ ? openOleDb(context, r1, r2, r3, r4) : openOdbc(context, r1, r2, r3, r4);
}

HRESULT CCatalogListing::openOdbc(const CConnectionContext& context, const char* r1, const char* r2, const char* r3,
                                  const char* r4)
{
    if (kind_ == ListingKind::Catalogs || kind_ == ListingKind::Schemata) {
        // Leaving the statement unopened makes the first readNext return E_FAIL, so the listing
        // comes back empty rather than failing.
        noResult_ = true;  // ODBC has no such listing
        return S_OK;
    }
    SQLHDBC dbc = context.dbc();
    connection_ = context.odbc;
    checkOdbc(zv::odbc::allocStatement(dbc, &stmt_), SQL_HANDLE_DBC, dbc);
    // Names given as restrictions are exact: where the function takes a
    // pattern, "_" and "%" are escaped so that they match only themselves.
    std::string escape = context.patternEscape();
    // The copies let escaping rewrite the text without touching the caller's strings. An absent
    // restriction is passed as a null pointer with length 0, which ODBC takes as no restriction.
    // An empty string that was given is still passed as an empty value.
    std::string a1 = r1 ? r1 : "", a2 = r2 ? r2 : "", a3 = r3 ? r3 : "", a4 = r4 ? r4 : "";
    // Only arguments that ODBC takes as search patterns are escaped. The catalog, the table type
    // list and all primary key arguments are passed as given.
    auto pattern = [&](std::string& s, const char* given) {
        if (given) s = zv::odbc::escapeSearchPattern(s, escape);
    };
    auto arg = [](std::string& s, const char* given) {
        return given ? reinterpret_cast<SQLCHAR*>(s.data()) : static_cast<SQLCHAR*>(nullptr);
    };
    auto len = [](const char* given) { return given ? SQLSMALLINT(SQL_NTS) : SQLSMALLINT(0); };
    SQLRETURN rc = SQL_ERROR;
    zv::odbc::ServerWait wait(connection_.get());
    // The duration of the catalog call is kept for emptyCatalogFailure. That check runs only if
    // the first fetch finds no rows.
    const auto began = std::chrono::steady_clock::now();
    switch (kind_) {
    case ListingKind::Tables:
        pattern(a2, r2);
        pattern(a3, r3);
        rc = SQLTables(stmt_, arg(a1, r1), len(r1), arg(a2, r2), len(r2), arg(a3, r3), len(r3), arg(a4, r4), len(r4));
        break;
    case ListingKind::Columns:
        pattern(a2, r2);
        pattern(a3, r3);
        pattern(a4, r4);
        rc = SQLColumns(stmt_, arg(a1, r1), len(r1), arg(a2, r2), len(r2), arg(a3, r3), len(r3), arg(a4, r4), len(r4));
        break;
    case ListingKind::PrimaryKeys:
        rc = SQLPrimaryKeys(stmt_, arg(a1, r1), len(r1), arg(a2, r2), len(r2), arg(a3, r3), len(r3));
        break;
    case ListingKind::Procedures:
        pattern(a2, r2);
        pattern(a3, r3);
        rc = SQLProcedures(stmt_, arg(a1, r1), len(r1), arg(a2, r2), len(r2), arg(a3, r3), len(r3));
        break;
    case ListingKind::ProcedureParameters:
        pattern(a2, r2);
        pattern(a3, r3);
        pattern(a4, r4);
        rc = SQLProcedureColumns(stmt_, arg(a1, r1), len(r1), arg(a2, r2), len(r2), arg(a3, r3), len(r3), arg(a4, r4),
                                 len(r4));
        break;
    default: break;
    }
    callTook_ = std::chrono::steady_clock::now() - began;
    using zv::odbc::CatalogListed;
    // A listing of one table's name or columns counts that table alone.
    listedTable_ = r3 && (kind_ == ListingKind::Tables || kind_ == ListingKind::Columns)
                       ? std::optional<std::string>(r3)
                       : std::nullopt;
    // listed_ tells emptyCatalogFailure what kind of listing came back empty. Catalogs and
    // schemata returned earlier, so the default case serves procedure parameters.
    switch (kind_) {
    case ListingKind::Tables: listed_ = zv::odbc::tablesOfType(r4 ? r4 : ""); break;
    case ListingKind::Columns: listed_ = CatalogListed::Columns; break;
    case ListingKind::PrimaryKeys: listed_ = CatalogListed::PrimaryKeys; break;
    case ListingKind::Procedures: listed_ = CatalogListed::Procedures; break;
    default: listed_ = CatalogListed::ProcedureParameters; break;
    }
    if ((kind_ == ListingKind::PrimaryKeys || kind_ == ListingKind::Procedures) && !SQL_SUCCEEDED(rc)) {
        // A driver without the function lists nothing; any other failure (a lock held past
        // the time-out, a server gone) is the listing's own and ends it with its text.
        auto records = zv::odbc::diagnostics(SQL_HANDLE_STMT, stmt_);
        // Only the first diagnostic record is checked. IM001 (the driver lacks the function) and
        // HYC00 (optional feature not implemented) mean an empty listing. Any other failure goes
        // on to checkOdbc.
        if (!records.empty() && (records.front().sqlState == "IM001" || records.front().sqlState == "HYC00")) {
            noResult_ = true;
            return S_OK;
        }
    }
    checkOdbc(rc, SQL_HANDLE_STMT, stmt_);
    // A binding counts only when the result has its column and describes it.
    const auto& f = fields();
    // Fields default to absent. For example, a driver whose SQLColumns returns 12 columns leaves
    // COLUMN_DEFAULT (13) and every field after it absent, and their row members are not written.
    present_.assign(f.size(), false);
    SQLSMALLINT columns = 0;
    // If the column count cannot be read, no field is present and rows are fetched but leave the
    // row untouched.
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_, &columns))) columns = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i].odbcColumn == 0 || f[i].odbcColumn > columns) continue;
        SQLCHAR name[kTextBuffer];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // Only a plain SQL_SUCCESS marks the field present. The described name, type and size are
        // not used.
        present_[i] = SQLDescribeCol(stmt_, f[i].odbcColumn, name, sizeof name, &nameLength, &type, &size, &digits,
                                     &nullable) == SQL_SUCCESS;
    }
    return S_OK;
}

HRESULT CCatalogListing::openOleDb(const CConnectionContext& context, const char* r1, const char* r2, const char* r3,
                                   const char* r4)
{
    // Schema rowsets come from the session, so an OLE DB context without one cannot list.
    if (!context.session) return E_UNEXPECTED;
    ComPtr<IDBSchemaRowset> schemas;
    HRESULT hr = context.session->QueryInterface(uuidof<IDBSchemaRowset>(), schemas.putVoid());
    if (FAILED(hr)) return hr;
    const GUID* schema = nullptr;
    switch (kind_) {
    case ListingKind::Tables: schema = &DBSCHEMA_TABLES; break;
    case ListingKind::Columns: schema = &DBSCHEMA_COLUMNS; break;
    case ListingKind::PrimaryKeys: schema = &DBSCHEMA_PRIMARY_KEYS; break;
    case ListingKind::Procedures: schema = &DBSCHEMA_PROCEDURES; break;
    case ListingKind::ProcedureParameters: schema = &DBSCHEMA_PROCEDURE_PARAMETERS; break;
    case ListingKind::Catalogs: schema = &DBSCHEMA_CATALOGS; break;
    case ListingKind::Schemata: schema = &DBSCHEMA_SCHEMATA; break;
    }
    std::vector<Variant> restrictions;
    // There are always four restrictions, with an empty Variant for each absent one. They are
    // passed without pattern escaping.
    for (const char* r : {r1, r2, r3, r4}) restrictions.push_back(r ? Variant(std::string(r)) : Variant());
    ComPtr<IUnknown> rowset;
    hr = schemas->GetRowset(nullptr, *schema, restrictions, uuidof<IRowset>(), rowset.put());
    if (FAILED(hr)) return hr;
    rowset_ = rowset.as<IRowset>();
    accessor_ = rowset.as<IAccessor>();
    auto info = rowset.as<IColumnsInfo>();
    if (!rowset_ || !accessor_ || !info) return E_NOINTERFACE;
    std::vector<DBCOLUMNINFO> columns;
    hr = info->GetColumnInfo(&columns);
    if (FAILED(hr)) return hr;

    // One slot per field found in the rowset: text (129 bytes) or a 4-byte number, and a status.
    struct Slot {
        char text[kTextBuffer];
        int32_t number;
        DBSTATUS status;
    };
    const auto& f = fields();
    oledbSlots_.assign(f.size(), -1);
    std::vector<DBBINDING> bindings;
    // Fields are matched to rowset columns by name without case, taking the first match. A field
    // with no OLE DB name, or one the provider lacks, keeps slot -1 and is never written.
    for (size_t i = 0; i < f.size(); ++i) {
        if (!f[i].oledbColumn) continue;
        for (const auto& c : columns) {
            if (!sameNoCase(c.pwszName.toUtf8(), f[i].oledbColumn)) continue;
            int slot = static_cast<int>(bindings.size());
            DBBINDING b;
            b.iOrdinal = c.iOrdinal;
            b.dwPart = DBPART_VALUE | DBPART_STATUS;
            b.obStatus = slot * sizeof(Slot) + offsetof(Slot, status);
            if (f[i].text) {
                b.wType = DBTYPE_STR;
                // A longer value arrives cut to fit, with DBSTATUS_S_TRUNCATED. readNext still
                // takes it and cuts it to 128 bytes at a character boundary.
                b.cbMaxLen = kTextBuffer;
                b.obValue = slot * sizeof(Slot) + offsetof(Slot, text);
            } else {
                b.wType = DBTYPE_I4;
                b.cbMaxLen = sizeof(int32_t);
                b.obValue = slot * sizeof(Slot) + offsetof(Slot, number);
            }
            bindings.push_back(b);
            oledbSlots_[i] = slot;
            break;
        }
    }
    buffer_.assign(bindings.size() * sizeof(Slot) + 1, '\0');
    // The accessor handle is kept for GetData in readNext and released in Close.
    return accessor_->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), 0, &hAccessor_, nullptr);
}

// This gives the row member where this kind puts each row's catalog. Catalogs and schemata have
// none, so they are never filtered.
const std::string* CCatalogListing::rowCatalog() const
{
    switch (kind_) {
    case ListingKind::Tables:
    case ListingKind::Columns:
    case ListingKind::PrimaryKeys: return &row.TABLE_CATALOG;
    case ListingKind::Procedures:
    case ListingKind::ProcedureParameters: return &row.PROCEDURE_CATALOG;
    default: return nullptr;
    }
}

HRESULT CCatalogListing::MoveNext()
{
    // The catalog asked for is an exact name, whatever the driver made of it.
    const std::string* catalog = catalog_ ? rowCatalog() : nullptr;
    for (;;) {
        HRESULT hr = readNext();
        // An end or failure ends the loop, as does any row when no filter applies. Otherwise rows
        // that otherCatalog reports as belonging to another catalog are read past.
        if (FAILED(hr) || !catalog || !zv::odbc::otherCatalog(*catalog, *catalog_)) return hr;
    }
}

// E_FAIL means no more rows on both paths. Read failures throw through OdbcError or checkOdbc
// instead.
HRESULT CCatalogListing::readNext()
{
    const auto& f = fields();
    if (oledb_) {
        if (!rowset_) return E_FAIL;
        HROW h = 0;
        DBCOUNTITEM got = 0;
        // Rows are fetched one at a time from the current position.
        HRESULT hr = rowset_->GetNextRows(0, 0, 1, &got, &h);
        if (FAILED(hr)) {
            // A read that gave up is no end of the rows: it ends the listing with its text.
            CConnectError e;
            e.Set(hr, "");
            throw OdbcError(e.message());
        }
        if (got == 0) return E_FAIL;
        struct Slot {
            char text[kTextBuffer];
            int32_t number;
            DBSTATUS status;
        };
        hr = rowset_->GetData(h, hAccessor_, buffer_.data());
        // GetData has already copied the values into buffer_, so the row handle can be released
        // before the slots are read.
        rowset_->ReleaseRows(1, &h);
        if (FAILED(hr)) {
            if (kind_ != ListingKind::Columns) return hr;
            // A column whose description cannot be read still counts, as wide text.
            row.IS_NULLABLE = 1;
            row.DATA_TYPE = DBTYPE_WSTR;
            row.NUMERIC_PRECISION = 10;
            return S_OK;
        }
        auto* rowSlots = reinterpret_cast<const Slot*>(buffer_.data());
        for (size_t i = 0; i < f.size(); ++i) {
            if (oledbSlots_[i] < 0) continue;
            const Slot& s = rowSlots[oledbSlots_[i]];
            // Any status other than OK or truncated, such as a NULL value, gives an empty text or
            // 0.
            bool null = s.status != DBSTATUS_S_OK && s.status != DBSTATUS_S_TRUNCATED;
            if (f[i].text)
                row.*f[i].text = null ? std::string() : cutText(s.text, kTextBuffer - 1);
            else
                row.*f[i].number = null ? 0 : s.number;
        }
        return S_OK;
    }
    // A listing that has nothing to return (see openOdbc) or was never opened reports the end at
    // once.
    if (noResult_ || !stmt_) return E_FAIL;
    SQLRETURN rc;
    {
        zv::odbc::ServerWait wait(connection_.get());
        rc = SQLFetch(stmt_);
    }
    // An empty string from emptyCatalogFailure means the listing really has no rows, and the end
    // is reported normally.
    if (rc == SQL_NO_DATA) {
        // No rows at all may be a listing the driver gave up without a word: it is no answer.
        if (!rowsRead_)
            if (std::string failure = zv::odbc::emptyCatalogFailure(*connection_, callTook_, listed_, listedTable_);
                !failure.empty())
                throw OdbcError(failure);
        return E_FAIL;
    }
    ++rowsRead_;
    // A fetch that gave up is no end of the rows: it ends the listing with the driver's text.
    checkOdbc(rc, SQL_HANDLE_STMT, stmt_);
    // The field tables list their ODBC columns in rising order, which SQLGetData requires on
    // drivers without SQL_GD_ANY_ORDER.
    for (size_t i = 0; i < f.size(); ++i) {
        if (!present_[i]) continue;
        SQLLEN indicator = 0;
        if (f[i].text) {
            // A value longer than 128 bytes comes back with its first 128 bytes. strnlen bounds
            // the read, and cutText drops a multibyte character split at the end.
            char buf[kTextBuffer] = {};
            rc = SQLGetData(stmt_, f[i].odbcColumn, SQL_C_CHAR, buf, sizeof buf, &indicator);
            // A NULL column gives an empty value, never the previous row's.
            if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
                row.*f[i].text = std::string();
            else
                row.*f[i].text = cutText(std::string_view(buf, strnlen(buf, sizeof buf)), kTextBuffer - 1);
        } else if (f[i].cType == SQL_C_SSHORT) {
            SQLSMALLINT v = 0;
            // The short value is widened into the row's 32-bit member. A NULL or failed read gives
            // 0.
            rc = SQLGetData(stmt_, f[i].odbcColumn, SQL_C_SSHORT, &v, sizeof v, &indicator);
            row.*f[i].number = (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) ? 0 : v;
        } else {
            SQLINTEGER v = 0;
            rc = SQLGetData(stmt_, f[i].odbcColumn, SQL_C_SLONG, &v, sizeof v, &indicator);
            row.*f[i].number = (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) ? 0 : v;
        }
    }
    return S_OK;
}

// Open relies on this call to return the object to its unopened state. The accessor is released
// while accessor_ is still held, and the statement is freed before its connection is dropped.
void CCatalogListing::Close()
{
    if (accessor_ && hAccessor_) accessor_->ReleaseAccessor(hAccessor_);
    hAccessor_ = 0;
    accessor_.reset();
    rowset_.reset();
    zv::odbc::freeStatement(&stmt_, connection_.get());
    connection_.reset();
    noResult_ = false;
    rowsRead_ = 0;
    catalog_.reset();
}

}  // namespace zv::database
