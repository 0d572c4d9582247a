#pragma once
// The small document object model through which MarkupKit's edit helper reads
// and changes the visual editor's page: a document with its selection, ranges,
// elements and selection lists. The page view offers it over its live page; the
// edit helper asks for these interfaces on the IDispatch objects it is given.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

enum ZVHtmlRangeType : int32_t {
    zvRangeNone = 0,     // nothing selected
    zvRangeText = 1,     // a run of text
    zvRangeControl = 2,  // one or more elements selected as objects
};

struct IZVHtmlElement : IDispatch {
    ZV_IID("{1E1597B2-B9A2-4177-BD29-B9F954345AC3}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_tagName(Bstr* pVal) = 0;
    virtual HRESULT get_outerHTML(Bstr* pVal) = 0;
    virtual HRESULT put_outerHTML(const Bstr& newVal) = 0;
    virtual HRESULT get_innerHTML(Bstr* pVal) = 0;
    virtual HRESULT put_innerHTML(const Bstr& newVal) = 0;
    virtual HRESULT put_className(const Bstr& newVal) = 0;
    virtual HRESULT put_title(const Bstr& newVal) = 0;
    virtual HRESULT put_styleText(const Bstr& newVal) = 0;  // the cssText of the element's style
    virtual HRESULT put_checked(VARIANT_BOOL newVal) = 0;   // E_NOINTERFACE when not an input
    virtual HRESULT setAttribute(const Bstr& name, const Bstr& value) = 0;
    virtual HRESULT removeAttribute(const Bstr& name) = 0;

protected:
    ~IZVHtmlElement() = default;
};

// A selection list (a select element); asked for on an element.
struct IZVHtmlSelect : IDispatch {
    ZV_IID("{AEA6530D-50FF-463B-8620-57199B93AA8B}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_optionCount(LONG* pVal) = 0;
    virtual HRESULT getOption(LONG index, Bstr* text, Bstr* value, VARIANT_BOOL* selected) = 0;
    virtual HRESULT removeAllOptions() = 0;
    // A new option (text, value, default selection, selection) at index.
    virtual HRESULT addOption(const Bstr& text, const Bstr& value, VARIANT_BOOL defaultSelected, VARIANT_BOOL selected,
                              LONG index) = 0;
    // A detached list whose options the page's own parser read from innerHTML
    // (the options of a select element); the page does not change.
    virtual HRESULT createScratchList(const Bstr& innerHTML, IZVHtmlSelect** ppList) = 0;

protected:
    ~IZVHtmlSelect() = default;
};

struct IZVHtmlRange : IDispatch {
    ZV_IID("{FE08CC06-1C8F-4E03-AB90-DF0A3CF7D4B0}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_type(LONG* pVal) = 0;  // ZVHtmlRangeType
    // Control ranges: the selected elements and their common parent.
    virtual HRESULT get_length(LONG* pVal) = 0;
    virtual HRESULT item(LONG index, IZVHtmlElement** ppElement) = 0;
    virtual HRESULT commonParentElement(IZVHtmlElement** ppElement) = 0;
    // Text ranges.
    virtual HRESULT parentElement(IZVHtmlElement** ppElement) = 0;
    virtual HRESULT get_text(Bstr* pVal) = 0;
    virtual HRESULT pasteHTML(const Bstr& html) = 0;
    virtual HRESULT moveToPoint(LONG x, LONG y) = 0;
    virtual HRESULT moveToElementText(IZVHtmlElement* pElement) = 0;
    virtual HRESULT select() = 0;

protected:
    ~IZVHtmlRange() = default;
};

struct IZVHtmlDocument : IDispatch {
    ZV_IID("{D19A68C0-8536-4C3D-AF57-25F56AB3446D}");
    ZV_BASE(IDispatch);
    // A range over the current selection (its type says what is selected).
    virtual HRESULT get_selection(IZVHtmlRange** ppRange) = 0;
    // A text range over the whole body.
    virtual HRESULT createBodyRange(IZVHtmlRange** ppRange) = 0;

protected:
    ~IZVHtmlDocument() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(IZVHtmlElement)
{
    static const DispatchTable t(uuidof<IZVHtmlElement>(), "IZVHtmlElement", {
        dispGet<&IZVHtmlElement::get_tagName>(1, "tagName"),
        dispGet<&IZVHtmlElement::get_outerHTML>(2, "outerHTML"),
        dispPut<&IZVHtmlElement::put_outerHTML>(2, "outerHTML", {"newVal"}),
        dispGet<&IZVHtmlElement::get_innerHTML>(3, "innerHTML"),
        dispPut<&IZVHtmlElement::put_innerHTML>(3, "innerHTML", {"newVal"}),
        dispPut<&IZVHtmlElement::put_className>(4, "className", {"newVal"}),
        dispPut<&IZVHtmlElement::put_title>(5, "title", {"newVal"}),
        dispPut<&IZVHtmlElement::put_styleText>(6, "styleText", {"newVal"}),
        dispPut<&IZVHtmlElement::put_checked>(7, "checked", {"newVal"}),
        dispMethod<&IZVHtmlElement::setAttribute>(8, "setAttribute", {"name", "value"}),
        dispMethod<&IZVHtmlElement::removeAttribute>(9, "removeAttribute", {"name"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVHtmlSelect)
{
    static const DispatchTable t(uuidof<IZVHtmlSelect>(), "IZVHtmlSelect", {
        dispGet<&IZVHtmlSelect::get_optionCount>(1, "optionCount"),
        dispMethod<&IZVHtmlSelect::getOption>(2, "getOption", {"index", ParamSpec::out("text"),
                                                              ParamSpec::out("value"), ParamSpec::out("selected")}),
        dispMethod<&IZVHtmlSelect::removeAllOptions>(3, "removeAllOptions"),
        dispMethod<&IZVHtmlSelect::addOption>(4, "addOption",
                                              {"text", "value", "defaultSelected", "selected", "index"}),
        dispMethod<&IZVHtmlSelect::createScratchList>(5, "createScratchList", {"innerHTML"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVHtmlRange)
{
    static const DispatchTable t(uuidof<IZVHtmlRange>(), "IZVHtmlRange", {
        dispGet<&IZVHtmlRange::get_type>(1, "type"),
        dispGet<&IZVHtmlRange::get_length>(2, "length"),
        dispMethod<&IZVHtmlRange::item>(3, "item", {"index"}),
        dispMethod<&IZVHtmlRange::commonParentElement>(4, "commonParentElement"),
        dispMethod<&IZVHtmlRange::parentElement>(5, "parentElement"),
        dispGet<&IZVHtmlRange::get_text>(6, "text"),
        dispMethod<&IZVHtmlRange::pasteHTML>(7, "pasteHTML", {"html"}),
        dispMethod<&IZVHtmlRange::moveToPoint>(8, "moveToPoint", {"x", "y"}),
        dispMethod<&IZVHtmlRange::moveToElementText>(9, "moveToElementText", {"element"}),
        dispMethod<&IZVHtmlRange::select>(10, "select"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVHtmlDocument)
{
    static const DispatchTable t(uuidof<IZVHtmlDocument>(), "IZVHtmlDocument", {
        dispGet<&IZVHtmlDocument::get_selection>(1, "selection"),
        dispMethod<&IZVHtmlDocument::createBodyRange>(2, "createBodyRange"),
    });
    return t;
}
// clang-format on
