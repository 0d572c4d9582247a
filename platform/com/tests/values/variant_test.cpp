/*
 * Checks Variant's ownership and value rules against the counting objects from testobjects.h.
 * Their refs start at 1 and never trigger deletion, so a test can end by expecting 1 again to
 * prove every AddRef was matched by a Release. Copies, assignments and array copies must add
 * references; moves, clear and overwriting must neither leak nor release twice. Further tests
 * cover reading through by-reference values, equality that is strict in type and value, and
 * conversion helpers that return the caller's fallback when conversion fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "testobjects.h"

using zv::test::CountingUnknown;
using zv::test::ValueObject;

namespace {

// The 1 is the object's own reference; a, b and c each add one, so the count climbs 2, 3, 4 and
// then falls as holders are cleared or overwritten.
TEST(Variant, CopyAddRefsAndDestructionReleases)
{
    CountingUnknown obj;
    {
        Variant a(static_cast<IUnknown*>(&obj));
        EXPECT_EQ(obj.refs, 2u);
        Variant b(a);
        EXPECT_EQ(obj.refs, 3u);
        Variant c;
        c = b;
        EXPECT_EQ(obj.refs, 4u);
        c = c;  // self-assignment keeps the count
        EXPECT_EQ(obj.refs, 4u);
        EXPECT_EQ(c.vt(), VT_UNKNOWN);
        EXPECT_EQ(c.punkVal(), &obj);
        b.clear();
        EXPECT_EQ(b.vt(), VT_EMPTY);
        EXPECT_EQ(obj.refs, 3u);
        c = Variant(5);  // overwriting releases
        EXPECT_EQ(obj.refs, 2u);
    }
    // Leaving the scope destroys a, the last holder, since c now holds 5, so the count is back to
    // its starting value.
    EXPECT_EQ(obj.refs, 1u);
}

TEST(Variant, MoveTransfersWithoutAddRefAndEmptiesTheSource)
{
    CountingUnknown obj;
    Variant a(static_cast<IUnknown*>(&obj));
    Variant b(std::move(a));
    // Move construction hands a's reference over to b, so the count stays at 2 instead of rising
    // to 3.
    EXPECT_EQ(obj.refs, 2u);
    EXPECT_EQ(a.vt(), VT_EMPTY);  // NOLINT(bugprone-use-after-move): documented state
    // c starts out holding a string, so the move assignment must also free what it replaces.
    Variant c(u"text");
    c = std::move(b);
    EXPECT_EQ(obj.refs, 2u);
    EXPECT_EQ(b.vt(), VT_EMPTY);  // NOLINT
    EXPECT_EQ(c.punkVal(), &obj);

    Variant s(u"moved");
    Variant t(std::move(s));
    EXPECT_EQ(s.vt(), VT_EMPTY);  // NOLINT
    EXPECT_TRUE(s.bstrVal().isNull());
    EXPECT_EQ(t.bstrVal(), u"moved");
    c.clear();
    EXPECT_EQ(obj.refs, 1u);
}

TEST(Variant, DispatchConstructorAddRefsAndNullIsKept)
{
    ValueObject obj;
    {
        Variant v(static_cast<IDispatch*>(&obj));
        EXPECT_EQ(v.vt(), VT_DISPATCH);
        EXPECT_EQ(obj.refs, 2u);
    }
    EXPECT_EQ(obj.refs, 1u);
    // A null IDispatch keeps its VT_DISPATCH type instead of becoming empty, and a copy of it
    // stays null.
    Variant n(static_cast<IDispatch*>(nullptr));
    EXPECT_EQ(n.vt(), VT_DISPATCH);
    EXPECT_EQ(n.pdispVal(), nullptr);
    Variant copy(n);
    EXPECT_EQ(copy.pdispVal(), nullptr);
}

TEST(Variant, ArraysCopyDeeplyAndHoldTheirElementsReferences)
{
    CountingUnknown obj;
    {
        Variant a(SafeArray::ofVariants({Variant(1), Variant(static_cast<IUnknown*>(&obj))}));
        EXPECT_EQ(a.vt(), VT_ARRAY | VT_VARIANT);
        EXPECT_EQ(obj.refs, 2u);
        // Copying an array Variant duplicates its SafeArray, so the copy holds its own reference
        // to obj (2 to 3), and a later put on b leaves a's first element at 1.
        Variant b(a);
        EXPECT_EQ(obj.refs, 3u);
        ASSERT_EQ(b.parray()->put(0, Variant(u"changed")), S_OK);
        Variant first;
        ASSERT_EQ(a.parray()->get(0, &first), S_OK);
        EXPECT_EQ(first, Variant(1));
        EXPECT_FALSE(a == b);
        Variant c(std::move(b));
        EXPECT_EQ(obj.refs, 3u);
    }
    EXPECT_EQ(obj.refs, 1u);
}

TEST(Variant, AssigningAnElementOfItsOwnArray)
{
    // The source lives inside what the assignment replaces.
    Variant v(SafeArray::ofVariants({Variant(u"inner"), Variant(2)}));
    // The right-hand side is an element owned by v's own array, so the assignment must take the
    // value before it releases that array; the move form below carries the same hazard.
    v = v.parray()->elements()[0];
    EXPECT_EQ(v, Variant(u"inner"));
    Variant w(SafeArray::ofVariants({Variant(u"moved")}));
    w = std::move(w.parray()->elements()[0]);
    EXPECT_EQ(w, Variant(u"moved"));
}

TEST(Variant, DereferencedReadsTheCallersStorage)
{
    LONG l = -7;
    SHORT s = 12;
    int8_t c = -3;
    BYTE b = 200;
    ULONG ul = 4000000000u;
    LONGLONG ll = -(LONGLONG(1) << 40);
    double d = 2.5;
    float f = 0.5f;
    DATE date = 43831.5;
    CY cy{15000};
    VARIANT_BOOL vb = VARIANT_TRUE;
    SCODE sc = E_FAIL;
    Bstr str(u"by ref");
    Variant inner(u"inner");
    ValueObject obj;
    IDispatch* disp = &obj;
    SafeArray arr = SafeArray::ofStrings({Bstr(u"x")});

    struct Case {
        VARTYPE vt;
        void* target;
        Variant expected;
    };
    // Each case points byRef at a local of the matching C type. VT_INT reads the LONG, VT_DISPATCH
    // reads the IDispatch* variable disp rather than the object, and the array case reads a
    // SafeArray object.
    std::vector<Case> cases = {
        {VT_I4, &l, Variant(-7)},
        {VT_INT, &l, Variant::fromInt(-7)},
        {VT_I2, &s, Variant::fromI2(12)},
        {VT_I1, &c, Variant::fromI1(-3)},
        {VT_UI1, &b, Variant::fromUI1(200)},
        {VT_UI4, &ul, Variant::fromUI4(4000000000u)},
        {VT_I8, &ll, Variant::fromI8(-(int64_t(1) << 40))},
        {VT_R8, &d, Variant(2.5)},
        {VT_R4, &f, Variant::fromR4(0.5f)},
        {VT_DATE, &date, Variant::fromDate(43831.5)},
        {VT_CY, &cy, Variant::fromCy(CY{15000})},
        {VT_BOOL, &vb, Variant(true)},
        {VT_ERROR, &sc, Variant::error(E_FAIL)},
        {VT_BSTR, &str, Variant(u"by ref")},
        {VT_VARIANT, &inner, Variant(u"inner")},
        {VT_DISPATCH, &disp, Variant(static_cast<IDispatch*>(&obj))},
        {VARTYPE(VT_ARRAY | VT_BSTR), &arr, Variant(arr)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.vt);
        Variant ref = Variant::byRef(k.vt, k.target);
        EXPECT_TRUE(ref.isByRef());
        Variant v = ref.dereferenced();
        EXPECT_FALSE(v.isByRef());
        EXPECT_EQ(v, k.expected);
    }
    // Dropping the expected values releases the reference held by the VT_DISPATCH case, so the
    // check on obj.refs below sees only what byRef and dereferenced left behind.
    cases.clear();
    // The copy does not follow later changes of the storage.
    Variant ref = Variant::byRef(VT_I4, &l);
    Variant snapshot = ref.dereferenced();
    l = 99;
    EXPECT_EQ(snapshot.lVal(), -7);
    EXPECT_EQ(ref.dereferenced().lVal(), 99);
    // A reference to a reference is followed to the end.
    Variant refToRef = Variant::byRef(VT_VARIANT, &ref);
    // ref is itself a reference to l, which is now 99, so two levels are followed to reach a plain
    // VT_I4.
    EXPECT_EQ(refToRef.dereferenced(), Variant(99));
    // A reference to itself, or to nothing, gives an empty value.
    Variant cycle;
    cycle = Variant::byRef(VT_VARIANT, &cycle);
    EXPECT_TRUE(cycle.dereferenced().isEmpty());
    EXPECT_TRUE(Variant::byRef(VT_I4, nullptr).dereferenced().isEmpty());
    EXPECT_EQ(obj.refs, 1u);
}

TEST(Variant, EqualityIsStrictInTypeAndValue)
{
    ValueObject obj;
    IUnknown* viaDispatch = static_cast<IDispatch*>(&obj);
    IUnknown* viaOther = static_cast<ISupportErrorInfo*>(&obj);
    // The two interface pointers of one ValueObject differ as raw addresses; the assertion
    // confirms this so that the equality case built from them means something.
    ASSERT_NE(static_cast<void*>(viaDispatch), static_cast<void*>(viaOther));
    ValueObject other;

    struct Case {
        Variant a, b;
        bool equal;
    } cases[] = {
        {Variant(), Variant(), true},
        {Variant(), Variant::null(), false},
        {Variant(1), Variant(1), true},
        {Variant(1), Variant::fromI2(1), false},
        {Variant(1), Variant(1.0), false},
        {Variant(true), Variant(VARIANT_TRUE), true},
        {Variant(u"a"), Variant(u"a"), true},
        {Variant(u"a"), Variant(u"A"), false},
        {Variant(Bstr()), Variant(Bstr::empty()), true},
        {Variant::fromUI8(std::numeric_limits<uint64_t>::max()), Variant::fromUI8(std::numeric_limits<uint64_t>::max()),
         true},
        {Variant(std::nan("")), Variant(std::nan("")), false},
        {Variant::fromCy(CY{1}), Variant::fromCy(CY{1}), true},
        {Variant::error(E_FAIL), Variant::error(E_FAIL), true},
        {Variant::error(E_FAIL), Variant::missing(), false},
        {Variant(viaDispatch), Variant(viaOther), true},  // one object, two interface pointers
        {Variant(viaDispatch), Variant(static_cast<IUnknown*>(static_cast<IDispatch*>(&other))), false},
        {Variant(SafeArray::ofStrings({Bstr(u"x")})), Variant(SafeArray::ofStrings({Bstr(u"x")})), true},
        {Variant(SafeArray::ofStrings({Bstr(u"x")})), Variant(SafeArray::ofStrings({Bstr(u"x")}, 1)), false},
    };
    // Each pair is compared in both orders, so equality must be symmetric. The cases fix that an
    // I4 does not match an I2 or R8 of the same value, that NaN never equals itself, that a null
    // Bstr equals an empty one, and that VT_BOOL true matches VARIANT_TRUE.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal);
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal);
    }
}

TEST(Variant, ConvenienceConversionsFallBackOnFailure)
{
    // toInt trims spaces and rounds halves to even (2.5 to 2, 3.5 to 4); unreadable text, overflow
    // and null all yield the given fallback.
    EXPECT_EQ(Variant(u" 42 ").toInt(), 42);
    EXPECT_EQ(Variant(u"x").toInt(-5), -5);
    EXPECT_EQ(Variant(2.5).toInt(), 2);
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(1e12).toInt(7), 7);  // overflow
    EXPECT_EQ(Variant::null().toInt(3), 3);
    EXPECT_DOUBLE_EQ(Variant(u"1.25").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Variant(u"?").toDouble(0.5), 0.5);
    EXPECT_TRUE(Variant(u"True").toBool());
    EXPECT_FALSE(Variant(u"0").toBool(true));
    EXPECT_TRUE(Variant(u"maybe").toBool(true));
    EXPECT_EQ(Variant(12).toString(), u"12");
    EXPECT_EQ(Variant::null().toString(u"<null>"), u"<null>");
    EXPECT_EQ(Variant(u"h\u00E9").toUtf8(), "h\xC3\xA9");
    // Empty converts successfully to an empty string, so the fallback is not used, while true
    // converts to -1, the value of VARIANT_TRUE.
    EXPECT_EQ(Variant().toUtf8("fallback"), "");  // empty converts to ""
    EXPECT_EQ(Variant(true).toUtf8(), "-1");
    ValueObject obj(Variant(u"from the object"));
    // A dispatch object converts through its value property, which ValueObject::Invoke answers
    // with the string it was built with.
    EXPECT_EQ(Variant(static_cast<IDispatch*>(&obj)).toUtf8(), "from the object");
}

}  // namespace
