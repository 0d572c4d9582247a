// A match through the ZVRegExp object (created by ProgID, called through its
// interface, answering a collection of match objects) against PCRE2 called
// directly with the translated pattern, the same options, JIT and limits, in
// the same run. The patterns people search with (word lists, strings, runs of a
// repeated group), compiled and searched each time through the object and the
// editor's Mark All search, beside PCRE2's machine code made and run each time.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QString>

#include "common/zvregexp.h"
#include "compiledpattern.h"
#include "editor/textlines.h"
#include "pcretranslator.h"
#include "platform/com/classregistry.h"
#include "platform/testsupport/realisticpatterns.h"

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

// A word list of n words, 1 MB of prose holding one of them in 200 words, in lines of some 70 letters.
struct WordList {
    std::u16string ours, pcre, text;
};

WordList wordList(size_t n)
{
    using zv::test::RealisticPatterns;
    WordList w{u"{", u"(", u""};
    for (size_t i = 0; i < n; ++i) {
        const std::u16string word = RealisticPatterns::word(i * 7);
        w.ours += (i ? u"|(" : u"(") + word + u")";
        w.pcre += (i ? u"|(?:" : u"(?:") + word + u")";
    }
    w.ours += u"}";
    w.pcre += u")";
    uint32_t seed = 7;
    size_t column = 0;
    while (w.text.size() < 1024 * 1024) {
        seed = seed * 1103515245 + 12345;
        const size_t r = (seed >> 8) % 40000;
        w.text += r % 200 == 0 ? RealisticPatterns::word((r / 200) % n * 7) : RealisticPatterns::word(r % 400 + 3);
        column += 8;
        w.text += column > 70 ? u"\n" : u" ";
        if (column > 70) column = 0;
    }
    return w;
}

const WordList& words100()
{
    static const WordList w = wordList(100);
    return w;
}
const WordList& words300()
{
    static const WordList w = wordList(300);
    return w;
}
const WordList& words1000()
{
    static const WordList w = wordList(1000);
    return w;
}

// A page of 452 KB whose one line of 400 KB is an embedded image, with strings before and after it.
const std::u16string& imagePage()
{
    static const std::u16string t = [] {
        static const char16_t kBase64[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::u16string s;
        for (int i = 0; i < 800; ++i) s += u"echo \"line " + std::u16string(1, kBase64[i % 64]) + u" \\\"q\\\"\";\n";
        s += u"<img src=\"data:image/png;base64,";
        for (int i = 0; i < 400000; ++i) s += kBase64[(i * 7 + i / 64) % 64];
        s += u"==\">\n";
        while (s.size() < 452 * 1024) s += u"print('single') + \"double \\\\ slash\";\n";
        return s;
    }();
    return t;
}

// 300,000 letters "a" and "b", then the "x" that ends the one match of them all.
const std::u16string& abRun()
{
    static const std::u16string t = [] {
        std::u16string s;
        for (int i = 0; i < 300000; ++i) s += (i * 7 / 3) % 2 ? u'a' : u'b';
        return s + u"x";
    }();
    return t;
}

struct RealisticCase {
    std::u16string ours;  // the object's syntax
    std::u16string pcre;  // PCRE2's, which the editor takes
    const std::u16string& (*subject)();
};

const std::vector<RealisticCase>& realisticCases()
{
    static const std::vector<RealisticCase> cases = {
        {words100().ours, words100().pcre, []() -> const std::u16string& { return words100().text; }},
        {words300().ours, words300().pcre, []() -> const std::u16string& { return words300().text; }},
        {words1000().ours, words1000().pcre, []() -> const std::u16string& { return words1000().text; }},
        {u"{\"([^\"\\\\]|(\\\\.))*\"}", u"\"(?:[^\"\\\\]|\\\\.)*\"", imagePage},
        {u"{(a|b)*x}", u"(?:a|b)*x", abRun},
    };
    return cases;
}
constexpr int kLastRealistic = 4;

// The object: compiled and searched for every match, each time.
void BM_Object_CompileAndSearch(benchmark::State& state)
{
    const RealisticCase& c = realisticCases()[size_t(state.range(0))];
    const std::u16string& subject = c.subject();
    std::vector<zv::regexp::GroupSpan> spans;
    zv::regexp::SearchStatus status = zv::regexp::SearchStatus::Ok;
    for (auto _ : state) {
        spans.clear();
        auto compiled = zv::regexp::CompiledPattern::compile(c.ours, false);
        status = compiled->search(subject, true, spans);
        benchmark::DoNotOptimize(spans.data());
    }
    if (status != zv::regexp::SearchStatus::Ok) state.SkipWithError("the object gave up");
    state.counters["items"] = double(spans.size());
}
BENCHMARK(BM_Object_CompileAndSearch)->DenseRange(0, kLastRealistic)->Unit(benchmark::kMillisecond);

// The editor's Mark All search over the same text, in lines.
void BM_Editor_CompileAndFindAll(benchmark::State& state)
{
    const RealisticCase& c = realisticCases()[size_t(state.range(0))];
    const std::u16string& subject = c.subject();
    const zv::editor::StringLines lines(QString::fromUtf16(subject.data(), qsizetype(subject.size())));
    const QString pattern = QString::fromUtf16(c.pcre.data(), qsizetype(c.pcre.size()));
    std::vector<zv::editor::Match> matches;
    zv::editor::GiveUp why = zv::editor::GiveUp::None;
    for (auto _ : state) {
        matches.clear();
        why = zv::editor::findAll(lines, pattern, zv::editor::FindOptions{true, true, false, true}, &matches);
        benchmark::DoNotOptimize(matches.data());
    }
    if (why != zv::editor::GiveUp::None) state.SkipWithError("the editor gave up");
    state.counters["items"] = double(matches.size());
}
BENCHMARK(BM_Editor_CompileAndFindAll)->DenseRange(0, kLastRealistic)->Unit(benchmark::kMillisecond);

// PCRE2's machine code, made and run over the whole text each time, no limit of steps.
void BM_Pcre2_JitCompileAndSearch(benchmark::State& state)
{
    const RealisticCase& c = realisticCases()[size_t(state.range(0))];
    const std::u16string& subject = c.subject();
    pcre2_match_context* mc = pcre2_match_context_create(nullptr);
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
    pcre2_jit_stack_assign(mc, nullptr, stack);
    pcre2_set_match_limit(mc, UINT32_MAX);
    size_t found = 0;
    for (auto _ : state) {
        int err = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pcre.data()), c.pcre.size(), PCRE2_UTF, &err,
                                         &offset, nullptr);
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
        found = 0;
        for (size_t from = 0; from <= subject.size();) {
            // The text is checked once, at the first call, as the editor checks each line once.
            const uint32_t checked = from ? PCRE2_NO_UTF_CHECK : 0;
            if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, checked, md, mc) <
                0)
                break;
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
            ++found;
            from = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
        }
        pcre2_match_data_free(md);
        pcre2_code_free(code);
        benchmark::DoNotOptimize(found);
    }
    state.counters["items"] = double(found);
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(mc);
}
BENCHMARK(BM_Pcre2_JitCompileAndSearch)->DenseRange(0, kLastRealistic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
