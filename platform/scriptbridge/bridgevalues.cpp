// Dates, errors and the one Invoke helper of the bridge.

#include <cmath>

#include "platform/com/comerror.h"
#include "platform/com/errorinfo.h"
#include "platform/scriptbridge/bridgecore_p.h"

namespace zv::bridge {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kEpochDays = 25569.0;  // 1970-01-01 as an OLE date

}  // namespace

// OLE dates before 1899-12-30 count whole days back but the time of day
// forward, so they are not linear: -1.25 is 1899-12-29 06:00.
double oleDateToMs(DATE date)
{
    double linear = date;
    if (date < 0) {
        double whole = std::trunc(date);
        linear = whole - (date - whole);
    }
    return std::round((linear - kEpochDays) * kMsPerDay);
}

DATE msToOleDate(double ms)
{
    double linear = ms / kMsPerDay + kEpochDays;
    if (linear >= 0) return linear;
    double whole = std::floor(linear);
    return whole - (linear - whole);
}

QJsonObject errorReply(const Failure& f)
{
    QJsonObject o;
    o.insert("ok", false);
    o.insert("number", static_cast<double>(f.number));
    o.insert("description", f.description);
    if (!f.source.isEmpty()) o.insert("source", f.source);
    return o;
}

Failure failureOf(HRESULT hr, const EXCEPINFO* excep)
{
    Failure f;
    f.number = hr;
    if (hr == DISP_E_EXCEPTION && excep) {
        if (excep->scode) f.number = excep->scode;
        else if (excep->wCode) f.number = MAKE_HRESULT(1, 4, excep->wCode);
        else f.number = E_FAIL;
        f.description = fromU16(excep->bstrDescription.view());
        f.source = fromU16(excep->bstrSource.view());
    }
    if (f.description.isEmpty()) f.description = QString::fromStdString(zv::hresultText(f.number));
    return f;
}

HRESULT invokeMember(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args, Variant* result, Failure* f)
{
    // COM wants the arguments last first; a put names its value.
    std::vector<Variant> reversed(std::make_move_iterator(args.rbegin()), std::make_move_iterator(args.rend()));
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS dp;
    dp.rgvarg = reversed.empty() ? nullptr : reversed.data();
    dp.cArgs = static_cast<UINT>(reversed.size());
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &putId;
        dp.cNamedArgs = 1;
    }
    EXCEPINFO excep;
    UINT argErr = 0;
    Variant local;
    zv::clearErrorInfo();
    HRESULT hr = obj->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result ? result : &local, &excep, &argErr);
    if (FAILED(hr) && f) {
        *f = failureOf(hr, &excep);
        // A failure without an exception may still have left error info behind.
        ComPtr<IErrorInfo> info;
        if (hr != DISP_E_EXCEPTION && GetErrorInfo(0, info.put()) == S_OK && info) {
            Bstr description, source;
            info->GetDescription(&description);
            info->GetSource(&source);
            if (!description.isEmpty()) f->description = fromU16(description.view());
            if (!source.isEmpty()) f->source = fromU16(source.view());
        }
    }
    return hr;
}

}  // namespace zv::bridge
