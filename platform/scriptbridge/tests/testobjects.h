/*
 * Test objects that expose dispatch tables for the bridge tests. ITestItem and ITestList are
 * interfaces whose tables map names and DISPIDs onto their methods. CTestItem and CTestList
 * implement them, and CTestItem keeps its state in public fields that tests set and read directly.
 * CTestItem builds its child and its list on first request and caches them, so repeated gets
 * return the same object and keep one bridge handle. StrictObject implements IDispatch by hand and
 * answers only two names, each for one kind of access.
 */
#pragma once
// Objects with dispatch tables for the bridge tests: an item with properties of
// every kind the bridge carries, methods with optional arguments, failures,
// child objects and callbacks, and a list that can be enumerated.

#include <memory>
#include <string>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/com/dispcall.h"
#include "platform/com/enumerators.h"
#include "platform/com/errorinfo.h"

namespace zv::test {

// Item sits at DISPID_VALUE, so indexing the object itself reads an element, and _NewEnum at
// DISPID_NEWENUM makes the list enumerable.
struct ITestList : IDispatch {
    ZV_IID("{9E3A6C51-2B7D-4E8F-A1C0-5D6E7F8A9B01}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(LONG index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** ppEnum) = 0;

protected:
    // Protected and non-virtual, so nothing can delete the object through an interface pointer;
    // its lifetime goes through reference counts.
    ~ITestList() = default;
};

struct ITestItem : IDispatch {
    ZV_IID("{9E3A6C51-2B7D-4E8F-A1C0-5D6E7F8A9B02}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT put_Name(const Bstr& v) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Ratio(double* pVal) = 0;
    virtual HRESULT put_Ratio(double v) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL v) = 0;
    virtual HRESULT get_Created(double* pVal) = 0;
    virtual HRESULT put_Created(double v) = 0;
    virtual HRESULT get_Value(Variant* pVal) = 0;
    virtual HRESULT put_Value(const Variant& v) = 0;
    virtual HRESULT get_Child(ITestItem** pVal) = 0;
    virtual HRESULT get_Self(IDispatch** pVal) = 0;
    virtual HRESULT get_Items(ITestList** pVal) = 0;
    virtual HRESULT Bump(LONG* pVal) = 0;
    virtual HRESULT Join(const Bstr& first, const Variant& second, const Bstr& sep, Bstr* pVal) = 0;
    virtual HRESULT Fail(LONG code) = 0;
    virtual HRESULT Call(IDispatch* fn, const Variant& arg, Variant* pVal) = 0;
    virtual HRESULT put_Handler(IDispatch* fn) = 0;
    virtual HRESULT get_Handler(IDispatch** pVal) = 0;
    virtual HRESULT Sum(const Variant& values, double* pVal) = 0;
    virtual HRESULT Attribute(const Bstr& name, Bstr* pVal) = 0;
    virtual HRESULT put_WriteOnly(LONG v) = 0;

protected:
    ~ITestItem() = default;
};

}  // namespace zv::test

// clang-format off
ZV_DISPATCH_TABLE(zv::test::ITestList)
{
    using zv::test::ITestList;
    // A function-local static, built once on first use and shared by every object of the
    // interface.
    static const DispatchTable t(uuidof<ITestList>(), "ITestList", {
        dispGet<&ITestList::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&ITestList::get_Count>(1, "Count"),
        dispGet<&ITestList::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(zv::test::ITestItem)
{
    using zv::test::ITestItem;
    // A getter and setter for the same property share one DISPID and name. Name at DISPID_VALUE
    // makes it the item's default member.
    static const DispatchTable t(uuidof<ITestItem>(), "ITestItem", {
        dispGet<&ITestItem::get_Name>(DISPID_VALUE, "Name"),
        dispPut<&ITestItem::put_Name>(DISPID_VALUE, "Name", {"v"}),
        dispGet<&ITestItem::get_Count>(2, "Count"),
        dispGet<&ITestItem::get_Ratio>(3, "Ratio"),
        dispPut<&ITestItem::put_Ratio>(3, "Ratio", {"v"}),
        dispGet<&ITestItem::get_Enabled>(4, "Enabled"),
        dispPut<&ITestItem::put_Enabled>(4, "Enabled", {"v"}),
        dispGet<&ITestItem::get_Created>(5, "Created"),
        dispPut<&ITestItem::put_Created>(5, "Created", {"v"}),
        dispGet<&ITestItem::get_Value>(6, "Value"),
        dispPut<&ITestItem::put_Value>(6, "Value", {"v"}),
        dispGet<&ITestItem::get_Child>(7, "Child"),
        dispGet<&ITestItem::get_Self>(8, "Self"),
        dispGet<&ITestItem::get_Items>(9, "Items"),
        dispMethod<&ITestItem::Bump>(10, "Bump"),
        dispMethod<&ITestItem::Join>(11, "Join", {"first", ParamSpec::opt("second"), ParamSpec("sep", Variant(u"-"))}),
        dispMethod<&ITestItem::Fail>(12, "Fail", {"code"}),
        dispMethod<&ITestItem::Call>(13, "Call", {"fn", ParamSpec::opt("arg")}),
        dispPut<&ITestItem::put_Handler>(14, "Handler", {"fn"}),
        dispGet<&ITestItem::get_Handler>(14, "Handler"),
        dispMethod<&ITestItem::Sum>(15, "Sum", {"values"}),
        dispMethod<&ITestItem::Attribute>(16, "Attribute", {"name"}),
        dispPut<&ITestItem::put_WriteOnly>(17, "WriteOnly", {"v"}),
    });
    return t;
}
// clang-format on

namespace zv::test {

class CTestList : public ComObject<CTestList, ITestList> {
public:
    explicit CTestList(std::vector<Variant> items) : items_(std::move(items)) {}
    HRESULT get_Item(LONG index, Variant* pVal) override
    {
        // Valid indexes run from 0 to size - 1. With three items, index 3 gives E_INVALIDARG.
        if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
        *pVal = items_[static_cast<size_t>(index)];
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override
    {
        *pVal = static_cast<LONG>(items_.size());
        return S_OK;
    }
    HRESULT get__NewEnum(IUnknown** ppEnum) override
    {
        *ppEnum = makeEnumVariant(items_).detach();
        return S_OK;
    }

private:
    std::vector<Variant> items_;
};

class CTestItem : public ComObject<CTestItem, ITestItem> {
public:
    // depth counts nesting from the root item at 0.
    explicit CTestItem(std::u16string name = u"item", int depth = 0) : name_(std::move(name)), depth_(depth) {}

    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = name_;
        return S_OK;
    }
    HRESULT put_Name(const Bstr& v) override
    {
        name_ = v;
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override
    {
        *pVal = count;
        return S_OK;
    }
    HRESULT get_Ratio(double* pVal) override
    {
        *pVal = ratio;
        return S_OK;
    }
    HRESULT put_Ratio(double v) override
    {
        ratio = v;
        return S_OK;
    }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override
    {
        *pVal = toVariantBool(enabled);
        return S_OK;
    }
    HRESULT put_Enabled(VARIANT_BOOL v) override
    {
        enabled = v != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Created(double* pVal) override
    {
        *pVal = created;
        return S_OK;
    }
    HRESULT put_Created(double v) override
    {
        created = v;
        return S_OK;
    }
    HRESULT get_Value(Variant* pVal) override
    {
        *pVal = value;
        return S_OK;
    }
    HRESULT put_Value(const Variant& v) override
    {
        value = v;
        return S_OK;
    }
    HRESULT get_Child(ITestItem** pVal) override
    {
        // The chain stops at depth 3: the root at 0 plus children at 1, 2 and 3 makes four items,
        // and the last one returns a null child with S_OK.
        if (depth_ >= 3) {
            *pVal = nullptr;
            return S_OK;
        }
        // Cached, so every get returns the same child object. The names grow as item, item.child,
        // item.child.child.
        if (!child_) child_ = CTestItem::create(name_.str() + u".child", depth_ + 1);
        *pVal = ComPtr<ITestItem>(child_.get()).detach();
        return S_OK;
    }
    HRESULT get_Self(IDispatch** pVal) override
    {
        *pVal = ComPtr<IDispatch>(static_cast<ITestItem*>(this)).detach();
        return S_OK;
    }
    HRESULT get_Items(ITestList** pVal) override
    {
        // The list copies listItems at its first get, so later edits to listItems do not reach it.
        if (!list_) list_ = CTestList::create(listItems);
        *pVal = ComPtr<ITestList>(list_.get()).detach();
        return S_OK;
    }
    HRESULT Bump(LONG* pVal) override
    {
        *pVal = ++count;
        return S_OK;
    }
    HRESULT Join(const Bstr& first, const Variant& second, const Bstr& sep, Bstr* pVal) override
    {
        std::u16string s = first.str();
        // When second is missing, sep is not used: Join("a") gives "a(missing)", and Join("a",
        // "b") gives "a-b" with the default separator.
        if (second.isMissing())
            s += u"(missing)";
        else
            s += sep.str() + second.toString(u"?");
        *pVal = Bstr(s);
        return S_OK;
    }
    HRESULT Fail(LONG code) override
    {
        // The argument is passed through as the HRESULT to reportError, with source Test.Item and
        // the text Failure followed by the number.
        return zv::reportError(static_cast<HRESULT>(code), u"Test.Item",
                               u"Failure " + Bstr(std::to_string(code)).str());
    }
    HRESULT Call(IDispatch* fn, const Variant& arg, Variant* pVal) override
    {
        // A null callback is refused before any invoke.
        if (!fn) return E_POINTER;
        std::vector<Variant> args;
        // A missing arg sends no arguments rather than one missing value.
        if (!arg.isMissing()) args.push_back(arg);
        // Exception details from the callee are kept in lastException for tests to read.
        return zv::disp::tryInvoke(fn, DISPID_VALUE, DISPATCH_METHOD, args, pVal, &lastException);
    }
    HRESULT put_Handler(IDispatch* fn) override
    {
        // Holds a reference to the callback. Get returns a new reference, or null when none is
        // set.
        handler = fn;
        return S_OK;
    }
    HRESULT get_Handler(IDispatch** pVal) override
    {
        *pVal = ComPtr<IDispatch>(handler).detach();
        return S_OK;
    }
    HRESULT Sum(const Variant& values, double* pVal) override
    {
        *pVal = 0;
        // A non-array, or an array variant with a null array, gives DISP_E_TYPEMISMATCH with the
        // result left at 0.
        if (!values.isArray() || !values.parray()) return DISP_E_TYPEMISMATCH;
        // Each nested array counts as 1000, so [1, 2, [3]] sums to 1003.
        for (const Variant& v : values.parray()->elements()) *pVal += v.isArray() ? 1000 : v.toDouble();
        return S_OK;
    }
    HRESULT Attribute(const Bstr& name, Bstr* pVal) override
    {
        *pVal = Bstr(u"attr:" + name.str());
        return S_OK;
    }
    HRESULT put_WriteOnly(LONG v) override
    {
        writeOnly = v;
        return S_OK;
    }

    // Public so tests can set up and check state without going through dispatch.
    LONG count = 0;
    double ratio = 0.5;
    bool enabled = false;
    double created = 0;
    Variant value;
    ComPtr<IDispatch> handler;
    // Filled by Call.
    EXCEPINFO lastException;
    std::vector<Variant> listItems{Variant(u"a"), Variant(u"b"), Variant(u"c")};
    LONG writeOnly = 0;

private:
    Bstr name_;
    int depth_;
    // Created on first request and kept for the item's lifetime.
    ComPtr<CTestItem> child_;
    ComPtr<CTestList> list_;
};

// An object written by hand with no table: it refuses a get of its method, as
// strict IDispatch implementations do.
class StrictObject final : public ComObject<StrictObject, IDispatch> {
public:
    // Reports no type information, so callers must resolve names through GetIDsOfNames.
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
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, UINT, LCID, DISPID* ids) override
    {
        // Only the first name is looked at: Size maps to 1 and Reset to 2. Any other name gets
        // DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
        std::u16string_view n(names[0]);
        if (n == u"Size")
            *ids = 1;
        else if (n == u"Reset")
            *ids = 2;
        else
            return *ids = DISPID_UNKNOWN, DISP_E_UNKNOWNNAME;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, Variant* result, EXCEPINFO*, UINT*) override
    {
        // Size answers only a property get and Reset only a method call, so a get of Reset falls
        // through to DISP_E_MEMBERNOTFOUND.
        if (id == 1 && (flags & DISPATCH_PROPERTYGET)) {
            *result = Variant(size);
            return S_OK;
        }
        if (id == 2 && (flags & DISPATCH_METHOD)) {
            // Reset zeroes size and counts its calls in resets.
            size = 0;
            ++resets;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // Starts at 7 so a get can be told apart from a reset value of 0.
    int size = 7;
    int resets = 0;
};

}  // namespace zv::test
