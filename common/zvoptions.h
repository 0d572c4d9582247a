/*
 * Declares the options store's vtable interfaces and, for each, a dispatch table that binds
 * dispatch ids and names to the same vtable slots, so late-bound and early-bound callers reach one
 * implementation. IOptionsData extends IOptionsTransaction, and its table chains to the base table
 * through an upcast, so one IDispatch answers both the item members and the transaction members.
 * The event interface declares no vtable methods: its one event exists only as a dispatch id with
 * a parameter list.
 */
#pragma once
// The options store (library ZVOptions): IOptionsTransaction, IOptionsData and
// the outgoing interface _IZVOptionEvents.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(CLSID_OptionsData, "{36EEC540-74FA-476D-BD5C-305A131190C2}");
ZV_GUID(LIBID_ZVOPTIONSLib, "{5B6F4BD3-6152-4F94-9DDE-A36379F54204}");

enum tag_PathType : int32_t {
    PT_ROOT = 0,
    PT_COMPONENTS = 1,
    PT_EXAMPLES = 2,
    PT_GENERATOR = 3,
    PT_DATABASES = 4,
    PT_PROJECTS = 5,
    PT_LAST = 6,
    PT_TOOLBOX = 7,
    PT_EDITORLANG = 8,
};

enum tag_OptionsChangeType : int32_t { OCT_BASE = 0, OCT_COMMON = 1, OCT_DHTML = 2 };

struct IOptionsTransaction : IDispatch {
    ZV_IID("{36AA90F8-8E5A-4531-BC26-15510EECF53E}");
    ZV_BASE(IDispatch);
    virtual HRESULT StartTransaction() = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT get_InTransaction(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Abort() = 0;

protected:
    // Protected and non-virtual: code holding this pointer cannot delete the object, which leaves
    // its lifetime to reference counting; IOptionsData does the same.
    ~IOptionsTransaction() = default;
};

struct IOptionsData : IOptionsTransaction {
    ZV_IID("{38BCEDAA-DC98-4CDF-8494-1F884C70F023}");
    ZV_BASE(IOptionsTransaction);
    virtual HRESULT get_item(const Bstr& bstrSubFolder, const Bstr& bstrName, Bstr* pVal) = 0;
    virtual HRESULT put_item(const Bstr& bstrSubFolder, const Bstr& bstrName, const Bstr& newVal) = 0;
    virtual HRESULT restore_defaults() = 0;
    virtual HRESULT set_as_defaults() = 0;

protected:
    ~IOptionsData() = default;
};

// Dispatch interface: Changed(bstrSubFolder, bstrName, pOldVal, pNewVal), dispid 1.
struct _IZVOptionEvents : IDispatch {
    ZV_IID("{94654A29-E75F-4C7D-A1DA-15ACC7092512}");
    ZV_BASE(IDispatch);
};
// Equals the id given to Changed in the _IZVOptionEvents table below; sink code matching on this
// constant breaks if only one of the two changes.
inline constexpr DISPID DISPID_OptionsChanged = 1;

// clang-format off
ZV_DISPATCH_TABLE(IOptionsTransaction)
{
    // A function-local static, so the table is built once, on the first call, and every later call
    // answers that same object.
    static const DispatchTable t(uuidof<IOptionsTransaction>(), "IOptionsTransaction", {
        dispMethod<&IOptionsTransaction::StartTransaction>(1, "StartTransaction"),
        dispMethod<&IOptionsTransaction::Commit>(2, "Commit"),
        dispGet<&IOptionsTransaction::get_InTransaction>(3, "InTransaction"),
        dispMethod<&IOptionsTransaction::Abort>(4, "Abort"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IOptionsData)
{
    // get_item and put_item share id 11 as one property indexed by subfolder and name, the put
    // taking the value last; the chained base table adds ids 1 to 4, so this table must not reuse
    // them.
    static const DispatchTable t(uuidof<IOptionsData>(), "IOptionsData", {
        dispGet<&IOptionsData::get_item>(11, "item", {"bstrSubFolder", "bstrName"}),
        dispPut<&IOptionsData::put_item>(11, "item", {"bstrSubFolder", "bstrName", "value"}),
        dispMethod<&IOptionsData::restore_defaults>(12, "restore_defaults"),
        dispMethod<&IOptionsData::set_as_defaults>(13, "set_as_defaults"),
    }, &DispatchTableOf<IOptionsTransaction>::get(), &dispUpcast<IOptionsData, IOptionsTransaction>);
    return t;
}

ZV_DISPATCH_TABLE(_IZVOptionEvents)
{
    static const DispatchTable t(uuidof<_IZVOptionEvents>(), "_IZVOptionEvents", {
        dispEvent(1, "Changed", {{"bstrSubFolder", VT_BSTR}, {"bstrName", VT_BSTR},
                                 {"pOldVal", VT_BSTR}, {"pNewVal", VT_BSTR}}),
    });
    return t;
}
// clang-format on
