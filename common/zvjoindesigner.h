#pragma once
// The join designer control (library JOINDESIGNERLib): a diagram of a query's
// tables and the joins between them that a host page fills and reads through
// automation. The control keeps no database and writes no SQL; it asks its
// host, through events, to add tables, show properties or create the links
// the user dragged. Besides _DJoinDesigner it implements IControlWindow
// (platform/control/controlwindow.h).

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_JOINDESIGNERLib, "{DDAFDACF-8FC8-41BF-911F-154A9E8BEA79}");
ZV_GUID(CLSID_JoinDesigner, "{EC323886-4A16-4442-8C97-9D2C1FF7C4C5}");
ZV_GUID(CLSID_JoinDesignerPropPage, "{558856A4-3C5A-4F57-A3D1-33A5ABD64EA8}");
// The classes of the objects the control hands out; none is creatable.
ZV_GUID(CLSID_ViewWnd, "{0AB7BC40-D6A1-4916-94E4-300E08C6C37B}");
ZV_GUID(CLSID_fields, "{CD0E3B57-4AF3-41E5-BB77-7E728B0AB9AC}");
ZV_GUID(CLSID_WndLink, "{83ED779E-C1B0-4A4A-BBAB-7D905C3BA6CA}");
ZV_GUID(CLSID_Table, "{1FB02B33-E92C-4ECF-90DF-D65BEA5F888D}");

// Link types of IWndLink::LinkType; other values are kept and drawn without end marks.
enum JoinLinkType : int32_t {
    jdInnerJoin = 0,
    jdLeftJoin = 1,
    jdRightJoin = 2,
};

// The texts of the automation errors (DISP_E_EXCEPTION with this description).
inline constexpr const char* kJoinErrInvalidIndex = "Invalid index";
inline constexpr const char* kJoinErrInvalidTable = "Invalid table name";
inline constexpr const char* kJoinErrInvalidField = "Invalid field name";
inline constexpr const char* kJoinErrCannotCreateWindow = "Cannot create window";

// --- the control ------------------------------------------------------------

