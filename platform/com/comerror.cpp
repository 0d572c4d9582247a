/*
 * Turns failed HRESULTs into ComError exceptions and readable text. check returns on success;
 * otherwise it takes the description and source from the thread's IErrorInfo when there is one and
 * throws. ComError's constructor builds what() from the hex code plus either that description or
 * hresultText.
 */
#include "platform/com/comerror.h"

#include <cstdio>

#include "platform/com/errorinfo.h"

ComError::ComError(HRESULT hr, Bstr description, Bstr source)
    : hr_(hr), description_(std::move(description)), source_(std::move(source))
{
    char code[16];
    // The code is printed as 8 hex digits of the unsigned value, so -1 becomes "0xFFFFFFFF". That
    // is 11 characters with the NUL, which fits in 16.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr_));
    what_ = std::string("COM error ") + code;
    // A non-empty description takes priority; otherwise the text becomes, for example, "COM error
    // 0x... (Class not registered)".
    if (!description_.isEmpty())
        what_ += ": " + description_.toUtf8();
    else
        what_ += " (" + zv::hresultText(hr_) + ")";
}

namespace zv {

void check(HRESULT hr)
{
    // All success codes, S_FALSE included, return without throwing.
    if (SUCCEEDED(hr)) return;
    ComPtr<IErrorInfo> info;
    Bstr description, source;
    // Only a result of S_OK with a non-null object is used. Otherwise both strings stay empty and
    // what() falls back to hresultText.
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        info->GetDescription(&description);
        info->GetSource(&source);
    }
    throw ComError(hr, description, source);
}

std::string hresultText(HRESULT hr)
{
    switch (hr) {
    case S_OK: return "The operation completed successfully";
    // S_FALSE has no sentence of its own, so its name is returned.
    case S_FALSE: return "S_FALSE";
    case E_FAIL: return "Unspecified error";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_INVALIDARG: return "The parameter is incorrect";
    case E_OUTOFMEMORY: return "Out of memory";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_ACCESSDENIED: return "Access is denied";
    case CLASS_E_NOAGGREGATION: return "Class does not support aggregation";
    case CLASS_E_CLASSNOTAVAILABLE: return "ClassFactory cannot supply requested class";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case CO_E_CLASSSTRING: return "Invalid class string";
    case CO_E_DLLNOTFOUND: return "DLL for class not found";
    case CO_E_ERRORINDLL: return "Error in the DLL";
    case CO_E_SERVER_EXEC_FAILURE: return "Server execution failed";
    case RPC_E_DISCONNECTED: return "The object invoked has disconnected from its clients";
    case DISP_E_MEMBERNOTFOUND: return "Member not found";
    case DISP_E_UNKNOWNNAME: return "Unknown name";
    case DISP_E_TYPEMISMATCH: return "Type mismatch";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters";
    case DISP_E_PARAMNOTOPTIONAL: return "Parameter not optional";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found";
    case DISP_E_OVERFLOW: return "Out of present range";
    case DISP_E_BADINDEX: return "Invalid index";
    case DISP_E_EXCEPTION: return "Exception occurred";
    case DISP_E_NONAMEDARGS: return "Does not support named arguments";
    case DISP_E_DIVBYZERO: return "Division by zero";
    case CONNECT_E_NOCONNECTION: return "No connection";
    case CONNECT_E_CANNOTCONNECT: return "Cannot connect";
    default: {
        // Unlisted codes become "Error 0x" followed by 8 hex digits; 32 bytes is more than enough.
        char buf[32];
        std::snprintf(buf, sizeof buf, "Error 0x%08X", static_cast<unsigned>(hr));
        return buf;
    }
    }
}

}  // namespace zv
