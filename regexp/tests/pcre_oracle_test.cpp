// Differential test: random patterns in the part of the language that maps one
// to one onto PCRE2, written in both syntaxes by an independent generator, run
// through CompiledPattern and through PCRE2 called directly.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "compiledpattern.h"
#include "platform/com/u16.h"
#include "platform/testsupport/pcre2oracle.h"
#include "platform/testsupport/realisticpatterns.h"
#include "platform/testsupport/sanitizer/slowdown.h"
#include "platform/text/boundedmatch.h"

namespace zv::regexp::test {

namespace {

struct Generated {
    std::u16string ours;
    std::u16string pcre;
    bool canBeEmpty = false;
};

class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    // A whole pattern: a sequence of terms.
    Generated pattern()
    {
        captures_ = 0;
        return sequence(3);
    }

    std::u16string text()
    {
        static const char16_t alphabet[] = {u'a', u'b', u'A', u'c'};
        std::u16string t;
        for (int n = pick(9); n > 0; --n) t += alphabet[pick(4)];
        return t;
    }

    int captures() const { return captures_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Generated sequence(int depth)
    {
        Generated g{u"", u"", true};
        for (int n = 1 + pick(3); n > 0; --n) {
            Generated t = term(depth);
            g.ours += t.ours;
            g.pcre += t.pcre;
            g.canBeEmpty = g.canBeEmpty && t.canBeEmpty;
        }
        return g;
    }

    // A single quantified atom, or several joined by bars.
    Generated term(int depth)
    {
        if (pick(5) != 0) return unary(depth);
        Generated g = unary(depth);
        std::u16string pcre = u"(?:" + g.pcre;
        for (int n = 1 + pick(2); n > 0; --n) {
            Generated next = unary(depth);
            g.ours += u"|" + next.ours;
            pcre += u"|" + next.pcre;
            g.canBeEmpty = g.canBeEmpty || next.canBeEmpty;
        }
        g.pcre = pcre + u")";
        return g;
    }

    Generated unary(int depth)
    {
        if (pick(8) == 0) {
            Generated inner = unary(depth - 1);
            return {u"!" + inner.ours, u"(?!" + inner.pcre + u")", true};
        }
        Generated a = atom(depth);
        switch (pick(6)) {
        case 0:
        case 1:
        case 2: return a;
        default: break;
        }
        static const char16_t ops[] = {u'*', u'+', u'?'};
        char16_t op = ops[pick(3)];
        if (a.canBeEmpty && op != u'?') op = u'?';
        std::u16string q(1, op);
        if (pick(3) == 0) q += u'?';
        return {a.ours + q, a.pcre + q, a.canBeEmpty || op != u'+'};
    }

    Generated atom(int depth)
    {
        int kind = depth > 0 ? pick(8) : pick(4);
        switch (kind) {
        case 0: return {u"a", u"a", false};
        case 1: return {u"b", u"b", false};
        case 2: return pick(2) ? Generated{u".", u".", false} : Generated{u"[ab]", u"[ab]", false};
        case 3:
            if (captures_ > 0 && pick(3) == 0) {
                int n = pick(captures_);
                std::u16string num(1, static_cast<char16_t>(u'0' + n));
                std::u16string ref(1, static_cast<char16_t>(u'1' + n));
                // A referenced group may have matched the empty text.
                return {u"\\" + num, u"\\g{" + ref + u"}", true};
            }
            return {u"[^a]", u"[^a]", false};
        case 4:
        case 5: {
            Generated inner = sequence(depth - 1);
            return {u"(" + inner.ours + u")", u"(?:" + inner.pcre + u")", inner.canBeEmpty};
        }
        default: {
            if (captures_ >= 9) return {u"a", u"a", false};
            ++captures_;
            Generated inner = sequence(depth - 1);
            return {u"{" + inner.ours + u"}", u"(" + inner.pcre + u")", inner.canBeEmpty};
        }
        }
    }

    std::mt19937 rng_;
    int captures_ = 0;
};

// The search as the object defines it, on PCRE2 directly.
std::vector<regexp::GroupSpan> reference(pcre2_code* code, std::u16string_view text, bool global)
{
    std::vector<regexp::GroupSpan> out;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    size_t base = 0;
    while (base <= text.size()) {
        int rc =
            pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data() + base), text.size() - base, 0, 0, md, nullptr);
        if (rc < 0) break;
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        for (uint32_t g = 1; g <= groups; ++g) {
            if (ov[2 * g] != PCRE2_UNSET && ov[2 * g + 1] > ov[2 * g])
                out.push_back(
                    {g - 1, static_cast<uint32_t>(base + ov[2 * g]), static_cast<uint32_t>(base + ov[2 * g + 1])});
        }
        if (!global) break;
        base += ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    pcre2_match_data_free(md);
    return out;
}

std::string describe(const std::vector<regexp::GroupSpan>& spans)
{
    std::string s;
    for (const auto& g : spans)
        s += std::to_string(g.group) + ":" + std::to_string(g.start) + "-" + std::to_string(g.end) + " ";
    return s;
}

TEST(PcreOracle, RandomPatternsMatchAsPcre2Does)
{
    Generator gen(20240611);
    for (int i = 0; i < 4000; ++i) {
        Generated p = gen.pattern();
        const bool ignoreCase = (i % 3) == 0;
        auto ours = regexp::CompiledPattern::compile(p.ours, ignoreCase);
        ASSERT_NE(ours, nullptr) << "refused: " << u8(p.ours);

        int code = 0;
        PCRE2_SIZE offset = 0;
        uint32_t options = PCRE2_DOTALL | (ignoreCase ? PCRE2_CASELESS : 0);
        pcre2_code* re =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.pcre.data()), p.pcre.size(), options, &code, &offset, nullptr);
        ASSERT_NE(re, nullptr) << "PCRE2 refused the reference " << u8(p.pcre);
        for (int t = 0; t < 6; ++t) {
            std::u16string text = gen.text();
            bool global = t % 2 == 0;
            std::vector<regexp::GroupSpan> got;
            ASSERT_EQ(ours->search(text, global, got), regexp::SearchStatus::Ok) << u8(p.ours) << " / " << u8(text);
            EXPECT_EQ(describe(got), describe(reference(re, text, global)))
                << "pattern " << u8(p.ours) << " (" << u8(p.pcre) << "), text \"" << u8(text) << "\""
                << (ignoreCase ? " ignoring case" : "") << (global ? " global" : "");
        }
        pcre2_code_free(re);
        if (HasFailure()) break;
    }
}

