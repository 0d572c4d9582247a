#pragma once
// Hand-written COM objects for the value tests: they count references and
// never delete themselves, so that a test can check the balance.

#include <ostream>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace zv::test {

class CountingUnknown final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    ULONG refs = 1;
};

// An object with a value property (DISPID_VALUE) unless told otherwise. It
// also offers ISupportErrorInfo, whose pointer differs from its IDispatch one.
class ValueObject final : public IDispatch, public ISupportErrorInfo {
public:
    explicit ValueObject(Variant v = Variant()) : value(std::move(v)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_ISupportErrorInfo)
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** p) override
    {
        *p = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const*, UINT, LCID, DISPID* ids) override
    {
        *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO*, UINT*) override
    {
        ++invokes;
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || (params && params->cArgs != 0))
            return DISP_E_MEMBERNOTFOUND;
        if (FAILED(failWith)) return failWith;
        if (result) *result = selfValue ? Variant(static_cast<IDispatch*>(this)) : value;
        return S_OK;
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }

    Variant value;
    HRESULT failWith = S_OK;  // DISP_E_MEMBERNOTFOUND: no value property
    bool selfValue = false;   // the value is the object itself
    ULONG refs = 1;
    int invokes = 0;
};

}  // namespace zv::test

// Readable values in test failures.
inline void PrintTo(const Variant& v, std::ostream* os)
{
    *os << "vt=" << v.vt();
    if (v.vt() == VT_BSTR)
        *os << " \"" << v.bstrVal().toUtf8() << "\"" << (v.bstrVal().isNull() ? " (null)" : "");
    else if (v.vt() == VT_R4 || v.vt() == VT_R8 || v.vt() == VT_DATE)
        *os << " " << v.realValue();
    else if (v.vt() == VT_UI1 || v.vt() == VT_UI2 || v.vt() == VT_UI4 || v.vt() == VT_UI8 || v.vt() == VT_UINT)
        *os << " " << v.uintValue();
    else if (!v.isByRef() && !v.isArray() && v.vt() != VT_DISPATCH && v.vt() != VT_UNKNOWN)
        *os << " " << v.intValue();
}
