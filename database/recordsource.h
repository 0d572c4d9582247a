#pragma once
// CRecordSource: the rows of a table, statement or procedure, walked with
// MoveFirst and MoveNext; each row's values are written into the owner's fields.

#include <memory>
#include <string>
#include <vector>

#include "connectioncontext.h"
#include "dberrors.h"
#include "deffields.h"
#include "statementcommand.h"

namespace zv::database {

class CRecordSource {
public:
    CRecordSource() : fields_(CDefFields::create()) {}

    // Runs the SQL text (tables and statements). A failure is kept as the
    // error code and text; an ODBC diagnostic gives E_FAIL with its message.
    HRESULT Open();
    HRESULT ReadRow(bool restart);
    void CloseRecordset() { command_.reset(); }
    void SetError(HRESULT code, const std::string& text);
    void ClearError() { error_.Clear(); }

    CDefFields& fields() { return *fields_; }
    ComPtr<CDefFields> fieldsObject() const { return fields_; }
    std::string sql;
    std::shared_ptr<CConnectionContext> context;
    std::unique_ptr<CStatementCommand> command_;
    std::vector<RowSlot> slots;
    int endFlag = 1;
    const CConnectError& error() const { return error_; }

private:
    ComPtr<CDefFields> fields_;
    CConnectError error_;
};

}  // namespace zv::database
