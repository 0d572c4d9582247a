// The regular-expression object as scripts see it: created by ProgID from the
// registered module and driven through IDispatch.

#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/zvregexp.h"
#include "compiledpattern.h"
#include "platform/com/u16.h"
#include "platform/com/calldeadline.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "platform/testsupport/sanitizer/slowdown.h"
#include "platform/testsupport/testenv.h"
#include "platform/text/boundedmatch.h"

using namespace zv::test;

namespace zv::regexp::test {

namespace {

class RegExpObject : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zv::createInstance("ZVRegExp.ZVRegExpCtrl", &ctrl), S_OK); }

    // "String@start-end" per item, through the collection's dispatch members.
    std::string run(const char16_t* pattern, const char16_t* text)
    {
        zv::disp::put(ctrl.get(), u"Patern", Variant(pattern));
        Variant result = zv::disp::call(ctrl.get(), u"Execute", {Variant(text)});
        EXPECT_EQ(result.vt(), VT_DISPATCH);
        IDispatch* matches = result.pdispVal();
        std::string out;
        int count = zv::disp::get(matches, u"Count").toInt();
        for (int i = 1; i <= count; ++i) {
            Variant item = zv::disp::get(matches, u"Item", {Variant(i)});
            if (!out.empty()) out += ' ';
            out += u8(zv::disp::get(item.pdispVal(), u"String").toString()) + "@" +
                   zv::disp::get(item.pdispVal(), u"StartPosition").toUtf8() + "-" +
                   zv::disp::get(item.pdispVal(), u"EndPosition").toUtf8();
        }
        return out;
    }

    // Execute through the interface, which must fail: the error's description.
    std::string failure(const char16_t* pattern, const std::u16string& text)
    {
        zv::disp::put(ctrl.get(), u"Patern", Variant(pattern));
        ComPtr<IDispatch> matches;
        EXPECT_EQ(ctrl.as<IZVRegExpCtrl>()->Execute(Bstr(text), matches.put()), E_FAIL) << u8(pattern);
        ComPtr<IErrorInfo> info;
        Bstr description;
        if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(&description);
        return description.toUtf8();
    }

    PrivateHives hives;
    ComPtr<IDispatch> ctrl;
};

TEST_F(RegExpObject, ProgIdsNameTheClasses)
{
    struct {
        const char* progid;
        CLSID clsid;
    } classes[] = {{"ZVRegExp.ZVRegExpCtrl", CLSID_ZVRegExpCtrl},
                   {"ZVRegExp.ZVRegExpCtrl.1", CLSID_ZVRegExpCtrl},
                   {"ZVRegExp.MatchCollection", CLSID_MatchCollection},
                   {"ZVRegExp.MatchCollection.1", CLSID_MatchCollection},
                   {"ZVRegExp.MatchObj", CLSID_MatchObj},
                   {"ZVRegExp.MatchObj.1", CLSID_MatchObj}};
    for (const auto& c : classes) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(std::string_view(c.progid), &clsid), S_OK) << c.progid;
        EXPECT_EQ(clsid, c.clsid) << c.progid;
    }
    EXPECT_TRUE(zv::isCreatableFromPages(CLSID_ZVRegExpCtrl));
}

TEST_F(RegExpObject, StartsWithBothSwitchesOnAndNoPattern)
{
    EXPECT_EQ(zv::disp::get(ctrl.get(), u"IgnoreCase").vt(), VT_BOOL);
    EXPECT_TRUE(zv::disp::get(ctrl.get(), u"IgnoreCase").toBool());
    EXPECT_TRUE(zv::disp::get(ctrl.get(), u"Global").toBool());
    Variant pattern = zv::disp::get(ctrl.get(), u"Patern");
    EXPECT_EQ(pattern.vt(), VT_BSTR);
    EXPECT_TRUE(pattern.bstrVal().isNull());
    // A null pattern answers an empty collection.
    Variant result = zv::disp::call(ctrl.get(), u"Execute", {Variant(u"abc")});
    EXPECT_EQ(zv::disp::get(result.pdispVal(), u"Count").toInt(), 0);
}

TEST_F(RegExpObject, SwitchesAreIndependent)
{
    zv::disp::put(ctrl.get(), u"Global", Variant(false));
    EXPECT_FALSE(zv::disp::get(ctrl.get(), u"Global").toBool());
    EXPECT_TRUE(zv::disp::get(ctrl.get(), u"IgnoreCase").toBool());
    zv::disp::put(ctrl.get(), u"IgnoreCase", Variant(false));
    zv::disp::put(ctrl.get(), u"Global", Variant(true));
    EXPECT_FALSE(zv::disp::get(ctrl.get(), u"IgnoreCase").toBool());
    EXPECT_TRUE(zv::disp::get(ctrl.get(), u"Global").toBool());

    // Only VARIANT_TRUE sets a switch.
    ComPtr<IZVRegExpCtrl> direct = ctrl.as<IZVRegExpCtrl>();
    ASSERT_TRUE(direct);
    direct->put_Global(static_cast<VARIANT_BOOL>(1));
    VARIANT_BOOL v = VARIANT_TRUE;
    direct->get_Global(&v);
    EXPECT_EQ(v, VARIANT_FALSE);
}

