/*
 * Checks GUID text formatting and parsing, then Bstr null and empty rules and UTF-8 conversion.
 * Tables of inputs run in loops, with SCOPED_TRACE naming each failing input. GUIDs print
 * upper-case with braces and parse in any case. Malformed text is refused and the output reset to
 * GUID_NULL. Bstr turns invalid UTF-8 into U+FFFD and keeps embedded NULs.
 */
#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"

namespace {

constexpr GUID kSample = GUID::fromLiteral("{CAFE3C10-3C51-49E0-853B-1E3239DE2D08}");

TEST(Guid, FormatsUpperCaseWithBraces)
{
    EXPECT_EQ(kSample.toString(), "{CAFE3C10-3C51-49E0-853B-1E3239DE2D08}");
    EXPECT_EQ(StringFromGUID(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    // Small field values show the zero padding: Data1 0xA prints as 0000000A and Data2 0xB0 as
    // 00B0. The first two Data4 bytes form the fourth group, 0001, and the other six form the last
    // group.
    GUID g{0x0000000Au, 0x00B0, 0x0C00, {0, 1, 2, 3, 4, 5, 6, 0xFF}};
    EXPECT_EQ(StringFromGUID(g), "{0000000A-00B0-0C00-0001-0203040506FF}");
}

TEST(Guid, ParsesAnyCaseAndRoundTrips)
{
    GUID g;
    ASSERT_EQ(IIDFromString("{cafe3c10-3c51-49e0-853b-1e3239de2d08}", &g), S_OK);
    EXPECT_EQ(g, kSample);
    ASSERT_EQ(CLSIDFromString(kSample.toString(), &g), S_OK);
    EXPECT_EQ(g, kSample);
    // Data4 holds the last two groups byte by byte, so 853B starts it with 0x85 and the final 08
    // ends it.
    EXPECT_EQ(g.Data1, 0xCAFE3C10u);
    EXPECT_EQ(g.Data4[0], 0x85);
    EXPECT_EQ(g.Data4[7], 0x08);
}

TEST(Guid, MalformedTextIsRefusedAndLeavesNull)
{
    const char* bad[] = {
        "",
        "{CAFE3C10-3C51-49E0-853B-1E3239DE2D0}",    // one digit short
        "{CAFE3C10-3C51-49E0-853B-1E3239DE2D080}",  // one digit too many
        "CAFE3C10-3C51-49E0-853B-1E3239DE2D08",     // no braces
        "{CAFE3C10-3C51-49E0-853B-1E3239DE2D08",    // no closing brace
        "(CAFE3C10-3C51-49E0-853B-1E3239DE2D08)",   // wrong brackets
        "{CAFE3C1G-3C51-49E0-853B-1E3239DE2D08}",   // not hex
        "{CAFE3C10-3C51-49E0-853B-1E3239DE2D 8}",   // blank inside
        "{CAFE3C103-C51-49E0-853B-1E3239DE2D08}",   // dash moved
        "{CAFE3C10-3C5149E0--853B-1E3239DE2D08}",   // dash moved
        "{CAFE3C10-3C51-49E0-853B1-E3239DE2D08}",   // dash moved
        "{CAFE3C10+3C51-49E0-853B-1E3239DE2D08}",   // not a dash
        " {CAFE3C10-3C51-49E0-853B-1E3239DE2D08}",  // leading blank
        "Zorvane.Application",                      // a ProgID is not a GUID
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Starting from a non-null value shows that a failed parse resets the output to GUID_NULL
        // rather than leaving the old value.
        GUID g = kSample;
        EXPECT_EQ(IIDFromString(text, &g), E_INVALIDARG);
        EXPECT_EQ(g, GUID_NULL);
        g = kSample;
        // The same text that IIDFromString refuses with E_INVALIDARG gets a different status from
        // CLSIDFromString.
        EXPECT_EQ(CLSIDFromString(text, &g), CO_E_CLASSSTRING);
        EXPECT_EQ(g, GUID_NULL);
    }
    EXPECT_EQ(IIDFromString(kSample.toString(), nullptr), E_INVALIDARG);
}

TEST(Bstr, NullAndEmptyAreDistinctButEqual)
{
    Bstr null;
    Bstr empty = Bstr::empty();
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(null, empty);
    EXPECT_EQ(null.toUtf8(), "");
    // A null Bstr still returns a non-null data pointer, so callers can read it as an empty
    // string.
    EXPECT_NE(null.data(), nullptr);
    EXPECT_FALSE(Bstr::fromUtf8("").isNull());
    // Only a null char pointer gives a null Bstr; an empty literal, like fromUtf8 of empty text,
    // gives an empty, non-null one.
    EXPECT_TRUE(Bstr(static_cast<const char*>(nullptr)).isNull());
    EXPECT_FALSE(Bstr("").isNull());
}

TEST(Bstr, Utf8Conversions)
{
    struct Case {
        const char* utf8;
        std::u16string utf16;
        const char* back;  // UTF-8 after the round trip
    } cases[] = {
        {"plain", u"plain", "plain"},
        {"h\xC3\xA9llo \xE2\x82\xAC", u"h\u00E9llo \u20AC", "h\xC3\xA9llo \xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},  // outside the BMP: a surrogate pair
        {"a\xFF"
         "b",
         u"a\uFFFD"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                                            // invalid byte
        {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},                                              // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                        // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
    };
    // The last rows show that each byte of an overlong or encoded-surrogate form becomes its own
    // U+FFFD, while a truncated sequence gives a single one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        Bstr b = Bstr::fromUtf8(c.utf8);
        EXPECT_EQ(b.str(), c.utf16);
        EXPECT_EQ(b.toUtf8(), c.back);
    }
    // length counts UTF-16 units, so one code point outside the BMP counts as 2.
    EXPECT_EQ(Bstr::fromUtf8("\xF0\x9F\x98\x80").length(), 2u);
    // A lone surrogate in UTF-16 cannot become UTF-8 as it is.
    EXPECT_EQ(Bstr(std::u16string(1, char16_t(0xD800))).toUtf8(), "\xEF\xBF\xBD");
    // Embedded NULs survive both ways.
    std::string withNul("a\0b", 3);
    // A length of 3 shows that the conversion uses the string's size rather than stopping at the
    // first NUL.
    EXPECT_EQ(Bstr::fromUtf8(withNul).length(), 3u);
    EXPECT_EQ(Bstr::fromUtf8(withNul).toUtf8(), withNul);
}

}  // namespace