struct _DJoinDesigner : IDispatch {
    ZV_IID("{D3F0082C-4090-4F02-B955-E2A9132B20B8}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Modified(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Modified(VARIANT_BOOL newVal) = 0;
    virtual HRESULT GetTablesCount(LONG* pCount) = 0;
    virtual HRESULT GetLinksCount(LONG* pCount) = 0;
    virtual HRESULT GetLink(LONG nIndex, IDispatch** ppLink) = 0;
    virtual HRESULT GetTable(LONG nIndex, IDispatch** ppTable) = 0;
    // x, y, cx and cy all -1: the table is placed by cascade, 100 by 100 pixels.
    virtual HRESULT AddTable(const Bstr& sName, const Bstr& sAlias, LONG x, LONG y, LONG cx, LONG cy,
                             const Bstr& sCondition, IDispatch** ppTable) = 0;
    // Tables by the IViewWnd the control handed out, fields by name without regard to case.
    virtual HRESULT AddLink(IDispatch* pLeft, const Bstr& sLeft, IDispatch* pRight, const Bstr& sRight, LONG nType,
                            const Bstr& sCondition, IDispatch** ppLink) = 0;
    // 46 (Delete) deletes the selected link and table; other keys do nothing.
    virtual HRESULT OnKey(LONG nChar) = 0;

protected:
    ~_DJoinDesigner() = default;
};

// Outgoing: requests to the host, which answers them through the model.
struct _DJoinDesignerEvents : IDispatch {
    ZV_IID("{4EA283ED-7CBF-4EC3-940A-8A5CE14CDDE3}");
    ZV_BASE(IDispatch);
};

namespace zv::joindesigner::dispid {
enum : DISPID {
    OnQueryNewTable = 1,         // ()
    OnQueryLinkProperties = 2,   // (long nLink)
    OnQueryNewLink = 3,          // (IDispatch pLeft, BSTR sLeft, IDispatch pRight, BSTR sRight, long nType)
    OnQueryTableProperties = 4,  // (IDispatch pTable)
    OnCheckStateChanged = 5,     // (IDispatch pTable, long nIndex)
    OnQueryAliasProperties = 6,  // (IDispatch pTable, long nIndex)
    OnSelectAll = 7,             // (IDispatch pTable)
    OnUnselectAll = 8,           // (IDispatch pTable)
};
}  // namespace zv::joindesigner::dispid

// --- a table ------------------------------------------------------------------

struct IViewWnd : IDispatch {
    ZV_IID("{3A5C726B-1ABD-4593-AFF0-A3A87118E351}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_alias(Bstr* pVal) = 0;
    virtual HRESULT put_alias(const Bstr& newVal) = 0;
    virtual HRESULT get_fields(IDispatch** pVal) = 0;
    virtual HRESULT put_fields(IDispatch* newVal) = 0;  // refused: the collection belongs to the table
    virtual HRESULT get_name(Bstr* pVal) = 0;
    virtual HRESULT put_name(const Bstr& newVal) = 0;
    // Position in canvas coordinates (the canvas's client coordinates plus its scroll positions).
    virtual HRESULT get_x(LONG* pVal) = 0;
    virtual HRESULT put_x(LONG newVal) = 0;
    virtual HRESULT get_y(LONG* pVal) = 0;
    virtual HRESULT put_y(LONG newVal) = 0;
    virtual HRESULT get_cx(LONG* pVal) = 0;
    virtual HRESULT put_cx(LONG newVal) = 0;
    virtual HRESULT get_cy(LONG* pVal) = 0;
    virtual HRESULT put_cy(LONG newVal) = 0;
    virtual HRESULT get_condition(Bstr* pVal) = 0;
    virtual HRESULT put_condition(const Bstr& newVal) = 0;

protected:
    ~IViewWnd() = default;
};

// The fields of one table, in order; indexes from 0.
struct IFields : IDispatch {
    ZV_IID("{EF4F0549-5367-4F81-8BE3-6F8F3E0B39FA}");
    ZV_BASE(IDispatch);
    virtual HRESULT GetCount(LONG* pCount) = 0;
    virtual HRESULT Add(const Bstr& sName, const Bstr& sAlias, VARIANT_BOOL bKey, VARIANT_BOOL bChecked,
                        VARIANT_BOOL* pResult) = 0;
    virtual HRESULT get_name(LONG nIndex, Bstr* pVal) = 0;
    virtual HRESULT put_name(LONG nIndex, const Bstr& newVal) = 0;
    // Putting the check state fires no event.
    virtual HRESULT get_checked(LONG nIndex, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_checked(LONG nIndex, VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_key(LONG nIndex, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_key(LONG nIndex, VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_alias(LONG nIndex, Bstr* pVal) = 0;
    virtual HRESULT put_alias(LONG nIndex, const Bstr& newVal) = 0;

protected:
    ~IFields() = default;
};

// --- a link -------------------------------------------------------------------

struct IWndLink : IDispatch {
    ZV_IID("{F37EB0D2-CF01-4989-B885-EFB67328B4CE}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_LeftField(Bstr* pVal) = 0;
    virtual HRESULT put_LeftField(const Bstr& newVal) = 0;
    virtual HRESULT get_RightField(Bstr* pVal) = 0;
    virtual HRESULT put_RightField(const Bstr& newVal) = 0;
    virtual HRESULT get_LinkType(LONG* pVal) = 0;
    virtual HRESULT put_LinkType(LONG newVal) = 0;
    virtual HRESULT get_LeftTable(IDispatch** pVal) = 0;
    virtual HRESULT put_LeftTable(IDispatch* newVal) = 0;
    virtual HRESULT get_RightTable(IDispatch** pVal) = 0;
    virtual HRESULT put_RightTable(IDispatch* newVal) = 0;
    virtual HRESULT get_condition(Bstr* pVal) = 0;
    virtual HRESULT put_condition(const Bstr& newVal) = 0;

protected:
    ~IWndLink() = default;
};

// Declared by the library for compatibility; no object implements it.
struct ITable : IDispatch {
    ZV_IID("{094D6695-8D54-41DE-866D-F2D7558F10E6}");
    ZV_BASE(IDispatch);

protected:
    ~ITable() = default;
};

// --- dispatch tables ----------------------------------------------------------

// clang-format off
ZV_DISPATCH_TABLE(_DJoinDesigner)
{
    using I = _DJoinDesigner;
    static const DispatchTable t(uuidof<I>(), "_DJoinDesigner", {
        dispGet<&I::get_Modified>(1, "Modified"),
        dispPut<&I::put_Modified>(1, "Modified", {"newVal"}),
        dispMethod<&I::GetTablesCount>(2, "GetTablesCount"),
        dispMethod<&I::GetLinksCount>(3, "GetLinksCount"),
        dispMethod<&I::GetLink>(4, "GetLink", {"nIndex"}),
        dispMethod<&I::GetTable>(5, "GetTable", {"nIndex"}),
        dispMethod<&I::AddTable>(6, "AddTable", {"sName", "sAlias", "x", "y", "cx", "cy", "sCondition"}),
        dispMethod<&I::AddLink>(7, "AddLink", {"pLeft", "sLeft", "pRight", "sRight", "nType", "sCondition"}),
        dispMethod<&I::OnKey>(8, "OnKey", {"nChar"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_DJoinDesignerEvents)
{
    static const DispatchTable t(uuidof<_DJoinDesignerEvents>(), "_DJoinDesignerEvents", {
        dispEvent(1, "OnQueryNewTable"),
        dispEvent(2, "OnQueryLinkProperties", {{"nLink", VT_I4}}),
        dispEvent(3, "OnQueryNewLink", {{"pLeft", VT_DISPATCH}, {"sLeft", VT_BSTR}, {"pRight", VT_DISPATCH},
                                        {"sRight", VT_BSTR}, {"nType", VT_I4}}),
        dispEvent(4, "OnQueryTableProperties", {{"pTable", VT_DISPATCH}}),
        dispEvent(5, "OnCheckStateChanged", {{"pTable", VT_DISPATCH}, {"nIndex", VT_I4}}),
        dispEvent(6, "OnQueryAliasProperties", {{"pTable", VT_DISPATCH}, {"nIndex", VT_I4}}),
        dispEvent(7, "OnSelectAll", {{"pTable", VT_DISPATCH}}),
        dispEvent(8, "OnUnselectAll", {{"pTable", VT_DISPATCH}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IViewWnd)
{
    using I = IViewWnd;
    static const DispatchTable t(uuidof<I>(), "IViewWnd", {
        dispGet<&I::get_alias>(1, "alias"),
        dispPut<&I::put_alias>(1, "alias", {"newVal"}),
        dispGet<&I::get_fields>(2, "fields"),
        dispPut<&I::put_fields>(2, "fields", {"newVal"}),
        dispGet<&I::get_name>(3, "name"),
        dispPut<&I::put_name>(3, "name", {"newVal"}),
        dispGet<&I::get_x>(4, "x"),
        dispPut<&I::put_x>(4, "x", {"newVal"}),
        dispGet<&I::get_y>(5, "y"),
        dispPut<&I::put_y>(5, "y", {"newVal"}),
        dispGet<&I::get_cx>(6, "cx"),
        dispPut<&I::put_cx>(6, "cx", {"newVal"}),
        dispGet<&I::get_cy>(7, "cy"),
        dispPut<&I::put_cy>(7, "cy", {"newVal"}),
        dispGet<&I::get_condition>(8, "condition"),
        dispPut<&I::put_condition>(8, "condition", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IFields)
{
    using I = IFields;
    static const DispatchTable t(uuidof<I>(), "IFields", {
        dispMethod<&I::GetCount>(1, "GetCount"),
        dispMethod<&I::Add>(2, "Add", {"sName", "sAlias", "bKey", "bChecked"}),
        dispGet<&I::get_name>(3, "name", {"nIndex"}),
        dispPut<&I::put_name>(3, "name", {"nIndex", "newVal"}),
        dispGet<&I::get_checked>(4, "checked", {"nIndex"}),
        dispPut<&I::put_checked>(4, "checked", {"nIndex", "newVal"}),
        dispGet<&I::get_key>(5, "key", {"nIndex"}),
        dispPut<&I::put_key>(5, "key", {"nIndex", "newVal"}),
        dispGet<&I::get_alias>(6, "alias", {"nIndex"}),
        dispPut<&I::put_alias>(6, "alias", {"nIndex", "newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IWndLink)
{
    using I = IWndLink;
    static const DispatchTable t(uuidof<I>(), "IWndLink", {
        dispGet<&I::get_LeftField>(1, "LeftField"),
        dispPut<&I::put_LeftField>(1, "LeftField", {"newVal"}),
        dispGet<&I::get_RightField>(2, "RightField"),
        dispPut<&I::put_RightField>(2, "RightField", {"newVal"}),
        dispGet<&I::get_LinkType>(3, "LinkType"),
        dispPut<&I::put_LinkType>(3, "LinkType", {"newVal"}),
        dispGet<&I::get_LeftTable>(4, "LeftTable"),
        dispPut<&I::put_LeftTable>(4, "LeftTable", {"newVal"}),
        dispGet<&I::get_RightTable>(5, "RightTable"),
        dispPut<&I::put_RightTable>(5, "RightTable", {"newVal"}),
        dispGet<&I::get_condition>(6, "condition"),
        dispPut<&I::put_condition>(6, "condition", {"newVal"}),
    });
    return t;
}
// clang-format on

ZV_DISPATCH_TABLE(ITable)
{
    static const DispatchTable t(uuidof<ITable>(), "ITable", {});
    return t;
}
