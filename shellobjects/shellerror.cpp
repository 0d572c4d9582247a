/*
 * Turns failures of the page objects into COM error info and log entries. failWith puts the ProgID
 * and the description into the thread's error info and answers E_FAIL. A failed creation is logged
 * with its code and a fixed English text through logError, which trims to the logger's buffer.
 */
#include "shellerror.h"

#include <cstdio>

#include "platform/com/errorinfo.h"
#include "platform/logclient/logclient.h"
#include "platform/text/utf.h"

namespace zv::shellobjects {

HRESULT failWith(const char* progId, std::string_view description)
{
    // The description arrives as UTF-8 and is converted for the error info; the ProgID is taken as
    // it stands.
    return zv::reportError(E_FAIL, Bstr(progId), Bstr::fromUtf8(description));
}

void logError(std::string_view text)
{
    // The logger's entries are formatted into a fixed buffer: keep whole characters within it.
    zv::logTrace(0, kLogModule, zv::text::truncateUtf8(text, kLogLimit - 1));
}

std::string creationFailureText(HRESULT hr)
{
    switch (hr) {
    case E_NOINTERFACE:
        return "The specified class does not implement the requested interface, or the controlling IUnknown does not "
               "expose the requested interface.";
    case CLASS_E_NOAGGREGATION: return "This class cannot be created as part of an aggregate.";
    case REGDB_E_CLASSNOTREG:
        return "A specified class is not registered in the registration database. Also can indicate that the type of "
               "server you requested in the CLSCTX enumeration is not registered or the values for the server types "
               "in the registry are corrupt.";
    case E_OUTOFMEMORY: return "Memory could not be allocated for the element.";
    // An HRESULT not listed gives an empty description, so its log entry still carries the code.
    default: return "";
    }
}

void logCreationFailure(HRESULT hr)
{
    char code[16];
    // "%X" prints uppercase hex with no leading zeros; E_OUTOFMEMORY (0x8007000E) becomes
    // "8007000E". At most eight digits, so 16 bytes are enough.
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(hr));
    logError(std::string("Error code: ") + code + "\r\nError description: " + creationFailureText(hr));
}

}  // namespace zv::shellobjects
