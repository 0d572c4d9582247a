// Sessions of the provider over ODBC: schema rowsets read through the ODBC
// catalog functions, and commands.

#include <chrono>
#include <functional>

#include "platform/oledb/errorrecords.h"
#include "platform/oledb/odbcprovider_p.h"
#include "platform/text/text.h"

namespace zv::oledb {

namespace {

struct SchemaColumn {
    const char* name;
    DBTYPE type;
};

// Builds the column descriptions of a schema rowset from a list of name and type pairs. Ordinals
// count from 1 in list order. Each column is marked nullable, because the row readers below leave
// any cell they do not fill as an empty Value.
std::vector<DBCOLUMNINFO> describe(std::initializer_list<SchemaColumn> cols)
{
    std::vector<DBCOLUMNINFO> out;
    DBORDINAL n = 1;
    for (const auto& c : cols) {
        DBCOLUMNINFO info;
        info.pwszName = Bstr(c.name);
        info.iOrdinal = n++;
        info.wType = c.type;
        // A type that fixedSize gives 0 for, such as a string, is described as 128 wide.
        info.ulColumnSize = fixedSize(c.type) ? fixedSize(c.type) : 128;
        info.dwFlags = DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
        out.push_back(std::move(info));
    }
    return out;
}

// A restriction as text: nullopt when absent (empty variant or not given).
std::optional<std::string> restriction(const std::vector<Variant>& r, size_t i)
{
    // An index past the end of the restrictions counts as absent, so a caller may pass fewer
    // restrictions than the rowset has.
    if (i >= r.size() || r[i].isEmpty() || r[i].isNull()) return std::nullopt;
    return r[i].toUtf8();
}

// Yields an empty Value both for SQL NULL and for a read that failed before any bytes arrived,
// since getText returns nullopt in both cases.
Value text(SQLHSTMT stmt, SQLUSMALLINT col)
{
    auto t = zv::odbc::getText(stmt, col);
    return t ? Value::ofText(std::move(*t)) : Value();
}

// An empty Value stands for NULL or a failed read; otherwise the value is read as a signed 64-bit
// integer.
Value integer(SQLHSTMT stmt, SQLUSMALLINT col)
{
    auto v = zv::odbc::getInteger(stmt, col);
    return v ? Value::ofInt(*v) : Value();
}

// A statement handle freed on every path.
class Statement {
public:
    // If allocation fails, h_ is reset to null so that get() reports the failure, and the
    // destructor then has nothing to free.
    explicit Statement(const zv::odbc::Connection& connection) : connection_(connection)
    {
        if (!SQL_SUCCEEDED(zv::odbc::allocStatement(connection.dbc, &h_))) h_ = SQL_NULL_HSTMT;
    }
    // freeStatement ignores a null handle. Otherwise, while the connection is still connected, it
    // drains any pending result sets and then frees the handle.
    ~Statement() { zv::odbc::freeStatement(&h_, &connection_); }
    // Copying is refused so that each handle is freed exactly once.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return h_; }

private:
    // Only a reference is held, so a Statement must not outlive the Connection it was made from.
    const zv::odbc::Connection& connection_;
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

// Null pointer for an absent argument, so that the catalog function does not restrict it.
SQLCHAR* arg(std::optional<std::string>& s) { return s ? reinterpret_cast<SQLCHAR*>(s->data()) : nullptr; }
// A present argument is passed as NUL-terminated text; an absent one is passed as a null pointer
// with length 0. arg needs a mutable optional, which must stay alive until the catalog call
// returns.
SQLSMALLINT argLength(const std::optional<std::string>& s) { return s ? SQL_NTS : 0; }

using RowReader = std::function<bool(SQLHSTMT, Row*)>;  // false: skip the row

// rc is the result of the catalog call that opened the cursor. If it failed, the statement's
// diagnostics are posted instead of fetching. Rows are then fetched until SQL_NO_DATA, each handed
// to read in a fresh row of width cells. A fetch error part way through returns E_FAIL, and
// GetRowset then drops the rows gathered so far.
HRESULT collect(SQLHSTMT stmt, SQLRETURN rc, size_t width, const RowReader& read, std::vector<Row>* rows)
{
    if (!SQL_SUCCEEDED(rc))
        return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt, E_FAIL, kOdbcProviderSource));
    for (;;) {
        rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc))
            return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt, E_FAIL, kOdbcProviderSource));
        // Every cell starts as an empty Value, so any column the reader skips reads as NULL.
        Row row(width);
        if (read(stmt, &row)) rows->push_back(std::move(row));
    }
    return S_OK;
}

