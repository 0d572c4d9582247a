#pragma once
// Error records: a failing provider call leaves an error object as the
// thread's error info; it answers IErrorInfo (its first record) and
// IErrorRecords (every record, in the order they were added).

#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/oledb/oledb.h"

namespace zv::oledb {

struct ErrorRecord {
    HRESULT code = E_FAIL;
    std::string description;
    std::string source;
    std::string sqlState;
    LONG nativeError = 0;
};

ComPtr<IErrorRecords> createErrorObject(const std::vector<ErrorRecord>& records);
// Installs an error object with these records as the thread's error info
// (none when records is empty) and answers hr.
HRESULT postErrors(HRESULT hr, const std::vector<ErrorRecord>& records);
HRESULT postError(HRESULT hr, const std::string& description, const std::string& source);

}  // namespace zv::oledb
