/*
 * Implements the remote sample inside the server process. Each object keeps only its text; every
 * other call is answered from its arguments alone, except the process id, which names the process
 * the object runs in and so lets a client tell whether it reached a separate server.
 */
#pragma once
// The object of the test local server, also carried to by the fuzz targets of
// the wire and the script bridge.

#include <cstdint>

#include <unistd.h>

#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "remotesample.h"

class CRemoteSample : public ComObject<CRemoteSample, IRemoteSample> {
public:
    HRESULT get_Text(Bstr* value) override
    {
        *value = text_;
        return S_OK;
    }
    HRESULT put_Text(const Bstr& value) override
    {
        text_ = value;
        return S_OK;
    }
    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        *sum = static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));  // wraps, as on Windows
        return S_OK;
    }
    HRESULT Echo(const Variant& value, Variant* copy) override
    {
        *copy = value;
        return S_OK;
    }
    HRESULT Refuse() override { return zv::reportError(REMOTE_E_REFUSED, kRemoteSource, kRemoteRefusal); }
    HRESULT get_ProcessId(LONG* pid) override
    {
        *pid = static_cast<LONG>(::getpid());
        return S_OK;
    }
    HRESULT Bump(Variant* value) override
    {
        // Text gets "!" appended; anything else goes through toInt, so 5 becomes 6 and 0x7FFFFFFF
        // wraps to the most negative int32.
        if (value->vt() == VT_BSTR)
            *value = Variant(value->bstrVal().str() + u"!");
        else
            *value = Variant(static_cast<int32_t>(static_cast<uint32_t>(value->toInt()) + 1));
        return S_OK;
    }
    HRESULT MakeObject(IDispatch** object) override
    {
        ComPtr<CRemoteSample> other = CRemoteSample::create();
        return other->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object));
    }

private:
    Bstr text_;
};
