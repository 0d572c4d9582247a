/*
 * Declares the engine's event interfaces as empty IDispatch types. Each event exists only as an
 * entry in its dispatch table, which gives its DISPID, the name a sink sees and the types of its
 * arguments, so sinks receive events only through IDispatch::Invoke. The zv::om::dispid enum gives
 * C++ firing code names for the same numbers. Arguments marked VT_BYREF are slots a sink can write
 * into; this is how the engine asks its host for the active page, a page's HTML, its code
 * document, or the selected component's text and position.
 */
#pragma once
// The engine's outgoing (dispatch-only) interfaces. Every event is fired
// synchronously, inside the call that causes it, on every connected sink in
// the order of connection. Include "common/zvom.h" rather than this file.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

// Of the application object.
struct _IApplicationEvents : IDispatch {
    ZV_IID("{77B08D0E-3C5F-46A0-800F-25221E1C5CCC}");
    ZV_BASE(IDispatch);
};
// Of the project object.
struct _IZorvaneEvents : IDispatch {
    ZV_IID("{70FF9BB1-518F-48AA-9F30-E2FF7D0E0875}");
    ZV_BASE(IDispatch);
};
// Of the project's pages collection.
struct _IPagesEvents : IDispatch {
    ZV_IID("{1C4E5F83-E5A4-44DD-B55F-63D99761823D}");
    ZV_BASE(IDispatch);
};
// Of each page.
struct _IPageEvents : IDispatch {
    ZV_IID("{8CAC49CB-BD52-4B17-A15B-1F834553A086}");
    ZV_BASE(IDispatch);
};
struct _IPropertiesWindowEvents : IDispatch {
    ZV_IID("{C0DC607F-6836-4134-A623-5B62920A5DE7}");
    ZV_BASE(IDispatch);
};
struct _IStatusBarEvents : IDispatch {
    ZV_IID("{B4E96072-D415-4274-A3EA-0215C041BB43}");
    ZV_BASE(IDispatch);
};
struct _IMessagesWindowEvents : IDispatch {
    ZV_IID("{6EA255C0-CA2F-4A45-9313-265F8642E7B6}");
    ZV_BASE(IDispatch);
};
// Of a code document (IZVPage::Document, IZVProject::CommonFilesDocument).
struct _IDocumentEvents : IDispatch {
    ZV_IID("{12005250-B9C7-442D-9492-0334C2DE792D}");
    ZV_BASE(IDispatch);
};

namespace zv::om::dispid {
// One unscoped enum holds the numbers of every interface, so values repeat. For example, 1 is
// PageShowMode, OnPageOpen, InsertContent, ShowProperties and others. A DISPID means something
// only together with the interface it is fired on.
enum : DISPID {
    // _IApplicationEvents
    PageShowMode = 1,
    PageFileOperation = 2,
    // _IZorvaneEvents
    GetActivePage = 2,
    ObjectStateChanged = 5,
    ShowCommonFiles = 7,
    CloseCommonFiles = 8,
    ZVObjectChanged = 9,
    // _IPagesEvents
    OnPageOpen = 1,
    OnPageNew = 2,
    OnPageClose = 3,
    OnPageNewSilent = 4,
    // _IPageEvents
    InsertContent = 1,
    GetPageContent = 2,
    RefreshPageView = 3,
    UpdatePageContent = 4,
    GetSelectedComponent = 7,
    GetPageDocument = 8,
    // _IPropertiesWindowEvents
    ShowProperties = 1,
    // The table publishes this event as Show. The enumerator carries a prefix because the messages
    // window has a Show too, and both enumerators share one scope.
    PropertiesShow = 2,
    SetActiveTab = 3,
    GetActiveTab = 4,
    // _IStatusBarEvents
    SetData = 1,
    // _IMessagesWindowEvents
    AddMessage = 1,
    // A sink sees the names in the table below, Clear and Show, not these prefixed ones.
    ClearMessages = 2,
    MessagesShow = 3,
    // _IDocumentEvents
    GotoBlock = 1,
};
}  // namespace zv::om::dispid

