#pragma once
// Catalog listings: tables, columns, primary keys, procedures, procedure
// parameters, catalogs and schemata, read from OLE DB schema rowsets or the
// ODBC catalog functions into one row record whose fields carry the names of
// the schema rowset columns.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connectioncontext.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/oledb.h"

namespace zv::database {

enum class ListingKind { Tables, Columns, PrimaryKeys, Procedures, ProcedureParameters, Catalogs, Schemata };

struct CatalogRow {
    std::string TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, DESCRIPTION;
    std::string COLUMN_NAME, TYPE_NAME, COLUMN_DEFAULT;
    std::string PROCEDURE_CATALOG, PROCEDURE_SCHEMA, PROCEDURE_NAME, PARAMETER_NAME;
    std::string CATALOG_NAME, SCHEMA_NAME, SCHEMA_OWNER;
    int32_t DATA_TYPE = 0, NUMERIC_SCALE = 0, NUMERIC_PRECISION = 0, IS_NULLABLE = 0, DATETIME_PRECISION = 0;
    int32_t PROCEDURE_TYPE = 0, PARAMETER_TYPE = 0;
    int32_t CHARACTER_MAXIMUM_LENGTH = 0, CHARACTER_OCTET_LENGTH = 0, ORDINAL_POSITION = 0;
    int32_t COLUMN_HASDEFAULT = 0, COLUMN_FLAGS = 0;
};

class CCatalogListing {
public:
    explicit CCatalogListing(ListingKind kind) : kind_(kind) {}
    ~CCatalogListing() { Close(); }
    CCatalogListing(const CCatalogListing&) = delete;
    CCatalogListing& operator=(const CCatalogListing&) = delete;

    // Restrictions in the order of the schema rowset; null: none. Over ODBC a
    // failure throws OdbcError (the primary keys and procedures listings of a
    // driver without them come out empty instead); over OLE DB it is the result.
    HRESULT Open(const CConnectionContext& context, const char* r1 = nullptr, const char* r2 = nullptr,
                 const char* r3 = nullptr, const char* r4 = nullptr);
    // S_OK with the next row in row; a failure code at the end. A read that gave
    // up is no end: it throws OdbcError with the database's text.
    HRESULT MoveNext();
    void Close();

    CatalogRow row;

private:
    struct Field;
    const std::vector<Field>& fields() const;
    HRESULT openOdbc(const CConnectionContext& context, const char* r1, const char* r2, const char* r3, const char* r4);
    HRESULT openOleDb(const CConnectionContext& context, const char* r1, const char* r2, const char* r3,
                      const char* r4);
    HRESULT readNext();
    // The row's catalog, of a listing whose first restriction is one.
    const std::string* rowCatalog() const;

    ListingKind kind_;
    int oledb_ = 0;
    std::optional<std::string> catalog_;  // the catalog asked for
    // OLE DB
    ComPtr<IRowset> rowset_;
    ComPtr<IAccessor> accessor_;
    HACCESSOR hAccessor_ = 0;
    std::vector<int> oledbSlots_;  // field index -> slot in the row buffer, -1 when the rowset has no such column
    std::vector<char> buffer_;
    // ODBC
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::shared_ptr<const zv::odbc::Connection> connection_;  // whose server a fetch waits for
    bool noResult_ = false;
    long rowsRead_ = 0;                               // rows fetched over ODBC since the listing was opened
    std::chrono::steady_clock::duration callTook_{};  // how long the catalog call waited
    // What it listed, asked of the database again when it answers nothing after a wait.
    zv::odbc::CatalogListed listed_ = zv::odbc::CatalogListed::TablesAndViews;
    std::optional<std::string> listedTable_;  // the table whose name or columns it listed
    std::vector<bool> present_;
};

}  // namespace zv::database
