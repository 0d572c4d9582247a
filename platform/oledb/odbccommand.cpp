// Commands of the provider over ODBC: the text runs as one ODBC statement,
// with the consumer's parameters bound to buffers of their own.

#include <cstring>

#include "platform/oledb/errorrecords.h"
#include "platform/oledb/odbcprovider_p.h"
#include "platform/text/text.h"

namespace zv::oledb {

namespace {

DBTYPE typeOfName(const char16_t* name)
{
    // A null name, or one not in the table, gives DBTYPE_EMPTY, which Execute treats as "use the
    // binding's own wType".
    if (!name) return DBTYPE_EMPTY;
    static const struct {
        const char* name;
        DBTYPE type;
    } kNames[] = {
        {"DBTYPE_I1", DBTYPE_I1},           {"DBTYPE_I2", DBTYPE_I2},
        {"DBTYPE_I4", DBTYPE_I4},           {"DBTYPE_I8", DBTYPE_I8},
        {"DBTYPE_UI1", DBTYPE_UI1},         {"DBTYPE_UI2", DBTYPE_UI2},
        {"DBTYPE_UI4", DBTYPE_UI4},         {"DBTYPE_UI8", DBTYPE_UI8},
        {"DBTYPE_R4", DBTYPE_R4},           {"DBTYPE_R8", DBTYPE_R8},
        {"DBTYPE_CY", DBTYPE_CY},           {"DBTYPE_DATE", DBTYPE_DATE},
        {"DBTYPE_BSTR", DBTYPE_BSTR},       {"DBTYPE_BOOL", DBTYPE_BOOL},
        {"DBTYPE_VARIANT", DBTYPE_VARIANT}, {"DBTYPE_FILETIME", DBTYPE_FILETIME},
        {"DBTYPE_GUID", DBTYPE_GUID},       {"DBTYPE_BINARY", DBTYPE_BYTES},
        {"DBTYPE_VARBINARY", DBTYPE_BYTES}, {"DBTYPE_CHAR", DBTYPE_STR},
        {"DBTYPE_VARCHAR", DBTYPE_STR},     {"DBTYPE_WCHAR", DBTYPE_WSTR},
        {"DBTYPE_WVARCHAR", DBTYPE_WSTR},   {"DBTYPE_NUMERIC", DBTYPE_NUMERIC},
        {"DBTYPE_DECIMAL", DBTYPE_DECIMAL}, {"DBTYPE_DBDATE", DBTYPE_DBDATE},
        {"DBTYPE_DBTIME", DBTYPE_DBTIME},   {"DBTYPE_DBTIMESTAMP", DBTYPE_DBTIMESTAMP},
    };
    // Names are compared without case, so "dbtype_i4" gives DBTYPE_I4. BINARY and VARBINARY both
    // map to BYTES, CHAR and VARCHAR to STR, and WCHAR and WVARCHAR to WSTR.
    std::string n = Bstr(name).toUtf8();
    for (const auto& k : kNames)
        if (zv::text::equalsNoCase(n, k.name)) return k.type;
    return DBTYPE_EMPTY;
}

struct OdbcParamType {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    DBTYPE storage;  // how the value is laid out in the bound buffer; EMPTY: as text
};

OdbcParamType odbcTypeOf(DBTYPE t)
{
    switch (t) {
    case DBTYPE_I1: return {SQL_C_STINYINT, SQL_TINYINT, DBTYPE_I1};
    case DBTYPE_UI1: return {SQL_C_UTINYINT, SQL_TINYINT, DBTYPE_UI1};
    case DBTYPE_I2: return {SQL_C_SSHORT, SQL_SMALLINT, DBTYPE_I2};
    // Unsigned 16- and 32-bit values are bound against the next wider signed SQL type (INTEGER,
    // BIGINT); 8- and 64-bit ones are bound against TINYINT and BIGINT.
    case DBTYPE_UI2: return {SQL_C_USHORT, SQL_INTEGER, DBTYPE_UI2};
    case DBTYPE_I4: return {SQL_C_SLONG, SQL_INTEGER, DBTYPE_I4};
    case DBTYPE_UI4: return {SQL_C_ULONG, SQL_BIGINT, DBTYPE_UI4};
    case DBTYPE_I8: return {SQL_C_SBIGINT, SQL_BIGINT, DBTYPE_I8};
    case DBTYPE_UI8: return {SQL_C_UBIGINT, SQL_BIGINT, DBTYPE_UI8};
    case DBTYPE_R4: return {SQL_C_FLOAT, SQL_REAL, DBTYPE_R4};
    case DBTYPE_R8: return {SQL_C_DOUBLE, SQL_DOUBLE, DBTYPE_R8};
    case DBTYPE_BOOL: return {SQL_C_BIT, SQL_BIT, DBTYPE_BOOL};
    case DBTYPE_DATE:
    case DBTYPE_DBTIMESTAMP:
    // All three date-time forms are sent as an ODBC timestamp, so Execute lays DATE and FILETIME
    // values out as DBTIMESTAMP before binding.
    case DBTYPE_FILETIME: return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, DBTYPE_DBTIMESTAMP};
    case DBTYPE_DBDATE: return {SQL_C_TYPE_DATE, SQL_TYPE_DATE, DBTYPE_DBDATE};
    case DBTYPE_DBTIME: return {SQL_C_TYPE_TIME, SQL_TYPE_TIME, DBTYPE_DBTIME};
    case DBTYPE_CY:
    case DBTYPE_NUMERIC:
    case DBTYPE_DECIMAL:
    // Currency and exact numerics travel as text marked SQL_NUMERIC. STR, WSTR and every other
    // unlisted type also fall to text with SQL_VARCHAR.
    case DBTYPE_VARNUMERIC: return {SQL_C_CHAR, SQL_NUMERIC, DBTYPE_EMPTY};
    case DBTYPE_BYTES: return {SQL_C_BINARY, SQL_VARBINARY, DBTYPE_BYTES};
    default: return {SQL_C_CHAR, SQL_VARCHAR, DBTYPE_EMPTY};
    }
}

}  // namespace

