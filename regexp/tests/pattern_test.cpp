// The pattern language: which patterns are valid, and what a search finds.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "compiledpattern.h"
#include "patternparser.h"
#include "platform/com/calldeadline.h"
#include "platform/com/u16.h"

namespace zv::regexp::test {

using regexp::CompiledPattern;
using regexp::GroupSpan;

namespace {

// "group:start-end=text" per item, joined by blanks.
std::string describe(std::u16string_view text, const std::vector<GroupSpan>& spans)
{
    // Gives "0:2-4=12" for group 0 spanning units 2 to 4 of "ab12cd345ef", and an empty string
    // when there are no spans.
    std::string out;
    for (const auto& g : spans) {
        if (!out.empty()) out += ' ';
        out += std::to_string(g.group) + ":" + std::to_string(g.start) + "-" + std::to_string(g.end) + "=" +
               u8(std::u16string(text.substr(g.start, g.end - g.start)));
    }
    return out;
}

struct ValidityCase {
    std::u16string pattern;
    bool valid;
};

class ValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(ValidityTest, AcceptsOrRefuses)
{
    std::string error;
    auto parsed = regexp::parsePattern(GetParam().pattern, &error);
    EXPECT_EQ(parsed != nullptr, GetParam().valid) << u8(GetParam().pattern) << " " << error;
    // Every pattern the parser accepts must also compile. The compile is done with ignoreCase, so
    // the set widening is exercised too.
    if (GetParam().valid) {
        EXPECT_NE(CompiledPattern::compile(GetParam().pattern, true), nullptr);
    }
}

// The cases show these rules. A repeat with '*' or '+' over something that can match empty is
// refused, but '?' over it is allowed. A back-reference must name a group already opened: "{a\0}"
// passes, while "\0{a}" and "{a}\1" do not. A bar needs an atom on each side. A leading '-' in a
// set is literal. '^' and '$' are accepted anywhere. 300 nested groups is refused.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ValidityTest,
    ::testing::Values(ValidityCase{u"", true}, ValidityCase{u"abc", true}, ValidityCase{u"{abc", false},
                      ValidityCase{u"(abc", false}, ValidityCase{u"abc)", false}, ValidityCase{u"abc}", false},
                      ValidityCase{u"{a)", false}, ValidityCase{u"[abc", false}, ValidityCase{u"[]", false},
                      ValidityCase{u"[^]", false}, ValidityCase{u"[z-a]", false}, ValidityCase{u"[a-]", false},
                      ValidityCase{u"[a-", false}, ValidityCase{u"[-a]", true}, ValidityCase{u"[a\\-z]", true},
                      ValidityCase{u"[\\]]", true}, ValidityCase{u"]", true}, ValidityCase{u"\\0", false},
                      ValidityCase{u"\\0{a}", false}, ValidityCase{u"{a}\\0", true}, ValidityCase{u"{a}\\1", false},
                      ValidityCase{u"{a\\0}", true}, ValidityCase{u"a*", true}, ValidityCase{u"(a*)*", false},
                      ValidityCase{u"(a?)+", false}, ValidityCase{u"(a*)?", true}, ValidityCase{u"{}*", false},
                      ValidityCase{u"(!a)*", false}, ValidityCase{u"(a|b*)+", false}, ValidityCase{u"(ab*)+", true},
                      ValidityCase{u"a**", false}, ValidityCase{u"a*?", true}, ValidityCase{u"a*??", false},
                      ValidityCase{u"*a", false}, ValidityCase{u"a|", false}, ValidityCase{u"|a", false},
                      ValidityCase{u"a||b", false}, ValidityCase{u"!", false}, ValidityCase{u"!a", true},
                      ValidityCase{u"a\\", false}, ValidityCase{u"\\e\\t\\r", true}, ValidityCase{u"^$", true},
                      ValidityCase{u"a^b$c$", true}, ValidityCase{u"\\w*", true}, ValidityCase{u"\\q+", true},
                      ValidityCase{u"(\\n)*", true}, ValidityCase{u"{a}{b}\\1\\0", true},
                      ValidityCase{std::u16string(300, u'(') + std::u16string(300, u')'), false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct SearchCase {
    const char* what;
    std::u16string pattern;
    std::u16string text;
    bool ignoreCase;
    bool global;
    const char* expected;
};

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsTheMatchGroups)
{
    const SearchCase& c = GetParam();
    auto compiled = CompiledPattern::compile(c.pattern, c.ignoreCase);
    ASSERT_NE(compiled, nullptr) << c.what;
    std::vector<GroupSpan> spans;
    // No deadline is passed, so each case runs under the search's own limits.
    ASSERT_EQ(compiled->search(c.text, c.global, spans), regexp::SearchStatus::Ok) << c.what;
    // A failure prints the PCRE2 translation, which shows how the tree was written.
    EXPECT_EQ(describe(c.text, spans), c.expected) << c.what << "; PCRE2: " << u8(compiled->translated());
}

// "{ab|cd}" shows a bar binding single atoms, as a(b|c)d, so "abcd" finds nothing. In "^{a}" over
// "aab", global searching treats the rest after a match as a text of its own, so '^' matches again
// at 1. Empty matches give no item: "{a*}" over "baab" reports only 1-3. "{a}|{b}" over "b"
// reports only group 1, because group 0 took no part.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SearchTest,
    ::testing::Values(
        SearchCase{"digit runs, global", u"{[0-9]+}", u"ab12cd345ef", false, true, "0:2-4=12 0:6-9=345"},
        SearchCase{"digit runs, first only", u"{[0-9]+}", u"ab12cd345ef", false, false, "0:2-4=12"},
        SearchCase{"ignore case keeps the text's case", u"{abc}", u"xABCx", true, true, "0:1-4=ABC"},
        SearchCase{"case counts without IgnoreCase", u"{abc}", u"xABCx", false, true, ""},
        SearchCase{"no match groups, no items", u"[0-9]+", u"a12", false, true, ""},
        SearchCase{"groups in number order", u"{a{b}}c", u"xabc", false, true, "0:1-3=ab 1:2-3=b"},
        SearchCase{"back-reference repeats the group's text", u"{a+}\\0", u"aaaa", false, false, "0:0-2=aa"},
        SearchCase{"back-reference without case", u"{ab}\\0", u"abAB", true, false, "0:0-2=ab"},
        SearchCase{"^ elsewhere is itself", u"{a^b}", u"xa^b", false, true, "0:1-4=a^b"},
        SearchCase{"$ elsewhere is itself", u"{a$b}", u"a$b", false, true, "0:0-3=a$b"},
        SearchCase{"^ first anchors", u"^{b}", u"ab", false, true, ""},
        SearchCase{"$ last anchors", u"{a}$", u"aba", false, true, "0:2-3=a"},
        SearchCase{"global searches the rest as a text of its own", u"^{a}", u"aab", false, true, "0:0-1=a 0:1-2=a"},
        SearchCase{"bar takes single atoms: first, second, fourth", u"{ab|cd}", u"abd", false, true, "0:0-3=abd"},
        SearchCase{"bar takes single atoms: first, third, fourth", u"{ab|cd}", u"acd", false, true, "0:0-3=acd"},
        SearchCase{"bar takes single atoms: not the pairs", u"{ab|cd}", u"abcd", false, true, ""},
        SearchCase{"groups around each pair alternate the pairs", u"{(ab)|(cd)}", u"xcdab", false, true,
                   "0:1-3=cd 0:3-5=ab"},
        SearchCase{"several bars chain atoms", u"{a|b|c}", u"xcba", false, true, "0:1-2=c 0:2-3=b 0:3-4=a"},
        SearchCase{"backslash t outside a set is t", u"{\\t}", u"a\tt", false, true, "0:2-3=t"},
        SearchCase{"backslash r outside a set is r", u"{\\r}", u"\rr", false, true, "0:1-2=r"},
        SearchCase{"backslash t inside a set is a tab", u"{[\\t]}", u"t\t", false, true, "0:1-2=\t"},
        SearchCase{"line end: CR alone first", u"{\\n}", u"\r\n", false, true, "0:0-1=\r 0:1-2=\n"},
        SearchCase{"line end: CR LF when needed", u"{\\nx}", u"\r\nx", false, true, "0:0-3=\r\nx"},
        SearchCase{"line end: LF", u"{\\n}", u"a\nb", false, true, "0:1-2=\n"},
        SearchCase{"an empty match advances", u"{a*}", u"baab", false, true, "0:1-3=aa"},
        SearchCase{"empty matches everywhere end", u"{b?}", u"aaa", false, true, ""},
        SearchCase{"empty pattern ends", u"", u"abc", false, true, ""},
        SearchCase{"not: consumes nothing", u"{!a.}", u"aab", false, true, "0:2-3=b"},
        SearchCase{"lazy repeat", u"{a+?}", u"aa", false, true, "0:0-1=a 0:1-2=a"},
        SearchCase{"greedy repeat", u"{a+}", u"aa", false, true, "0:0-2=aa"},
        SearchCase{"lazy optional", u"{ab??}", u"ab", false, true, "0:0-1=a"},
        SearchCase{"any character", u"{a.c}", u"a\nc", false, true, "0:0-3=a\nc"},
        SearchCase{"negated set", u"{[^a-c]+}", u"abxyc", false, true, "0:2-4=xy"},
        SearchCase{"set ranges without case", u"{[A-C]+}", u"xAbCx", true, true, "0:1-4=AbC"},
        SearchCase{"negated set without case", u"{[^a]}", u"Ab", true, true, "0:1-2=b"},
        SearchCase{"abbreviations: a", u"{\\a+}", u"-x9Z-", false, true, "0:1-4=x9Z"},
        SearchCase{"abbreviations: b", u"{\\b+}", u"a \t b", false, true, "0:1-4= \t "},
        SearchCase{"abbreviations: c", u"{\\c+}", u"1ab2", false, true, "0:1-3=ab"},
        SearchCase{"abbreviations: d", u"{\\d\\d}", u"a123", false, true, "0:1-3=12"},
        SearchCase{"abbreviations: h", u"{\\h+}", u"zzBEEF1zz", false, true, "0:2-7=BEEF1"},
        SearchCase{"abbreviations: q", u"{\\q}", u"x \"hi\" 'yo'", false, true, "0:2-6=\"hi\" 0:7-11='yo'"},
        SearchCase{"abbreviations: w", u"{\\w}", u"ab12", false, true, "0:0-2=ab"},
        SearchCase{"abbreviations: z", u"{\\z}", u"ab12", false, true, "0:2-4=12"},
        SearchCase{"other escaped letters are themselves", u"{\\e\\x}", u"ex", false, true, "0:0-2=ex"},
        SearchCase{"positions count UTF-16 units", u"{y}", u"\U0001F600y", false, true, "0:2-3=y"},
        SearchCase{"non-ASCII letters without case", u"{\u00e9t\u00e9}", u"\u00c9T\u00c9", true, true,
                   "0:0-3=\u00c9T\u00c9"},
        SearchCase{"a group that does not take part adds nothing", u"{a}|{b}", u"b", false, true, "1:0-1=b"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SearchLimits, PathologicalBacktrackingAnswersFailure)
{
    // Exponential at the first position: every split of the a's is tried.
    auto compiled = CompiledPattern::compile(u"{(a|a)*}b", false);
    ASSERT_NE(compiled, nullptr);
    std::u16string text(40, u'a');
    text += u"cb";
    std::vector<GroupSpan> spans;
    EXPECT_EQ(compiled->search(text, true, spans), regexp::SearchStatus::TooComplex);
}

// The text is blocks of 16 a's and a 'b', past 100000 units, then a final 'c'. The only match is
// that last 'c'.
TEST(SearchLimits, TheBudgetCoversTheWholeSearch)
{
    // Every start position backtracks up to 2^16 times, under the most one
    // position may take: together they take long, and the search as a whole
    // ends within its time, with the match at the end or giving up (which of
    // the two depends on the machine's speed).
    auto compiled = CompiledPattern::compile(u"{(a|a)*c}", false);
    ASSERT_NE(compiled, nullptr);
    std::u16string text;
    while (text.size() < 100000) text += std::u16string(16, u'a') + u'b';
    text += u'c';
    std::vector<GroupSpan> spans;
    const auto start = std::chrono::steady_clock::now();
    if (compiled->search(text, true, spans) == regexp::SearchStatus::Ok) {
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].start, text.size() - 1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Dropping the 'b's, the first 34 units plus 'c' leave 16 a's before it, under the
    // per-position limit. This fresh search succeeds, so giving up on the long text does not carry
    // over to the next search.
    EXPECT_EQ(compiled->search(text.substr(0, 34) + u'c', true, spans), regexp::SearchStatus::Ok);
}

TEST(SearchLimits, ALongPatternGetsNoMoreFreeStepsThanAShortOne)
{
    // Each run of a's takes thousands of steps at each of its positions; a long
    // optional group before it must not buy the search more: whatever the pattern's
    // length, it finds the match at the end or gives up within its time.
    std::u16string text;
    while (text.size() < 20000) text += std::u16string(20, u'a') + u'b';
    text += u"ac";
    // The optional padding group (0, 1000 or 30000 x's) never matches in a text of a's and b's.
    // Each run of 20 a's still backtracks at every start position. Only the "ac" at the end
    // matches.
    for (size_t padding : {size_t(0), size_t(1000), size_t(30000)}) {
        auto compiled = CompiledPattern::compile(u"(" + std::u16string(padding, u'x') + u")?{(a|(aa))+c}", false);
        ASSERT_NE(compiled, nullptr);
        std::vector<GroupSpan> spans;
        const auto start = std::chrono::steady_clock::now();
        if (compiled->search(text, true, spans) == regexp::SearchStatus::Ok) {
            ASSERT_EQ(spans.size(), 1u) << padding;
            EXPECT_EQ(spans[0].start, text.size() - 2) << padding;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << padding;
    }
}

TEST(SearchLimits, LongTextsAndLongAlternationsStillSearch)
{
    std::u16string words;
    // Alternative i is "w", then 'a' + i % 26, then 'a' + i / 26 % 26, then "z". For i = 1 that is
    // "wbaz".
    for (int i = 0; i < 2000; ++i)
        words += (i ? u"|(w" : u"(w") + std::u16string(1, char16_t(u'a' + i % 26)) +
                 std::u16string(1, char16_t(u'a' + i / 26 % 26)) + u"z)";
    auto compiled = CompiledPattern::compile(u"{" + words + u"}", false);
    ASSERT_NE(compiled, nullptr);
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += u"xx wbaz ";  // "wbaz" is word 1
    std::vector<GroupSpan> spans;
    ASSERT_EQ(compiled->search(text, true, spans), regexp::SearchStatus::Ok);
    // Each of the 20000 "xx wbaz " pieces gives exactly one match.
    EXPECT_EQ(spans.size(), 20000u);
    // A lazy run over a long stretch, at one place.
    auto lazy = CompiledPattern::compile(u"<{.*?}>", false);
    spans.clear();
    // The lazy run must grow one unit at a time across 200000 x's before '>' ends it, and it must
    // still succeed.
    ASSERT_EQ(lazy->search(u"<" + std::u16string(200000, u'x') + u">", true, spans), regexp::SearchStatus::Ok);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end - spans[0].start, 200000u);
}

TEST(SearchLimits, PatternsThatPcre2AnswersAtOnceNeverFail)
{
    struct Case {
        std::u16string pattern, text;
    };
    const std::u16string as(40000, u'a');
    // None of these can match: the q's hold no 'z', the z's never spell "zebra", and a 'b' stands
    // before the 'c' after the a's. Each search must still answer Ok with no spans.
    const Case cases[] = {
        {u"{.*?zebra}", std::u16string(5000, u'q')},
        {u"{.*?zebra}", std::u16string(200000, u'z')},
        {u"{a*?" + std::u16string(3000, u'a') + u"c}", as + u"bc"},
    };
    for (const Case& c : cases) {
        auto compiled = CompiledPattern::compile(c.pattern, false);
        ASSERT_NE(compiled, nullptr);
        std::vector<GroupSpan> spans;
        EXPECT_EQ(compiled->search(c.text, true, spans), regexp::SearchStatus::Ok) << c.text.size();
        EXPECT_TRUE(spans.empty());
    }
}

TEST(SearchLimits, ASearchEndsByItsCallersDeadline)
{
    // A lazy run over the whole text: found, unless the caller's time is up.
    auto compiled = CompiledPattern::compile(u"{x.*?zebra}", false);
    ASSERT_NE(compiled, nullptr);
    const std::u16string text = std::u16string(400000, u'x') + u"zebra";
    std::vector<GroupSpan> spans;
    {
        // The scope's deadline is already past when the search starts, so the search answers
        // TooComplex.
        const zv::CallDeadlineScope passed(zv::CallClock::now());
        EXPECT_EQ(compiled->search(text, false, spans), regexp::SearchStatus::TooComplex);
    }
    // Once the scope ends, the same search runs under its own limits and finds the match.
    EXPECT_EQ(compiled->search(text, false, spans), regexp::SearchStatus::Ok);
    EXPECT_EQ(spans.size(), 1u);
}

TEST(SearchLimits, DeepRepetitionOfGroupsStaysWithinTheLimits)
{
    // A long run through a capturing repeat: fine for PCRE2, no false failure.
    auto compiled = CompiledPattern::compile(u"{(ab)+}", false);
    ASSERT_NE(compiled, nullptr);
    std::u16string text;
    for (int i = 0; i < 50000; ++i) text += u"ab";
    std::vector<GroupSpan> spans;
    // 50000 repetitions of the capturing group give one match, which reaches the end of the text.
    ASSERT_EQ(compiled->search(text, false, spans), regexp::SearchStatus::Ok);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end, text.size());
}

}  // namespace

}  // namespace zv::regexp::test
