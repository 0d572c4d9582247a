/*
 * Declares the translation service's two dual interfaces and gives each one a dispatch table. The
 * table binds automation names and DISPIDs to the vtable methods, so script callers and C++
 * callers reach the same implementation. IZVTranslations hands out ILanguages through its
 * languages property, and ILanguages is shaped as an automation collection so that scripts can
 * index and enumerate it.
 */
#pragma once
// The translation service (library ZVLang): IZVTranslations and ILanguages.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(CLSID_ZVTranslations, "{1A9C2636-4DCE-487A-8F2E-427BFB820E37}");
ZV_GUID(CLSID_languages, "{8DD700BC-0617-4013-AA38-E0C71173FE16}");
ZV_GUID(LIBID_ZVLANGLib, "{F57687AD-4C27-43FC-94FD-62CA7A75AE18}");

struct ILanguages : IDispatch {
    ZV_IID("{9A2833F7-B794-4231-8A95-3526B93EA26F}");
    ZV_BASE(IDispatch);
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    virtual HRESULT get_Item(LONG Index, Bstr* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;

protected:
    // The destructor is protected and non-virtual, so code holding an interface pointer cannot
    // delete the object through it, and the object's lifetime runs only through reference
    // counting.
    ~ILanguages() = default;
};

struct IZVTranslations : IDispatch {
    ZV_IID("{FE097147-B206-47AD-BC39-B21D4EB8A648}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_resourceString(const Bstr& sKey, Bstr* pVal) = 0;
    virtual HRESULT get_resourceStringParam(const Bstr& sKey, const Variant& arArguments, Bstr* pVal) = 0;
    virtual HRESULT get_language(Bstr* pVal) = 0;
    virtual HRESULT put_language(const Bstr& newVal) = 0;
    virtual HRESULT get_languages(ILanguages** pVal) = 0;
    virtual HRESULT cleanUp() = 0;
    virtual HRESULT get_returnEmpty(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_returnEmpty(VARIANT_BOOL newVal) = 0;
    virtual HRESULT Initialize(IDispatch* pOptions) = 0;

protected:
    ~IZVTranslations() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(ILanguages)
{
    // Item takes DISPID 0, the default member, so a script's languages(i) reaches get_Item;
    // _NewEnum sits under DISPID_NEWENUM, the number For Each asks for.
    static const DispatchTable t(uuidof<ILanguages>(), "ILanguages", {
        dispGet<&ILanguages::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispGet<&ILanguages::get_Item>(0, "Item", {"Index"}),
        dispGet<&ILanguages::get_Count>(1, "Count"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVTranslations)
{
    // The get and put of language share DISPID 3, as the two halves of one property must. The
    // numbers skip 5, so none of these methods answers to it.
    static const DispatchTable t(uuidof<IZVTranslations>(), "IZVTranslations", {
        dispGet<&IZVTranslations::get_resourceString>(1, "resourceString", {"sKey"}),
        dispGet<&IZVTranslations::get_resourceStringParam>(2, "resourceStringParam", {"sKey", "arArguments"}),
        dispGet<&IZVTranslations::get_language>(3, "language"),
        dispPut<&IZVTranslations::put_language>(3, "language", {"newVal"}),
        dispGet<&IZVTranslations::get_languages>(4, "languages"),
        dispMethod<&IZVTranslations::cleanUp>(6, "cleanUp"),
        dispGet<&IZVTranslations::get_returnEmpty>(7, "returnEmpty"),
        dispPut<&IZVTranslations::put_returnEmpty>(7, "returnEmpty", {"newVal"}),
        dispMethod<&IZVTranslations::Initialize>(8, "Initialize", {"pOptions"}),
    });
    return t;
}
// clang-format on
