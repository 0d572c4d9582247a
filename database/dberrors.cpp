/*
 * Turns failures into messages: checkOdbc raises OdbcError from an ODBC return code, ReportError
 * sets the thread's COM error info under the prog id of the failing class, and CConnectError::Set
 * takes a given text or else the description the thread's error info holds. TraceText writes
 * formatted lines to the trace log, and asksForPassword tells whether a driver's message is about
 * a password.
 */
#include "dberrors.h"

#include <cstdarg>
#include <vector>

#include "ansitext.h"
#include "common/zvdb.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/logclient/logclient.h"
#include "platform/oledb/odbcutil.h"
#include "platform/oledb/oledb.h"

namespace zv::database {

void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    // SQL_SUCCESS_WITH_INFO also counts as success.
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return;
    std::string message = zv::odbc::firstMessage(handleType, handle);
    if (message.empty())
        message = rc == SQL_INVALID_HANDLE ? "The ODBC call was given an invalid handle."
                                           : "The ODBC call failed with return code " + std::to_string(rc) + ".";
    throw OdbcError(message);
}

std::string progIdOf(REFCLSID clsid)
{
    Bstr progId;
    // A registered prog id is preferred; the table is used only when the registry has none.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && !progId.isEmpty()) return progId.toUtf8();
    static const struct {
        const CLSID* clsid;
        const char* name;
    } kNames[] = {
        {&CLSID_Connections, "Connections"},
        {&CLSID_Connection, "Connection"},
        {&CLSID_DBBrowser, "DBBrowser"},
        {&CLSID_DefTables, "DefTables"},
        {&CLSID_DefTable, "DefTable"},
        {&CLSID_DefFields, "DefFields"},
        {&CLSID_DefField, "DefField"},
        {&CLSID_DefProcedures, "DefProcedures"},
        {&CLSID_DefProcedure, "DefProcedure"},
        {&CLSID_DefSQLs, "DefSQLs"},
        {&CLSID_DefSQL, "DefSQL"},
        {&CLSID_DBObject, "DBObject"},
        {&CLSID_DefCatalogs, "DefCatalogs"},
        {&CLSID_DefCatalog, "DefCatalog"},
        {&CLSID_DefSchemas, "DefSchemas"},
        {&CLSID_DefSchema, "DefSchema"},
        {&CLSID_SQLCreator, "SQLCreator"},
        {&CLSID_SQLParser, "SQLParser"},
        {&CLSID_SQLModel, "SQLModel"},
    };
    for (const auto& k : kNames)
        if (*k.clsid == clsid) return std::string("ZVDB.") + k.name + ".1";
    return "ZVDB";
}

bool asksForPassword(std::string_view driverText)
{
    // "fe_sendauth: no password supplied", "password authentication failed for user",
    // "Access denied for user 'u'@'h' (using password: NO)".
    const std::string text = lower(driverText);
    // A lower-cased substring test, so any message with either word counts, such as "Password
    // Authentication failed".
    return text.find("password") != std::string::npos || text.find("authentication") != std::string::npos;
}

HRESULT ReportError(REFCLSID source, const std::string& text)
{
    // Always E_FAIL, whatever the text.
    SetErrorInfo(0, zv::makeErrorInfo(Bstr(progIdOf(source)), Bstr(text), GUID_NULL).get());
    return E_FAIL;
}

void TraceText(long level, const char* format, ...)
{
    std::vector<char> buf(1024);
    va_list args;
    va_start(args, format);
    // Longer text is cut to the buffer; at most 1023 characters reach the log.
    std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    zv::logTrace(static_cast<int>(level), "ZVDB Object", cutText(buf.data(), 1023));
}

void CConnectError::Set(HRESULT code, const std::string& text)
{
    message_ = text;
    if (message_.empty()) {
        ComPtr<IErrorInfo> info;
        // GetErrorInfo takes the thread's error info away, so a second Set without new error info
        // finds none.
        if (GetErrorInfo(0, info.put()) == S_OK && info) {
            if (auto records = info.as<IErrorRecords>()) {
                ULONG count = 0;
                records->GetRecordCount(&count);
                // Each record overwrites the message, so the last record's description is the one
                // kept.
                for (ULONG i = 0; i < count; ++i) {
                    ComPtr<IErrorInfo> one;
                    Bstr description;
                    if (SUCCEEDED(records->GetErrorInfo(i, LOCALE_USER_DEFAULT, one.put())) && one &&
                        SUCCEEDED(one->GetDescription(&description)))
                        message_ = description.toUtf8();
                }
            } else {
                Bstr description;
                if (SUCCEEDED(info->GetDescription(&description))) message_ = description.toUtf8();
            }
        }
    }
    if (message_.empty())
        message_ = "Connection attempt failed because of an error in initializing provider. " + std::to_string(code);
    code_ = code;
}

}  // namespace zv::database