TEST_F(RegExpObject, GlobalAndIgnoreCaseShapeTheResult)
{
    EXPECT_EQ(run(u"{[0-9]+}", u"ab12cd345"), "12@2-4 345@6-9");
    zv::disp::put(ctrl.get(), u"Global", Variant(false));
    EXPECT_EQ(run(u"{[0-9]+}", u"ab12cd345"), "12@2-4");
    EXPECT_EQ(run(u"{abc}", u"xxABC"), "ABC@2-5");
    zv::disp::put(ctrl.get(), u"IgnoreCase", Variant(false));
    EXPECT_EQ(run(u"{abc}", u"xxABC"), "");
    // Changing the switch after a run takes effect on the next.
    zv::disp::put(ctrl.get(), u"IgnoreCase", Variant(true));
    EXPECT_EQ(run(u"{abc}", u"xxABC"), "ABC@2-5");
}

TEST_F(RegExpObject, InvalidPatternsAnswerAnEmptyCollection)
{
    for (const char16_t* p : {u"{abc", u"[]", u"\\0{a}", u"(a*)*"}) EXPECT_EQ(run(p, u"abc"), "") << u8(p);
}

TEST_F(RegExpObject, ItemIndexes)
{
    zv::disp::put(ctrl.get(), u"Patern", Variant(u"{a}"));
    ComPtr<IDispatch> matches;
    ComPtr<IZVRegExpCtrl> direct = ctrl.as<IZVRegExpCtrl>();
    ASSERT_EQ(direct->Execute(Bstr(u"aa"), matches.put()), S_OK);
    ComPtr<IMatchCollection> coll = matches.as<IMatchCollection>();
    ASSERT_TRUE(coll);
    LONG count = 0;
    coll->get_Count(&count);
    ASSERT_EQ(count, 2);
    Variant item;
    EXPECT_EQ(coll->get_Item(0, &item), E_INVALIDARG);
    EXPECT_EQ(coll->get_Item(-1, &item), E_INVALIDARG);
    EXPECT_EQ(coll->get_Item(3, &item), E_FAIL);
    EXPECT_EQ(coll->get_Item(2, &item), S_OK);
    EXPECT_EQ(zv::disp::get(item.pdispVal(), u"StartPosition").toInt(), 1);

    // _NewEnum hands out the same items.
    ComPtr<IUnknown> unk;
    ASSERT_EQ(coll->get__NewEnum(unk.put()), S_OK);
    ComPtr<IEnumVARIANT> e = unk.as<IEnumVARIANT>();
    ASSERT_TRUE(e);
    Variant got[3];
    ULONG fetched = 0;
    e->Next(3, got, &fetched);
    EXPECT_EQ(fetched, 2u);
}

TEST_F(RegExpObject, BackReferencesAndAnchors)
{
    EXPECT_EQ(run(u"{a+}\\0", u"aaaa"), "aa@0-2");
    EXPECT_EQ(run(u"^{a}b$", u"ab"), "a@0-1");
    EXPECT_EQ(run(u"{a^b$c}", u"a^b$c"), "a^b$c@0-5");
}

TEST_F(RegExpObject, GlobalEmptyMatchesEnd)
{
    EXPECT_EQ(run(u"{x*}", u"abxxc"), "xx@2-4");
    EXPECT_EQ(run(u"{x?}", std::u16string(10000, u'a').c_str()), "");
}

TEST_F(RegExpObject, TextsWithoutMatchesNeverFail)
{
    const std::u16string letters(5000, u'q');
    const std::u16string as = std::u16string(40000, u'a') + u"bc";
    EXPECT_EQ(run(u"{.*?zebra}", letters.c_str()), "");
    EXPECT_EQ(run((u"{a*?" + std::u16string(3000, u'a') + u"c}").c_str(), as.c_str()), "");
}