// clang-format off
ZV_DISPATCH_TABLE(_IApplicationEvents)
{
    // In PageFileOperation, handled is passed by reference and is the one argument a sink can
    // change; mode, page and file go in by value.
    static const DispatchTable t(uuidof<_IApplicationEvents>(), "_IApplicationEvents", {
        dispEvent(1, "PageShowMode", {{"page", VT_DISPATCH}, {"mode", VT_I4}}),
        dispEvent(2, "PageFileOperation", {{"mode", VT_I4}, {"page", VT_DISPATCH}, {"file", VT_BSTR},
                                           {"handled", VARTYPE(VT_BYREF | VT_BOOL)}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IZorvaneEvents)
{
    // GetActivePage has no by-value argument: page and handled are both by reference, so
    // everything this event carries is a sink's answer.
    static const DispatchTable t(uuidof<_IZorvaneEvents>(), "_IZorvaneEvents", {
        dispEvent(2, "GetActivePage", {{"page", VARTYPE(VT_BYREF | VT_DISPATCH)},
                                       {"handled", VARTYPE(VT_BYREF | VT_BOOL)}}),
        dispEvent(5, "ObjectStateChanged", {{"object", VT_I4}, {"state", VT_I4}}),
        dispEvent(7, "ShowCommonFiles"),
        dispEvent(8, "CloseCommonFiles"),
        dispEvent(9, "ZVObjectChanged", {{"object", VT_DISPATCH}, {"parent", VT_DISPATCH}, {"change", VT_I4}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IPagesEvents)
{
    static const DispatchTable t(uuidof<_IPagesEvents>(), "_IPagesEvents", {
        dispEvent(1, "OnPageOpen", {{"page", VT_DISPATCH}}),
        dispEvent(2, "OnPageNew", {{"page", VT_DISPATCH}}),
        dispEvent(3, "OnPageClose", {{"page", VT_DISPATCH}}),
        dispEvent(4, "OnPageNewSilent", {{"page", VT_DISPATCH}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IPageEvents)
{
    // DISPIDs 5 and 6 are not used here. Unlike the other page events, GetSelectedComponent has no
    // page argument, and it returns its text and position through references.
    static const DispatchTable t(uuidof<_IPageEvents>(), "_IPageEvents", {
        dispEvent(1, "InsertContent", {{"page", VT_DISPATCH}, {"html", VT_BSTR}}),
        dispEvent(2, "GetPageContent", {{"page", VT_DISPATCH}, {"html", VARTYPE(VT_BYREF | VT_BSTR)}}),
        dispEvent(3, "RefreshPageView", {{"page", VT_DISPATCH}, {"reason", VT_I4}}),
        dispEvent(4, "UpdatePageContent", {{"page", VT_DISPATCH}, {"reason", VT_I4}}),
        dispEvent(7, "GetSelectedComponent", {{"text", VARTYPE(VT_BYREF | VT_BSTR)},
                                              {"position", VARTYPE(VT_BYREF | VT_I4)}}),
        dispEvent(8, "GetPageDocument", {{"page", VT_DISPATCH}, {"document", VARTYPE(VT_BYREF | VT_DISPATCH)},
                                         {"handled", VARTYPE(VT_BYREF | VT_BOOL)}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IPropertiesWindowEvents)
{
    // ShowProperties passes the object as a by-reference VARIANT, so a sink reads it through one
    // more indirection; switchTab is passed by value.
    static const DispatchTable t(uuidof<_IPropertiesWindowEvents>(), "_IPropertiesWindowEvents", {
        dispEvent(1, "ShowProperties", {{"kind", VT_I4}, {"object", VARTYPE(VT_BYREF | VT_VARIANT)},
                                        {"switchTab", VT_BOOL}}),
        dispEvent(2, "Show", {{"show", VT_BOOL}}),
        dispEvent(3, "SetActiveTab", {{"tab", VT_I4}}),
        dispEvent(4, "GetActiveTab", {{"tab", VARTYPE(VT_BYREF | VT_I4)}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IStatusBarEvents)
{
    // data is a VARIANT, so this one event can carry a pane value of any type.
    static const DispatchTable t(uuidof<_IStatusBarEvents>(), "_IStatusBarEvents", {
        dispEvent(1, "SetData", {{"pane", VT_I4}, {"data", VT_VARIANT}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IMessagesWindowEvents)
{
    static const DispatchTable t(uuidof<_IMessagesWindowEvents>(), "_IMessagesWindowEvents", {
        dispEvent(1, "AddMessage", {{"kind", VT_I4}, {"text", VT_BSTR}}),
        dispEvent(2, "Clear"),
        dispEvent(3, "Show", {{"show", VT_BOOL}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IDocumentEvents)
{
    // GotoBlock's three strings are passed by value, and the event asks nothing back.
    static const DispatchTable t(uuidof<_IDocumentEvents>(), "_IDocumentEvents", {
        dispEvent(1, "GotoBlock", {{"file", VT_BSTR}, {"blockName", VT_BSTR}, {"componentId", VT_BSTR}}),
    });
    return t;
}
// clang-format on
