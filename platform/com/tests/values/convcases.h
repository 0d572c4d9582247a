/*
 * Gives short builders for each variant type and a table runner that feeds ConvCase rows to
 * Variant::ChangeType, checking the returned status, the result type and the value. Each row
 * converts into a destination that starts as a sentinel string, so a failing row can be checked
 * for leaving the destination untouched.
 */
#pragma once
// Table runner for ChangeType cases.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "testobjects.h"

namespace zv::test {

inline Variant I1(int8_t v) { return Variant::fromI1(v); }
inline Variant I2(int16_t v) { return Variant::fromI2(v); }
inline Variant I4(int32_t v) { return Variant::fromI4(v); }
inline Variant I8(int64_t v) { return Variant::fromI8(v); }
inline Variant U1(uint8_t v) { return Variant::fromUI1(v); }
inline Variant U2(uint16_t v) { return Variant::fromUI2(v); }
inline Variant U4(uint32_t v) { return Variant::fromUI4(v); }
inline Variant U8(uint64_t v) { return Variant::fromUI8(v); }
inline Variant R4(float v) { return Variant::fromR4(v); }
inline Variant R8(double v) { return Variant::fromR8(v); }
inline Variant B(bool v) { return Variant(v); }
inline Variant Cy(int64_t scaled) { return Variant::fromCy(CY{scaled}); }
inline Variant Dt(double v) { return Variant::fromDate(v); }
inline Variant S(const char16_t* s) { return Variant(s); }

// Formats a status as eight upper-case hex digits so that gtest failures print readable codes; the
// 16-byte buffer holds the 10 characters plus the NUL.
inline std::string hex(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

struct ConvCase {
    Variant src;
    VARTYPE to;
    // Expected status; whether it succeeds decides which checks runCases makes for the row.
    HRESULT hr;
    Variant expected;  // when hr succeeds
    // Passed as the flags argument to ChangeType; it stays 0 unless a row sets it.
    USHORT flags = 0;
};

// Converts each source; a success must give exactly the expected type and
// value, a failure must leave the destination as it was.
inline void runCases(const std::vector<ConvCase>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        const ConvCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + testing::PrintToString(c.src) + " -> vt " +
                     std::to_string(c.to));
        // Sentinel start value; a failing conversion must leave the destination equal to it.
        Variant dst(u"untouched");
        HRESULT hr = Variant::ChangeType(&dst, c.src, c.flags, c.to);
        EXPECT_EQ(hex(hr), hex(c.hr));
        if (SUCCEEDED(c.hr)) {
            if (c.to != VT_VARIANT) {  // VT_VARIANT gives the value as it is
                EXPECT_EQ(dst.vt(), c.to);
            }
            EXPECT_EQ(dst, c.expected);
        } else {
            EXPECT_EQ(dst, Variant(u"untouched"));
        }
    }
}

}  // namespace zv::test
