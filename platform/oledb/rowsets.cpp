// Rowsets of the stand-in: one over an ODBC statement (forward, one row at a
// time, re-executed on restart) and one over rows held in memory (schema
// rowsets).

#include <cstring>

#include "platform/oledb/errorrecords.h"
#include "platform/oledb/odbcprovider_p.h"
#include "platform/com/outparam.h"

namespace zv::oledb {

namespace {

// Long values are read up to this size; the rest is dropped.
constexpr size_t kMaxValueBytes = 1 << 20;

// Every integer type is read as SQL_C_SBIGINT and every real as SQL_C_DOUBLE; a failed read or an
// indicator of SQL_NULL_DATA gives the empty Value.
Value readOdbcColumn(SQLHSTMT stmt, SQLUSMALLINT col, DBTYPE type)
{
    SQLLEN ind = 0;
    // ind is captured by reference, so it is checked after SQLGetData has set it.
    auto ok = [&](SQLRETURN rc) { return SQL_SUCCEEDED(rc) && ind != SQL_NULL_DATA; };
    switch (type) {
    case DBTYPE_I1:
    case DBTYPE_I2:
    case DBTYPE_I4:
    case DBTYPE_I8: {
        SQLBIGINT v = 0;
        return ok(SQLGetData(stmt, col, SQL_C_SBIGINT, &v, sizeof v, &ind)) ? Value::ofInt(v) : Value();
    }
    case DBTYPE_R4:
    case DBTYPE_R8: {
        double v = 0;
        return ok(SQLGetData(stmt, col, SQL_C_DOUBLE, &v, sizeof v, &ind)) ? Value::ofReal(v) : Value();
    }
    case DBTYPE_BOOL: {
        unsigned char v = 0;
        return ok(SQLGetData(stmt, col, SQL_C_BIT, &v, sizeof v, &ind)) ? Value::ofBool(v != 0) : Value();
    }
    case DBTYPE_DBTIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t{};
        if (!ok(SQLGetData(stmt, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind))) return Value();
        Value v;
        v.kind = Value::Kind::Timestamp;
        v.ts = DBTIMESTAMP{t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction};
        return v;
    }
    case DBTYPE_DBDATE: {
        SQL_DATE_STRUCT d{};
        if (!ok(SQLGetData(stmt, col, SQL_C_TYPE_DATE, &d, sizeof d, &ind))) return Value();
        Value v;
        v.kind = Value::Kind::Date;
        v.ts = DBTIMESTAMP{d.year, d.month, d.day, 0, 0, 0, 0};
        return v;
    }
    case DBTYPE_DBTIME: {
        SQL_TIME_STRUCT t{};
        if (!ok(SQLGetData(stmt, col, SQL_C_TYPE_TIME, &t, sizeof t, &ind))) return Value();
        Value v;
        v.kind = Value::Kind::Time;
        v.ts = DBTIMESTAMP{0, 0, 0, t.hour, t.minute, t.second, 0};
        return v;
    }
    case DBTYPE_BYTES: {
        std::string out;
        char buf[4096];
        // A long value comes in chunks: SQL_SUCCESS_WITH_INFO means more remains, SQL_SUCCESS the
        // last chunk, SQL_NO_DATA nothing left. A 5000-byte value gives 4096 bytes (ind 5000),
        // then 904 (ind 904) and stops.
        for (;;) {
            SQLRETURN rc = SQLGetData(stmt, col, SQL_C_BINARY, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA) break;
            // A failure after some chunks keeps the bytes already read.
            if (!SQL_SUCCEEDED(rc) || ind == SQL_NULL_DATA) return out.empty() ? Value() : Value::ofBytes(out);
            size_t got =
                (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? sizeof buf : static_cast<size_t>(ind);
            // Past kMaxValueBytes the loop goes on reading chunks but appends nothing.
            if (out.size() < kMaxValueBytes) out.append(buf, std::min(got, kMaxValueBytes - out.size()));
            if (rc == SQL_SUCCESS) break;
        }
        return Value::ofBytes(std::move(out));
    }
    case DBTYPE_GUID: {
        auto t = zv::odbc::getText(stmt, col, 64);
        if (!t) return Value();
        Value v;
        // The text is wrapped in braces for GUID::parse; text that does not parse is kept as text.
        if (auto g = GUID::parse("{" + *t + "}")) {
            v.kind = Value::Kind::Guid;
            v.guid = *g;
            return v;
        }
        return Value::ofText(*t);
    }
    default: {
        auto t = zv::odbc::getText(stmt, col, kMaxValueBytes);
        return t ? Value::ofText(std::move(*t)) : Value();
    }
    }
}

}  // namespace

COdbcRowset::COdbcRowset(std::shared_ptr<OdbcConnection> conn, SQLHSTMT stmt, std::string text,
                         std::shared_ptr<BoundParameters> params)
    : conn_(std::move(conn)), stmt_(stmt), text_(std::move(text)), params_(std::move(params))
{}

COdbcRowset::~COdbcRowset() { zv::odbc::freeStatement(&stmt_, conn_.get()); }

HRESULT COdbcRowset::describe()
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_, &count)))
        return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt_, E_FAIL, kOdbcProviderSource));
    columns_.clear();
    sqlTypes_.clear();
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        // A column the driver cannot describe is treated as SQL_VARCHAR with an empty name.
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength, &sqlType,
                                          &size, &digits, &nullable)))
            sqlType = SQL_VARCHAR;
        DBCOLUMNINFO info;
        info.pwszName = Bstr(reinterpret_cast<const char*>(name));
        info.iOrdinal = static_cast<DBORDINAL>(c);
        DBCOLUMNFLAGS flags = 0;
        info.wType = zv::odbc::dbTypeOfSqlType(sqlType, &flags);
        if (nullable != SQL_NO_NULLS) flags |= DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
        info.dwFlags = flags;
        // Fixed-size types report their own size except DBTYPE_NUMERIC, whose size is set below;
        // the rest take the driver's size.
        info.ulColumnSize = fixedSize(info.wType) && info.wType != DBTYPE_NUMERIC ? fixedSize(info.wType) : size;
        if (info.wType == DBTYPE_NUMERIC) {
            // The driver's size is the precision, capped at 255 to fit a BYTE: a size of 300 gives
            // 255. A negative digit count gives scale 0.
            info.bPrecision = static_cast<BYTE>(std::min<SQLULEN>(size, 255));
            info.bScale = static_cast<BYTE>(digits < 0 ? 0 : digits);
            info.ulColumnSize = fixedSize(DBTYPE_NUMERIC);
        } else if (zv::odbc::isNumericSqlType(sqlType)) {
            info.bPrecision = static_cast<BYTE>(std::min<SQLULEN>(size, 255));
        }
        columns_.push_back(std::move(info));
        sqlTypes_.push_back(sqlType);
    }
    return S_OK;
}

