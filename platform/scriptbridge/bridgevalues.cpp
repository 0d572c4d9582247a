// Dates, errors, and the calls of the bridge through IDispatch both ways.

#include <cmath>

#include "platform/com/comerror.h"
#include "platform/com/dispcall.h"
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
    // The time of day is mirrored about the whole day. For -1.25, whole is -1 and the fraction is
    // -0.25, so linear is -1 + 0.25 = -0.75: 18 hours before day 0, which is 06:00 of the day
    // before.
    if (date < 0) {
        double whole = std::trunc(date);
        linear = whole - (date - whole);
    }
    // Rounded to whole milliseconds, so day 25569.5 becomes 0.5 × 86400000 = 43200000.
    return std::round((linear - kEpochDays) * kMsPerDay);
}

DATE msToOleDate(double ms)
{
    double linear = ms / kMsPerDay + kEpochDays;
    // Linear values from 0 up are already OLE dates. Negative ones are folded back: -0.75 has
    // floor -1 and fraction 0.25, giving -1 - 0.25 = -1.25, which is the inverse of oleDateToMs.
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
    // Only a DISP_E_EXCEPTION that comes with an EXCEPINFO takes its number from the exception.
    // scode is used first, then wCode as an error HRESULT of facility 4, and otherwise E_FAIL.
    if (hr == DISP_E_EXCEPTION && excep) {
        if (excep->scode)
            f.number = excep->scode;
        else if (excep->wCode)
            f.number = MAKE_HRESULT(1, 4, excep->wCode);
        else
            f.number = E_FAIL;
        f.description = fromU16(excep->bstrDescription.view());
        f.source = fromU16(excep->bstrSource.view());
    }
    // Whatever path leaves the description empty, the standard text for the number fills it.
    if (f.description.isEmpty()) f.description = QString::fromStdString(zv::hresultText(f.number));
    return f;
}

HRESULT invokeMember(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args, Variant* result, Failure* f)
{
    EXCEPINFO excep;
    // Cleared first, so the error info read after a failure belongs to this call.
    zv::clearErrorInfo();
    HRESULT hr = zv::disp::tryInvoke(obj, id, flags, std::move(args), result, &excep);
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

std::vector<Variant> positionalArguments(const DISPPARAMS* params)
{
    std::vector<Variant> args;
    if (!params) return args;
    // rgvarg holds the arguments last first, with the named ones at the front. Counting down from
    // cArgs to cNamedArgs + 1 therefore yields the positional ones in declared order: with cArgs 3
    // and cNamedArgs 1, indices 2 then 1 are read.
    for (UINT i = params->cArgs; i > params->cNamedArgs; --i) {
        const Variant& a = params->rgvarg[i - 1];
        args.push_back(a.isByRef() ? a.dereferenced() : a);
    }
    return args;
}

}  // namespace zv::bridge
