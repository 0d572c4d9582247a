/*
 * Declares the regular-expression control, its match collection and its match objects as vtable
 * interfaces, each with a dispatch table for late-bound callers. A caller sets IgnoreCase, Global
 * and the pattern, then calls Execute with the text; the collection comes back as a plain
 * IDispatch, which the caller reads through Count and Item or enumerates, one match object per
 * entry. Match objects expose their text and their start and end positions with both getters and
 * setters.
 */
#pragma once
// The regular-expression object (library ZVRegExp): IZVRegExpCtrl runs a
// pattern over a text and answers an IMatchCollection of IMatchObj items, one
// per non-empty match group.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVRegExpLib, "{D198FF48-598C-4009-9D05-202D2220E866}");
ZV_GUID(APPID_ZVRegExp, "{96BE6D92-20C2-43B5-AED2-F66D9DC45F1B}");
ZV_GUID(CLSID_ZVRegExpCtrl, "{DA0C413D-20DC-4452-BFBD-58849D2C7AD9}");
ZV_GUID(CLSID_MatchCollection, "{BDDEA1E2-FA74-4473-BA16-CA3485DE8AC2}");
ZV_GUID(CLSID_MatchObj, "{269D5608-C569-45E1-A325-D721D6FAE9DF}");

struct IZVRegExpCtrl : IDispatch {
    ZV_IID("{54414E58-2B38-4A8B-A5AF-D5C2DF88A914}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_IgnoreCase(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IgnoreCase(VARIANT_BOOL newVal) = 0;
    // The pattern; the name is spelled with one t.
    virtual HRESULT get_Patern(Bstr* pVal) = 0;
    virtual HRESULT put_Patern(const Bstr& newVal) = 0;
    // Answers the MatchCollection as IDispatch.
    virtual HRESULT Execute(const Bstr& sSourceString, IDispatch** ppMatches) = 0;
    virtual HRESULT get_Global(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Global(VARIANT_BOOL newVal) = 0;

protected:
    ~IZVRegExpCtrl() = default;
};

struct IMatchCollection : IDispatch {
    ZV_IID("{DACC2E06-1CC7-47AE-82FC-DAA243654032}");
    ZV_BASE(IDispatch);
    virtual HRESULT get__NewEnum(IUnknown** ppUnk) = 0;
    virtual HRESULT get_Item(LONG Index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;

protected:
    ~IMatchCollection() = default;
};

struct IMatchObj : IDispatch {
    ZV_IID("{62DD047E-CA4C-4DBB-B6E8-079AF475B6B9}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_String(Bstr* pVal) = 0;
    virtual HRESULT put_String(const Bstr& newVal) = 0;
    virtual HRESULT get_StartPosition(ULONG* pVal) = 0;
    virtual HRESULT put_StartPosition(ULONG newVal) = 0;
    virtual HRESULT get_EndPosition(ULONG* pVal) = 0;
    virtual HRESULT put_EndPosition(ULONG newVal) = 0;

protected:
    ~IMatchObj() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(IZVRegExpCtrl)
{
    // The dispatch name is spelled "Patern" too, so scripts must use that spelling; each
    // property's getter and setter share one id, and Execute names only sSourceString as an
    // argument.
    static const DispatchTable t(uuidof<IZVRegExpCtrl>(), "IZVRegExpCtrl", {
        dispGet<&IZVRegExpCtrl::get_IgnoreCase>(1, "IgnoreCase"),
        dispPut<&IZVRegExpCtrl::put_IgnoreCase>(1, "IgnoreCase", {"newVal"}),
        dispGet<&IZVRegExpCtrl::get_Patern>(2, "Patern"),
        dispPut<&IZVRegExpCtrl::put_Patern>(2, "Patern", {"newVal"}),
        dispMethod<&IZVRegExpCtrl::Execute>(3, "Execute", {"sSourceString"}),
        dispGet<&IZVRegExpCtrl::get_Global>(4, "Global"),
        dispPut<&IZVRegExpCtrl::put_Global>(4, "Global", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IMatchCollection)
{
    // Item at DISPID_VALUE is the default member, so a script can write matches(i), and _NewEnum
    // at DISPID_NEWENUM gives For Each its enumerator; Count sits at 6 with no setter, so scripts
    // cannot change it.
    static const DispatchTable t(uuidof<IMatchCollection>(), "IMatchCollection", {
        dispGet<&IMatchCollection::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispGet<&IMatchCollection::get_Item>(DISPID_VALUE, "Item", {"Index"}),
        dispGet<&IMatchCollection::get_Count>(6, "Count"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IMatchObj)
{
    // Ids 1 to 3 each carry a getter and a setter, so a match object's text and positions can be
    // changed after Execute produced it.
    static const DispatchTable t(uuidof<IMatchObj>(), "IMatchObj", {
        dispGet<&IMatchObj::get_String>(1, "String"),
        dispPut<&IMatchObj::put_String>(1, "String", {"newVal"}),
        dispGet<&IMatchObj::get_StartPosition>(2, "StartPosition"),
        dispPut<&IMatchObj::put_StartPosition>(2, "StartPosition", {"newVal"}),
        dispGet<&IMatchObj::get_EndPosition>(3, "EndPosition"),
        dispPut<&IMatchObj::put_EndPosition>(3, "EndPosition", {"newVal"}),
    });
    return t;
}
// clang-format on
