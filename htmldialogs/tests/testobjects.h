#pragma once
// Classes of the tests' own module that pages create: a counter allowed from
// pages, the same counter not allowed, a button control allowed from pages
// (with an event) and a control not allowed.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(CLSID_TestCounter, "{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A61}");
ZV_GUID(CLSID_TestSecret, "{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A62}");
ZV_GUID(CLSID_TestButton, "{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A63}");
ZV_GUID(CLSID_TestLocked, "{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A64}");

struct ITestCounter : IDispatch {
    ZV_IID("{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A70}");
    ZV_BASE(IDispatch);
    virtual HRESULT Add(LONG n, LONG* total) = 0;
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT put_Name(const Bstr& newVal) = 0;

protected:
    ~ITestCounter() = default;
};

struct ITestButton : IDispatch {
    ZV_IID("{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A71}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Caption(Bstr* pVal) = 0;
    virtual HRESULT put_Caption(const Bstr& newVal) = 0;
    // Fires Clicked with the caption, as a click on the button does.
    virtual HRESULT Click() = 0;

protected:
    ~ITestButton() = default;
};

struct _ITestButtonEvents : IDispatch {
    ZV_IID("{5A0C3E2B-7F41-4D8E-9B6A-1C2D3E4F5A72}");
    ZV_BASE(IDispatch);
};

ZV_DISPATCH_TABLE(ITestCounter)
{
    // clang-format off
    static const DispatchTable t(uuidof<ITestCounter>(), "ITestCounter", {
        dispMethod<&ITestCounter::Add>(1, "Add", {"n"}),
        dispGet<&ITestCounter::get_Name>(2, "Name"),
        dispPut<&ITestCounter::put_Name>(2, "Name", {"newVal"}),
    });
    // clang-format on
    return t;
}

ZV_DISPATCH_TABLE(ITestButton)
{
    // clang-format off
    static const DispatchTable t(uuidof<ITestButton>(), "ITestButton", {
        dispGet<&ITestButton::get_Caption>(1, "Caption"),
        dispPut<&ITestButton::put_Caption>(1, "Caption", {"newVal"}),
        dispMethod<&ITestButton::Click>(2, "Click"),
    });
    // clang-format on
    return t;
}

ZV_DISPATCH_TABLE(_ITestButtonEvents)
{
    // clang-format off
    static const DispatchTable t(uuidof<_ITestButtonEvents>(), "_ITestButtonEvents", {
        dispEvent(1, "Clicked", {{"caption", VT_BSTR}}),
    });
    // clang-format on
    return t;
}
