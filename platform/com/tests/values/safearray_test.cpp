/*
 * Checks SafeArray shape, bounds, element access and builders. Constructors take the element type,
 * then either a count and a lower bound for one dimension or a list of {count, lower bound} pairs.
 * get and put take one index or an array of indices, and both return DISP_E_BADINDEX outside the
 * bounds. put converts the value to the element type, and a failed put leaves the element
 * unchanged.
 */
#include <gtest/gtest.h>

#include <limits>

#include "convcases.h"
#include "platform/com/safearray.h"

using namespace zv::test;

namespace {

TEST(SafeArray, OneDimensionWithALowerBound)
{
    // Three elements starting at 5, so the upper bound is 5 + 3 - 1 = 7.
    SafeArray a(VT_I4, 3, 5);
    EXPECT_EQ(a.dims(), 1u);
    EXPECT_EQ(a.count(), 3u);
    LONG lb = 0, ub = 0;
    ASSERT_EQ(a.lbound(1, &lb), S_OK);
    ASSERT_EQ(a.ubound(1, &ub), S_OK);
    EXPECT_EQ(lb, 5);
    EXPECT_EQ(ub, 7);
    // Dimensions are numbered from 1, so 0 and 2 are both out of range for a one-dimension array.
    EXPECT_EQ(a.lbound(0, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(a.ubound(2, &ub), DISP_E_BADINDEX);
    EXPECT_EQ(a.lbound(1, nullptr), E_INVALIDARG);

    struct Case {
        LONG index;
        HRESULT hr;
    } reads[] = {{4, DISP_E_BADINDEX},
                 {5, S_OK},
                 {7, S_OK},
                 {8, DISP_E_BADINDEX},
                 {std::numeric_limits<LONG>::min(), DISP_E_BADINDEX},
                 {std::numeric_limits<LONG>::max(), DISP_E_BADINDEX}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.index);
        Variant v(u"stale");
        // get and put share each row's index, so both must agree on the bounds; a failed get
        // leaves v empty rather than stale.
        EXPECT_EQ(hex(a.get(r.index, &v)), hex(r.hr));
        if (SUCCEEDED(r.hr)) {
            EXPECT_EQ(v, I4(0));  // fresh elements are zero of the element type
        } else {
            EXPECT_TRUE(v.isEmpty());
        }
        EXPECT_EQ(hex(a.put(r.index, Variant(1))), hex(r.hr));
    }
}

TEST(SafeArray, PutConvertsToTheElementType)
{
    SafeArray a(VT_I2, 2);
    struct Case {
        Variant value;
        HRESULT hr;
        Variant stored;
    } cases[] = {
        {Variant(u" 12 "), S_OK, I2(12)},
        {Variant(2.5), S_OK, I2(2)},
        {Variant(true), S_OK, I2(-1)},
        {Variant(u"abc"), DISP_E_TYPEMISMATCH, I2(-1)},  // the element keeps its value
        {Variant(40000), DISP_E_OVERFLOW, I2(-1)},
        {Variant::null(), DISP_E_TYPEMISMATCH, I2(-1)},
    };
    // Rows run in order on element 1, so each failing row checks that the -1 stored by the true
    // row survives. 40000 overflows because the I2 range ends at 32767.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hex(a.put(1, cases[i].value)), hex(cases[i].hr));
        Variant v;
        ASSERT_EQ(a.get(1, &v), S_OK);
        EXPECT_EQ(v, cases[i].stored);
    }
    SafeArray s(VT_BSTR, 1);
    ASSERT_EQ(s.put(0, Variant(1.5)), S_OK);
    Variant v;
    ASSERT_EQ(s.get(0, &v), S_OK);
    EXPECT_EQ(v, Variant(u"1.5"));
}

TEST(SafeArray, FreshElementsOfEachType)
{
    SafeArray strings(VT_BSTR, 1);
    SafeArray variants(VT_VARIANT, 1);
    SafeArray objects(VT_DISPATCH, 1);
    Variant v;
    ASSERT_EQ(strings.get(0, &v), S_OK);
    EXPECT_EQ(v.vt(), VT_BSTR);
    // A fresh string element is a null BSTR, not an empty one, and a fresh object element holds a
    // null pointer.
    EXPECT_TRUE(v.bstrVal().isNull());
    ASSERT_EQ(variants.get(0, &v), S_OK);
    EXPECT_TRUE(v.isEmpty());
    ASSERT_EQ(objects.get(0, &v), S_OK);
    EXPECT_EQ(v.vt(), VT_DISPATCH);
    EXPECT_EQ(v.pdispVal(), nullptr);
}

TEST(SafeArray, TwoDimensionsFirstVariesFastest)
{
    // Rows 1..2, columns -1..1.
    SafeArray a(VT_VARIANT, {{2, 1}, {3, -1}});
    EXPECT_EQ(a.dims(), 2u);
    EXPECT_EQ(a.count(), 6u);
    LONG lb = 0, ub = 0;
    ASSERT_EQ(a.lbound(2, &lb), S_OK);
    ASSERT_EQ(a.ubound(2, &ub), S_OK);
    EXPECT_EQ(lb, -1);
    EXPECT_EQ(ub, 1);
    for (LONG i = 1; i <= 2; ++i)
        for (LONG j = -1; j <= 1; ++j) {
            LONG idx[2] = {i, j};
            ASSERT_EQ(a.put(idx, Variant(i * 10 + j)), S_OK);
        }
    // The first index varies fastest, so element (i, j) sits at (i - 1) + 2 * (j + 1); for
    // example, (2, 0) sits at 1 + 2 = 3 and holds 20.
    const int storage[] = {9, 19, 10, 20, 11, 21};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(a.elements()[k], Variant(storage[k]));

    struct Case {
        LONG i, j;
        HRESULT hr;
    } outside[] = {{0, 0, DISP_E_BADINDEX},
                   {3, 0, DISP_E_BADINDEX},
                   {1, -2, DISP_E_BADINDEX},
                   {1, 2, DISP_E_BADINDEX},
                   {2, 1, S_OK}};
    // The last row, the upper corner (2, 1), is the one valid index among these cases.
    for (const auto& c : outside) {
        SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
        LONG idx[2] = {c.i, c.j};
        Variant v;
        EXPECT_EQ(hex(a.get(idx, &v)), hex(c.hr));
    }
    EXPECT_EQ(a.get(static_cast<const LONG*>(nullptr), nullptr), E_INVALIDARG);
}

TEST(SafeArray, EmptyAndExtremeBounds)
{
    // A zero count gives an upper bound of lb - 1, here -1, and leaves no valid index.
    SafeArray empty(VT_I4, 0, 0);
    LONG lb = 1, ub = 1;
    ASSERT_EQ(empty.lbound(1, &lb), S_OK);
    ASSERT_EQ(empty.ubound(1, &ub), S_OK);
    EXPECT_EQ(lb, 0);
    EXPECT_EQ(ub, -1);
    Variant v;
    EXPECT_EQ(empty.get(0, &v), DISP_E_BADINDEX);

    // With lower bound LONG max - 1 and two elements, the upper bound is exactly LONG max, so the
    // bound arithmetic must not overflow.
    SafeArray high(VT_I4, 2, std::numeric_limits<LONG>::max() - 1);
    EXPECT_EQ(high.put(std::numeric_limits<LONG>::max(), Variant(3)), S_OK);
    ASSERT_EQ(high.get(std::numeric_limits<LONG>::max(), &v), S_OK);
    EXPECT_EQ(v, I4(3));
    SafeArray low(VT_I4, 2, std::numeric_limits<LONG>::min());
    EXPECT_EQ(low.put(std::numeric_limits<LONG>::min() + 1, Variant(4)), S_OK);
    // From LONG min with two elements, the only valid indices are min and min + 1; max lies far
    // above them and must not wrap into range.
    EXPECT_EQ(low.get(std::numeric_limits<LONG>::max(), &v), DISP_E_BADINDEX);

    SafeArray none;
    EXPECT_EQ(none.dims(), 0u);
    EXPECT_EQ(none.get(0, &v), DISP_E_BADINDEX);
}

TEST(SafeArray, VariantArraysKeepValuesNotReferences)
{
    LONG x = 1;
    SafeArray a(VT_VARIANT, 1);
    // put stores the value x holds at that moment, not the reference, so the later change to x is
    // not seen.
    ASSERT_EQ(a.put(0, Variant::byRef(VT_I4, &x)), S_OK);
    x = 2;
    Variant v;
    ASSERT_EQ(a.get(0, &v), S_OK);
    EXPECT_EQ(v, I4(1));
    // ofVariants likewise copies the referenced value when it builds the array, which is why the
    // read gives 2 rather than 3.
    SafeArray b = SafeArray::ofVariants({Variant::byRef(VT_I4, &x)});
    x = 3;
    ASSERT_EQ(b.get(0, &v), S_OK);
    EXPECT_EQ(v, I4(2));
}

TEST(SafeArray, BuildersAndEquality)
{
    // The second argument is the lower bound, so the two elements sit at indices 1 and 2.
    SafeArray s = SafeArray::ofStrings({Bstr(u"a"), Bstr(u"b")}, 1);
    EXPECT_EQ(s.elementType(), VT_BSTR);
    LONG lb = 0;
    ASSERT_EQ(s.lbound(1, &lb), S_OK);
    EXPECT_EQ(lb, 1);
    Variant v;
    ASSERT_EQ(s.get(2, &v), S_OK);
    EXPECT_EQ(v, Variant(u"b"));

    SafeArray vars = SafeArray::ofVariants({Variant(1), Variant(u"two")});
    EXPECT_EQ(vars.elementType(), VT_VARIANT);
    EXPECT_EQ(vars.count(), 2u);

    struct Case {
        SafeArray other;
        bool equal;
    } cases[] = {
        {SafeArray::ofStrings({Bstr(u"a"), Bstr(u"b")}, 1), true},
        {SafeArray::ofStrings({Bstr(u"a"), Bstr(u"b")}, 0), false},         // other bounds
        {SafeArray::ofStrings({Bstr(u"a"), Bstr(u"c")}, 1), false},         // other element
        {SafeArray::ofStrings({Bstr(u"a")}, 1), false},                     // other size
        {SafeArray::ofVariants({Variant(u"a"), Variant(u"b")}, 1), false},  // other element type
        {SafeArray(VT_BSTR, {{1, 1}, {2, 1}}), false},                      // other shape, same count
    };
    // Equality needs the same element type, shape, bounds and elements. The last row has two
    // elements like s, but spread over two dimensions.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s == cases[i].other, cases[i].equal);
    }
}

}  // namespace