HRESULT COdbcRowset::fetchOne(bool* gotRow)
{
    *gotRow = false;
    // ended_ stays set after the end or an error; only RestartPosition clears it.
    if (ended_) return S_OK;
    // Marks that the cursor has moved, so RestartPosition must run the statement again.
    started_ = true;
    SQLRETURN rc;
    {
        // The guard covers only SQLFetch, the step that waits on the server.
        zv::odbc::ServerWait wait(conn_.get());
        rc = SQLFetch(stmt_);
    }
    if (rc == SQL_NO_DATA) {
        ended_ = true;
        return S_OK;
    }
    if (!SQL_SUCCEEDED(rc)) {
        ended_ = true;
        return postErrors(E_FAIL, zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt_, E_FAIL, kOdbcProviderSource));
    }
    current_.assign(columns_.size(), Value());
    for (size_t c = 0; c < columns_.size(); ++c)
        current_[c] = readOdbcColumn(stmt_, static_cast<SQLUSMALLINT>(c + 1), columns_[c].wType);
    // A new handle for each row makes handles of earlier rows fail in GetData, since only current_
    // is kept.
    currentHandle_ = nextHandle_++;
    *gotRow = true;
    return S_OK;
}

HRESULT COdbcRowset::GetNextRows(HCHAPTER, DBROWOFFSET offset, DBROWCOUNT rows, DBCOUNTITEM* obtained, HROW* rowHandles)
{
    if (!obtained || !rowHandles) return E_INVALIDARG;
    *obtained = 0;
    if (offset < 0 || rows < 0) return DB_E_NOTSUPPORTED;
    if (rows == 0) return S_OK;
    // Only one row per call is handed out; a larger count is refused, not shortened.
    if (rows > 1) return DB_E_NOTSUPPORTED;  // one row at a time over a forward cursor
    bool got = false;
    // offset rows are skipped by fetching them: with offset 2 three rows are fetched and the third
    // is returned. Reaching the end meanwhile gives DB_S_ENDOFROWSET with no row.
    for (DBROWOFFSET skip = 0; skip <= offset; ++skip) {
        HRESULT hr = fetchOne(&got);
        if (FAILED(hr)) return hr;
        if (!got) return DB_S_ENDOFROWSET;
    }
    rowHandles[0] = currentHandle_;
    *obtained = 1;
    return S_OK;
}

HRESULT COdbcRowset::GetData(HROW row, HACCESSOR accessor, void* data)
{
    if (row == 0 || row != currentHandle_) return DB_E_BADROWHANDLE;
    const std::vector<DBBINDING>* bindings = accessors_.find(accessor);
    if (!bindings) return DB_E_BADACCESSORHANDLE;
    return fillRow(current_, columns_, *bindings, data);
}

