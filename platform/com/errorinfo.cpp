/*
 * Keeps one IErrorInfo per thread behind SetErrorInfo and GetErrorInfo, with CErrorInfo holding a
 * source, a description and a GUID. reportError stores a fresh one through makeErrorInfo and
 * returns the given HRESULT.
 */
#include "platform/com/errorinfo.h"

#include "platform/com/comobject.h"
#include "platform/com/outparam.h"

namespace {

class CErrorInfo : public ComObject<CErrorInfo, IErrorInfo> {
public:
    CErrorInfo(Bstr source, Bstr description, const GUID& iid)
        : source_(std::move(source)), description_(std::move(description)), iid_(iid)
    {}
    HRESULT GetGUID(GUID* p) override { return zv::copyOut(iid_, p); }
    HRESULT GetSource(Bstr* p) override { return zv::copyOut(source_, p); }
    HRESULT GetDescription(Bstr* p) override { return zv::copyOut(description_, p); }
    // No help file or context is kept, so these answer an empty string and zero.
    HRESULT GetHelpFile(Bstr* p) override { return zv::copyOut(Bstr(), p); }
    HRESULT GetHelpContext(DWORD* p) override { return zv::copyOut(0, p); }

private:
    Bstr source_;
    Bstr description_;
    GUID iid_;
};

// One slot per thread, as COM keeps it.
thread_local IErrorInfo* t_errorInfo = nullptr;

}  // namespace

HRESULT SetErrorInfo(DWORD, IErrorInfo* info)
{
    // The new pointer is AddRef'd before the old one is released, so setting the same object again
    // cannot free it.
    if (info) info->AddRef();
    IErrorInfo* old = t_errorInfo;
    t_errorInfo = info;
    if (old) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** info)
{
    if (!info) return E_POINTER;
    *info = t_errorInfo;
    // The slot's reference passes to the caller without a Release, so a second call answers
    // S_FALSE.
    t_errorInfo = nullptr;
    return *info ? S_OK : S_FALSE;
}

namespace zv {

ComPtr<IErrorInfo> makeErrorInfo(const Bstr& source, const Bstr& description, const GUID& iid)
{
    return ComPtr<IErrorInfo>(CErrorInfo::create(source, description, iid).get());
}

HRESULT reportError(HRESULT hr, const Bstr& source, const Bstr& description, const GUID& iid)
{
    SetErrorInfo(0, makeErrorInfo(source, description, iid).get());
    return hr;
}

void clearErrorInfo() { SetErrorInfo(0, nullptr); }

}  // namespace zv