// After a start position that takes many steps, the rest of a search runs
// another form of the pattern (a callout at every round of its short repeats),
// and its groups are read by a third (with the captures): what they find is
// what PCRE2 finds.
TEST(PcreOracle, TheRestAfterBacktrackingMatchesAsPcre2Does)
{
    const std::u16string stretch = std::u16string(300, u'y') + std::u16string(27, u'a') + u"b";
    // clang-format off
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"{(a|{aa})+c}",          u"((?:a|(aa))+c)"},
        {u"{(a|{aa})+c}?",         u"((?:a|(aa))+c)?"},
        {u"{{a}(\\1|{aa})+c}",     u"((a)(?:\\g{2}|(aa))+c)"},
        {u"^y*{(a|{aa})+c}",       u"\\Ay*((?:a|(aa))+c)"},
        {u"{(a|{aa})+c}{d*}",      u"((?:a|(aa))+c)(d*)"},
        {u"{(a|{aa})+c}\\0",       u"((?:a|(aa))+c)\\g{1}"},
    };
    // clang-format on
    const std::u16string text = stretch + u" aac ac d aaacaaac acac aac\U0001F600ac";
    for (const auto& [ours, pcre] : cases) {
        auto compiled = regexp::CompiledPattern::compile(ours, false);
        ASSERT_NE(compiled, nullptr) << u8(ours);
        int code = 0;
        PCRE2_SIZE offset = 0;
        const std::u16string_view p(pcre);
        pcre2_code* re =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), PCRE2_DOTALL, &code, &offset, nullptr);
        ASSERT_NE(re, nullptr) << u8(pcre);
        for (const bool global : {true, false}) {
            std::vector<regexp::GroupSpan> got;
            ASSERT_EQ(compiled->search(text, global, got), regexp::SearchStatus::Ok) << u8(ours);
            EXPECT_EQ(describe(got), describe(reference(re, text, global))) << u8(ours) << (global ? " global" : "");
        }
        pcre2_code_free(re);
    }
}

