// IDispatch from dispatch tables, connection points, error info and the client wrappers.

#include <gtest/gtest.h>

#include "platform/com/comerror.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/dispcall.h"
#include "platform/com/enumerators.h"
#include "platform/com/errorinfo.h"
#include "platform/com/sink.h"

namespace {

// A dual test interface whose dispatch table covers a plain property, an optional argument, a
// parameterised default property, in/out arguments, an interface result and booleans.
struct ICalc : IDispatch {
    ZV_IID("{5E0C1A7B-2D4F-4C59-9E1B-3A6F0D2C8B11}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* out) = 0;
    virtual HRESULT put_Name(const Bstr& value) = 0;
    virtual HRESULT Add(LONG a, LONG b, LONG* out) = 0;
    virtual HRESULT get_Item(const Bstr& key, Variant* out) = 0;
    virtual HRESULT put_Item(const Bstr& key, const Variant& value) = 0;
    virtual HRESULT Fail(const Bstr& why) = 0;
    virtual HRESULT Swap(Variant* a, Variant* b) = 0;
    virtual HRESULT get_Self(ICalc** out) = 0;
    virtual HRESULT Flag(VARIANT_BOOL on, VARIANT_BOOL* out) = 0;
};

// Extends ICalc so base members can be reached through a derived dispatch table.
struct ICalc2 : ICalc {
    ZV_IID("{5E0C1A7B-2D4F-4C59-9E1B-3A6F0D2C8B12}");
    ZV_BASE(ICalc);
    virtual HRESULT Twice(double x, double* out) = 0;
};

// Outgoing interface with no members of its own; CCalc fires dispid 1 on it.
struct _ICalcEvents : IDispatch {
    ZV_IID("{5E0C1A7B-2D4F-4C59-9E1B-3A6F0D2C8B13}");
    ZV_BASE(IDispatch);
};

}  // namespace

// clang-format off
ZV_DISPATCH_TABLE(ICalc)
{
    // A property's getter and setter share one dispid; Item takes dispid 0, so it is the default
    // member reached through DISPID_VALUE.
    static const DispatchTable t(uuidof<ICalc>(), "ICalc", {
        dispGet<&ICalc::get_Name>(1, "Name"),
        dispPut<&ICalc::put_Name>(1, "Name", {"value"}),
        dispMethod<&ICalc::Add>(2, "Add", {"a", ParamSpec("b", Variant(10))}),
        dispGet<&ICalc::get_Item>(0, "Item", {"key"}),
        dispPut<&ICalc::put_Item>(0, "Item", {"key", "value"}),
        dispMethod<&ICalc::Fail>(3, "Fail", {"why"}),
        dispMethod<&ICalc::Swap>(4, "Swap", {ParamSpec::inOut("a"), ParamSpec::inOut("b")}),
        dispGet<&ICalc::get_Self>(5, "Self"),
        dispMethod<&ICalc::Flag>(6, "Flag", {"on"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ICalc2)
{
    // The derived table lists only Twice and chains to ICalc's table, with dispUpcast turning the
    // ICalc2 pointer into the ICalc one the base entries call.
    static const DispatchTable t(uuidof<ICalc2>(), "ICalc2", {
        dispMethod<&ICalc2::Twice>(10, "Twice", {"x"}),
    }, &DispatchTableOf<ICalc>::get(), &dispUpcast<ICalc2, ICalc>);
    return t;
}
// clang-format on

namespace {

// Test object implementing ICalc2 plus a connection point container whose one point, for
// _ICalcEvents, is added in the constructor.
class CCalc : public ComObject<CCalc, ICalc2, ConnectionPointContainerImpl> {
public:
    CCalc() { addConnectionPoint(uuidof<_ICalcEvents>()); }
    // A second outgoing interface, for the enumerator of connection points.
    void addSecondPoint() { addConnectionPoint(IID_IEnumVARIANT); }

    HRESULT get_Name(Bstr* out) override
    {
        *out = name_;
        return S_OK;
    }
    HRESULT put_Name(const Bstr& v) override
    {
        name_ = v;
        // Each name change fires dispid 1 with the new name, which the connection point tests log.
        fire(uuidof<_ICalcEvents>(), 1, {Variant(v)});
        return S_OK;
    }
    HRESULT Add(LONG a, LONG b, LONG* out) override
    {
        *out = a + b;
        return S_OK;
    }
    HRESULT get_Item(const Bstr& key, Variant* out) override
    {
        *out = key == u"x" ? item_ : Variant::null();
        return S_OK;
    }
    HRESULT put_Item(const Bstr& key, const Variant& v) override
    {
        if (!(key == u"x")) return E_INVALIDARG;
        item_ = v;
        return S_OK;
    }
    // Sets the thread's error info with source "Test.Calc.1" and the given text, so both dispatch
    // callers and zv::check can recover it.
    HRESULT Fail(const Bstr& why) override { return zv::reportError(E_FAIL, "Test.Calc.1", why); }
    HRESULT Swap(Variant* a, Variant* b) override
    {
        std::swap(*a, *b);
        return S_OK;
    }
    HRESULT get_Self(ICalc** out) override
    {
        *out = this;
        AddRef();
        return S_OK;
    }
    HRESULT Flag(VARIANT_BOOL on, VARIANT_BOOL* out) override
    {
        *out = on ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Twice(double x, double* out) override
    {
        *out = 2 * x;
        return S_OK;
    }

private:
    Bstr name_{u"calc"};
    Variant item_;
};

// Tests get only the IDispatch face, so every call goes through the dispatch table.
ComPtr<IDispatch> newCalc() { return CCalc::create()->dispatchInterface(); }

TEST(Dispatch, CallsByNameAndDispid)
{
    ComPtr<IDispatch> d = newCalc();
    // Name lookup ignores case: name, NAME and Name all reach dispid 1.
    EXPECT_EQ(zv::disp::get(d.get(), u"name").bstrVal(), u"calc");
    zv::disp::put(d.get(), u"NAME", Variant(u"other"));
    EXPECT_EQ(zv::disp::get(d.get(), u"Name").bstrVal(), u"other");
    EXPECT_EQ(zv::disp::call(d.get(), u"Add", {Variant(2), Variant(3)}).lVal(), 5);
    // Optional argument with its default, and a string converted to a number.
    EXPECT_EQ(zv::disp::call(d.get(), u"Add", {Variant(2)}).lVal(), 12);
    EXPECT_EQ(zv::disp::invoke(d.get(), 2, DISPATCH_METHOD, {Variant(u"7"), Variant(1)}).lVal(), 8);
    // Inherited member reached through the derived table, and the base's members too.
    EXPECT_DOUBLE_EQ(zv::disp::call(d.get(), u"Twice", {Variant(2.5)}).dblVal(), 5.0);
    // Parameterised property: get and put with an index argument.
    zv::disp::put(d.get(), u"Item", Variant(42), {Variant(u"x")});
    EXPECT_EQ(zv::disp::get(d.get(), u"Item", {Variant(u"x")}).lVal(), 42);
    EXPECT_TRUE(zv::disp::get(d.get(), u"Item", {Variant(u"y")}).isNull());
    // Default member (dispid 0) by dispid.
    EXPECT_EQ(zv::disp::invoke(d.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(u"x")}).lVal(), 42);
    // Booleans stay booleans.
    Variant f = zv::disp::call(d.get(), u"Flag", {Variant(true)});
    EXPECT_EQ(f.vt(), VT_BOOL);
    EXPECT_EQ(f.boolVal(), VARIANT_FALSE);
    // Interface results come back as VT_DISPATCH with a stable identity.
    Variant self = zv::disp::get(d.get(), u"Self");
    ASSERT_EQ(self.vt(), VT_DISPATCH);
    // Self returns the same object, so the IUnknown identities compared by IsSameObject match.
    EXPECT_TRUE(IsSameObject(self.pdispVal(), d.get()));
}

TEST(Dispatch, ErrorsGiveTheAnswersCallersExpect)
{
    ComPtr<IDispatch> d = newCalc();
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<Variant> args;
        HRESULT expected;
    };
    // Each case names the HRESULT Invoke gives. Add (dispid 2) takes one or two arguments, so zero
    // or three are a bad count; dispid 5 is Self, which has no setter; Fail's reported error comes
    // back as DISP_E_EXCEPTION.
    const Case cases[] = {
        {"unknown dispid", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {"too many arguments", 2, DISPATCH_METHOD, {Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT},
        {"missing required argument", 2, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {"text that is no number", 2, DISPATCH_METHOD, {Variant(u"abc"), Variant(1)}, DISP_E_TYPEMISMATCH},
        {"object where a number goes", 2, DISPATCH_METHOD, {Variant(d.get()), Variant(1)}, DISP_E_TYPEMISMATCH},
        {"put of a read-only property", 5, DISPATCH_PROPERTYPUT, {Variant(1)}, DISP_E_MEMBERNOTFOUND},
        {"failing member", 3, DISPATCH_METHOD, {Variant(u"why")}, DISP_E_EXCEPTION},
    };
    for (const Case& c : cases) {
        Variant r;
        EXCEPINFO ex;
        EXPECT_EQ(zv::disp::tryInvoke(d.get(), c.id, c.flags, c.args, &r, &ex), c.expected) << c.what;
    }
    const char16_t* names[] = {u"NoSuchMember"};
    DISPID id = 0;
    // An unknown name fails and still writes DISPID_UNKNOWN into the output.
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST(Dispatch, FailureArrivesAsComErrorWithDescription)
{
    ComPtr<IDispatch> d = newCalc();
    try {
        // disp::call turns the failing HRESULT and its EXCEPINFO into a thrown ComError.
        zv::disp::call(d.get(), u"Fail", {Variant(u"it broke")});
        FAIL() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
        EXPECT_EQ(e.description(), u"it broke");
        EXPECT_EQ(e.source(), u"Test.Calc.1");
    }
    // Through the C++ interface: zv::check picks up the thread's error info.
    ComPtr<ICalc> c = d.as<ICalc>();
    // The query for ICalc succeeds because CCalc implements it through ICalc2.
    ASSERT_TRUE(c);
    try {
        zv::check(c->Fail(u"direct"));
        FAIL() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.description(), u"direct");
    }
}

TEST(Dispatch, InOutArgumentsWriteBackThroughReferences)
{
    ComPtr<IDispatch> d = newCalc();
    Variant a(1), b(u"two");
    // Swap receives references to a and b, so the exchange lands in the caller's own variants.
    Variant ra = Variant::byRef(VT_VARIANT, &a), rb = Variant::byRef(VT_VARIANT, &b);
    zv::disp::call(d.get(), u"Swap", {ra, rb});
    EXPECT_EQ(a.bstrVal(), u"two");
    EXPECT_EQ(b.lVal(), 1);
}

TEST(Dispatch, QueryInterfaceKeepsOneIdentity)
{
    ComPtr<CCalc> obj = CCalc::create();
    // Asking two different bases for IUnknown must give the same pointer, the rule that COM
    // identity comparisons rely on.
    ComPtr<IUnknown> u1 = ComPtr<ICalc2>(obj.get()).as<IUnknown>();
    ComPtr<IUnknown> u2 = ComPtr<IConnectionPointContainer>(obj.get()).as<IUnknown>();
    EXPECT_EQ(u1.get(), u2.get());
    EXPECT_TRUE(ComPtr<IUnknown>(u1).as<ICalc>());
    EXPECT_TRUE(ComPtr<IUnknown>(u1).as<ICalc2>());
    EXPECT_TRUE(ComPtr<IUnknown>(u1).as<IDispatch>());
    EXPECT_FALSE(ComPtr<IUnknown>(u1).as<IEnumVARIANT>());
}

TEST(ConnectionPoints, EventsReachSinksInAdviseOrderAndSinksMayUnadvise)
{
    ComPtr<CCalc> obj = CCalc::create();
    std::vector<std::string> log;
    zv::EventConnection first, second;
    // The first sink unadvises during its first event, so it sees only "a"; the second sink's
    // E_FAIL neither stops firing nor changes put_Name's result.
    ASSERT_EQ(first.connect(obj->identity(), uuidof<_ICalcEvents>(),
                            [&](DISPID id, std::vector<Variant>& args) {
                                log.push_back("first " + std::to_string(id) + " " + args.at(0).toUtf8());
                                first.disconnect();  // unadvising inside the event is allowed
                                return S_OK;
                            }),
              S_OK);
    ASSERT_EQ(second.connect(obj->identity(), uuidof<_ICalcEvents>(),
                             [&](DISPID, std::vector<Variant>& args) {
                                 log.push_back("second " + args.at(0).toUtf8());
                                 return E_FAIL;  // ignored
                             }),
              S_OK);
    EXPECT_EQ(obj->put_Name(u"a"), S_OK);
    EXPECT_EQ(obj->put_Name(u"b"), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1 a", "second a", "second b"}));

    // An unknown outgoing interface and a sink that does not implement it.
    ComPtr<IConnectionPoint> cp;
    // CCalc has no point for IID_IEnumVARIANT; a sink made for IID_IEnumVARIANT cannot connect to
    // _ICalcEvents, and cookie 12345 was never handed out.
    EXPECT_EQ(obj->FindConnectionPoint(IID_IEnumVARIANT, cp.put()), CONNECT_E_NOCONNECTION);
    DWORD cookie = 0;
    ComPtr<IDispatch> other = zv::makeDispatchSink(IID_IEnumVARIANT, nullptr);
    EXPECT_EQ(zv::advise(obj->identity(), uuidof<_ICalcEvents>(), other.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(zv::unadvise(obj->identity(), uuidof<_ICalcEvents>(), 12345), CONNECT_E_NOCONNECTION);
}

// A sink with a result answers the caller through Invoke's result; a plain sink answers nothing.
TEST(ConnectionPoints, AnsweringSinksGiveTheirResult)
{
    ComPtr<IDispatch> answering =
        zv::makeAnsweringSink(uuidof<_ICalcEvents>(), [](DISPID, std::vector<Variant>&, Variant& result) {
            result = Variant(true);
            return S_OK;
        });
    ComPtr<IDispatch> plain =
        zv::makeDispatchSink(uuidof<_ICalcEvents>(), [](DISPID, std::vector<Variant>&) { return S_OK; });
    struct Case {
        IDispatch* sink;
        VARTYPE vt;
    } cases[] = {{answering.get(), VT_BOOL}, {plain.get(), VT_EMPTY}};
    for (const Case& c : cases) {
        Variant arg(u"a");
        // One positional argument and no named ones.
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        // The result starts as 7, so the plain sink's case shows it is reset to VT_EMPTY rather
        // than left alone.
        Variant result(int32_t(7));
        ASSERT_EQ(c.sink->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
        EXPECT_EQ(result.vt(), c.vt);
    }
}

TEST(Enumerators, EnumVariantWalksASnapshot)
{
    ComPtr<IEnumVARIANT> e = zv::makeEnumVariant({Variant(1), Variant(2), Variant(3)});
    Variant out[2];
    ULONG n = 0;
    // Next(2) on three items gives 1 and 2; the clone taken right after starts at 3, because it
    // copies the position.
    EXPECT_EQ(e->Next(2, out, &n), S_OK);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[1].lVal(), 2);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    // Only one item remains, so Next(2) gives one and answers S_FALSE.
    EXPECT_EQ(e->Next(2, out, &n), S_FALSE);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(clone->Next(1, out, &n), S_OK);
    EXPECT_EQ(out[0].lVal(), 3);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(5), S_FALSE);
}

// Skip answers S_OK when it skipped all it was asked, also when that reaches
// the end exactly, and S_FALSE only when the list ended first; the connection
// points' enumerators answer as every other enumerator does.
template <class E> std::vector<HRESULT> skipAnswers(E* e)
{
    std::vector<HRESULT> answers;
    answers.push_back(e->Skip(0));
    answers.push_back(e->Skip(1));
    answers.push_back(e->Skip(1));  // exactly to the end of two items
    answers.push_back(e->Skip(0));  // at the end
    answers.push_back(e->Skip(1));  // past the end
    e->Reset();
    answers.push_back(e->Skip(3));  // more than there are
    return answers;
}

TEST(Enumerators, SkipAnswersAlikeForValuesConnectionsAndConnectionPoints)
{
    // Two items give S_OK for every step except the Skip(1) past the end and the Skip(3) after
    // Reset.
    const std::vector<HRESULT> expected{S_OK, S_OK, S_OK, S_OK, S_FALSE, S_FALSE};

    ComPtr<IEnumVARIANT> values = zv::makeEnumVariant({Variant(1), Variant(2)});
    EXPECT_EQ(skipAnswers(values.get()), expected);

    // Two sinks connected, and two connection points.
    ComPtr<CCalc> obj = CCalc::create();
    zv::EventConnection first, second;
    auto ignore = [](DISPID, std::vector<Variant>&) { return S_OK; };
    ASSERT_EQ(first.connect(obj->identity(), uuidof<_ICalcEvents>(), ignore), S_OK);
    ASSERT_EQ(second.connect(obj->identity(), uuidof<_ICalcEvents>(), ignore), S_OK);
    ComPtr<IConnectionPoint> cp;
    // The connections enumerator lists the two sinks advised just above.
    ASSERT_EQ(obj->FindConnectionPoint(uuidof<_ICalcEvents>(), cp.put()), S_OK);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(cp->EnumConnections(connections.put()), S_OK);
    EXPECT_EQ(skipAnswers(connections.get()), expected);

    ComPtr<CCalc> twoPoints = CCalc::create();
    // The second point makes two connection points, matching the two items the other enumerators
    // hold.
    twoPoints->addSecondPoint();
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(twoPoints->EnumConnectionPoints(points.put()), S_OK);
    EXPECT_EQ(skipAnswers(points.get()), expected);

    // Next after a Skip hands out the item it stopped at, with a reference of its own.
    connections->Reset();
    EXPECT_EQ(connections->Skip(1), S_OK);
    CONNECTDATA data[2];
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    // After skipping the first connection, the second one, with cookie 2, is the only one left.
    EXPECT_EQ(data[0].dwCookie, 2u);
    data[0].pUnk->Release();
    ComPtr<IEnumConnectionPoints> clone;
    points->Reset();
    points->Skip(1);
    ASSERT_EQ(points->Clone(clone.put()), S_OK);
    IConnectionPoint* last = nullptr;
    // The clone keeps the position after Skip(1), so it yields the second point, the
    // IID_IEnumVARIANT one added last.
    EXPECT_EQ(clone->Next(1, &last, &fetched), S_OK);
    ASSERT_TRUE(last);
    IID iid{};
    last->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, IID_IEnumVARIANT);
    last->Release();
}

}  // namespace
