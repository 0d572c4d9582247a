#pragma once
// The HTML tag model and its editing aids (library MarkupKit): IHTMLTagAttr,
// IHTMLTagAttributes, IHTMLTag, the helper interfaces IHTMLHelperBase,
// IHTMLEditHelper and IHTMLSourceHelper, and the outgoing _IHTMLHelperEvents.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_MARKUPKITLib, "{5F437A14-7DA0-42A4-971A-42F5F2403F80}");
ZV_GUID(CLSID_HTMLTag, "{B0E55C52-BFF7-4B84-AC36-126776630C82}");
ZV_GUID(CLSID_HTMLTagAttr, "{FBA9B468-8383-4A3E-8213-E989E17B037B}");
ZV_GUID(CLSID_HTMLTagAttributes, "{64045C31-AD6F-4FFE-8D1F-099A8327C022}");
ZV_GUID(CLSID_HTMLEditHelper, "{1DF7D182-ED7B-4C50-B325-9D62D773BC22}");
ZV_GUID(CLSID_HTMLSourceHelper, "{6248F866-406F-4044-B211-69F281612FF1}");

enum tag_AttrType : int32_t {
    AT_TEXT = 1,  // an attribute with a value
    AT_BOOL = 2,  // an attribute written without a value
};

struct IHTMLTagAttr : IDispatch {
    ZV_IID("{B0527EA6-918B-46CC-9A03-E435A63334F4}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_name(Bstr* pVal) = 0;
    virtual HRESULT put_name(const Bstr& newVal) = 0;
    virtual HRESULT get_value(Bstr* pVal) = 0;
    virtual HRESULT put_value(const Bstr& newVal) = 0;
    virtual HRESULT get_type(LONG* pVal) = 0;
    virtual HRESULT put_type(LONG newVal) = 0;
    virtual HRESULT get_isDirty(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_isDirty(VARIANT_BOOL newVal) = 0;

protected:
    ~IHTMLTagAttr() = default;
};

struct IHTMLTagAttributes : IDispatch {
    ZV_IID("{CE494A82-D6FA-4B16-95E5-A7B99F614075}");
    ZV_BASE(IDispatch);
    virtual HRESULT get__NewEnum(IUnknown** ppUnk) = 0;
    virtual HRESULT get_Item(LONG Index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT Add(IHTMLTagAttr* newVal) = 0;
    virtual HRESULT Remove(LONG Index) = 0;
    virtual HRESULT GetByName(const Bstr& bstrName, IHTMLTagAttr** ppAttr) = 0;
    virtual HRESULT RemoveByName(const Bstr& bstrName) = 0;
    virtual HRESULT Clear() = 0;

protected:
    ~IHTMLTagAttributes() = default;
};

struct IHTMLTag : IDispatch {
    ZV_IID("{0C11A7CB-0A1F-408D-AEA2-50B6A8AF4B42}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_htmlString(Bstr* pVal) = 0;
    virtual HRESULT put_htmlString(const Bstr& newVal) = 0;
    virtual HRESULT get_Attributes(IHTMLTagAttributes** pVal) = 0;
    virtual HRESULT get_name(Bstr* pVal) = 0;
    virtual HRESULT put_name(const Bstr& newVal) = 0;
    virtual HRESULT get_innerHTML(Bstr* pVal) = 0;
    virtual HRESULT put_innerHTML(const Bstr& newVal) = 0;

protected:
    ~IHTMLTag() = default;
};

struct IHTMLHelperBase : IDispatch {
    ZV_IID("{1360E50A-6A87-47D2-9EEB-DB90ADEBC714}");
    ZV_BASE(IDispatch);
    virtual HRESULT getTag(IHTMLTag** ppTag) = 0;
    virtual HRESULT setTag() = 0;
    virtual HRESULT parse() = 0;
    virtual HRESULT get_mode(LONG* pVal) = 0;
    virtual HRESULT getComponent(IDispatch** ppComponent) = 0;
    virtual HRESULT deleteTag() = 0;
    virtual HRESULT get_selectedText(Bstr* pVal) = 0;
    virtual HRESULT put_selectedText(const Bstr& newVal) = 0;
    virtual HRESULT get_tagText(Bstr* pVal) = 0;
    virtual HRESULT put_tagText(const Bstr& newVal) = 0;

protected:
    ~IHTMLHelperBase() = default;
};

struct IHTMLEditHelper : IHTMLHelperBase {
    ZV_IID("{39D3B3B8-AC63-4ACE-B78D-50D4CBFFDDF4}");
    ZV_BASE(IHTMLHelperBase);
    // pElem is the editor's document (IZVHtmlDocument, markupkitdom.h).
    virtual HRESULT Initialize(IDispatch* pElem, LONG lX, LONG lY) = 0;
    // pPage is the element itself (IZVHtmlElement); the other two are not used.
    virtual HRESULT Initialize2(IDispatch* pPage, IDispatch* pDoc, IDispatch* pDHTMLEdit) = 0;

protected:
    ~IHTMLEditHelper() = default;
};

struct IHTMLSourceHelper : IHTMLHelperBase {
    ZV_IID("{026F30F3-6D6B-4CEF-A4D0-4E88D9205B4F}");
    ZV_BASE(IHTMLHelperBase);
    virtual HRESULT Initialize(const Bstr& bstrText, LONG lPos) = 0;
    virtual HRESULT getText(Bstr* pText) = 0;
    virtual HRESULT Initialize2(const Bstr& bstrText, const Bstr& bstrSelectedText, LONG lStart, LONG lEnd) = 0;

protected:
    ~IHTMLSourceHelper() = default;
};

// The engine's way to hand a source helper its page and the page's text. The
// page (IZVPage) is passed on in ReplaceText; it is not in the type library.
struct IHTMLSourceHelperAttach : IUnknown {
    ZV_IID("{D890025E-7687-4299-99DB-8C06223E6FBE}");
    ZV_BASE(IUnknown);
    virtual HRESULT AttachPage(const Bstr& bstrText, IUnknown* pPage) = 0;

protected:
    ~IHTMLSourceHelperAttach() = default;
};

// Dispatch interface: ReplaceText(sText, lFrom, To, pPage, bSelectText), dispid 1;
// RefreshDHTMLView(), dispid 2 (declared, never fired).
struct _IHTMLHelperEvents : IDispatch {
    ZV_IID("{CD86972E-8B2D-4FC8-97FA-DEE78AF956F1}");
    ZV_BASE(IDispatch);
};
inline constexpr DISPID DISPID_HTMLHelper_ReplaceText = 1;
inline constexpr DISPID DISPID_HTMLHelper_RefreshDHTMLView = 2;

// clang-format off
ZV_DISPATCH_TABLE(IHTMLTagAttr)
{
    static const DispatchTable t(uuidof<IHTMLTagAttr>(), "IHTMLTagAttr", {
        dispGet<&IHTMLTagAttr::get_name>(1, "name"),
        dispPut<&IHTMLTagAttr::put_name>(1, "name", {"newVal"}),
        dispGet<&IHTMLTagAttr::get_value>(2, "value"),
        dispPut<&IHTMLTagAttr::put_value>(2, "value", {"newVal"}),
        dispGet<&IHTMLTagAttr::get_type>(3, "type"),
        dispPut<&IHTMLTagAttr::put_type>(3, "type", {"newVal"}),
        dispGet<&IHTMLTagAttr::get_isDirty>(4, "isDirty"),
        dispPut<&IHTMLTagAttr::put_isDirty>(4, "isDirty", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IHTMLTagAttributes)
{
    static const DispatchTable t(uuidof<IHTMLTagAttributes>(), "IHTMLTagAttributes", {
        dispGet<&IHTMLTagAttributes::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispGet<&IHTMLTagAttributes::get_Item>(DISPID_VALUE, "Item", {"Index"}),
        dispGet<&IHTMLTagAttributes::get_Count>(1, "Count"),
        dispMethod<&IHTMLTagAttributes::Add>(7, "Add", {"newVal"}),
        dispMethod<&IHTMLTagAttributes::Remove>(8, "Remove", {"Index"}),
        dispMethod<&IHTMLTagAttributes::GetByName>(9, "GetByName", {"bstrName"}),
        dispMethod<&IHTMLTagAttributes::RemoveByName>(10, "RemoveByName", {"bstrName"}),
        dispMethod<&IHTMLTagAttributes::Clear>(11, "Clear"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IHTMLTag)
{
    static const DispatchTable t(uuidof<IHTMLTag>(), "IHTMLTag", {
        dispGet<&IHTMLTag::get_htmlString>(5, "htmlString"),
        dispPut<&IHTMLTag::put_htmlString>(5, "htmlString", {"newVal"}),
        dispGet<&IHTMLTag::get_Attributes>(6, "Attributes"),
        dispGet<&IHTMLTag::get_name>(7, "name"),
        dispPut<&IHTMLTag::put_name>(7, "name", {"newVal"}),
        dispGet<&IHTMLTag::get_innerHTML>(8, "innerHTML"),
        dispPut<&IHTMLTag::put_innerHTML>(8, "innerHTML", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IHTMLHelperBase)
{
    static const DispatchTable t(uuidof<IHTMLHelperBase>(), "IHTMLHelperBase", {
        dispMethod<&IHTMLHelperBase::getTag>(1, "getTag"),
        dispMethod<&IHTMLHelperBase::setTag>(2, "setTag"),
        dispMethod<&IHTMLHelperBase::parse>(3, "parse"),
        dispGet<&IHTMLHelperBase::get_mode>(4, "mode"),
        dispMethod<&IHTMLHelperBase::getComponent>(5, "getComponent"),
        dispMethod<&IHTMLHelperBase::deleteTag>(6, "deleteTag"),
        dispGet<&IHTMLHelperBase::get_selectedText>(7, "selectedText"),
        dispPut<&IHTMLHelperBase::put_selectedText>(7, "selectedText", {"newVal"}),
        dispGet<&IHTMLHelperBase::get_tagText>(8, "tagText"),
        dispPut<&IHTMLHelperBase::put_tagText>(8, "tagText", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IHTMLEditHelper)
{
    static const DispatchTable t(uuidof<IHTMLEditHelper>(), "IHTMLEditHelper", {
        dispMethod<&IHTMLEditHelper::Initialize>(10, "Initialize", {"pElem", "lX", "lY"}),
        dispMethod<&IHTMLEditHelper::Initialize2>(11, "Initialize2", {"pPage", "pDoc", "pDHTMLEdit"}),
    }, &DispatchTableOf<IHTMLHelperBase>::get(), &dispUpcast<IHTMLEditHelper, IHTMLHelperBase>);
    return t;
}

ZV_DISPATCH_TABLE(IHTMLSourceHelper)
{
    static const DispatchTable t(uuidof<IHTMLSourceHelper>(), "IHTMLSourceHelper", {
        dispMethod<&IHTMLSourceHelper::Initialize>(10, "Initialize", {"bstrText", "lPos"}),
        dispMethod<&IHTMLSourceHelper::getText>(11, "getText"),
        dispMethod<&IHTMLSourceHelper::Initialize2>(12, "Initialize2",
                                                    {"bstrText", "bstrSelectedText", "lStart", "lEnd"}),
    }, &DispatchTableOf<IHTMLHelperBase>::get(), &dispUpcast<IHTMLSourceHelper, IHTMLHelperBase>);
    return t;
}

ZV_DISPATCH_TABLE(_IHTMLHelperEvents)
{
    static const DispatchTable t(uuidof<_IHTMLHelperEvents>(), "_IHTMLHelperEvents", {
        dispEvent(DISPID_HTMLHelper_ReplaceText, "ReplaceText", {{"sText", VT_BSTR}, {"lFrom", VT_I4},
                                                                 {"To", VT_I4}, {"pPage", VT_DISPATCH},
                                                                 {"bSelectText", VT_BOOL}}),
        dispEvent(DISPID_HTMLHelper_RefreshDHTMLView, "RefreshDHTMLView"),
    });
    return t;
}
// clang-format on