bool isLongSqlType(SQLSMALLINT t) { return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR || t == SQL_LONGVARBINARY; }

// The long flag comes from dbTypeOfSqlType. Nullability is added when asked for. Non-character
// types, and CHAR, WCHAR and BINARY, are marked fixed length. For example, SQL_INTEGER is fixed
// length, while SQL_VARCHAR is not.
DBCOLUMNFLAGS columnFlags(SQLSMALLINT sqlType, bool nullable)
{
    DBCOLUMNFLAGS flags = 0;
    zv::odbc::dbTypeOfSqlType(sqlType, &flags);
    if (nullable) flags |= DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
    if (!zv::odbc::isCharacterSqlType(sqlType) || sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_BINARY)
        if (!isLongSqlType(sqlType)) flags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
    return flags;
}

}  // namespace

// Whenever an out pointer is given it is cleared first, and the call always answers E_NOTIMPL.
HRESULT COdbcSession::OpenRowset(IUnknown*, const Bstr&, REFIID, IUnknown** rowset)
{
    // Tables are read with commands; opening one by its identifier is not offered.
    if (rowset) *rowset = nullptr;
    return E_NOTIMPL;
}

// A null out pointer fails before anything else happens. Aggregation is refused. The new command
// shares conn_ with this session, and the caller gets whatever interface QueryInterface hands out
// for riid.
HRESULT COdbcSession::CreateCommand(IUnknown* outer, REFIID riid, IUnknown** command)
{
    if (!command) return E_POINTER;
    *command = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto c = COdbcCommand::create(conn_);
    return c->QueryInterface(riid, reinterpret_cast<void**>(command));
}

namespace {

// What a schema rowset lists, as the check of an empty answer names it.
zv::odbc::CatalogListed listed(REFGUID schema, const std::vector<Variant>& r)
{
    using zv::odbc::CatalogListed;
    // An absent type restriction reads as "", which tablesOfType maps to tables and views. "table"
    // and "view" are matched ignoring case, and any other type counts as other tables.
    if (schema == DBSCHEMA_TABLES) return zv::odbc::tablesOfType(restriction(r, 3).value_or(""));
    if (schema == DBSCHEMA_COLUMNS) return CatalogListed::Columns;
    if (schema == DBSCHEMA_PRIMARY_KEYS) return CatalogListed::PrimaryKeys;
    if (schema == DBSCHEMA_PROCEDURES) return CatalogListed::Procedures;
    if (schema == DBSCHEMA_PROCEDURE_PARAMETERS) return CatalogListed::ProcedureParameters;
    // Any schema left over that is not catalogs counts as schemata. GetRowset reaches this only
    // for schemas it has already accepted.
    return schema == DBSCHEMA_CATALOGS ? CatalogListed::Catalogs : CatalogListed::Schemata;
}

}  // namespace

