/*
 * Table-driven checks of variant conversion: each case gives a source value, a target type, the
 * expected HRESULT and the expected result, and runCases from convcases.h runs them. The tests fix
 * the rules a caller meets: range checks that answer DISP_E_OVERFLOW instead of truncating,
 * rounding half to even, text parsing with hex and octal prefixes, 15-digit text for doubles, and
 * date serials where day 1 is 12/31/1899.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "convcases.h"
#include "platform/com/safearray.h"

using namespace zv::test;

namespace {

// Limits for the 64-bit range edges; kNaN and kInf show that non-finite reals fail with
// DISP_E_OVERFLOW wherever they are converted.
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

TEST(ChangeType, EmptyAndNull)
{
    // An empty value converts to the zero of each scalar type, to false, to an empty string or to
    // a null interface, but not to VT_ERROR. A null converts only to VT_NULL, VT_EMPTY or
    // VT_VARIANT; every scalar target rejects it with DISP_E_TYPEMISMATCH, and no scalar can
    // become null. Any value, text included, may become VT_EMPTY.
    runCases({
        {Variant(), VT_I4, S_OK, I4(0)},
        {Variant(), VT_UI1, S_OK, U1(0)},
        {Variant(), VT_R8, S_OK, R8(0)},
        {Variant(), VT_CY, S_OK, Cy(0)},
        {Variant(), VT_DATE, S_OK, Dt(0)},
        {Variant(), VT_BOOL, S_OK, B(false)},
        {Variant(), VT_BSTR, S_OK, S(u"")},
        {Variant(), VT_NULL, S_OK, Variant::null()},
        {Variant(), VT_DISPATCH, S_OK, Variant(static_cast<IDispatch*>(nullptr))},
        {Variant(), VT_UNKNOWN, S_OK, Variant(static_cast<IUnknown*>(nullptr))},
        {Variant(), VT_ERROR, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::null(), VT_NULL, S_OK, Variant::null()},
        {Variant::null(), VT_EMPTY, S_OK, Variant()},
        {Variant::null(), VT_VARIANT, S_OK, Variant::null()},
        {Variant::null(), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::null(), VT_BSTR, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::null(), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::null(), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::null(), VT_DISPATCH, DISP_E_TYPEMISMATCH, Variant()},
        {I4(1), VT_NULL, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"x"), VT_EMPTY, S_OK, Variant()},
    });
    // An empty value becomes an empty string, not the null one.
    Variant v;
    ASSERT_EQ(v.changeType(VT_BSTR), S_OK);
    EXPECT_FALSE(v.bstrVal().isNull());
}

TEST(ChangeType, IntegersWithRangeChecks)
{
    // Each integer target is checked against its own range, both ends included: 32767 fits VT_I2
    // and 32768 overflows. Any negative fails for an unsigned target, and unsigned values above
    // the signed maximum fail for a signed one, e.g. 0x80000000 to VT_I4. VT_INT and VT_UINT
    // behave as 32-bit types, and U1(200) overflows VT_I1 because 200 > 127.
    runCases({
        {I4(32767), VT_I2, S_OK, I2(32767)},
        {I4(-32768), VT_I2, S_OK, I2(-32768)},
        {I4(32768), VT_I2, DISP_E_OVERFLOW, Variant()},
        {I4(-32769), VT_I2, DISP_E_OVERFLOW, Variant()},
        {I4(127), VT_I1, S_OK, I1(127)},
        {I4(-128), VT_I1, S_OK, I1(-128)},
        {I4(128), VT_I1, DISP_E_OVERFLOW, Variant()},
        {I4(255), VT_UI1, S_OK, U1(255)},
        {I4(256), VT_UI1, DISP_E_OVERFLOW, Variant()},
        {I4(-1), VT_UI1, DISP_E_OVERFLOW, Variant()},
        {I4(-1), VT_UI4, DISP_E_OVERFLOW, Variant()},
        {I4(-1), VT_UI8, DISP_E_OVERFLOW, Variant()},
        {I4(65535), VT_UI2, S_OK, U2(65535)},
        {I4(7), VT_INT, S_OK, Variant::fromInt(7)},
        {I4(-7), VT_I8, S_OK, I8(-7)},
        {U4(0x7FFFFFFF), VT_I4, S_OK, I4(0x7FFFFFFF)},
        {U4(0x80000000u), VT_I4, DISP_E_OVERFLOW, Variant()},
        {U4(0xFFFFFFFFu), VT_UINT, S_OK, Variant::fromUInt(0xFFFFFFFFu)},
        {I8(kI64Min), VT_I4, DISP_E_OVERFLOW, Variant()},
        {I8(int64_t(1) << 31), VT_I4, DISP_E_OVERFLOW, Variant()},
        {I8(-(int64_t(1) << 31)), VT_I4, S_OK, I4(std::numeric_limits<int32_t>::min())},
        {U8(kU64Max), VT_I8, DISP_E_OVERFLOW, Variant()},
        {U8(uint64_t(kI64Max)), VT_I8, S_OK, I8(kI64Max)},
        {I8(kI64Min), VT_UI8, DISP_E_OVERFLOW, Variant()},
        {U8(kU64Max), VT_UI4, DISP_E_OVERFLOW, Variant()},
        {Variant::fromInt(-5), VT_I2, S_OK, I2(-5)},
        {U1(200), VT_I1, DISP_E_OVERFLOW, Variant()},
    });
}

TEST(ChangeType, RealsToIntegersRoundHalfToEven)
{
    // Reals round to the nearest integer, ties to even, and the range check applies to the rounded
    // value: 255.5 rounds to 256 and overflows VT_UI1, while -0.4 rounds to 0 and fits.
    // -2147483648.5 rounds to the even -2147483648, the VT_I4 minimum, but 2147483647.5 rounds up
    // to 2147483648. 2^63 exceeds VT_I8 while -2^63 is its minimum; NaN and infinity overflow.
    // Dates round like doubles: 1.5 gives 2.
    runCases({
        {R8(2.5), VT_I4, S_OK, I4(2)},
        {R8(3.5), VT_I4, S_OK, I4(4)},
        {R8(-2.5), VT_I4, S_OK, I4(-2)},
        {R8(-3.5), VT_I4, S_OK, I4(-4)},
        {R8(0.5), VT_I4, S_OK, I4(0)},
        {R8(1.5), VT_I4, S_OK, I4(2)},
        {R8(2.4999999), VT_I4, S_OK, I4(2)},
        {R8(2.5000001), VT_I4, S_OK, I4(3)},
        {R8(-0.4), VT_UI1, S_OK, U1(0)},
        {R8(-0.6), VT_UI1, DISP_E_OVERFLOW, Variant()},
        {R8(254.5), VT_UI1, S_OK, U1(254)},
        {R8(255.5), VT_UI1, DISP_E_OVERFLOW, Variant()},  // rounds to 256
        {R8(2147483647.4), VT_I4, S_OK, I4(2147483647)},
        {R8(2147483647.5), VT_I4, DISP_E_OVERFLOW, Variant()},
        {R8(-2147483648.5), VT_I4, S_OK, I4(std::numeric_limits<int32_t>::min())},
        {R8(-2147483649.0), VT_I4, DISP_E_OVERFLOW, Variant()},
        {R8(32767.5), VT_I2, DISP_E_OVERFLOW, Variant()},
        {R8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, Variant()},
        {R8(-9223372036854775808.0), VT_I8, S_OK, I8(kI64Min)},
        {R8(18446744073709551616.0), VT_UI8, DISP_E_OVERFLOW, Variant()},
        {R8(1e300), VT_I8, DISP_E_OVERFLOW, Variant()},
        {R8(kNaN), VT_I4, DISP_E_OVERFLOW, Variant()},
        {R8(kInf), VT_I4, DISP_E_OVERFLOW, Variant()},
        {R4(2.5f), VT_I2, S_OK, I2(2)},
        {Dt(1.5), VT_I4, S_OK, I4(2)},
    });
}

TEST(ChangeType, RealsBetweenEachOther)
{
    // Integers and dates become doubles exactly, U8's maximum becoming 2^64, its nearest double.
    // Narrowing to VT_R4 overflows beyond FLT_MAX or for infinity but rounds 0.1 to the nearest
    // float. A date accepts serials from -657434 (1/1/100) to just below 2958466, the day after
    // 12/31/9999; outside that, or for NaN, it overflows.
    runCases({
        {I4(-3), VT_R8, S_OK, R8(-3)},
        {U8(kU64Max), VT_R8, S_OK, R8(18446744073709551616.0)},
        {R8(0.1), VT_R4, S_OK, R4(0.1f)},
        {R8(1e39), VT_R4, DISP_E_OVERFLOW, Variant()},
        {R8(-1e39), VT_R4, DISP_E_OVERFLOW, Variant()},
        {R8(kInf), VT_R4, DISP_E_OVERFLOW, Variant()},
        {R8(FLT_MAX), VT_R4, S_OK, R4(FLT_MAX)},
        {R4(0.5f), VT_R8, S_OK, R8(0.5)},
        {Dt(43831.25), VT_R8, S_OK, R8(43831.25)},
        {R8(1.5), VT_DATE, S_OK, Dt(1.5)},
        {I4(43831), VT_DATE, S_OK, Dt(43831)},
        {R8(-657434), VT_DATE, S_OK, Dt(-657434)},  // 1/1/100
        {R8(-657435), VT_DATE, DISP_E_OVERFLOW, Variant()},
        {R8(2958465.5), VT_DATE, S_OK, Dt(2958465.5)},  // 12/31/9999 noon
        {R8(2958466), VT_DATE, DISP_E_OVERFLOW, Variant()},
        {R8(kNaN), VT_DATE, DISP_E_OVERFLOW, Variant()},
    });
}

TEST(ChangeType, Booleans)
{
    // True is -1 in every numeric type (-10000 in currency, which stores the value times 10000)
    // and converts through VT_I2, so unsigned targets overflow for true and accept false. As text
    // it is "-1" or "0", or "True" and "False" with VARIANT_ALPHABOOL or VARIANT_LOCALBOOL. Any
    // nonzero number is true. Text may be true or false in any letter case with surrounding
    // spaces, or any number including hex; other words, empty and null strings fail.
    runCases({
        {B(true), VT_I4, S_OK, I4(-1)},
        {B(true), VT_I2, S_OK, I2(-1)},
        {B(false), VT_I4, S_OK, I4(0)},
        {B(true), VT_R8, S_OK, R8(-1)},
        {B(true), VT_CY, S_OK, Cy(-10000)},
        {B(true), VT_DATE, S_OK, Dt(-1)},
        // A boolean goes through VT_I2: true does not fit an unsigned type.
        {B(true), VT_UI1, DISP_E_OVERFLOW, Variant()},
        {B(true), VT_UINT, DISP_E_OVERFLOW, Variant()},
        {B(false), VT_UI4, S_OK, U4(0)},
        {B(true), VT_BSTR, S_OK, S(u"-1")},
        {B(false), VT_BSTR, S_OK, S(u"0")},
        {B(true), VT_BSTR, S_OK, S(u"True"), VARIANT_ALPHABOOL},
        {B(false), VT_BSTR, S_OK, S(u"False"), VARIANT_ALPHABOOL},
        {B(true), VT_BSTR, S_OK, S(u"True"), VARIANT_LOCALBOOL},
        {I4(0), VT_BOOL, S_OK, B(false)},
        {I4(5), VT_BOOL, S_OK, B(true)},
        {I4(-1), VT_BOOL, S_OK, B(true)},
        {U8(kU64Max), VT_BOOL, S_OK, B(true)},
        {R8(0.0), VT_BOOL, S_OK, B(false)},
        {R8(-0.1), VT_BOOL, S_OK, B(true)},
        {Cy(1), VT_BOOL, S_OK, B(true)},
        {Dt(0), VT_BOOL, S_OK, B(false)},
        {S(u"True"), VT_BOOL, S_OK, B(true)},
        {S(u"  false\t"), VT_BOOL, S_OK, B(false)},
        {S(u"TRUE"), VT_BOOL, S_OK, B(true)},
        {S(u"fAlSe"), VT_BOOL, S_OK, B(false)},
        {S(u"0"), VT_BOOL, S_OK, B(false)},
        {S(u"-1"), VT_BOOL, S_OK, B(true)},
        {S(u"2"), VT_BOOL, S_OK, B(true)},
        {S(u"0.0"), VT_BOOL, S_OK, B(false)},
        {S(u"0.001"), VT_BOOL, S_OK, B(true)},
        {S(u"&H0"), VT_BOOL, S_OK, B(false)},
        {S(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"truee"), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
        {S(u""), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
        {Variant(Bstr()), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
    });
}

TEST(ChangeType, TextToNumbers)
{
    // Text is parsed after trimming spaces: an optional sign, digits, an optional fraction and
    // exponent, then rounded half to even like reals, so "2.5" gives 2 and "2.500001" gives 3.
    // Huge exponents are handled: 0e999999999999 is 0 while 1e999999999999 overflows. "&H" and
    // "&O" read hex and octal in any case, taken as the target's bit pattern when it fits the
    // width, so "&HFFFF" is -1 as VT_I2 but 65535 as VT_I4. Separators, inner spaces, full-width
    // digits and lone signs or points fail; reals too small become 0.
    runCases({
        {S(u"42"), VT_I4, S_OK, I4(42)},
        {S(u"  -17  "), VT_I4, S_OK, I4(-17)},
        {S(u"+8"), VT_I2, S_OK, I2(8)},
        {S(u"007"), VT_I4, S_OK, I4(7)},
        {S(u"1.5"), VT_I4, S_OK, I4(2)},
        {S(u"2.5"), VT_I4, S_OK, I4(2)},
        {S(u"-2.5"), VT_I4, S_OK, I4(-2)},
        {S(u"2.500001"), VT_I4, S_OK, I4(3)},
        {S(u".5"), VT_I4, S_OK, I4(0)},
        {S(u"5."), VT_I4, S_OK, I4(5)},
        {S(u"1e3"), VT_I4, S_OK, I4(1000)},
        {S(u"1.5E+2"), VT_I4, S_OK, I4(150)},
        {S(u"25e-1"), VT_I4, S_OK, I4(2)},
        {S(u"0e999999999999"), VT_I4, S_OK, I4(0)},
        {S(u"1e999999999999"), VT_I4, DISP_E_OVERFLOW, Variant()},
        {S(u"1e-999999999999"), VT_I4, S_OK, I4(0)},
        {S(u"2147483647"), VT_I4, S_OK, I4(2147483647)},
        {S(u"2147483648"), VT_I4, DISP_E_OVERFLOW, Variant()},
        {S(u"-2147483648"), VT_I4, S_OK, I4(std::numeric_limits<int32_t>::min())},
        {S(u"-2147483649"), VT_I4, DISP_E_OVERFLOW, Variant()},
        {S(u"2147483647.5"), VT_I4, DISP_E_OVERFLOW, Variant()},
        {S(u"9223372036854775807"), VT_I8, S_OK, I8(kI64Max)},
        {S(u"-9223372036854775808"), VT_I8, S_OK, I8(kI64Min)},
        {S(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, Variant()},
        {S(u"99999999999999999999999"), VT_I8, DISP_E_OVERFLOW, Variant()},
        {S(u"18446744073709551615"), VT_UI8, S_OK, U8(kU64Max)},
        {S(u"18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, Variant()},
        {S(u"255"), VT_UI1, S_OK, U1(255)},
        {S(u"256"), VT_UI1, DISP_E_OVERFLOW, Variant()},
        {S(u"-1"), VT_UI4, DISP_E_OVERFLOW, Variant()},
        {S(u"-0"), VT_UI4, S_OK, U4(0)},
        {S(u"-0.4"), VT_UI1, S_OK, U1(0)},
        {S(u"&HFF"), VT_I4, S_OK, I4(255)},
        {S(u"&hff"), VT_UI1, S_OK, U1(255)},
        {S(u"&HFFFF"), VT_I2, S_OK, I2(-1)},  // the bit pattern of the target width
        {S(u"&HFFFF"), VT_I4, S_OK, I4(65535)},
        {S(u"&HFFFFFFFF"), VT_I4, S_OK, I4(-1)},
        {S(u"&H10000"), VT_I2, DISP_E_OVERFLOW, Variant()},
        {S(u"&H1FFFFFFFFFFFFFFFF"), VT_UI8, DISP_E_OVERFLOW, Variant()},
        {S(u"&O17"), VT_I4, S_OK, I4(15)},
        {S(u"&O8"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"&HG"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"&H"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"&X1"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"abc"), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u""), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"   "), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {Variant(Bstr()), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"."), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"-"), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1e"), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1e+"), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"--1"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1.2.3"), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1 2"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1,000"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"\uFF11"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},  // a full-width digit
        {S(u"0.1"), VT_R8, S_OK, R8(0.1)},
        {S(u"-1.25e-3"), VT_R8, S_OK, R8(-0.00125)},
        {S(u"1.7976931348623157e308"), VT_R8, S_OK, R8(1.7976931348623157e308)},
        {S(u"1e400"), VT_R8, DISP_E_OVERFLOW, Variant()},
        {S(u"-1e400"), VT_R8, DISP_E_OVERFLOW, Variant()},
        {S(u"1e-400"), VT_R8, S_OK, R8(0)},
        {S(u"3.4e38"), VT_R4, S_OK, R4(3.4e38f)},
        {S(u"3.5e38"), VT_R4, DISP_E_OVERFLOW, Variant()},
        {S(u"0.1"), VT_R4, S_OK, R4(0.1f)},
    });
}

TEST(ChangeType, NumbersToText)
{
    // Integers print in full. Doubles round to 15 significant digits, drop trailing zeros and show
    // -0 as 0; they print in plain form when that needs at most 15 decimals and the value is below
    // 1e15, otherwise in scientific form with a signed exponent of at least two digits, e.g. 2/3
    // gives 0.666666666666667 and 999999999999999.9 gives 1E+15. Floats follow the same pattern
    // with 7 digits: 16777216 gives 1.677722E+07. Currency prints its value divided by 10000 with
    // up to four decimals.
    runCases({
        {I4(-42), VT_BSTR, S_OK, S(u"-42")},
        {I1(-128), VT_BSTR, S_OK, S(u"-128")},
        {I8(kI64Min), VT_BSTR, S_OK, S(u"-9223372036854775808")},
        {U8(kU64Max), VT_BSTR, S_OK, S(u"18446744073709551615")},
        {R8(0), VT_BSTR, S_OK, S(u"0")},
        {R8(-0.0), VT_BSTR, S_OK, S(u"0")},
        {R8(0.1), VT_BSTR, S_OK, S(u"0.1")},
        {R8(1.5), VT_BSTR, S_OK, S(u"1.5")},
        {R8(-0.5), VT_BSTR, S_OK, S(u"-0.5")},
        {R8(100), VT_BSTR, S_OK, S(u"100")},
        {R8(1e20), VT_BSTR, S_OK, S(u"1E+20")},
        {R8(1e15), VT_BSTR, S_OK, S(u"1E+15")},
        {R8(999999999999999), VT_BSTR, S_OK, S(u"999999999999999")},
        {R8(1.0 / 3), VT_BSTR, S_OK, S(u"0.333333333333333")},
        {R8(2.0 / 3), VT_BSTR, S_OK, S(u"0.666666666666667")},
        {R8(123456789012345678.0), VT_BSTR, S_OK, S(u"1.23456789012346E+17")},
        {R8(0.0001), VT_BSTR, S_OK, S(u"0.0001")},
        {R8(1e-5), VT_BSTR, S_OK, S(u"0.00001")},
        {R8(-2.5e-10), VT_BSTR, S_OK, S(u"-0.00000000025")},
        {R8(1e-15), VT_BSTR, S_OK, S(u"0.000000000000001")},
        {R8(1e-16), VT_BSTR, S_OK, S(u"1E-16")},
        {R8(0.0199999997764826), VT_BSTR, S_OK, S(u"1.99999997764826E-02")},  // 16 decimals in plain form
        {R8(-1.5e-300), VT_BSTR, S_OK, S(u"-1.5E-300")},
        {R8(1.7976931348623157e308), VT_BSTR, S_OK, S(u"1.79769313486232E+308")},
        {R8(12345678901234.5), VT_BSTR, S_OK, S(u"12345678901234.5")},
        {R8(999999999999999.9), VT_BSTR, S_OK, S(u"1E+15")},  // rounds up to 16 digits
        {R8(120), VT_BSTR, S_OK, S(u"120")},
        {R8(12.5), VT_BSTR, S_OK, S(u"12.5")},
        {R8(0.1 + 0.2), VT_BSTR, S_OK, S(u"0.3")},
        {R4(0.1f), VT_BSTR, S_OK, S(u"0.1")},
        {R4(1.0f / 3), VT_BSTR, S_OK, S(u"0.3333333")},
        {R4(16777216.0f), VT_BSTR, S_OK, S(u"1.677722E+07")},
        {R4(1234567.0f), VT_BSTR, S_OK, S(u"1234567")},
        {R4(1e-5f), VT_BSTR, S_OK, S(u"0.00001")},
        {Cy(15000), VT_BSTR, S_OK, S(u"1.5")},
        {Cy(1234567), VT_BSTR, S_OK, S(u"123.4567")},
        {Cy(10000000), VT_BSTR, S_OK, S(u"1000")},
        {Cy(-5), VT_BSTR, S_OK, S(u"-0.0005")},
        {Cy(kI64Min), VT_BSTR, S_OK, S(u"-922337203685477.5808")},
        {S(u"kept"), VT_BSTR, S_OK, S(u"kept")},
    });
    // Text and back gives the same double for the shortest forms.
    for (double d : {0.1, 1.5, 1e20, -2.5e-10, 123.456, 1e-16}) {
        // Converting to text and back reproduces each listed double exactly, so 15 digits are
        // enough for these values.
        Variant v(d);
        ASSERT_EQ(v.changeType(VT_BSTR), S_OK);
        ASSERT_EQ(v.changeType(VT_R8), S_OK);
        EXPECT_EQ(v.dblVal(), d);
    }
}

TEST(ChangeType, Currency)
{
    // Currency holds the value times 10000 in 64 bits, so integers above 922337203685477 overflow.
    // Reals and text round to four decimals, ties to even: 1.00005 is 10000.5 units and gives
    // 10000, while 0.00015 is 1.5 units and gives 2. Back to integers, currency rounds half to
    // even too: 2.5 gives 2, 3.5 gives 4, and -0.5 fits VT_UI1 as 0 while -1.5 rounds to -2 and
    // overflows.
    runCases({
        {I4(5), VT_CY, S_OK, Cy(50000)},
        {I4(-5), VT_CY, S_OK, Cy(-50000)},
        {I8(922337203685477), VT_CY, S_OK, Cy(9223372036854770000)},
        {I8(922337203685478), VT_CY, DISP_E_OVERFLOW, Variant()},
        {I8(kI64Max), VT_CY, DISP_E_OVERFLOW, Variant()},
        {U8(kU64Max), VT_CY, DISP_E_OVERFLOW, Variant()},
        {R8(1.5), VT_CY, S_OK, Cy(15000)},
        {R8(1.00005), VT_CY, S_OK, Cy(10000)},  // half to even
        {R8(1.00015), VT_CY, S_OK, Cy(10002)},
        {R8(0.00015), VT_CY, S_OK, Cy(2)},  // the decimal, not its binary neighbour
        {R8(-0.00005), VT_CY, S_OK, Cy(0)},
        {R8(1e15), VT_CY, DISP_E_OVERFLOW, Variant()},
        {R8(kNaN), VT_CY, DISP_E_OVERFLOW, Variant()},
        {S(u"1.23456"), VT_CY, S_OK, Cy(12346)},
        {S(u"0.00005"), VT_CY, S_OK, Cy(0)},
        {S(u"0.00015"), VT_CY, S_OK, Cy(2)},
        {S(u"922337203685477.5807"), VT_CY, S_OK, Cy(kI64Max)},
        {S(u"922337203685477.5808"), VT_CY, DISP_E_OVERFLOW, Variant()},
        {S(u"-922337203685477.5808"), VT_CY, S_OK, Cy(kI64Min)},
        {S(u"&H10"), VT_CY, S_OK, Cy(160000)},
        {S(u"x"), VT_CY, DISP_E_TYPEMISMATCH, Variant()},
        {Cy(25000), VT_I4, S_OK, I4(2)},
        {Cy(35000), VT_I4, S_OK, I4(4)},
        {Cy(-25000), VT_I4, S_OK, I4(-2)},
        {Cy(-35000), VT_I4, S_OK, I4(-4)},
        {Cy(15001), VT_I4, S_OK, I4(2)},
        {Cy(14999), VT_I4, S_OK, I4(1)},
        {Cy(-5000), VT_UI1, S_OK, U1(0)},
        {Cy(-15000), VT_UI1, DISP_E_OVERFLOW, Variant()},
        {Cy(kI64Max), VT_I4, DISP_E_OVERFLOW, Variant()},
        {Cy(15000), VT_R8, S_OK, R8(1.5)},
        {Cy(15000), VT_DATE, S_OK, Dt(1.5)},
    });
}

TEST(ChangeType, DatesToText)
{
    // Dates print as M/D/YYYY with a four-digit year and the time as h:mm:ss AM/PM; a whole day
    // leaves out the time and day 0 leaves out the date. Negative serials count days back, so -1
    // is 12/29/1899 and -1.25 is 6 AM on that day. Times round to the nearest second, which can
    // carry into the next day. Serials outside 1/1/100 to 12/31/9999, and NaN, give E_INVALIDARG
    // rather than an overflow.
    runCases({
        {Dt(0), VT_BSTR, S_OK, S(u"12:00:00 AM")},
        {Dt(1), VT_BSTR, S_OK, S(u"12/31/1899")},
        {Dt(2), VT_BSTR, S_OK, S(u"1/1/1900")},
        {Dt(43831), VT_BSTR, S_OK, S(u"1/1/2020")},
        {Dt(43831.5), VT_BSTR, S_OK, S(u"1/1/2020 12:00:00 PM")},
        {Dt(36526.75), VT_BSTR, S_OK, S(u"1/1/2000 6:00:00 PM")},
        {Dt(47100.0 / 86400), VT_BSTR, S_OK, S(u"1:05:00 PM")},
        {Dt(0.5), VT_BSTR, S_OK, S(u"12:00:00 PM")},
        {Dt(-0.5), VT_BSTR, S_OK, S(u"12:00:00 PM")},  // the fraction counts forward
        {Dt(-1), VT_BSTR, S_OK, S(u"12/29/1899")},
        {Dt(-1.25), VT_BSTR, S_OK, S(u"12/29/1899 6:00:00 AM")},
        {Dt(43890), VT_BSTR, S_OK, S(u"2/29/2020")},
        {Dt(43831 + 0.99999999), VT_BSTR, S_OK, S(u"1/2/2020")},  // rounds to the next midnight
        {Dt(43831 + 1.0 / 86400), VT_BSTR, S_OK, S(u"1/1/2020 12:00:01 AM")},
        {Dt(-657434), VT_BSTR, S_OK, S(u"1/1/0100")},
        {Dt(2958465), VT_BSTR, S_OK, S(u"12/31/9999")},
        {Dt(2958466), VT_BSTR, E_INVALIDARG, Variant()},
        {Dt(-657435), VT_BSTR, E_INVALIDARG, Variant()},
        {Dt(kNaN), VT_BSTR, E_INVALIDARG, Variant()},
    });
}

TEST(ChangeType, TextToDates)
{
    // 13:05 as a fraction of a day: 47100 seconds out of 86400.
    const double t1305 = 47100.0 / 86400;
    // Parsing accepts the printed form, US month/day/year with optional leading zeros, ISO
    // year-month-day with a space or T before the time, and 24-hour or AM/PM times in any case; a
    // time alone gives day 0. Two-digit years map to a century: 20 to 2020, 99 to 1999 (36161).
    // Bad days or months, 2/29 outside a leap year, hours, minutes or seconds out of range, 13
    // with PM, trailing text, a T after a US date and partial dates all fail.
    runCases({
        {S(u"1/1/2020"), VT_DATE, S_OK, Dt(43831)},
        {S(u" 1/1/2020 "), VT_DATE, S_OK, Dt(43831)},
        {S(u"01/01/2020"), VT_DATE, S_OK, Dt(43831)},
        {S(u"1/1/2020 12:00:00 PM"), VT_DATE, S_OK, Dt(43831.5)},
        {S(u"1/1/2020 1:05 pm"), VT_DATE, S_OK, Dt(43831 + t1305)},
        {S(u"1:05:00 PM"), VT_DATE, S_OK, Dt(t1305)},
        {S(u"13:05"), VT_DATE, S_OK, Dt(t1305)},
        {S(u"12:00 AM"), VT_DATE, S_OK, Dt(0)},
        {S(u"1 PM"), VT_DATE, S_OK, Dt(13.0 / 24)},
        {S(u"1/1/20"), VT_DATE, S_OK, Dt(43831)},
        {S(u"1/1/99"), VT_DATE, S_OK, Dt(36161)},
        {S(u"2/29/2020"), VT_DATE, S_OK, Dt(43890)},
        {S(u"12/29/1899 6:00:00 AM"), VT_DATE, S_OK, Dt(-1.25)},
        {S(u"2020-01-01"), VT_DATE, S_OK, Dt(43831)},
        {S(u"2020-01-01 18:00"), VT_DATE, S_OK, Dt(43831.75)},
        {S(u"2020-01-01T06:00:00"), VT_DATE, S_OK, Dt(43831.25)},
        {S(u"2/29/2021"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"13/1/2020"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"0/1/2020"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1/32/2020"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"2020-13-01"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"25:00"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"12:60"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1:00:60"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"13:00 PM"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1:00 XM"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1/1/2020x"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1/1/2020T10:00"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"1/1"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"2020"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"hello"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        {S(u""), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
    });
    // What ChangeType writes, it reads back.
    for (double d : {1.0, 43831.0, 43831.5, 47100.0 / 86400, -1.25, -657434.0, 2958465.0}) {
        SCOPED_TRACE(d);
        Variant v = Variant::fromDate(d);
        ASSERT_EQ(v.changeType(VT_BSTR), S_OK);
        ASSERT_EQ(v.changeType(VT_DATE), S_OK);
        // EXPECT_NEAR leaves room for floating error only, since each listed value falls on a
        // whole second that the text keeps.
        EXPECT_NEAR(v.date(), d, 1e-9);
    }
}

TEST(ChangeType, ErrorsAndBadTypes)
{
    // An error value converts only to VT_ERROR, and nothing else becomes one; a missing argument
    // may become empty and nothing more. Unsupported targets, such as VT_DECIMAL, VT_VOID, an
    // unknown code, a by-reference type or an array of VT_EMPTY, give DISP_E_BADVARTYPE, and so
    // does a source referencing an unsupported type, even with a null pointer, where a VT_I4
    // reference with null gives E_INVALIDARG instead. Numbers and text never become interfaces.
    runCases({
        {Variant::error(E_FAIL), VT_ERROR, S_OK, Variant::error(E_FAIL)},
        {Variant::error(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::error(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::missing(), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::missing(), VT_EMPTY, S_OK, Variant()},
        {I4(5), VT_ERROR, DISP_E_TYPEMISMATCH, Variant()},
        {I4(5), VT_DECIMAL, DISP_E_BADVARTYPE, Variant()},
        {I4(5), VT_VOID, DISP_E_BADVARTYPE, Variant()},
        {I4(5), 0x0FFF, DISP_E_BADVARTYPE, Variant()},
        {I4(5), VARTYPE(VT_BYREF | VT_I4), DISP_E_BADVARTYPE, Variant()},
        {I4(5), VARTYPE(VT_ARRAY | VT_EMPTY), DISP_E_BADVARTYPE, Variant()},
        {I4(5), VT_DISPATCH, DISP_E_TYPEMISMATCH, Variant()},
        {S(u"x"), VT_UNKNOWN, DISP_E_TYPEMISMATCH, Variant()},
        {Variant::byRef(VT_DECIMAL, nullptr), VT_I4, DISP_E_BADVARTYPE, Variant()},
        {Variant::byRef(VT_NULL, nullptr), VT_I4, DISP_E_BADVARTYPE, Variant()},
    });
}

TEST(ChangeType, ByReferenceSourcesAreFollowed)
{
    LONG l = 7;
    VARIANT_BOOL vb = VARIANT_TRUE;
    Bstr text(u"12.5");
    Variant inner(u"3");
    Variant refToRef = Variant::byRef(VT_VARIANT, &inner);
    // A by-reference source is read through its pointer, following a VT_VARIANT reference and a
    // reference to a reference, and the result is a value, not a reference, even when the target
    // type matches. Converting a variant reference to VT_VARIANT yields the inner value unchanged,
    // and a null pointer gives E_INVALIDARG.
    runCases({
        {Variant::byRef(VT_I4, &l), VT_BSTR, S_OK, S(u"7")},
        {Variant::byRef(VT_I4, &l), VT_I4, S_OK, I4(7)},  // the value, no longer a reference
        {Variant::byRef(VT_BOOL, &vb), VT_I2, S_OK, I2(-1)},
        {Variant::byRef(VT_BSTR, &text), VT_R8, S_OK, R8(12.5)},
        {Variant::byRef(VT_VARIANT, &inner), VT_I4, S_OK, I4(3)},
        {Variant::byRef(VT_VARIANT, &refToRef), VT_I4, S_OK, I4(3)},
        {Variant::byRef(VT_VARIANT, &inner), VT_VARIANT, S_OK, S(u"3")},
        {Variant::byRef(VT_I4, nullptr), VT_I4, E_INVALIDARG, Variant()},
    });
}

TEST(ChangeType, ArraysOnlyToTheirOwnType)
{
    // A two-element VT_I4 array indexed from 1; only element 1 is set.
    Variant ints(SafeArray(VT_I4, 2, 1));
    ASSERT_EQ(ints.parray()->put(1, Variant(10)), S_OK);
    // An array converts only to its own array type, giving a copy; other array types, scalars and
    // scalar-to-array all fail with DISP_E_TYPEMISMATCH.
    runCases({
        {ints, VARTYPE(VT_ARRAY | VT_I4), S_OK, ints},
        {ints, VARTYPE(VT_ARRAY | VT_BSTR), DISP_E_TYPEMISMATCH, Variant()},
        {ints, VARTYPE(VT_ARRAY | VT_VARIANT), DISP_E_TYPEMISMATCH, Variant()},
        {ints, VT_BSTR, DISP_E_TYPEMISMATCH, Variant()},
        {ints, VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {I4(1), VARTYPE(VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH, Variant()},
    });
    // The converted array is a copy.
    Variant copy;
    ASSERT_EQ(Variant::ChangeType(&copy, ints, 0, VARTYPE(VT_ARRAY | VT_I4)), S_OK);
    ASSERT_EQ(copy.parray()->put(1, Variant(99)), S_OK);
    Variant first;
    ASSERT_EQ(ints.parray()->get(1, &first), S_OK);
    // The original still holds 10 after the copy was changed to 99, so the conversion copied the
    // elements rather than sharing them.
    EXPECT_EQ(first, I4(10));
}

TEST(ChangeType, InPlaceConversion)
{
    Variant v(u" 12 ");
    // Source and destination may be the same variant.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v, I4(12));
    ASSERT_EQ(v.changeType(VT_BSTR), S_OK);
    EXPECT_EQ(v, S(u"12"));
    // A failed conversion leaves the value alone.
    Variant bad(u"twelve");
    EXPECT_EQ(bad.changeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, S(u"twelve"));
    // A null destination or a null source is rejected with E_INVALIDARG.
    EXPECT_EQ(VariantChangeType(nullptr, &v, 0, VT_I4), E_INVALIDARG);
    EXPECT_EQ(VariantChangeType(&v, nullptr, 0, VT_I4), E_INVALIDARG);
}

}  // namespace
