/*
 * Builds the error object that providers leave as a thread's error info. CErrorObject keeps its
 * own copy of the records, answers IErrorInfo from the first record and answers IErrorRecords by
 * index. postErrors() installs it with SetErrorInfo and passes the caller's HRESULT through, so a
 * provider can end a failing call with "return postError(...)".
 */
#include "platform/oledb/errorrecords.h"

#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"

namespace zv::oledb {

namespace {

class CErrorObject : public ComObject<CErrorObject, IErrorInfo, IErrorRecords> {
public:
    // No interface GUID, help file or help context is recorded, so each answers a null or zero
    // value.
    HRESULT GetGUID(GUID* p) override { return zv::copyOut(GUID_NULL, p); }
    HRESULT GetSource(Bstr* p) override
    {
        return zv::copyOut(records_.empty() ? Bstr::empty() : Bstr(records_.front().source), p);
    }
    HRESULT GetDescription(Bstr* p) override
    {
        return zv::copyOut(records_.empty() ? Bstr::empty() : Bstr(records_.front().description), p);
    }
    HRESULT GetHelpFile(Bstr* p) override { return zv::copyOut(Bstr(), p); }
    HRESULT GetHelpContext(DWORD* p) override { return zv::copyOut(0, p); }

    HRESULT AddErrorRecord(HRESULT code, const Bstr& description, const Bstr& source, const Bstr& sqlState,
                           LONG nativeError) override
    {
        records_.push_back({code, description.toUtf8(), source.toUtf8(), sqlState.toUtf8(), nativeError});
        return S_OK;
    }
    HRESULT GetRecordCount(ULONG* count) override { return zv::copyOut(static_cast<ULONG>(records_.size()), count); }
    HRESULT GetErrorInfo(ULONG record, LCID, IErrorInfo** info) override
    {
        if (!info) return E_POINTER;
        *info = nullptr;
        // Valid indexes run from 0 to GetRecordCount()-1. Each call makes a new IErrorInfo from
        // that record's source and description.
        if (record >= records_.size()) return DB_E_BADROWHANDLE;
        const ErrorRecord& r = records_[record];
        *info = zv::makeErrorInfo(Bstr(r.source), Bstr(r.description)).detach();
        return S_OK;
    }
    HRESULT GetBasicErrorInfo(ULONG record, HRESULT* code, Bstr* sqlState, LONG* nativeError) override
    {
        if (record >= records_.size()) return DB_E_BADROWHANDLE;
        const ErrorRecord& r = records_[record];
        // Each out pointer is optional, so a caller can ask for the SQLSTATE alone.
        if (code) *code = r.code;
        if (sqlState) *sqlState = Bstr(r.sqlState);
        if (nativeError) *nativeError = r.nativeError;
        return S_OK;
    }

    std::vector<ErrorRecord> records_;
};

}  // namespace

ComPtr<IErrorRecords> createErrorObject(const std::vector<ErrorRecord>& records)
{
    auto obj = CErrorObject::create();
    obj->records_ = records;
    return ComPtr<IErrorRecords>(obj.get());
}

HRESULT postErrors(HRESULT hr, const std::vector<ErrorRecord>& records)
{
    if (records.empty()) {
        // Clearing the thread's error info keeps an earlier call's error from being read as this
        // call's.
        SetErrorInfo(0, nullptr);
        return hr;
    }
    ComPtr<IErrorInfo> info = createErrorObject(records).as<IErrorInfo>();
    SetErrorInfo(0, info.get());
    return hr;
}

HRESULT postError(HRESULT hr, const std::string& description, const std::string& source)
{
    // Posts one record whose code is hr itself, with no SQLSTATE and native error 0.
    return postErrors(hr, {ErrorRecord{hr, description, source, "", 0}});
}

}  // namespace zv::oledb
