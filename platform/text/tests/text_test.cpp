#include <map>

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "platform/text/utf.h"

using namespace zv::text;

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
    const char* a;
    const char* b;
    int expected;  // sign of compareNoCase(a, b)
};

const CompareCase kCompareCases[] = {
    {"", "", 0},
    {"abc", "ABC", 0},
    {"Software\\Classes", "SOFTWARE\\classes", 0},
    {"abc", "abd", -1},
    {"ab", "abc", -1},
    {"a", "B", -1},  // without case, unlike a byte comparison
    {"Z", "a", 1},
    {"\xC3\x80\xC3\x89\xC3\x8E", "\xC3\xA0\xC3\xA9\xC3\xAE", 0},  // ÀÉÎ / àéî
    {"\xC5\xB8", "\xC3\xBF", 0},                                  // Ÿ / ÿ
    {"\xC4\xB2", "\xC4\xB3", 0},                                  // Ĳ / ĳ
    {"\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "\xC5\x82\xC3\x93"
     "D\xC5\xB9",
     0},                   // Łódź / łÓDŹ
    {"\xC5\xBF", "S", 0},  // long s
    {"Stra\xC3\x9F"
     "e",
     "STRASSE", 1},                                               // ß stays ß in simple folding
    {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82", 0},  // ΣΑΣ / σας (final sigma)
    {"\xCE\x86", "\xCE\xAC", 0},                                  // Ά / ά
    {"\xC2\xB5", "\xCE\xBC", 0},                                  // micro sign / mu
    {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBF\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",
     0},                                          // Привет
    {"\xD0\x81\xD0\xB6", "\xD1\x91\xD0\x96", 0},  // Ёж / ёЖ
    {"\xD2\x90", "\xD2\x91", 0},                  // Ґ / ґ
    {"\xE2\x84\xAA", "k", 0},                     // Kelvin sign
    {"\xC4\xB0", "i", 1},                         // dotted capital I has no simple folding
    {"\xD0\xB0", "\xD0\xB1", -1},                 // а < б
    {"\xFF", "\xFE", 1},                          // invalid bytes compare as themselves
    {"a\xFF", "A\xFF", 0},
    {"\xC3", "\xC3\xA9", 1},  // a cut sequence is not é
    {"\xC3\xA9", "\xC3\xA9\x80", -1},
    {"z", "\xC3\xA9", -1},  // code point order after folding
};

class CompareNoCase : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCase, Utf8)
{
    const auto& c = GetParam();
    EXPECT_EQ(sign(compareNoCase(c.a, c.b)), c.expected);
    EXPECT_EQ(sign(compareNoCase(c.b, c.a)), -c.expected);
    EXPECT_EQ(equalsNoCase(c.a, c.b), c.expected == 0);
    // The hash key agrees with the comparison.
    EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.expected == 0);
}

