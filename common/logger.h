#pragma once
// The logger (program zvlogger, local server): ILoggerCtrl.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(CLSID_LoggerCtrl, "{05D4A11F-E075-4093-ACE2-67A1EAC7A180}");
ZV_GUID(LIBID_LOGGERLib, "{8588764A-474A-4CBF-860F-C83674E13240}");
ZV_GUID(APPID_Logger, "{8D6FE0AA-72C9-4B6B-A490-F4FF57D462E3}");

enum _TLevel : int32_t {
    TL_Error = 0,
    TL_DebugL1 = 1,
    TL_DebugL2 = 2,
    TL_DebugL3 = 3,
};

struct ILoggerCtrl : IDispatch {
    ZV_IID("{79603015-A7BB-4E7B-A5A9-0B79DC931447}");
    ZV_BASE(IDispatch);
    virtual HRESULT Trace(_TLevel tLevel, const Bstr& bstrModule, const Bstr& bstrInfo) = 0;
    virtual HRESULT DoOptions() = 0;
    virtual HRESULT Trace2(_TLevel tLevel, const Bstr& bstrModule, INT nErrCode) = 0;

protected:
    ~ILoggerCtrl() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(ILoggerCtrl)
{
    static const DispatchTable t(uuidof<ILoggerCtrl>(), "ILoggerCtrl", {
        dispMethod<&ILoggerCtrl::Trace>(1, "Trace", {"tLevel", "bstrModule", "bstrInfo"}),
        dispMethod<&ILoggerCtrl::DoOptions>(2, "DoOptions"),
        dispMethod<&ILoggerCtrl::Trace2>(3, "Trace2", {"tLevel", "bstrModule", "nErrCode"}),
    });
    return t;
}
// clang-format on