// Runs one ODBC catalog function for the requested schema and reads its rows through collect, each
// into a row as wide as the described columns. It then checks an empty answer, drops rows of other
// catalogs, and hands the columns and rows to an in-memory rowset.
HRESULT COdbcSession::GetRowset(IUnknown* outer, REFGUID schema, const std::vector<Variant>& r, REFIID riid,
                                IUnknown** rowset)
{
    if (!rowset) return E_POINTER;
    *rowset = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Statement stmt(*conn_);
    // When no statement handle could be made, the connection handle holds the diagnostics.
    if (!stmt.get())
        return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_DBC, conn_->dbc, E_FAIL, kOdbcProviderSource));
    // The catalog call and the reading of its rows wait for the server.
    zv::odbc::ServerWait wait(conn_.get());
    // Timing starts after the handle exists, so the elapsed time covers only the catalog call and
    // its fetches. emptyCatalogFailure compares that time with the lock wait.
    const auto began = std::chrono::steady_clock::now();
    SQLHSTMT h = stmt.get();
    // When the driver reports no escape, escapeSearchPattern returns names unchanged, and "_" or
    // "%" still match as wildcards.
    const std::string& esc = conn_->patternEscape;
    // Restrictions are exact names; the ODBC arguments that are patterns get them escaped.
    auto pattern = [&](size_t i) {
        // With escape "\", the name "my_tab" becomes "my\_tab", and an escape already in the name
        // is doubled.
        auto v = restriction(r, i);
        if (v) *v = zv::odbc::escapeSearchPattern(*v, esc);
        return v;
    };

    std::vector<DBCOLUMNINFO> columns;
    std::vector<Row> rows;
    HRESULT hr = S_OK;

    if (schema == DBSCHEMA_TABLES) {
        columns = describe({{"TABLE_CATALOG", DBTYPE_WSTR},
                            {"TABLE_SCHEMA", DBTYPE_WSTR},
                            {"TABLE_NAME", DBTYPE_WSTR},
                            {"TABLE_TYPE", DBTYPE_WSTR},
                            {"TABLE_GUID", DBTYPE_GUID},
                            {"DESCRIPTION", DBTYPE_WSTR},
                            {"TABLE_PROPID", DBTYPE_UI4},
                            {"DATE_CREATED", DBTYPE_DATE},
                            {"DATE_MODIFIED", DBTYPE_DATE}});
        // The catalog and table type arguments of SQLTables are not patterns, so only schema and
        // name are escaped.
        auto cat = restriction(r, 0), sch = pattern(1), name = pattern(2), type = restriction(r, 3);
        // SQLTables reads the type argument as a comma-separated list of possibly quoted values. A
        // comma or quote would turn one restriction into several types, so it is refused before
        // the call.
        if (type && (type->find_first_of(",'") != std::string::npos))
            return postError(E_INVALIDARG, "The table type restriction is not valid.", kOdbcProviderSource);
        SQLRETURN rc = SQLTables(h, arg(cat), argLength(cat), arg(sch), argLength(sch), arg(name), argLength(name),
                                 arg(type), argLength(type));
        // SQLTables result columns 1 to 5 are catalog, schema, name, type and remarks. Remarks
        // fill DESCRIPTION at cell 5, while the GUID, property id and date cells stay empty.
        hr = collect(
            h, rc, columns.size(),
            [](SQLHSTMT s, Row* row) {
                (*row)[0] = text(s, 1);
                (*row)[1] = text(s, 2);
                (*row)[2] = text(s, 3);
                (*row)[3] = text(s, 4);
                (*row)[5] = text(s, 5);
                return true;
            },
            &rows);
    } else if (schema == DBSCHEMA_COLUMNS) {
        columns = describe({{"TABLE_CATALOG", DBTYPE_WSTR},
                            {"TABLE_SCHEMA", DBTYPE_WSTR},
                            {"TABLE_NAME", DBTYPE_WSTR},
                            {"COLUMN_NAME", DBTYPE_WSTR},
                            {"COLUMN_GUID", DBTYPE_GUID},
                            {"COLUMN_PROPID", DBTYPE_UI4},
                            {"ORDINAL_POSITION", DBTYPE_UI4},
                            {"COLUMN_HASDEFAULT", DBTYPE_BOOL},
                            {"COLUMN_DEFAULT", DBTYPE_WSTR},
                            {"COLUMN_FLAGS", DBTYPE_UI4},
                            {"IS_NULLABLE", DBTYPE_BOOL},
                            {"DATA_TYPE", DBTYPE_UI2},
                            {"TYPE_GUID", DBTYPE_GUID},
                            {"CHARACTER_MAXIMUM_LENGTH", DBTYPE_UI4},
                            {"CHARACTER_OCTET_LENGTH", DBTYPE_UI4},
                            {"NUMERIC_PRECISION", DBTYPE_UI2},
                            {"NUMERIC_SCALE", DBTYPE_I2},
                            {"DATETIME_PRECISION", DBTYPE_UI4},
                            {"CHARACTER_SET_CATALOG", DBTYPE_WSTR},
                            {"CHARACTER_SET_SCHEMA", DBTYPE_WSTR},
                            {"CHARACTER_SET_NAME", DBTYPE_WSTR},
                            {"COLLATION_CATALOG", DBTYPE_WSTR},
                            {"COLLATION_SCHEMA", DBTYPE_WSTR},
                            {"COLLATION_NAME", DBTYPE_WSTR},
                            {"DOMAIN_CATALOG", DBTYPE_WSTR},
                            {"DOMAIN_SCHEMA", DBTYPE_WSTR},
                            {"DOMAIN_NAME", DBTYPE_WSTR},
                            {"DESCRIPTION", DBTYPE_WSTR}});
        auto cat = restriction(r, 0), sch = pattern(1), table = pattern(2), col = pattern(3);
        SQLRETURN rc = SQLColumns(h, arg(cat), argLength(cat), arg(sch), argLength(sch), arg(table), argLength(table),
                                  arg(col), argLength(col));
        hr = collect(
            h, rc, columns.size(),
            [](SQLHSTMT s, Row* row) {
                // Columns are read in order: some drivers allow SQLGetData only forward.
                Value cat = text(s, 1), sch = text(s, 2), table = text(s, 3), name = text(s, 4);
                // A missing DATA_TYPE reads as 0, which dbTypeOfSqlType maps to DBTYPE_STR.
                auto sqlType = static_cast<SQLSMALLINT>(zv::odbc::getInteger(s, 5).value_or(0));
                // Column 7 is COLUMN_SIZE and column 9 is DECIMAL_DIGITS. They are read before the
                // later columns to keep the forward-only order.
                Value size = integer(s, 7), digits = integer(s, 9);
                // An unknown nullability is reported as nullable, because only SQL_NO_NULLS clears
                // it.
                auto nullable = zv::odbc::getInteger(s, 11).value_or(SQL_NULLABLE_UNKNOWN);
                Value remarks = text(s, 12), def = text(s, 13);
                // Column 16 is CHAR_OCTET_LENGTH and column 17 is ORDINAL_POSITION.
                Value octets = integer(s, 16), ordinal = integer(s, 17);
                DBCOLUMNFLAGS flags = columnFlags(sqlType, nullable != SQL_NO_NULLS);
                Row& o = *row;
                o[0] = cat;
                o[1] = sch;
                o[2] = table;
                o[3] = name;
                o[6] = ordinal;
                // A default is reported as present whenever COLUMN_DEF was non-NULL, even when its
                // text is empty.
                o[7] = Value::ofBool(!def.isNull());
                o[8] = def;
                o[9] = Value::ofUInt(flags);
                o[10] = Value::ofBool(nullable != SQL_NO_NULLS);
                o[11] = Value::ofUInt(zv::odbc::dbTypeOfSqlType(sqlType));
                // Size and digits are placed by type. For example, a DECIMAL(10,2) column puts 10
                // in NUMERIC_PRECISION and 2 in NUMERIC_SCALE. A TIMESTAMP column puts its digits
                // in DATETIME_PRECISION and drops its size.
                if (zv::odbc::isCharacterSqlType(sqlType)) {
                    o[13] = size;
                    o[14] = octets;
                } else if (zv::odbc::isNumericSqlType(sqlType)) {
                    o[15] = size;
                    if (sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL) o[16] = digits;
                } else if (zv::odbc::isDateTimeSqlType(sqlType)) {
                    o[17] = digits;
                }
                // Cell 27 is DESCRIPTION, the last of the 28 described columns.
                o[27] = remarks;
                return true;
            },
            &rows);
    } else if (schema == DBSCHEMA_PRIMARY_KEYS) {
        columns = describe({{"TABLE_CATALOG", DBTYPE_WSTR},
                            {"TABLE_SCHEMA", DBTYPE_WSTR},
                            {"TABLE_NAME", DBTYPE_WSTR},
                            {"COLUMN_NAME", DBTYPE_WSTR},
                            {"COLUMN_GUID", DBTYPE_GUID},
                            {"COLUMN_PROPID", DBTYPE_UI4},
                            {"ORDINAL", DBTYPE_UI4},
                            {"PK_NAME", DBTYPE_WSTR}});
        // SQLPrimaryKeys takes no patterns, so its restrictions go unescaped.
        auto cat = restriction(r, 0), sch = restriction(r, 1), table = restriction(r, 2);
        // A missing table name is refused here, before any call to the driver.
        if (!table)
            return postError(E_INVALIDARG, "A table name is required to list primary keys.", kOdbcProviderSource);
        SQLRETURN rc =
            SQLPrimaryKeys(h, arg(cat), argLength(cat), arg(sch), argLength(sch), arg(table), argLength(table));
        hr = collect(
            h, rc, columns.size(),
            [](SQLHSTMT s, Row* row) {
                (*row)[0] = text(s, 1);
                (*row)[1] = text(s, 2);
                (*row)[2] = text(s, 3);
                (*row)[3] = text(s, 4);
                (*row)[6] = integer(s, 5);
                (*row)[7] = text(s, 6);
                return true;
            },
            &rows);
    } else if (schema == DBSCHEMA_PROCEDURES) {
        columns = describe({{"PROCEDURE_CATALOG", DBTYPE_WSTR},
                            {"PROCEDURE_SCHEMA", DBTYPE_WSTR},
                            {"PROCEDURE_NAME", DBTYPE_WSTR},
                            {"PROCEDURE_TYPE", DBTYPE_I2},
                            {"PROCEDURE_DEFINITION", DBTYPE_WSTR},
                            {"DESCRIPTION", DBTYPE_WSTR},
                            {"DATE_CREATED", DBTYPE_DATE},
                            {"DATE_MODIFIED", DBTYPE_DATE}});
        // Procedure names and schemas are patterns in SQLProcedures; the catalog is not.
        auto cat = restriction(r, 0), sch = pattern(1), name = pattern(2);
        SQLRETURN rc = SQLProcedures(h, arg(cat), argLength(cat), arg(sch), argLength(sch), arg(name), argLength(name));
        hr = collect(
            h, rc, columns.size(),
            [](SQLHSTMT s, Row* row) {
                (*row)[0] = text(s, 1);
                (*row)[1] = text(s, 2);
                (*row)[2] = text(s, 3);
                (*row)[5] = text(s, 7);
                // ODBC counts procedure types from 0 (unknown), OLE DB from 1.
                auto type = zv::odbc::getInteger(s, 8);
                (*row)[3] = Value::ofInt(type ? *type + 1 : 1);
                return true;
            },
            &rows);
    } else if (schema == DBSCHEMA_PROCEDURE_PARAMETERS) {
        columns = describe({{"PROCEDURE_CATALOG", DBTYPE_WSTR},
                            {"PROCEDURE_SCHEMA", DBTYPE_WSTR},
                            {"PROCEDURE_NAME", DBTYPE_WSTR},
                            {"PARAMETER_NAME", DBTYPE_WSTR},
                            {"ORDINAL_POSITION", DBTYPE_UI2},
                            {"PARAMETER_TYPE", DBTYPE_UI2},
                            {"PARAMETER_HASDEFAULT", DBTYPE_BOOL},
                            {"PARAMETER_DEFAULT", DBTYPE_WSTR},
                            {"IS_NULLABLE", DBTYPE_BOOL},
                            {"DATA_TYPE", DBTYPE_UI2},
                            {"CHARACTER_MAXIMUM_LENGTH", DBTYPE_UI4},
                            {"CHARACTER_OCTET_LENGTH", DBTYPE_UI4},
                            {"NUMERIC_PRECISION", DBTYPE_UI2},
                            {"NUMERIC_SCALE", DBTYPE_I2},
                            {"DESCRIPTION", DBTYPE_WSTR},
                            {"TYPE_NAME", DBTYPE_WSTR},
                            {"LOCAL_TYPE_NAME", DBTYPE_WSTR}});
        // The schema, procedure and parameter restrictions are all patterns in SQLProcedureColumns
        // and are escaped.
        auto cat = restriction(r, 0), sch = pattern(1), name = pattern(2), param = pattern(3);
        SQLRETURN rc = SQLProcedureColumns(h, arg(cat), argLength(cat), arg(sch), argLength(sch), arg(name),
                                           argLength(name), arg(param), argLength(param));
        hr = collect(
            h, rc, columns.size(),
            [](SQLHSTMT s, Row* row) {
                Value cat = text(s, 1), sch = text(s, 2), proc = text(s, 3), name = text(s, 4);
                // A NULL COLUMN_TYPE reads as unknown, which the mapping below reports as an input
                // parameter.
                auto kind = zv::odbc::getInteger(s, 5).value_or(SQL_PARAM_TYPE_UNKNOWN);
                // Returning false drops the row inside collect, so the rowset lists parameters
                // only.
                if (kind == SQL_RESULT_COL) return false;  // result columns are no parameters
                auto sqlType = static_cast<SQLSMALLINT>(zv::odbc::getInteger(s, 6).value_or(0));
                // Column 7 is TYPE_NAME, 8 is COLUMN_SIZE and 10 is DECIMAL_DIGITS, still read in
                // increasing column order.
                Value typeName = text(s, 7), size = integer(s, 8), digits = integer(s, 10);
                auto nullable = zv::odbc::getInteger(s, 12).value_or(SQL_NULLABLE_UNKNOWN);
                // Column 13 is REMARKS, 14 COLUMN_DEF, 17 CHAR_OCTET_LENGTH and 18
                // ORDINAL_POSITION.
                Value remarks = text(s, 13), def = text(s, 14), octets = integer(s, 17), ordinal = integer(s, 18);
                // SQL_PARAM_INPUT, unknown and any other kind all fall through to
                // DBPARAMTYPE_INPUT.
                uint16_t type = kind == SQL_PARAM_INPUT_OUTPUT ? DBPARAMTYPE_INPUTOUTPUT
                                : kind == SQL_PARAM_OUTPUT     ? DBPARAMTYPE_OUTPUT
                                : kind == SQL_RETURN_VALUE     ? DBPARAMTYPE_RETURNVALUE
                                                               : DBPARAMTYPE_INPUT;
                Row& o = *row;
                o[0] = cat;
                o[1] = sch;
                o[2] = proc;
                o[3] = name;
                o[4] = ordinal;
                o[5] = Value::ofUInt(type);
                o[6] = Value::ofBool(!def.isNull());
                o[7] = def;
                o[8] = Value::ofBool(nullable != SQL_NO_NULLS);
                o[9] = Value::ofUInt(zv::odbc::dbTypeOfSqlType(sqlType));
                // Unlike the columns rowset, digits fill NUMERIC_SCALE for every numeric type, and
                // no datetime precision is kept.
                if (zv::odbc::isCharacterSqlType(sqlType)) {
                    o[10] = size;
                    o[11] = octets;
                } else if (zv::odbc::isNumericSqlType(sqlType)) {
                    o[12] = size;
                    o[13] = digits;
                }
                o[14] = remarks;
                // The driver's type name fills both TYPE_NAME and LOCAL_TYPE_NAME.
                o[15] = typeName;
                o[16] = typeName;
                return true;
            },
            &rows);
    } else if (schema == DBSCHEMA_CATALOGS) {
        columns = describe({{"CATALOG_NAME", DBTYPE_WSTR}, {"DESCRIPTION", DBTYPE_WSTR}});
        // In ODBC, SQL_ALL_CATALOGS as catalog with empty schema and table names makes SQLTables
        // list catalogs only. These are kept in optionals because arg needs one.
        std::optional<std::string> all = std::string(SQL_ALL_CATALOGS), none = std::string();
        SQLRETURN rc = SQLTables(h, arg(all), SQL_NTS, arg(none), SQL_NTS, arg(none), SQL_NTS, nullptr, 0);
        hr = collect(
            h, rc, columns.size(),
            [](SQLHSTMT s, Row* row) {
                (*row)[0] = text(s, 1);
                // A row whose catalog name is NULL is dropped.
                return !(*row)[0].isNull();
            },
            &rows);
    } else if (schema == DBSCHEMA_SCHEMATA) {
        columns = describe({{"CATALOG_NAME", DBTYPE_WSTR},
                            {"SCHEMA_NAME", DBTYPE_WSTR},
                            {"SCHEMA_OWNER", DBTYPE_WSTR},
                            {"DEFAULT_CHARACTER_SET_CATALOG", DBTYPE_WSTR},
                            {"DEFAULT_CHARACTER_SET_SCHEMA", DBTYPE_WSTR},
                            {"DEFAULT_CHARACTER_SET_NAME", DBTYPE_WSTR}});
        // Schemas are listed unrestricted. The catalog restriction is applied in the reader below,
        // which captures wanted by reference while collect runs.
        auto wanted = restriction(r, 0);
        std::optional<std::string> all = std::string(SQL_ALL_SCHEMAS), none = std::string();
        // SQL_ALL_SCHEMAS with empty catalog and table names makes SQLTables list schemas only.
        SQLRETURN rc = SQLTables(h, arg(none), SQL_NTS, arg(all), SQL_NTS, arg(none), SQL_NTS, nullptr, 0);
        hr = collect(
            h, rc, columns.size(),
            [&](SQLHSTMT s, Row* row) {
                (*row)[0] = text(s, 1);
                (*row)[1] = text(s, 2);
                // Rows without a schema name are dropped.
                if ((*row)[1].isNull()) return false;
                // This match is exact and case-sensitive, and rows with a NULL catalog are kept.
                // For example, wanted "sales" drops a row of "Sales".
                if (wanted && !(*row)[0].isNull() && (*row)[0].text != *wanted) return false;
                return true;
            },
            &rows);
    } else {
        // Returning here frees the statement before any catalog call is made.
        return postError(E_INVALIDARG, "The schema rowset is not supported.", kOdbcProviderSource);
    }
    // Errors were already posted by collect.
    if (FAILED(hr)) return hr;
    // No rows may be a listing the driver gave up without a word: it is no answer.
    if (rows.empty())
        if (std::string failure = zv::odbc::emptyCatalogFailure(*conn_, std::chrono::steady_clock::now() - began,
                                                                listed(schema, r), restriction(r, 2));
            !failure.empty())
            return postError(E_FAIL, failure, kOdbcProviderSource);
    // A catalog restriction is an exact name, whatever the driver made of it: rows of another catalog go.
    const auto catalog = restriction(r, 0);
    // Catalogs and schemata are skipped because their first cell is not filtered here. Schemata
    // has already applied its catalog restriction in the reader.
    if (catalog && schema != DBSCHEMA_CATALOGS && schema != DBSCHEMA_SCHEMATA)
        std::erase_if(rows, [&](const Row& row) {
            // Rows with a NULL or empty catalog are kept. otherCatalog compares ignoring ASCII
            // case, so "Sales" matches "sales".
            return !row.empty() && !row[0].isNull() && zv::odbc::otherCatalog(row[0].text, *catalog);
        });
    // The rowset takes ownership of the columns and rows, whose cell order follows describe.
    auto rs = CMemoryRowset::create(std::move(columns), std::move(rows));
    return rs->QueryInterface(riid, reinterpret_cast<void**>(rowset));
}

}  // namespace zv::oledb
