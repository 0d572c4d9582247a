// A match through the ZVRegExp object (created by ProgID, called through its
// interface, answering a collection of match objects) against PCRE2 called
// directly with the translated pattern, the same options, JIT and limits, in
// the same run.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/zvregexp.h"
#include "compiledpattern.h"
#include "pcretranslator.h"
#include "platform/com/classregistry.h"

namespace {

// About size code units of words, numbers and a few addresses, with the last address near the end.
std::u16string makeText(size_t size)
{
    static const char16_t* words[] = {u"lorem",      u"Ipsum", u"dolor", u"sit", u"amet",    u"12345",  u"consectetur",
                                      u"adipiscing", u"elit",  u"sed",   u"DO",  u"eiusmod", u"tempor", u"2024"};
    std::u16string s;
    size_t i = 0;
    while (s.size() < size) {
        s += words[(i * 5 + 3) % 14];
        s += (i % 11 == 0) ? u"\n" : u" ";
        if (i % 1500 == 750) s += u"mail webmaster@example.org now ";
        ++i;
    }
    s += u" last contact: admin@site.net.";
    return s;
}

const std::u16string& text()
{
    static const std::u16string t = makeText(64 * 1024);
    return t;
}

// Numbers between words: 84,113 of them in about 750 KB.
const std::u16string& numberText()
{
    static const std::u16string t = [] {
        std::u16string s;
        for (int i = 0; i < 84113; ++i) {
            for (char c : std::to_string(i * 7 % 1000)) s += char16_t(c);
            s += i % 3 ? u" and " : u" items, ";
        }
        return s;
    }();
    return t;
}

// A lazy run before a long literal, over a long run of its first letter: each
// start position takes as many steps as there are letters after it.
const std::u16string& lazyText()
{
    static const std::u16string t = std::u16string(40000, u'a') + u"bc";
    return t;
}

// A text without the word a lazy run looks for.
const std::u16string& wordlessText()
{
    static const std::u16string t = std::u16string(100000, u'q');
    return t;
}

// Blocks of run "a" and a "b", after a stretch of "x" where no match starts, then "c":
// every start position in a block backtracks through its run.
std::u16string makeBlocks(size_t stretch, int count, int run)
{
    std::u16string s(stretch, u'x');
    for (int i = 0; i < count; ++i) s += std::u16string(size_t(run), u'a') + u"b";
    return s + u"c";
}

const std::u16string& blockText()
{
    static const std::u16string t = makeBlocks(0, 4000, 16);
    return t;
}

const std::u16string& stretchText()
{
    static const std::u16string t = makeBlocks(200000, 1000, 12);
    return t;
}

struct Case {
    std::u16string pattern;
    bool global;
    bool ignoreCase;
    const std::u16string& (*subject)();
};

const Case kCases[] = {
    {u"{\\w}@{\\w}\\.{\\w}", true, false, text},                             // addresses, all of them
    {u"{[0-9]+}", true, false, text},                                        // every number
    {u"{admin}@", false, false, text},                                       // one match near the end
    {u"{\\w}@{\\w}\\.{\\w}", true, true, text},                              // addresses, without case
    {u"{a*?" + std::u16string(3000, u'a') + u"c}", true, false, lazyText},   // no match, 3,000 letters
    {u"{a*?" + std::u16string(30000, u'a') + u"c}", true, false, lazyText},  // no match, 30,000 letters
    {u"{.*?zebra}", true, false, wordlessText},                              // no match, 100 KB
    {u"{(a|(aa))+c}", true, false, blockText},                               // 4,000 blocks of 16 letters
    {u"{(a|a)*c}", true, false, stretchText},                                // 200 KB, then blocks of 12
    {u"{[0-9]+}", true, false, numberText},                                  // 84,113 numbers
};
constexpr int kLastCase = int(std::size(kCases)) - 1;

void BM_ZVRegExp_Execute(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    ComPtr<IZVRegExpCtrl> ctrl;
    if (FAILED(zv::createInstance("ZVRegExp.ZVRegExpCtrl", &ctrl))) {
        state.SkipWithError("ZVRegExp.ZVRegExpCtrl is not registered in the build's hive");
        return;
    }
    ctrl->put_Patern(Bstr(c.pattern));
    ctrl->put_Global(c.global ? VARIANT_TRUE : VARIANT_FALSE);
    ctrl->put_IgnoreCase(c.ignoreCase ? VARIANT_TRUE : VARIANT_FALSE);
    Bstr subject(c.subject());
    LONG items = 0;
    for (auto _ : state) {
        ComPtr<IDispatch> result;
        ctrl->Execute(subject, result.put());
        result.as<IMatchCollection>()->get_Count(&items);
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_ZVRegExp_Execute)->DenseRange(0, kLastCase)->Unit(benchmark::kMicrosecond);

// The matcher without the COM objects around it.
void BM_ZVRegExp_CoreSearch(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    auto compiled = zv::regexp::CompiledPattern::compile(c.pattern, c.ignoreCase);
    std::vector<zv::regexp::GroupSpan> spans;
    for (auto _ : state) {
        spans.clear();
        compiled->search(c.subject(), c.global, spans);
        benchmark::DoNotOptimize(spans.data());
    }
    state.counters["items"] = double(spans.size());
}
BENCHMARK(BM_ZVRegExp_CoreSearch)->DenseRange(0, kLastCase)->Unit(benchmark::kMicrosecond);

// PCRE2 directly: the translated pattern, the same loop over the text, no
// limit of steps (the object has none). Without case the subject is lowered
// at each search, as the object's translation expects: the same answer from
// the caller's text costs that much.
void BM_Pcre2_Direct(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    auto compiled = zv::regexp::CompiledPattern::compile(c.pattern, c.ignoreCase);
    const std::u16string& pattern = compiled->translated();
    int err = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_DOTALL | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP, &err, &offset, nullptr);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_context* mc = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(mc, UINT32_MAX);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    std::u16string lowered;
    size_t found = 0;
    for (auto _ : state) {
        std::u16string_view subject = c.subject();
        if (c.ignoreCase) {
            zv::regexp::lowerText(subject, lowered);
            subject = lowered;
        }
        found = 0;
        size_t base = 0;
        while (base <= subject.size()) {
            int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data() + base), subject.size() - base, 0, 0,
                                 md, mc);
            if (rc < 0) break;
            PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
            found += static_cast<size_t>(rc) - 1;
            if (!c.global) break;
            base += ov[1] > ov[0] ? ov[1] : ov[1] + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["items"] = double(found);
    pcre2_match_data_free(md);
    pcre2_match_context_free(mc);
    pcre2_code_free(code);
}
BENCHMARK(BM_Pcre2_Direct)->DenseRange(0, kLastCase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
