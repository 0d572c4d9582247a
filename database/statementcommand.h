#pragma once
// CStatementCommand: one SQL text run on a connection's session (OLE DB) or
// connection handle (ODBC): its parameters, its result columns and its rows,
// each value read as text into the slot of a field.

#include <memory>
#include <string>
#include <vector>

#include "connectioncontext.h"
#include "deffields.h"
#include "platform/oledb/oledb.h"
#include "spparameter.h"

namespace zv::database {

// One field's place in the row buffer.
struct RowSlot {
    char text[256];
    DBSTATUS status;
    LONG precision;
    LONG scale;
};

class CStatementCommand {
public:
    explicit CStatementCommand(std::shared_ptr<CConnectionContext> context);
    ~CStatementCommand() { Close(); }
    CStatementCommand(const CStatementCommand&) = delete;
    CStatementCommand& operator=(const CStatementCommand&) = delete;

    // OLE DB failures are results; ODBC failures throw OdbcError.
    HRESULT Create(const std::string& text);
    HRESULT DeclareParameters(const std::vector<SPParameter>& params);
    // The first parameter whose value could not be converted stops the walk; its position goes to failed.
    HRESULT SetParameterValues(const std::vector<SPParameter>& params, size_t* failed);
    // Runs the text. Without rows wanted, every result of a batch is read at once and the first
    // that failed fails the call; else the first result's columns are described and its rows
    // read by Fetch, and the results after it are discarded as the command closes.
    HRESULT Execute(bool rows = true);
    bool NextColumn(ColumnDescription* out);
    // Records which column each field reads (its position, or its place in the
    // list when it has none); the bindings take effect once the statement has run.
    void Bind(CDefFields& fields, std::vector<RowSlot>& rowSlots);
    // Reads the next (or, with restart, the first) row into the row slots; S_FALSE at the end.
    HRESULT Fetch(bool restart, std::vector<RowSlot>& rowSlots);
    // Procedure rows over OLE DB: every column bound in its own type, then
    // converted to text (at most 254 characters) with the field's precision and scale.
    HRESULT CreateOwnTypeAccessor();
    void Close();

    int oledb() const { return oledb_; }

private:
    void PrepareBindings();

    struct OdbcBinding {
        SQLUSMALLINT column;
        size_t slot;
        bool present;
    };

    std::shared_ptr<CConnectionContext> context_;
    int oledb_ = 0;
    std::string text_;
    // OLE DB
    ComPtr<ICommandText> command_;
    ComPtr<IRowset> rowset_;
    HACCESSOR rowAccessor_ = 0;
    HACCESSOR ownTypeAccessor_ = 0;
    std::vector<DBBINDING> ownTypeBindings_;
    std::vector<char> ownTypeBuffer_;
    HACCESSOR paramAccessor_ = 0;
    // ODBC
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::vector<OdbcBinding> odbcBindings_;
    std::vector<SQLLEN> paramIndicators_;
    // Both
    std::vector<ColumnDescription> columns_;
    size_t cursor_ = 0;
    std::vector<SPParameter> params_;
    std::vector<size_t> paramOffsets_;
    std::vector<size_t> paramSizes_;
    std::vector<char> paramBuffer_;
    ComPtr<IDataConvert> convert_;
    std::vector<std::pair<size_t, LONG>> boundFieldColumns_;  // slot -> column number
    bool bindingsReady_ = false;
};

}  // namespace zv::database