TEST_F(RegExpObject, PathologicalPatternAnswersFailure)
{
    std::u16string text(40, u'a');
    text += u"cb";
    // Time ends it: a caller's short limit, so that the test does not wait for the pattern's own.
    zv::CallDeadlineScope scope(zv::CallClock::now() + std::chrono::milliseconds(300));
    zv::disp::put(ctrl.get(), u"Patern", Variant(u"{(a|a)*}b"));
    ComPtr<IZVRegExpCtrl> direct = ctrl.as<IZVRegExpCtrl>();
    ComPtr<IDispatch> matches;
    EXPECT_EQ(direct->Execute(Bstr(text), matches.put()), E_FAIL);
    EXPECT_FALSE(matches);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr source;
    info->GetSource(&source);
    EXPECT_EQ(source.toUtf8(), "ZVRegExp.ZVRegExpCtrl.1");

    // Through IDispatch the failure reaches the script as an exception.
    EXPECT_THROW(zv::disp::call(ctrl.get(), u"Execute", {Variant(text)}), ComError);
}

// Texts on which every start position backtracks a while: the search ends by its
// caller's limit (a script's, through the thread's call deadline) or its own five
// seconds, with the pattern's message, however long one call over them would take.
TEST_F(RegExpObject, BacktrackingEveryWhereEndsByTheBound)
{
    auto blocks = [](std::u16string before, int count, int run) {
        for (int i = 0; i < count; ++i) before += std::u16string(run, u'a') + u"b";
        return before + u"c";
    };
    struct Case {
        const char16_t* pattern;
        std::u16string text;
        std::chrono::milliseconds limit;  // the caller's; 0: none
    };
    using std::chrono::milliseconds;
    const Case cases[] = {
        {u"{(a|(aa))+c}", blocks(u"", 4000, 28), milliseconds(2000)},
        {u"{(a|(aa))+c}", blocks(u"", 4000, 26), milliseconds(0)},
        // A cheap stretch first, where PCRE2 tries no start position, then the blocks.
        {u"{(a|a)*c}", blocks(std::u16string(200000, u'x'), 1000, 20), milliseconds(2000)},
    };
    for (const Case& c : cases) {
        const auto began = std::chrono::steady_clock::now();
        const auto bound = c.limit.count() ? c.limit : milliseconds(5000);
        std::optional<zv::CallDeadlineScope> scope;
        if (c.limit.count()) scope.emplace(began + c.limit);
        EXPECT_EQ(failure(c.pattern, c.text), "The pattern takes too long to match this text.");
        EXPECT_LT(std::chrono::steady_clock::now() - began, bound + milliseconds(500)) << u8(c.pattern);
    }
}