HRESULT COdbcCommand::SetCommandText(REFGUID dialect, const Bstr& text)
{
    // The dialect is stored and handed back but not checked; Execute runs the text as given.
    dialect_ = dialect;
    text_ = text.toUtf8();
    return S_OK;
}

HRESULT COdbcCommand::GetCommandText(GUID* dialect, Bstr* text)
{
    if (!text) return E_POINTER;
    // Answers DB_E_NOCOMMAND when no text was set or it was set to empty; the dialect out pointer
    // is optional.
    if (text_.empty()) return DB_E_NOCOMMAND;
    if (dialect) *dialect = dialect_;
    *text = Bstr(text_);
    return S_OK;
}

HRESULT COdbcCommand::Cancel() { return S_OK; }

HRESULT COdbcCommand::SetParameterInfo(DB_UPARAMS count, const DB_UPARAMS* ordinals, const DBPARAMBINDINFO* info)
{
    // A count of zero drops every parameter description; otherwise entries are added or replaced
    // by ordinal.
    if (count == 0) {
        params_.clear();
        return S_OK;
    }
    if (!ordinals || !info) return E_INVALIDARG;
    for (DB_UPARAMS i = 0; i < count; ++i) {
        if (ordinals[i] == 0) return E_INVALIDARG;
        ParamInfo p{ordinals[i],         typeOfName(info[i].pwszDataSourceType),
                    info[i].ulParamSize, info[i].dwFlags,
                    info[i].bPrecision,  info[i].bScale};
        // A later description of the same ordinal replaces the earlier one. Entries stored before
        // a rejected ordinal stay.
        std::erase_if(params_, [&](const ParamInfo& q) { return q.ordinal == p.ordinal; });
        params_.push_back(p);
    }
    return S_OK;
}