// PCRE2's own answer for a whole search, in machine code as fast as it goes, with the time its compile and
// search took; cannotHold where it refuses the pattern as too large, failed where its search gave up.
struct MachineCodeAnswer {
    std::vector<regexp::GroupSpan> spans;
    std::chrono::steady_clock::duration took{};
    bool cannotHold = false;
    bool failed = false;
};

MachineCodeAnswer machineCodeAnswer(const std::u16string& pattern, std::u16string_view text)
{
    MachineCodeAnswer answer;
    const auto began = std::chrono::steady_clock::now();
    zv::test::Pcre2Oracle pcre2(pattern, PCRE2_DOTALL, 1000);
    if (!pcre2.compiled()) {
        EXPECT_TRUE(zv::text::tooLargeForPcre2(pcre2.error()))
            << "PCRE2 refused " << u8(pattern) << ": " << pcre2.error();
        answer.cannotHold = true;
        return answer;
    }
    for (size_t base = 0; base <= text.size();) {
        const int rc = pcre2.match(text.substr(base), 0);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            answer.failed = true;
            break;
        }
        const PCRE2_SIZE* ov = pcre2.offsets();
        for (uint32_t g = 1; g < pcre2.pairs(); ++g)
            if (ov[2 * g] != PCRE2_UNSET && ov[2 * g + 1] > ov[2 * g])
                answer.spans.push_back({g - 1, uint32_t(base + ov[2 * g]), uint32_t(base + ov[2 * g + 1])});
        base += ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    answer.took = std::chrono::steady_clock::now() - began;
    return answer;
}

// The patterns people search with (word lists of up to 5,000 words, strings, comments, runs of a repeated group)
// on prose, code and long lines: the object answers what PCRE2's machine code answers, and gives up only where
// that takes longer than the object's time too, or cannot hold the pattern: then saying so.
TEST(PcreOracle, RealisticPatternsMatchAsPcre2Does)
{
    zv::test::RealisticPatterns gen(20261216);
    const size_t largest = zv::test::RealisticPatterns::largestText(192 * 1024);
    const size_t count = zv::test::RealisticPatterns::count(48);
    size_t tried = 0;
    for (size_t i = 0; tried < count && i < count * 4; ++i) {
        zv::test::RealisticPattern p = gen.pattern();
        if (p.ours.empty()) continue;
        // The object answers the groups a match holds: the match itself is one.
        if (p.ours.find(u'{') == std::u16string::npos) {
            p.ours = u"{" + p.ours + u"}";
            p.pcre = u"(" + p.pcre + u")";
        }
        ++tried;
        const std::u16string text = gen.text(1024 + size_t(gen.pick(int(largest))));
        const std::string what = p.kind + " on " + std::to_string(text.size()) + " units: " + u8(p.ours).substr(0, 200);
        auto ours = regexp::CompiledPattern::compile(p.ours, false);
        ASSERT_NE(ours, nullptr) << "refused: " << what;
        const MachineCodeAnswer expected = machineCodeAnswer(p.pcre, text);
        std::vector<regexp::GroupSpan> got;
        const SearchStatus status = ours->search(text, true, got);
        if (expected.cannotHold) {
            EXPECT_EQ(status, SearchStatus::TooLarge) << what;
        } else if (status != SearchStatus::Ok) {
            // Where PCRE2 itself takes half the time or more, a loaded machine may take the rest; a build with a
            // sanitizer checks our own code, not PCRE2's machine code.
            EXPECT_TRUE(expected.failed ||
                        expected.took * 2 * zv::test::kSanitizerSlowdown > CompiledPattern::kSearchTime)
                << what << " gave up (" << int(status) << ") where PCRE2 answers in "
                << std::chrono::duration_cast<std::chrono::milliseconds>(expected.took).count() << " ms";
        } else {
            EXPECT_EQ(describe(got), describe(expected.spans)) << what;
        }
        if (HasFailure()) break;
    }
}