TEST_P(CompareNoCase, Utf16)
{
    const auto& c = GetParam();
    if (!isValidUtf8(c.a) || !isValidUtf8(c.b)) GTEST_SKIP() << "no UTF-16 form";
    EXPECT_EQ(sign(compareNoCase(utf8ToUtf16(c.a), utf8ToUtf16(c.b))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CompareNoCase, ::testing::ValuesIn(kCompareCases));

TEST(CompareNoCaseUtf16, SurrogatesCompareAsThemselves)
{
    std::u16string lone = {0xD800};
    std::u16string pair = {0xD83D, 0xDE00};  // U+1F600
    EXPECT_EQ(compareNoCase(lone, lone), 0);
    EXPECT_NE(compareNoCase(lone, pair), 0);
    EXPECT_EQ(compareNoCase(pair, utf8ToUtf16("\xF0\x9F\x98\x80")), 0);
    EXPECT_LT(compareNoCase(u"\uFFFD", pair), 0);
}

struct MapCase {
    const char* in;
    const char* lower;
    const char* upper;
};

const MapCase kMapCases[] = {
    {"Hello World 42", "hello world 42", "HELLO WORLD 42"},
    {"\xC3\x80\xC3\xA9", "\xC3\xA0\xC3\xA9", "\xC3\x80\xC3\x89"},  // Àé
    {"\xC3\xBF", "\xC3\xBF", "\xC5\xB8"},                          // ÿ -> Ÿ
    {"\xCF\x82", "\xCF\x82", "\xCE\xA3"},                          // ς lower stays ς
    {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0",
     "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90"},  // Ёлка
    {"\xC4\xB0", "i", "\xC4\xB0"},         // İ
    {"a\xFF"
     "b",
     "a\xFF"
     "b",
     "A\xFF"
     "B"},  // invalid bytes kept
};

class CaseMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(CaseMapping, Utf8AndUtf16)
{
    const auto& c = GetParam();
    EXPECT_EQ(toLower(c.in), c.lower);
    EXPECT_EQ(toUpper(c.in), c.upper);
    if (isValidUtf8(c.in)) {
        EXPECT_EQ(toLower(utf8ToUtf16(c.in)), utf8ToUtf16(c.lower));
        EXPECT_EQ(toUpper(utf8ToUtf16(c.in)), utf8ToUtf16(c.upper));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CaseMapping, ::testing::ValuesIn(kMapCases));

TEST(CaseMapping, UpperAndLowerAreInversesOverTheCoveredLetters)
{
    const std::pair<char32_t, char32_t> ranges[] = {{'A', 'Z'},     {0xC0, 0xDE},   {0x100, 0x17F},  {0x391, 0x3AB},
                                                    {0x400, 0x42F}, {0x460, 0x4FF}, {0x1E00, 0x1E95}};
    for (auto [lo, hi] : ranges) {
        for (char32_t c = lo; c <= hi; ++c) {
            char32_t l = lowerCodePoint(c);
            if (l == c || c == 0x130) continue;  // dotted I lowers to plain i
            EXPECT_EQ(upperCodePoint(l), c) << std::hex << uint32_t(c);
            EXPECT_EQ(foldCodePoint(c), foldCodePoint(l)) << std::hex << uint32_t(c);
        }
    }
}

struct PrefixCase {
    const char* s;
    const char* prefix;
    bool expected;
};

const PrefixCase kPrefixCases[] = {
    {"Software\\Classes\\CLSID", "software\\", true},
    {"abc", "", true},
    {"", "a", false},
    {"ab", "abc", false},
    {"\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD0\xA0", true},  // При / пР
    {"\xC3\xA9t\xC3\xA9", "\xC3\x89T", true},                // été / ÉT
    {"abc", "abd", false},
};

class StartsWithNoCase : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(StartsWithNoCase, Table) { EXPECT_EQ(startsWithNoCase(GetParam().s, GetParam().prefix), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Table, StartsWithNoCase, ::testing::ValuesIn(kPrefixCases));

TEST(Trim, Table)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"   ", ""}, {"  a b  ", "a b"}, {"\t\r\nx\r\n", "x"}, {"x", "x"}, {" \xC2\xA0 ", "\xC2\xA0"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(trim(in), out) << '"' << in << '"';
}

TEST(Split, KeepsEmptyPieces)
{
    EXPECT_EQ(split("a,b,,c", ','), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(split(",", ','), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(split("abc", ','), (std::vector<std::string>{"abc"}));
}

TEST(LessNoCase, FindsKeysWithoutCase)
{
    std::map<std::string, int, LessNoCase> m;
    m["Options"] = 1;
    m["\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87"] = 2;  // Ключ
    EXPECT_EQ(m.count("OPTIONS"), 1u);
    EXPECT_EQ(m.find(std::string_view("\xD0\xBA\xD0\x9B\xD0\xAE\xD0\xA7"))->second, 2);  // кЛЮЧ
    m["options"] = 3;
    EXPECT_EQ(m.size(), 2u);
}

}  // namespace

TEST(Utf8Reading, CountsCharactersAndRejectsWhatNoSequenceStarts)
{
    // Characters are counted by the bytes that start one, stray continuation bytes not at all.
    EXPECT_EQ(utf8CharCount(""), 0u);
    EXPECT_EQ(utf8CharCount("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);  // a é € 😀
    EXPECT_EQ(utf8CharCount("\x80\x80x"), 1u);

    struct Case {
        std::string_view bytes;
        bool valid;
        char32_t cp;
        size_t next;
    };
    const Case cases[] = {
        {"A", true, U'A', 1},
        {"\xC3\xA9", true, 0xE9, 2},
        {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"\xC0\xAF", false, 0, 1},          // overlong
        {"\xED\xA0\x80", false, 0, 1},      // a surrogate
        {"\xF4\x90\x80\x80", false, 0, 1},  // past U+10FFFF
        {"\xE2\x82", false, 0, 1},          // cut
        {"\xC3x", false, 0, 1},             // no continuation byte
        {"\xFF", false, 0, 1},
    };
    for (const Case& c : cases) {
        size_t i = 0;
        char32_t cp = 0;
        EXPECT_EQ(decodeUtf8At(c.bytes, i, &cp), c.valid) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(i, c.next);
        if (c.valid) {
            EXPECT_EQ(cp, c.cp);
        }
    }
}

TEST(Utf8Reading, WholeBufferIsValidWhereverASequenceFallsInTheAsciiRuns)
{
    // Each sequence at every offset of a plain ASCII run, so that it starts in, straddles and
    // ends an eight-byte block of the fast path; at the end of the run it is also cut short.
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    // clang-format off
    const Case cases[] = {
        {"\xC3\xA9", true},           {"\xE2\x82\xAC", true},      {"\xF0\x9F\x98\x80", true},
        {"\xEF\xBF\xBD", true},       // U+FFFD written as itself
        {"\xC0\xAF", false},          {"\xED\xA0\x80", false},     {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},          {"\x80", false},             {"\xFF", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (size_t before = 0; before <= 17; ++before) {
            for (size_t after : {size_t{0}, size_t{1}, size_t{9}}) {
                const std::string s = std::string(before, 'a') + std::string(c.bytes) + std::string(after, 'z');
                EXPECT_EQ(isValidUtf8(s), c.valid) << before << "+" << testing::PrintToString(s);
            }
        }
        // A sequence cut by the end of the buffer.
        if (c.valid && c.bytes.size() > 1) {
            const std::string s = std::string(13, 'a') + std::string(c.bytes.substr(0, c.bytes.size() - 1));
            EXPECT_FALSE(isValidUtf8(s)) << testing::PrintToString(s);
        }
    }
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8(std::string(4096, 'x')));
}

TEST(Windows1252, EveryByteComesBackAndOtherCharactersHaveNone)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::u16string text = windows1252ToUtf16(all);
    EXPECT_EQ(text.substr(0x80, 2), u"\u20ac\u0081");
    EXPECT_EQ(utf16ToWindows1252(text), all);
    EXPECT_EQ(utf16ToWindows1252(u"caf\u00e9 \u2013 \u0153"), "caf\xE9 \x96 \x9C");
    for (std::u16string_view none : {u"\u0100", u"\u0080", u"x\U0001F600", u"\u3042"})
        EXPECT_EQ(utf16ToWindows1252(none), std::nullopt) << none.size();
}

// Project text comes back in the encoding it was read in: every byte of a
// Windows-1252 file, and nothing a character that has no byte there.
TEST(TextEncoding, Windows1252BytesComeBackAsTheyWere)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    EXPECT_EQ(encodingOf(all), TextEncoding::Windows1252);
    EXPECT_EQ(encodeText(decodeUtf8Or1252(all), TextEncoding::Windows1252), all);

    EXPECT_EQ(encodingOf("caf\xC3\xA9"), TextEncoding::Utf8);
    EXPECT_EQ(encodingOf(""), TextEncoding::Utf8);
    EXPECT_EQ(encodeText(u"caf\u00e9 \u20ac", TextEncoding::Utf8), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(encodeText(u"caf\u00e9 \u20ac \u2013", TextEncoding::Windows1252), "caf\xE9 \x80 \x96");
    EXPECT_EQ(encodeText(u"caf\u00e9 \u4e00", TextEncoding::Windows1252), std::nullopt);
    EXPECT_EQ(encodeText(std::u16string(u"a\0b", 3), TextEncoding::Windows1252), std::string("a\0b", 3));
}