// Handles hold nothing to free: current_ is replaced on the next fetch.
HRESULT COdbcRowset::ReleaseRows(DBCOUNTITEM, const HROW*) { return S_OK; }

HRESULT COdbcRowset::RestartPosition(HCHAPTER)
{
    // Before the first fetch the statement is still at its start and needs no new run.
    if (!started_) return S_OK;
    // The results after the rows read are read too, so that the connection takes the run again.
    zv::odbc::discardResults(stmt_, *conn_);
    // The cursor is closed before the same text_ is executed again on the same statement.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLRETURN rc;
    {
        zv::odbc::ServerWait wait(conn_.get());
        rc = SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(text_.data()), static_cast<SQLINTEGER>(text_.size()));
    }
    // The state is reset before rc is checked; on failure ended_ is set so that later fetches
    // return no row.
    started_ = false;
    ended_ = false;
    current_.clear();
    currentHandle_ = 0;
    if (!SQL_SUCCEEDED(rc)) {
        ended_ = true;
        return postErrors(DB_E_ERRORSINCOMMAND,
                          zv::odbc::errorRecords(SQL_HANDLE_STMT, stmt_, DB_E_ERRORSINCOMMAND, kOdbcProviderSource));
    }
    return S_OK;
}

HRESULT COdbcRowset::GetColumnInfo(std::vector<DBCOLUMNINFO>* columns) { return zv::copyOut(columns_, columns); }

HRESULT COdbcRowset::CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings, DBLENGTH,
                                    HACCESSOR* accessor, DBBINDSTATUS* status)
{
    // A rowset takes only row accessors: parameter accessors are refused here before
    // AccessorTable::create would accept them.
    if (!(flags & DBACCESSOR_ROWDATA)) return DB_E_BADBINDINFO;
    return accessors_.create(flags, count, bindings, &columns_, accessor, status);
}

HRESULT COdbcRowset::ReleaseAccessor(HACCESSOR accessor) { return accessors_.release(accessor); }

// ---------------------------------------------------------------------------

HRESULT CMemoryRowset::GetNextRows(HCHAPTER, DBROWOFFSET offset, DBROWCOUNT rows, DBCOUNTITEM* obtained,
                                   HROW* rowHandles)
{
    if (!obtained || !rowHandles) return E_INVALIDARG;
    *obtained = 0;
    if (offset < 0 || rows < 0) return DB_E_NOTSUPPORTED;
    // position_ counts the rows handed out so far, and a handle is the 1-based index of its row.
    // With 5 rows, position_ 0, offset 1 and 3 rows asked, handles 2, 3 and 4 are returned and
    // position_ becomes 4; the next call for 3 gets only handle 5 with DB_S_ENDOFROWSET. An offset
    // past the end stops at the end.
    position_ = std::min(rows_.size(), position_ + static_cast<size_t>(offset));
    DBCOUNTITEM n = 0;
    while (n < static_cast<DBCOUNTITEM>(rows) && position_ < rows_.size()) rowHandles[n++] = ++position_;
    *obtained = n;
    return n < static_cast<DBCOUNTITEM>(rows) ? DB_S_ENDOFROWSET : S_OK;
}

HRESULT CMemoryRowset::GetData(HROW row, HACCESSOR accessor, void* data)
{
    // Any row already handed out stays readable, released or not; after RestartPosition none is
    // until it is fetched again.
    if (row == 0 || row > position_) return DB_E_BADROWHANDLE;
    const std::vector<DBBINDING>* bindings = accessors_.find(accessor);
    if (!bindings) return DB_E_BADACCESSORHANDLE;
    return fillRow(rows_[row - 1], columns_, *bindings, data);
}

HRESULT CMemoryRowset::ReleaseRows(DBCOUNTITEM, const HROW*) { return S_OK; }

HRESULT CMemoryRowset::RestartPosition(HCHAPTER)
{
    // The rows stay in rows_; only the count of rows handed out goes back to 0.
    position_ = 0;
    return S_OK;
}

HRESULT CMemoryRowset::GetColumnInfo(std::vector<DBCOLUMNINFO>* columns) { return zv::copyOut(columns_, columns); }

HRESULT CMemoryRowset::CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings, DBLENGTH,
                                      HACCESSOR* accessor, DBBINDSTATUS* status)
{
    if (!(flags & DBACCESSOR_ROWDATA)) return DB_E_BADBINDINFO;
    return accessors_.create(flags, count, bindings, &columns_, accessor, status);
}

HRESULT CMemoryRowset::ReleaseAccessor(HACCESSOR accessor) { return accessors_.release(accessor); }

}  // namespace zv::oledb