// A pasted list of a thousand words over 128 KB of prose, within a second: searched at the pace
// of PCRE2's machine code, not given up where that answers in less than half the time.
TEST(PcreOracle, AThousandWordListIsSearchedAtThePaceOfMachineCode)
{
    std::u16string ours, pcre;
    for (size_t i = 0; i < 1000; ++i) {
        const std::u16string w = zv::test::RealisticPatterns::word(i * 7);
        ours += (i ? u"|(" : u"(") + w + u")";
        pcre += (i ? u"|(?:" : u"(?:") + w + u")";
    }
    ours = u"{" + ours + u"}";
    pcre = u"(" + pcre + u")";
    std::u16string text;
    for (size_t i = 0; text.size() < 128 * 1024; ++i) {
        text += zv::test::RealisticPatterns::word(i % 200 == 0 ? i / 200 % 1000 * 7 : i % 400 + 3);
        text += i % 12 == 11 ? u".\n" : u" ";
    }
    const auto time = std::chrono::seconds(1);
    auto compiled = regexp::CompiledPattern::compile(ours, false);
    ASSERT_NE(compiled, nullptr);
    const MachineCodeAnswer expected = machineCodeAnswer(pcre, text);
    ASSERT_FALSE(expected.cannotHold || expected.failed);
    std::vector<regexp::GroupSpan> got;
    const SearchStatus status = compiled->search(text, true, got, time);
    if (status == SearchStatus::Ok) {
        EXPECT_EQ(describe(got), describe(expected.spans));
    } else {
        EXPECT_GT(expected.took * 2 * zv::test::kSanitizerSlowdown, time)
            << "gave up (" << int(status) << ") where PCRE2 answers in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(expected.took).count() << " ms";
    }
}