// Inputs on which one step of the matcher does work that grows with the text
// (a run read to its end, a long literal compared, a group compared again):
// the search ends by its caller's limit within the stated margin however large
// the text, with the pattern's message; a pattern too large to be watched by
// the limit says so at once.
TEST_F(RegExpObject, StepsThatGrowWithTheTextEndByTheLimit)
{
    const auto as = [](size_t n, std::u16string before = u"") { return before + std::u16string(n, u'a'); };
    const auto repeated = [](std::u16string_view piece, int times) {
        std::u16string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    const std::u16string lazy30000 = u"{.*?" + std::u16string(30000, u'a') + u"c}";
    const char* tooLarge = "The pattern is too large to search within a time limit.";
    struct Case {
        std::u16string pattern;
        std::u16string text;
        const char* said = "The pattern takes too long to match this text.";
    };
    const Case cases[] = {
        // A tempered repeat: at each of its rounds, a run to the end of the text.
        {u"{(!([^x]*x).)+}", as(100'000)},
        {u"{(!([^x]*x).)+}", as(200'000)},
        {u"{(!([^x]*x).)+}", as(2'000'000)},
        // A long literal after a lazy run: each step of the run compares 30,000 letters.
        {lazy30000, as(1'000'000, u"c")},
        {lazy30000, as(2'000'000, u"c")},
        // At each start position, a run read to the end that nothing gives back.
        {u"{.a*b}", as(1'000'000)},
        // A back-reference to a long group, compared at each step back.
        {u"{a+}\\0b", as(1'000'000)},
        {u"{.*}\\0z", as(2'000'000)},
        // Patterns whose forms with callouts exceed what PCRE2 holds, on texts they match.
        {repeated(u"[ab]*", 3000), u"abab", tooLarge},
        {repeated(u"\\d+,", 3000), repeated(u"1,", 3000), tooLarge},
        {repeated(u"\\w ", 2500), repeated(u"a ", 2500), tooLarge},
        // Patterns PCRE2 cannot hold at all, or nested deeper than the parser goes: said the same, never an
        // empty answer.
        {repeated(u"(b|a)", 5000), repeated(u"ab", 3000), tooLarge},
        {repeated(u"\\w ", 3000), repeated(u"a ", 3000), tooLarge},
        {std::u16string(70000, u'a'), as(100'000), tooLarge},
        {repeated(u"(", 201) + u"a" + repeated(u")", 201), as(1000), tooLarge},
    };
    const auto limit = std::chrono::milliseconds(300);
    for (const Case& c : cases) {
        const auto began = std::chrono::steady_clock::now();
        zv::CallDeadlineScope scope(began + limit);
        EXPECT_EQ(failure(c.pattern.c_str(), c.text), c.said) << u8(c.pattern) << " on " << c.text.size();
        EXPECT_LT(std::chrono::steady_clock::now() - began,
                  limit + zv::text::kDeadlineMargin * zv::test::kSanitizerSlowdown)
            << u8(c.pattern) << " on " << c.text.size();
    }
}

// Six searches at once, each on its own thread: each ends by its own limit.
TEST_F(RegExpObject, SixSearchesAtOnceEachEndByTheLimit)
{
    const std::u16string text(400'000, u'a');
    const auto limit = std::chrono::milliseconds(300);
    std::vector<std::thread> threads;
    std::vector<SearchStatus> statuses(6, SearchStatus::Ok);
    std::vector<std::chrono::steady_clock::duration> took(6);
    for (size_t i = 0; i < 6; ++i) {
        threads.emplace_back([&, i] {
            // A pattern object of each thread's own, as each script has.
            auto own = CompiledPattern::compile(u"{(!([^x]*x).)+}", false);
            std::vector<GroupSpan> spans;
            const auto began = std::chrono::steady_clock::now();
            statuses[i] = own->search(text, true, spans, limit);
            took[i] = std::chrono::steady_clock::now() - began;
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(statuses[i], SearchStatus::TooComplex) << i;
        EXPECT_LT(took[i], limit + zv::text::kDeadlineMargin * zv::test::kSanitizerSlowdown) << i;
    }
}

// A match found after start positions that backtrack (by the form the deadline
// watches within its call) has the same groups as one found at once.
TEST_F(RegExpObject, GroupsAfterBacktrackingAreTheSame)
{
    std::u16string blocks;
    for (int i = 0; i < 30; ++i) blocks += std::u16string(16, u'a') + u"b";
    const std::string atOnce = run(u"{(a|a)*{c}}", u"xaac");
    EXPECT_EQ(atOnce, "aac@1-4 c@3-4");
    EXPECT_EQ(run(u"{(a|a)*{c}}", (blocks + u"xaac").c_str()),
              "aac@" + std::to_string(blocks.size() + 1) + "-" + std::to_string(blocks.size() + 4) + " c@" +
                  std::to_string(blocks.size() + 3) + "-" + std::to_string(blocks.size() + 4));
}

// A long run through a repeated group or an abbreviation is matched whole.
TEST_F(RegExpObject, LongRunsThroughARepeatMatchWhole)
{
    struct Case {
        const char16_t* pattern;
        std::u16string text;
    };
    const Case cases[] = {
        {u"{(.|\n)+}", std::u16string(50000, u'q')},
        {u"{\\c+}", std::u16string(150000, u'Q')},
        {u"{\\d+}", std::u16string(200000, u'7')},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.text.size());
        EXPECT_EQ(run(c.pattern, c.text.c_str()), u8(c.text) + "@0-" + size) << u8(c.pattern);
    }
}

// A run through a repeated group longer than the matcher's memory allows: said as such.
TEST_F(RegExpObject, ARunBeyondTheMemoryIsSaidAsSuch)
{
    // Some 2.5 million characters reach the memory limit; well past it, so that the run gets there long before
    // its five seconds on a loaded machine.
    EXPECT_EQ(failure(u"{(.|\n)+}", std::u16string(4'000'000, u'q')),
              "The pattern needs more memory than it may have to match this text.");
}

TEST_F(RegExpObject, MatchClassesAreCreatable)
{
    ComPtr<IDispatch> obj;
    ASSERT_EQ(zv::createInstance("ZVRegExp.MatchObj", &obj), S_OK);
    zv::disp::put(obj.get(), u"String", Variant(u"x"));
    zv::disp::put(obj.get(), u"StartPosition", Variant(3));
    EXPECT_EQ(zv::disp::get(obj.get(), u"String").toUtf8(), "x");
    Variant start = zv::disp::get(obj.get(), u"StartPosition");
    EXPECT_EQ(start.vt(), VT_UI4);
    EXPECT_EQ(start.toInt(), 3);

    ComPtr<IDispatch> coll;
    ASSERT_EQ(zv::createInstance("ZVRegExp.MatchCollection", &coll), S_OK);
    EXPECT_EQ(zv::disp::get(coll.get(), u"Count").toInt(), 0);
}

}  // namespace

}  // namespace zv::regexp::test