HRESULT COdbcCommand::CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings, DBLENGTH,
                                     HACCESSOR* accessor, DBBINDSTATUS* status)
{
    // Only parameter accessors apply to a command; row accessors are refused.
    if (!(flags & DBACCESSOR_PARAMETERDATA)) return DB_E_BADBINDINFO;
    return accessors_.create(flags, count, bindings, nullptr, accessor, status);
}

HRESULT COdbcCommand::ReleaseAccessor(HACCESSOR accessor) { return accessors_.release(accessor); }

HRESULT COdbcCommand::Execute(IUnknown* outer, REFIID riid, DBPARAMS* params, DBROWCOUNT* rowsAffected,
                              IUnknown** rowset)
{
    // Outputs are reset first, so every failing return leaves no rowset and an unknown count of
    // -1.
    if (rowset) *rowset = nullptr;
    if (rowsAffected) *rowsAffected = -1;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (text_.empty()) return DB_E_NOCOMMAND;

    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Each Execute allocates its own statement. freeStmt must run on every path that does not hand
    // the statement to a rowset.
    if (!SQL_SUCCEEDED(zv::odbc::allocStatement(conn_->dbc, &stmt)))
        return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_DBC, conn_->dbc, E_FAIL, kOdbcProviderSource));
    auto freeStmt = [&] { zv::odbc::freeStatement(&stmt, conn_.get()); };

    // ODBC uses the bound buffers and indicators while the statement runs and its results are
    // read. They are therefore shared, so a rowset that takes the statement keeps them alive.
    auto bound = std::make_shared<BoundParameters>();
    struct Output {
        DBBINDING binding;
        size_t slot;
        DBTYPE storage;
    };
    std::vector<Output> outputs;
    // Parameters are bound only when the caller passes data with at least one parameter set.
    // Values are read at pData through the accessor's bindings.
    if (params && params->pData && params->cParamSets > 0) {
        const std::vector<DBBINDING>* bindings = accessors_.find(params->hAccessor);
        if (!bindings) {
            freeStmt();
            return DB_E_BADACCESSORHANDLE;
        }
        // Reserving the buffers and sizing the indicators up front keeps the addresses given to
        // SQLBindParameter, and the references taken below, from moving as buffers are added.
        bound->buffers.reserve(bindings->size());
        bound->indicators.assign(bindings->size(), 0);
        for (const DBBINDING& b : *bindings) {
            const ParamInfo* info = nullptr;
            for (const auto& p : params_)
                if (p.ordinal == b.iOrdinal) info = &p;
            // The type from SetParameterInfo wins over the binding's wType when it names one.
            DBTYPE type = info && info->type != DBTYPE_EMPTY ? info->type : b.wType;
            DBPARAMIO io = b.eParamIO;
            // Direction comes from the binding. When the binding names none it comes from the
            // described flags, and with neither the parameter is taken as input.
            if (io == DBPARAMIO_NOTPARAM && info) {
                if (info->flags & DBPARAMFLAGS_ISINPUT) io |= DBPARAMIO_INPUT;
                if (info->flags & DBPARAMFLAGS_ISOUTPUT) io |= DBPARAMIO_OUTPUT;
            }
            if (io == DBPARAMIO_NOTPARAM) io = DBPARAMIO_INPUT;
            OdbcParamType ot = odbcTypeOf(type);
            Value v;
            if (io & DBPARAMIO_INPUT) {
                HRESULT hr = readBound(b, params->pData, &v);
                if (FAILED(hr)) {
                    freeStmt();
                    return postError(DB_E_ERRORSOCCURRED,
                                     "The value of parameter " + std::to_string(b.iOrdinal) + " could not be read.",
                                     kOdbcProviderSource);
                }
            }
            size_t slot = bound->buffers.size();
            std::vector<char>& buf = bound->buffers.emplace_back();
            SQLLEN& ind = bound->indicators[slot];
            SQLULEN columnSize = 0;
            SQLSMALLINT digits = 0;
            // Text and bytes are copied into a buffer of their own length plus one zero byte.
            // Bytes bound as BYTES keep their raw content; other values become text.
            if (ot.storage == DBTYPE_EMPTY || ot.storage == DBTYPE_BYTES) {
                std::string data = v.isNull()                                                   ? std::string()
                                   : ot.storage == DBTYPE_BYTES && v.kind == Value::Kind::Bytes ? v.text
                                                                                                : valueToText(v);
                size_t room = data.size() + 1;
                // An output parameter needs room for what the driver writes back: the largest of
                // input length plus one, described size plus one, the binding's cbMaxLen and 256.
                // For example, an input "abc" with no description and cbMaxLen 0 gets 256 bytes.
                if (io & DBPARAMIO_OUTPUT)
                    room = std::max<size_t>(
                        {room, info ? static_cast<size_t>(info->size) + 1 : 0, static_cast<size_t>(b.cbMaxLen), 256});
                buf.assign(room, '\0');
                std::memcpy(buf.data(), data.data(), data.size());
                ind = v.isNull() ? SQL_NULL_DATA : static_cast<SQLLEN>(data.size());
                // The column size is never below 1 nor below the described size, so an empty
                // string with no description binds with column size 1.
                columnSize = std::max<SQLULEN>(1, std::max<SQLULEN>(data.size(), info ? info->size : 0));
                if (ot.sqlType == SQL_NUMERIC) {
                    // Numerics take the described precision, or 38 without one, and the described
                    // scale; currency always gets 4 decimal places.
                    columnSize = info && info->precision ? info->precision : 38;
                    digits = info ? info->scale : 0;
                    if (type == DBTYPE_CY) digits = 4;
                }
            } else {
                // Fixed-size values get at least 16 bytes, and writeValue lays the value out in
                // the storage type's own format.
                buf.assign(std::max<size_t>(fixedSize(ot.storage), 16), '\0');
                ind = 0;
                if (!v.isNull()) {
                    DBSTATUS st = writeValue(v, ot.storage, buf.data(), buf.size(), nullptr, 0, 0);
                    if (st != DBSTATUS_S_OK) {
                        freeStmt();
                        return postError(
                            DB_E_ERRORSOCCURRED,
                            "The value of parameter " + std::to_string(b.iOrdinal) + " does not fit its type.",
                            kOdbcProviderSource);
                    }
                    if (ot.storage == DBTYPE_BOOL) {  // SQL_C_BIT is one byte, 0 or 1
                        int16_t b16 = 0;
                        std::memcpy(&b16, buf.data(), sizeof b16);
                        buf.assign(buf.size(), '\0');
                        buf[0] = b16 ? 1 : 0;
                    }
                } else {
                    ind = SQL_NULL_DATA;
                }
                // These are the character lengths of ODBC's text forms: 29 for yyyy-mm-dd
                // hh:mm:ss.fffffffff, 10 for a date and 8 for a time. A timestamp also gets 9
                // fraction digits, and other fixed types pass 0.
                columnSize = ot.storage == DBTYPE_DBTIMESTAMP ? 29
                             : ot.storage == DBTYPE_DBDATE    ? 10
                             : ot.storage == DBTYPE_DBTIME    ? 8
                                                              : 0;
                if (ot.storage == DBTYPE_DBTIMESTAMP) digits = 9;
            }
            SQLSMALLINT ioType = (io & DBPARAMIO_INPUT) && (io & DBPARAMIO_OUTPUT) ? SQL_PARAM_INPUT_OUTPUT
                                 : (io & DBPARAMIO_OUTPUT)                         ? SQL_PARAM_OUTPUT
                                                                                   : SQL_PARAM_INPUT;
            // The buffer length passed is the whole buffer, which bounds what the driver may write
            // into an output parameter.
            SQLRETURN rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(b.iOrdinal), ioType, ot.cType, ot.sqlType,
                                            columnSize, digits, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
            if (!SQL_SUCCEEDED(rc)) {
                HRESULT hr =
                    postErrors(DB_E_ERRORSOCCURRED,
                               zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt, DB_E_ERRORSOCCURRED, kOdbcProviderSource));
                freeStmt();
                return hr;
            }
            if (io & DBPARAMIO_OUTPUT) outputs.push_back({b, slot, ot.storage});
        }
    }

    SQLRETURN rc;
    {
        zv::odbc::ServerWait wait(conn_.get());
        // The text runs without a separate prepare step. SQL_NO_DATA, as from an UPDATE that
        // touched no row, counts as success.
        rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text_.data()), static_cast<SQLINTEGER>(text_.size()));
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        auto records = zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt, DB_E_ERRORSINCOMMAND, kOdbcProviderSource);
        // A driver may fail without diagnostics; adding a record here keeps the caller from
        // getting an error with no text.
        if (records.empty())
            records.push_back({DB_E_ERRORSINCOMMAND, "The statement failed without a message from the driver.",
                               kOdbcProviderSource, "", 0});
        freeStmt();
        return postErrors(DB_E_ERRORSINCOMMAND, records);
    }
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns))) columns = 0;
    // A rowset is made only when the statement returned columns and the caller asked for one.
    // Otherwise the results are discarded below, even when columns exist.
    if (columns > 0 && rowset) {
        auto rs = COdbcRowset::create(conn_, stmt, text_, bound);
        stmt = SQL_NULL_HSTMT;  // the rowset owns it now
        HRESULT hr = rs->describe();
        // stmt was nulled above, so this failing path frees nothing itself.
        if (FAILED(hr)) return hr;
        return rs->QueryInterface(riid, reinterpret_cast<void**>(rowset));
    }
    if (rowsAffected) {
        SQLLEN count = -1;
        // The count stays -1 when the driver cannot report one.
        if (SQL_SUCCEEDED(SQLRowCount(stmt, &count))) *rowsAffected = count;
    }
    // No rowset takes the results: the statements of a batch after the first run now, and the
    // first that fails fails the command.
    if (zv::odbc::discardResults(stmt, *conn_) != SQL_SUCCESS) {
        auto records = zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt, DB_E_ERRORSINCOMMAND, kOdbcProviderSource);
        if (records.empty())
            records.push_back({DB_E_ERRORSINCOMMAND,
                               "A statement of the batch failed without a message from the driver.",
                               kOdbcProviderSource, "", 0});
        freeStmt();
        return postErrors(DB_E_ERRORSINCOMMAND, records);
    }
    // Output values are complete once the statement has no result left to read.
    for (const Output& o : outputs) {
        const std::vector<char>& buf = bound->buffers[o.slot];
        SQLLEN ind = bound->indicators[o.slot];
        Value v;
        if (ind != SQL_NULL_DATA) {
            if (o.storage == DBTYPE_EMPTY) {
                // Text outputs are read up to the first zero byte within the buffer.
                v = Value::ofText(std::string(buf.data(), strnlen(buf.data(), buf.size())));
            } else if (o.storage == DBTYPE_BOOL) {
                v = Value::ofBool(buf[0] != 0);
            } else if (o.storage == DBTYPE_BYTES) {
                // Bytes outputs take the driver's indicator as their length, capped at the buffer
                // size.
                v = Value::ofBytes(std::string(buf.data(), std::min<size_t>(buf.size(), static_cast<size_t>(ind))));
            } else {
                readValue(o.storage, buf.data(), fixedSize(o.storage), &v);
            }
        }
        // Every output, null or not, is written back into the consumer's data through its own
        // binding.
        writeBound(v, o.binding, params->pData);
    }
    freeStmt();
    return S_OK;
}

}  // namespace zv::oledb
