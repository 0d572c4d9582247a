#pragma once
// How the database library reports failures: ODBC diagnostics travel as a
// string exception (OdbcError) up to the member that reports them; connection
// errors are composed from the provider's error records; everything reaches
// the client as COM error info whose source is the class's versioned ProgID.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/oledb/odbcheaders.h"

namespace zv::database {

class OdbcError : public std::runtime_error {
public:
    explicit OdbcError(const std::string& message) : std::runtime_error(message) {}
};

// The diagnostics check after an ODBC call: a failure throws OdbcError with the
// first diagnostic's message, or a generic text naming the return code when
// the driver left none (a failure is never taken for success).
void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

// Sets COM error info (source: the ProgID of the class, "ZVDB.Connection.1") and answers E_FAIL.
HRESULT ReportError(REFCLSID source, const std::string& text);
std::string progIdOf(REFCLSID clsid);

// Whether a driver's refusal to connect is about the password (none given, or a wrong one).
bool asksForPassword(std::string_view driverText);

// One line to the logger under the module "ZVDB Object" (printf conventions,
// cut at 1023 characters). A logger that cannot be reached is ignored.
void TraceText(long level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The error of a connection or record source: its code and its message, taken
// from the text given or from the provider's error records.
class CConnectError {
public:
    // A non-empty text is the message; otherwise the description of the last
    // record of the thread's OLE DB error object; otherwise a fixed text with the code.
    void Set(HRESULT code, const std::string& text);
    void Clear()
    {
        code_ = 0;
        message_.clear();
    }
    HRESULT code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    HRESULT code_ = 0;
    std::string message_;
};

}  // namespace zv::database