// A repeated group run over a line of 0.6 to 2 MB, its groups read: answered as PCRE2 answers, not given up for
// memory.
TEST(PcreOracle, ALongRunIsMatchedWithItsGroups)
{
    auto repeated = [](std::u16string_view s, size_t n) {
        std::u16string r;
        for (size_t i = 0; i < n; ++i) r += s;
        return r;
    };
    struct Case {
        std::u16string ours, pcre, text;
    };
    const Case cases[] = {
        {u"{(a|b)*}x", u"((?:a|b)*)x", repeated(u"ab", 300'000) + u"x"},
        {u"\"{([^\"\\\\]|(\\\\.))*}\"", u"\"((?:[^\"\\\\]|\\\\.)*)\"", u"\"" + repeated(u"Ab\\\"x", 400'000) + u"\""},
    };
    for (const Case& c : cases) {
        auto ours = regexp::CompiledPattern::compile(c.ours, false);
        ASSERT_NE(ours, nullptr) << u8(c.ours);
        const MachineCodeAnswer expected = machineCodeAnswer(c.pcre, c.text);
        std::vector<regexp::GroupSpan> got;
        const SearchStatus status = ours->search(c.text, true, got);
        if (status == SearchStatus::Ok) {
            EXPECT_EQ(describe(got), describe(expected.spans)) << u8(c.ours);
        } else {
            EXPECT_GT(expected.took * 2 * zv::test::kSanitizerSlowdown, CompiledPattern::kSearchTime)
                << u8(c.ours) << " gave up (" << int(status) << ")";
        }
    }
}

// Every match of a pattern, with its groups where captures, as PCRE2's interpreter runs it (callouts passed
// over, steps bounded): "-" where it does not compile, "error" in it where a search gave up.
std::string allMatches(std::u16string_view pattern, std::u16string_view text, bool captures)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &error,
                                     &offset, nullptr);
    if (!code) return "-";
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, 100'000);
    std::string out;
    for (size_t from = 0; from <= text.size();) {
        const int rc =
            pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data, context);
        if (rc < 0) {
            if (rc != PCRE2_ERROR_NOMATCH) out += "error";
            break;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        for (uint32_t g = 0; g < (captures ? uint32_t(rc) : 1); ++g)
            out += ov[2 * g] == PCRE2_UNSET ? std::string("unset ")
                                            : std::to_string(ov[2 * g]) + "-" + std::to_string(ov[2 * g + 1]) + " ";
        out += "; ";
        from = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    pcre2_match_context_free(context);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return out;
}

// The forms a pattern is searched by (a callout at each place it watches, several branches read as one group of
// them, settings kept first) match as the pattern itself does, for patterns of several branches opened and
// filled by settings, verbs, options, quotes, comments and recursions. ZV_WATCHED_CASES sets how many.
TEST(PcreOracle, WatchedFormsMatchAsThePatternDoes)
{
    static const char* const kItems[] = {
        "a",         "b",           "ab",        "(a)",     "(b|c)",     "a*",       "b+?",         "(?i)",
        "(?x)",      " ",           "(*F)",      "(*FAIL)", "(*COMMIT)", "(*PRUNE)", "(*SKIP)",     "(*THEN)",
        "(*ACCEPT)", "(*MARK:m)",   "(*SKIP:m)", "(*UTF)",  "(*CR)",     "(*UCP)",   "(*NOTEMPTY)", "\\E",
        "\\Qa|\\E",  "(?#x|)",      "\\\\",      "\\K",     "\\G",       "^",        "$",           "(?=a)",
        "(?<=b)",    "(?|(a)|(b))", "(?R)?",     "(?1)?",   "[|]",       "\\b",      "(?-i)",       "(?s)",
        "."};
    std::mt19937 rng(20261216);
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    const size_t count = zv::test::fromEnvironment("ZV_WATCHED_CASES", 20000);
    for (size_t i = 0; i < count; ++i) {
        std::string pattern = pick(3) == 0 ? kItems[pick(std::size(kItems))] : "";
        for (size_t branches = 2 + pick(3), b = 0; b < branches; ++b) {
            if (b) pattern += "|";
            for (size_t k = pick(4); k > 0; --k) pattern += kItems[pick(std::size(kItems))];
        }
        std::string text;
        for (size_t k = pick(7); k > 0; --k) text += "abcAB \n"[pick(7)];
        const std::u16string p(pattern.begin(), pattern.end()), t(text.begin(), text.end());
        for (const bool captures : {true, false}) {
            const std::string expected = allMatches(p, t, captures);
            if (expected == "-" || expected.find("error") != expected.npos) break;
            for (const bool shortRounds : {true, false}) {
                // A form that does not compile is replaced by a slower one (BoundedPattern).
                const std::string got = allMatches(zv::text::watchedPattern(p, captures, shortRounds), t, captures);
                if (got != "-" && got.find("error") == got.npos) {
                    ASSERT_EQ(got, expected) << pattern << " on \"" << text << "\" " << captures << shortRounds;
                }
            }
        }
    }
}

}  // namespace

}  // namespace zv::regexp::test
