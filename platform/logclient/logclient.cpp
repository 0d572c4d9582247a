#include "platform/logclient/logclient.h"

#include "common/logger.h"
#include "platform/com/classregistry.h"
#include "platform/com/comptr.h"
#include "platform/com/errorinfo.h"

namespace zv {

namespace {

// Runs one call on a fresh logger object, keeping the thread's error info as
// the caller left it (traces are made on error paths that are about to report).
template <class Call> void withLogger(Call call) noexcept
{
    try {
        ComPtr<IErrorInfo> saved;
        GetErrorInfo(0, saved.put());
        {
            ComPtr<ILoggerCtrl> logger;
            HRESULT hr = CoCreateInstance(CLSID_LoggerCtrl, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER,
                                          uuidof<ILoggerCtrl>(), logger.putVoid());
            if (SUCCEEDED(hr) && logger) call(logger.get());
        }
        SetErrorInfo(0, saved.get());
    } catch (...) {
        // A trace must never take its caller down.
    }
}

}  // namespace

void logTrace(int level, std::string_view module, std::string_view text) noexcept
{
    withLogger([&](ILoggerCtrl* logger) {
        logger->Trace(static_cast<_TLevel>(level), Bstr::fromUtf8(module), Bstr::fromUtf8(text));
    });
}

void logTrace2(int level, std::string_view module, int code) noexcept
{
    withLogger([&](ILoggerCtrl* logger) {
        logger->Trace2(static_cast<_TLevel>(level), Bstr::fromUtf8(module), static_cast<INT>(code));
    });
}

}  // namespace zv
