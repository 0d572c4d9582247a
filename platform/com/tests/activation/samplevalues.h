/*
 * Builds a fixed list of named variants: scalars at or near their limits, text with non-ASCII and
 * control characters, a null interface and arrays of several shapes, so a round-trip test can send
 * each through a server and compare what returns. A fresh list is built on every call, so each
 * caller owns its arrays.
 */
#pragma once
// Values of every kind that crosses to a local server, for round trips.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/com/safearray.h"
#include "platform/com/variant.h"

namespace zv::test {

struct NamedValue {
    std::string name;
    Variant value;
};

inline std::vector<NamedValue> sampleValues()
{
    // A one-dimensional VT_I4 array of three elements indexed from 1, filled with 100, 200 and
    // 300.
    SafeArray ints(VT_I4, 3, 1);
    for (LONG i = 1; i <= 3; ++i) ints.put(i, Variant(i * 100));

    // A 2-by-3 variant grid whose second dimension starts at -1, with only three cells set, so
    // empty cells and negative bounds must both survive the trip.
    SafeArray grid(VT_VARIANT, std::vector<SAFEARRAYBOUND>{{2, 0}, {3, -1}});
    LONG at[2] = {1, 1};
    grid.put(at, Variant(u"corner"));
    at[0] = 0;
    at[1] = -1;
    grid.put(at, Variant::fromDate(45000.25));
    at[1] = 0;
    grid.put(at, Variant::null());

    SafeArray nested = SafeArray::ofVariants({Variant(1), Variant(SafeArray::ofStrings({Bstr(u"in"), Bstr(u"side")}))});

    return {
        {"empty", Variant()},
        {"null", Variant::null()},
        {"i1", Variant::fromI1(-5)},
        {"i2", Variant::fromI2(-300)},
        {"i4", Variant(std::numeric_limits<int32_t>::min())},
        {"i8", Variant::fromI8(int64_t(1) << 40)},
        {"ui1", Variant::fromUI1(200)},
        {"ui2", Variant::fromUI2(65000)},
        {"ui4", Variant::fromUI4(4000000000u)},
        {"ui8", Variant::fromUI8(std::numeric_limits<uint64_t>::max())},
        {"int", Variant::fromInt(-7)},
        {"uint", Variant::fromUInt(7)},
        {"r4", Variant::fromR4(1.5f)},
        {"r8", Variant(-0.1)},
        {"bool true", Variant(true)},
        {"bool false", Variant(false)},
        {"empty text", Variant(Bstr::empty())},
        {"text", Variant(u"Ærø 𝄞 \t\n\"quoted\"")},
        {"date", Variant::fromDate(45000.5)},
        {"currency", Variant::fromCy(CY{-1234567})},
        {"error", Variant::error(E_FAIL)},
        {"nothing", Variant(static_cast<IDispatch*>(nullptr))},
        {"int array", Variant(std::move(ints))},
        {"text array", Variant(SafeArray::ofStrings({Bstr(u"a"), Bstr::empty(), Bstr(u"ü")}))},
        {"2-d variant array", Variant(std::move(grid))},
        {"nested array", Variant(std::move(nested))},
        {"empty array", Variant(SafeArray(VT_R8, 0))},
    };
}

}  // namespace zv::test
