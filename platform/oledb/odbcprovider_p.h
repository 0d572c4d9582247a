#pragma once
// The provider over ODBC (ProgID "MSDASQL"): a data source is one ODBC
// connection made with SQLDriverConnect; its sessions read the catalog through
// the ODBC catalog functions as schema rowsets and run commands as ODBC
// statements.

#include <memory>
#include <string>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/oledb/initproperties.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/serverwait.h"
#include "platform/oledb/rowsetbase_p.h"

namespace zv::oledb {

inline constexpr const char* kOdbcProviderSource = "MSDASQL";

// The environment and connection handles, shared by the data source and the
// objects made from it so that they stay valid while any of them lives.
using OdbcConnection = zv::odbc::Connection;

class COdbcDataSource
    : public ComObject<COdbcDataSource, IDBInitialize, IDBProperties, IDBInfo, IDBCreateSession, IPersist> {
public:
    HRESULT Initialize() override;
    HRESULT Uninitialize() override;
    HRESULT GetProperties(const std::vector<DBPROPIDSET>& sets, std::vector<DBPROPSET>* out) override;
    HRESULT SetProperties(const std::vector<DBPROPSET>& sets) override;
    HRESULT GetKeywords(Bstr* keywords) override;
    HRESULT CreateSession(IUnknown* outer, REFIID riid, IUnknown** session) override;
    HRESULT GetClassID(CLSID* clsid) override;

    InitProperties& properties() { return props_; }
    // The ODBC connection string the properties give, written in the grammar of the driver it
    // reaches; "" when the properties name only a data source, a user and a password, which are
    // passed to the driver apart. False with a reason when there is none or the driver cannot
    // read one of its values back as itself.
    bool connectionString(std::string* out, std::string* error, std::chrono::milliseconds* lockWait) const;
    int loginTimeout() const;

private:
    InitProperties props_;
    std::shared_ptr<OdbcConnection> conn_;
    std::string dbmsName_, dbmsVersion_;
};

class COdbcSession : public ComObject<COdbcSession, IOpenRowset, IDBSchemaRowset, IDBCreateCommand> {
public:
    explicit COdbcSession(std::shared_ptr<OdbcConnection> conn) : conn_(std::move(conn)) {}
    HRESULT OpenRowset(IUnknown* outer, const Bstr& tableId, REFIID riid, IUnknown** rowset) override;
    HRESULT GetRowset(IUnknown* outer, REFGUID schema, const std::vector<Variant>& restrictions, REFIID riid,
                      IUnknown** rowset) override;
    HRESULT CreateCommand(IUnknown* outer, REFIID riid, IUnknown** command) override;

private:
    std::shared_ptr<OdbcConnection> conn_;
};

class COdbcCommand : public ComObject<COdbcCommand, ICommandText, ICommandWithParameters, IAccessor> {
public:
    explicit COdbcCommand(std::shared_ptr<OdbcConnection> conn) : conn_(std::move(conn)) {}
    HRESULT Execute(IUnknown* outer, REFIID riid, DBPARAMS* params, DBROWCOUNT* rowsAffected,
                    IUnknown** rowset) override;
    HRESULT Cancel() override;
    HRESULT SetCommandText(REFGUID dialect, const Bstr& text) override;
    HRESULT GetCommandText(GUID* dialect, Bstr* text) override;
    HRESULT SetParameterInfo(DB_UPARAMS count, const DB_UPARAMS* ordinals, const DBPARAMBINDINFO* info) override;
    HRESULT CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings, DBLENGTH rowSize,
                           HACCESSOR* accessor, DBBINDSTATUS* status) override;
    HRESULT ReleaseAccessor(HACCESSOR accessor) override;

    struct ParamInfo {
        DB_UPARAMS ordinal = 0;
        DBTYPE type = DBTYPE_EMPTY;  // from the declared type name; EMPTY: the binding's type
        DBLENGTH size = 0;
        DBPARAMFLAGS flags = 0;
        BYTE precision = 0, scale = 0;
    };

private:
    std::shared_ptr<OdbcConnection> conn_;
    std::string text_;
    GUID dialect_ = DBGUID_DEFAULT;
    std::vector<ParamInfo> params_;
    AccessorTable accessors_;
};

// The buffers an ODBC statement's parameters are bound to; they live as long
// as the statement may read them (a rowset re-executes on restart).
struct BoundParameters {
    std::vector<std::vector<char>> buffers;
    std::vector<SQLLEN> indicators;
};

class COdbcRowset : public ComObject<COdbcRowset, IRowset, IColumnsInfo, IAccessor> {
public:
    COdbcRowset(std::shared_ptr<OdbcConnection> conn, SQLHSTMT stmt, std::string text,
                std::shared_ptr<BoundParameters> params);
    ~COdbcRowset() override;
    HRESULT describe();

    HRESULT GetNextRows(HCHAPTER, DBROWOFFSET offset, DBROWCOUNT rows, DBCOUNTITEM* obtained,
                        HROW* rowHandles) override;
    HRESULT GetData(HROW row, HACCESSOR accessor, void* data) override;
    HRESULT ReleaseRows(DBCOUNTITEM count, const HROW* rows) override;
    HRESULT RestartPosition(HCHAPTER) override;
    HRESULT GetColumnInfo(std::vector<DBCOLUMNINFO>* columns) override;
    HRESULT CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings, DBLENGTH rowSize,
                           HACCESSOR* accessor, DBBINDSTATUS* status) override;
    HRESULT ReleaseAccessor(HACCESSOR accessor) override;

private:
    HRESULT fetchOne(bool* gotRow);

    std::shared_ptr<OdbcConnection> conn_;
    SQLHSTMT stmt_;
    std::string text_;
    std::shared_ptr<BoundParameters> params_;
    std::vector<DBCOLUMNINFO> columns_;
    std::vector<SQLSMALLINT> sqlTypes_;
    AccessorTable accessors_;
    Row current_;
    HROW currentHandle_ = 0;
    HROW nextHandle_ = 1;
    bool started_ = false;
    bool ended_ = false;
};

class CMemoryRowset : public ComObject<CMemoryRowset, IRowset, IColumnsInfo, IAccessor> {
public:
    CMemoryRowset(std::vector<DBCOLUMNINFO> columns, std::vector<Row> rows)
        : columns_(std::move(columns)), rows_(std::move(rows))
    {}
    HRESULT GetNextRows(HCHAPTER, DBROWOFFSET offset, DBROWCOUNT rows, DBCOUNTITEM* obtained,
                        HROW* rowHandles) override;
    HRESULT GetData(HROW row, HACCESSOR accessor, void* data) override;
    HRESULT ReleaseRows(DBCOUNTITEM count, const HROW* rows) override;
    HRESULT RestartPosition(HCHAPTER) override;
    HRESULT GetColumnInfo(std::vector<DBCOLUMNINFO>* columns) override;
    HRESULT CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings, DBLENGTH rowSize,
                           HACCESSOR* accessor, DBBINDSTATUS* status) override;
    HRESULT ReleaseAccessor(HACCESSOR accessor) override;

private:
    std::vector<DBCOLUMNINFO> columns_;
    std::vector<Row> rows_;
    AccessorTable accessors_;
    size_t position_ = 0;  // rows handed out so far; handle k is rows_[k - 1]
};

HRESULT createOdbcDataSource(REFIID riid, void** ppv);

}  // namespace zv::oledb
