#pragma once
// A PCRE2 search (16-bit code units) that ends by a deadline, whatever one step
// of the matcher costs.
//
// | rule                          | how it holds                                                          |
// |-------------------------------|-----------------------------------------------------------------------|
// | what ends a search            | its deadline, or memory; never a count of steps. The pattern is       |
// |                               | compiled with callouts (watchedPattern) that count themselves and     |
// |                               | read the coarse clock every kCalloutsPerClockRead, sooner after long  |
// |                               | runs over the text (detail::atStep),                                  |
// |                               | ending the call once the deadline has passed.                         |
// | where the callouts sit        | where every start position passes, after each quantifier and each     |
// |                               | group with branches, before each back-reference or call, and at each  |
// |                               | round of a repeated group: where the matcher loops.                   |
// | what runs between two of them | straight work: a run of a repeat over the text, a back-reference, a   |
// |                               | pass through the pattern's own text. Between two clock reads,         |
// |                               | kCalloutsPerClockRead such stretches: a call ends within              |
// |                               | kDeadlineMargin of its deadline.                                      |
// | which form runs               | the quick form first: no callout after or inside a short repeated     |
// |                               | group, whose rounds the match limit counts instead; a start position  |
// |                               | that takes kStepsBeforeWatchingAll of its steps in machine code, or   |
// |                               | kInterpretedStepsBeforeWatchingAll interpreted (milliseconds either   |
// |                               | way), moves the rest of the search to the watched form, from that     |
// |                               | position (from the call's start where "\\G" or "\\K" is in the    |
// |                               | pattern), and ends nothing.                                           |
// |                               | Both find matches without captures; the form with them, searching     |
// |                               | from a match's start, reads its groups. A pattern whose match depends |
// |                               | on its captures (a reference) keeps them in every form. Where         |
// |                               | watchedPattern's text does not compile, the pattern is compiled with  |
// |                               | PCRE2_AUTO_CALLOUT (a callout before every item: slower, as bounded). |
// | a pattern too large to watch  | where neither fits PCRE2's compiled size, the pattern is kept as it   |
// |                               | is: a search with a deadline gives up at once, saying so              |
// |                               | (kErrorTooLargeToWatch), one without searches it. A pattern PCRE2     |
// |                               | cannot hold at all (tooLargeForPcre2: its size, its nesting limits,   |
// |                               | its parser's depth) gives up so at every search.                      |
// | the compile                   | before the search, in its caller's deadline: a few compiles of the    |
// |                               | pattern; machine code for each form whose making, measured by what    |
// |                               | its compile took (kMachineCodeCostRatio), fits in the time left       |
// |                               | (compileToMachineCode); a form without runs interpreted.              |
// | what each give-up says        | PCRE2_ERROR_MATCHLIMIT: the deadline passed ("takes too long").       |
// |                               | PCRE2_ERROR_HEAPLIMIT or PCRE2_ERROR_NOMEMORY: the interpreter needed |
// |                               | more memory than its context allows ("needs more memory").            |
// |                               | kErrorTooLargeToWatch: no watched form fits ("too large to search     |
// |                               | within a time limit"). The compiled form out of stack gives up        |
// |                               | nothing: the interpreter takes the rest of the search over.           |
// | the compiled form's stack     | one a thread, made at its first compiled search (threadJitStack).     |
//
// Include <pcre2.h> with PCRE2_CODE_UNIT_WIDTH 16 first.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::text {

// What one search may spend.
struct MatchBudget {
    // When the search gives up, wherever it is.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // The callouts passed since the clock was last read, each counted with the
    // text it moved over (kCodeUnitsPerCallout a callout).
    uint32_t callouts = 0;
    // Where in the text and from which start position the last callout was.
    size_t lastPosition = 0;
    size_t lastStart = 0;
    // A start position took many steps of the quick form: the rest of the search runs the watched one.
    bool watchAll = false;
    // The compiled form ran out of stack: the rest of the search runs the interpreter.
    bool interpreter = false;

    static MatchBudget forTime(std::chrono::milliseconds time)
    {
        MatchBudget b;
        b.deadline = std::chrono::steady_clock::now() + time;
        return b;
    }
};

// The callouts passed between two reads of the clock: a read costs about what
// a callout does, and the stretches between callouts are short. A callout that
// finds the matcher kCodeUnitsPerCallout further in the text than the last one
// counts as one more: a long run read since, and the clock is read sooner.
inline constexpr uint32_t kCalloutsPerClockRead = 16;
inline constexpr size_t kCodeUnitsPerCallout = 1024;

// How late after its deadline a search ends at the most, as tests allow on a
// loaded machine: a stretch or two between callouts (a run over a text of a few
// megabytes takes milliseconds; the interpreter's memory doubling towards its
// limit, whose new pages are faulted in, tens of milliseconds, and up to 0.8 s on
// a machine loaded three times over), a tick of the coarse clock (up to 10 ms),
// the pattern's compile when the deadline passed before it ended (a few
// compiles, each of tens of milliseconds at the most), and the scheduler's delays. Measured: 8 to
// 51 ms on texts of 0.2 to 2 MB on a machine loaded nearly three times over; a
// script's whole run, its compile and the engine's stop counted, up to 310 ms,
// and a run to the memory limit up to 770 ms, on one loaded three times over.
inline constexpr std::chrono::milliseconds kDeadlineMargin{1000};

namespace detail {

// The place of the "]" that closes the set opening at open ("[]a]", "[^\\]]",
// "[[:alpha:]]", "[\\Q]\\E]"), else the length of pattern.
inline size_t setEnd(std::u16string_view pattern, size_t open)
{
    size_t i = open + 1;
    if (i < pattern.size() && pattern[i] == u'^') ++i;
    if (i < pattern.size() && pattern[i] == u']') ++i;
    while (i < pattern.size() && pattern[i] != u']') {
        if (pattern.substr(i, 2) == u"\\Q") {
            const size_t end = pattern.find(u"\\E", i + 2);
            if (end == pattern.npos) return pattern.size();
            i = end + 1;
        } else if (pattern[i] == u'\\') {
            ++i;
        } else if (pattern[i] == u'[' && i + 1 < pattern.size() && pattern[i + 1] == u':') {
            const size_t close = pattern.find(u":]", i + 2);
            if (close == pattern.npos) return pattern.size();
            i = close + 1;
        }
        ++i;
    }
    return std::min(i, pattern.size());
}

// The end of the quantifier at i ("*", "+?", "{2,5}+"), else i.
inline size_t quantifierEnd(std::u16string_view p, size_t i)
{
    if (i >= p.size()) return i;
    size_t end = i;
    if (p[i] == u'*' || p[i] == u'+' || p[i] == u'?') {
        end = i + 1;
    } else if (p[i] == u'{') {
        size_t j = i + 1;
        const size_t digits = j;
        while (j < p.size() && p[j] >= u'0' && p[j] <= u'9') ++j;
        if (j == digits) return i;
        if (j < p.size() && p[j] == u',') {
            ++j;
            while (j < p.size() && p[j] >= u'0' && p[j] <= u'9') ++j;
        }
        if (j >= p.size() || p[j] != u'}') return i;
        end = j + 1;
    } else {
        return i;
    }
    if (end < p.size() && (p[end] == u'?' || p[end] == u'+')) ++end;
    return end;
}

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The end of the text from i up to and including the first close after it, else the end.
inline size_t through(std::u16string_view p, size_t i, char16_t close)
{
    const size_t end = p.find(close, i);
    return end == p.npos ? p.size() : end + 1;
}

// The length of the repeat of one character that opens body ("a*?", "[a-z]+",
// "\\d{2,}", ".*"), else 0.
inline size_t leadingRepeat(std::u16string_view body)
{
    size_t i = 0;
    if (body.empty()) return 0;
    if (body[0] == u'[') {
        i = setEnd(body, 0);
        if (i >= body.size()) return 0;
        ++i;
    } else if (body[0] == u'\\') {
        if (body.size() < 2 || std::u16string_view(u"dDwWsShHvVN.*+?()[]{}|^$\\/-").find(body[1]) == body.npos)
            return 0;
        i = 2;
    } else if (std::u16string_view(u"()[]{}|*+?^$\\#").find(body[0]) == body.npos) {
        i = 1;
    } else {
        return 0;
    }
    const size_t end = quantifierEnd(body, i);
    return end == i ? 0 : end;
}

// A group of a pattern as watchedPattern reads it.
struct PatternGroup {
    enum Kind {
        Top,
        Plain,
        Assertion,
        Other
    } kind = Plain;  // Plain: "(", "(?:", "(?<name>"; Other: atomic, conditional
    size_t opened = 0;
    size_t closed = std::u16string_view::npos;  // the place of its ")"
    int parent = -1;
    std::vector<size_t> branches;  // where each branch starts
    bool repeated = false;         // a quantifier follows it
    bool optional = false;         // a start position may pass by it ("(a)?", "(a)*", "(a){0,2}")
    bool once = false;             // at most once ("(a)?")
    bool costly = false;           // it holds a quantifier, an assertion, a back-reference or a call
    bool condition = false;        // the assertion of a conditional group
};

// A quantifier: the place just after it, the group it stands in, and the group it repeats (-1: a character).
struct PatternQuantifier {
    size_t end = 0;
    int in = 0;
    int repeats = -1;
};

// The groups of pattern (the first one the pattern itself), its quantifiers,
// and the places of its back-references and subroutine calls.
struct PatternParts {
    std::vector<PatternGroup> groups;
    std::vector<PatternQuantifier> quantifiers;
    std::vector<size_t> references;
    // The openings of its capturing groups ("(", "(?<name>"): from, to.
    std::vector<std::pair<size_t, size_t>> captures;
    // Whether what it matches may depend on its captures or on where a call
    // starts: a reference, a condition, "\\K", "\\G", a skip to a named mark.
    bool refers = false;
    // Whether a search handed to another form resumes from the call's start:
    // "\\G" holds only there, and "\\K" moves the start a callout reads.
    bool resumesAtCallStart = false;
};

inline PatternParts readPattern(std::u16string_view pattern, size_t from)
{
    const size_t n = pattern.size();
    PatternParts parts;
    std::vector<PatternGroup>& groups = parts.groups;
    groups.push_back({PatternGroup::Top, from, n, -1, {from}});
    int current = 0;
    auto open = [&](PatternGroup::Kind kind, size_t opened, size_t body) {
        groups.push_back({kind, opened, std::u16string_view::npos, current, {}});
        if (body != std::u16string_view::npos) groups.back().branches.push_back(body);
        current = int(groups.size()) - 1;
        return std::min(body, n);
    };
    auto costly = [&] { groups[size_t(current)].costly = true; };
    bool atom = false;  // what went before may take a quantifier
    int closed = -1;    // the group that what went before closed
    for (size_t i = from; i < n;) {
        const char16_t c = pattern[i];
        const char16_t next = i + 1 < n ? pattern[i + 1] : u'\0';
        if (atom) {
            const size_t end = quantifierEnd(pattern, i);
            if (end != i) {
                parts.quantifiers.push_back({end, current, closed});
                costly();
                i = end;
                atom = false;
                closed = -1;
                continue;
            }
        }
        atom = true;
        closed = -1;
        if (c == u'\\') {
            if (next == u'Q') {
                const size_t end = pattern.find(u"\\E", i + 2);
                i = end == pattern.npos ? n : end + 2;
                continue;
            }
            if ((next >= u'1' && next <= u'9') || next == u'g' || next == u'k') {
                parts.references.push_back(i);
                costly();
            }
            if ((next >= u'1' && next <= u'9') || next == u'g' || next == u'k' || next == u'K' || next == u'G')
                parts.refers = true;
            if (next == u'G' || next == u'K') parts.resumesAtCallStart = true;
            size_t end = std::min(n, i + 2);
            if (next == u'c') {
                end = std::min(n, i + 3);
            } else if (end < n && pattern[end] == u'{' &&
                       (std::u16string_view(u"xopPgku").find(next) != std::u16string_view::npos ||
                        (next == u'N' && pattern.substr(end, 3) == u"{U+"))) {
                end = through(pattern, end, u'}');
            } else if (end < n && (next == u'g' || next == u'k') && (pattern[end] == u'<' || pattern[end] == u'\'')) {
                end = through(pattern, end + 1, pattern[end] == u'<' ? u'>' : u'\'');
            } else if (next == u'g' || (next >= u'1' && next <= u'9')) {
                if (end < n && (pattern[end] == u'-' || pattern[end] == u'+')) ++end;
                while (end < n && isDigit(pattern[end])) ++end;
            }
            i = end;
        } else if (c == u'[') {
            i = std::min(n, setEnd(pattern, i) + 1);
        } else if (c == u'|') {
            groups[size_t(current)].branches.push_back(i + 1);
            atom = false;
            ++i;
        } else if (c == u')') {
            ++i;
            if (current == 0) continue;
            closed = current;
            PatternGroup& group = groups[size_t(closed)];
            group.closed = i - 1;
            const size_t quantifier = quantifierEnd(pattern, i);
            group.repeated = quantifier != i;
            group.optional =
                group.repeated && (pattern[i] == u'?' || pattern[i] == u'*' || pattern.substr(i, 2) == u"{0");
            group.once = group.repeated && pattern[i] == u'?';
            current = group.parent;
            if (group.costly || group.kind == PatternGroup::Assertion) costly();
            // The conditional group whose condition this was: its first branch starts here.
            if (group.condition) {
                groups[size_t(current)].branches.push_back(i);
                atom = false;
            }
        } else if (c == u'(' && next == u'*') {
            // An assertion by its name ("(*pla:"), else a verb ("(*SKIP)", "(*MARK:a)").
            if (i + 2 < n && pattern[i + 2] >= u'a' && pattern[i + 2] <= u'z') {
                i = open(PatternGroup::Assertion, i, through(pattern, i + 2, u':'));
                atom = false;
            } else {
                // "(*SKIP:NAME)" skips to a mark the matcher set on its way, which a search
                // from the match's start again (to read its groups) would not set alike.
                if (pattern.substr(i, 7) == u"(*SKIP:") parts.refers = true;
                i = through(pattern, i + 2, u')');
            }
        } else if (c == u'(' && next == u'?') {
            const char16_t kind = i + 2 < n ? pattern[i + 2] : u'\0';
            const char16_t fourth = i + 3 < n ? pattern[i + 3] : u'\0';
            const bool condition = groups[size_t(current)].kind == PatternGroup::Other &&
                                   groups[size_t(current)].branches.empty() && groups[size_t(current)].opened + 2 == i;
            atom = false;
            if (kind == u'#') {
                i = through(pattern, i, u')');
            } else if (kind == u'C') {
                // A callout of the pattern's own: its text may hold ")" between delimiters.
                size_t end = i + 3;
                if (end < n && !isDigit(pattern[end]) && pattern[end] != u')')
                    end = through(pattern, end + 1, pattern[end] == u'{' ? u'}' : pattern[end]);
                i = through(pattern, end, u')');
            } else if (kind == u'(' && (fourth == u'?' || fourth == u'*')) {
                // A conditional group on an assertion, a group of its own read next:
                // the conditional group's first branch starts after it.
                open(PatternGroup::Other, i, std::u16string_view::npos);
                parts.refers = true;
                i += 2;
            } else if (kind == u'(') {
                // On a reference ("(?(1)", "(?(<name>)", "(?(R)"): its first branch starts after it.
                i = open(PatternGroup::Other, i, through(pattern, i + 3, u')'));
                parts.refers = true;
            } else if (kind == u'P' && (fourth == u'=' || fourth == u'>')) {
                parts.references.push_back(i);  // a back-reference or a call by name
                parts.refers = true;
                costly();
                i = through(pattern, i + 4, u')');
                atom = true;
            } else if (kind == u'R' || kind == u'&' || isDigit(kind) ||
                       ((kind == u'+' || kind == u'-') && isDigit(fourth))) {
                parts.references.push_back(i);  // a subroutine call
                parts.refers = true;
                costly();
                i = through(pattern, i + 3, u')');
                atom = true;
            } else if (kind == u'=' || kind == u'!' || kind == u'*') {
                i = open(PatternGroup::Assertion, i, i + 3);
            } else if (kind == u'<' && (fourth == u'=' || fourth == u'!' || fourth == u'*')) {
                i = open(PatternGroup::Assertion, i, i + 4);
            } else if (kind == u':') {
                i = open(PatternGroup::Plain, i, i + 3);
            } else if (kind == u'|' || kind == u'>') {
                i = open(PatternGroup::Other, i, i + 3);
            } else if (kind == u'<' || kind == u'\'') {
                i = open(PatternGroup::Plain, i, through(pattern, i + 3, kind == u'<' ? u'>' : u'\''));
                parts.captures.emplace_back(groups.back().opened, i);
            } else if (kind == u'P' && fourth == u'<') {
                i = open(PatternGroup::Plain, i, through(pattern, i + 4, u'>'));
                parts.captures.emplace_back(groups.back().opened, i);
            } else {
                // Options: "(?i)" sets them for what follows, "(?i:" opens a group.
                size_t end = i + 2;
                while (end < n && pattern[end] != u')' && pattern[end] != u':') ++end;
                if (end < n && pattern[end] == u':')
                    i = open(PatternGroup::Plain, i, end + 1);
                else
                    i = std::min(n, end + 1);
            }
            if (condition && current != 0 && groups[size_t(current)].parent >= 0 &&
                groups[size_t(current)].opened == groups[size_t(groups[size_t(current)].parent)].opened + 2)
                groups[size_t(current)].condition = true;
        } else if (c == u'(') {
            parts.captures.emplace_back(i, i + 1);
            i = open(PatternGroup::Plain, i, i + 1);
            atom = false;
        } else {
            atom = c != u'^' && c != u'$';
            ++i;
        }
    }
    return parts;
}

// The length of a repeated group's text up to which, without quantifiers,
// assertions or references inside, each of its rounds costs about what it
// reads: its rounds over the text are a run, with no callout at each.
inline constexpr size_t kCheapRoundLength = 48;

}  // namespace detail

// The text to compile for boundedMatch: pattern with a callout ("(?C)") at the
// places its matcher loops, which changes no match:
//   - where every start position passes: the start of each branch of the
//     pattern, or after a repeat of one character that opens it (inside the
//     groups it opens with, when the pattern has no branches and a start
//     position passes by none of those groups), where PCRE2 still passes by the
//     start positions such a repeat already covered;
//   - after each quantifier, and after each group with branches (not inside a
//     short repeated group);
//   - before each back-reference and subroutine call;
//   - at each branch of a group repeated more than once (a round of the
//     interpreter costs microseconds, and a run of them leaves nothing to read
//     the clock); without shortRounds, only of one with quantifiers, assertions
//     or references inside, or a long one (a round may cost more than it reads).
// A callout that would stand at the end of a group that is neither repeated nor
// an assertion stands after it instead. Without captures, each capturing group
// is written as a group that captures nothing (PCRE2 keeps fewer of its
// optimisations for captures a callout could read). Without shortRounds, no
// callout follows a short repeated group: the rounds of such groups are left to
// the match limit (BoundedPattern), nor at each of their rounds. Settings that must open a pattern ("(*UTF)")
// stay first. A pattern of several branches is read as one group of them
// ("a|b" as "(?:a|b)", which matches alike): one callout where every start
// position passes instead of one at each branch, which for thousands of
// branches would outgrow what PCRE2 holds.
inline std::u16string watchedPattern(std::u16string_view pattern, bool captures = true, bool shortRounds = true);

namespace detail {

// The length of the settings that must open pattern ("(*UTF)(*CRLF)"). A
// verb that steers backtracking ("(*FAIL)", "(*COMMIT)") is part of the first
// branch, not a setting: only the names PCRE2 reads as settings count (one it
// adds later is left in place, where its form fails to compile and a slower
// one serves).
inline size_t settingsLength(std::u16string_view pattern)
{
    static constexpr std::u16string_view kSettings[] = {u"UTF",
                                                        u"UCP",
                                                        u"NOTEMPTY",
                                                        u"NOTEMPTY_ATSTART",
                                                        u"NO_AUTO_POSSESS",
                                                        u"NO_DOTSTAR_ANCHOR",
                                                        u"NO_JIT",
                                                        u"NO_START_OPT",
                                                        u"CR",
                                                        u"LF",
                                                        u"CRLF",
                                                        u"ANYCRLF",
                                                        u"ANY",
                                                        u"NUL",
                                                        u"BSR_ANYCRLF",
                                                        u"BSR_UNICODE",
                                                        u"CASELESS_RESTRICT",
                                                        u"TURKISH_CASING"};
    static constexpr std::u16string_view kLimits[] = {u"LIMIT_DEPTH=", u"LIMIT_HEAP=", u"LIMIT_MATCH=",
                                                      u"LIMIT_RECURSION="};
    size_t settings = 0;
    while (pattern.substr(settings, 2) == u"(*") {
        const size_t close = pattern.find(u')', settings + 2);
        if (close == pattern.npos) break;
        const std::u16string_view name = pattern.substr(settings + 2, close - settings - 2);
        bool known = std::find(std::begin(kSettings), std::end(kSettings), name) != std::end(kSettings);
        for (std::u16string_view limit : kLimits)
            if (name.size() > limit.size() && name.substr(0, limit.size()) == limit &&
                std::all_of(name.begin() + limit.size(), name.end(), isDigit))
                known = true;
        if (!known) break;
        settings = close + 1;
    }
    return settings;
}

// Whether pattern may set PCRE2_EXTENDED itself ("(?x)", "(?i-x:", "(?^xx)"),
// under which "#" opens a comment that runs to the line's end.
inline bool setsExtended(std::u16string_view pattern)
{
    for (size_t i = pattern.find(u"(?"); i != pattern.npos; i = pattern.find(u"(?", i + 2)) {
        for (size_t j = i + 2; j < pattern.size(); ++j) {
            const char16_t c = pattern[j];
            if (c == u'x') return true;
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'^' || c == u'-')) break;
        }
    }
    return false;
}

// Whether body, closed in a group, is read as it stands: no comment ("#" where
// the pattern may set PCRE2_EXTENDED) or quoted text ("\\Q" with no "\\E" after
// it) that could take the ")" in, and no "\\" that would escape it. (Compiled
// with PCRE2_EXTENDED, a comment that takes the ")" in leaves the group open: that
// form does not compile and a slower one serves.)
inline bool wrapsAlike(std::u16string_view pattern, std::u16string_view body)
{
    if (body.find(u'#') != body.npos && setsExtended(pattern)) return false;
    // Quoted text runs from "\\Q" to the first "\\E": the body ends outside it when its last "\\Q" is ended.
    const size_t quoted = body.rfind(u"\\Q");
    if (quoted != body.npos && body.find(u"\\E", quoted + 2) == body.npos) return false;
    size_t slashes = 0;
    while (slashes < body.size() && body[body.size() - 1 - slashes] == u'\\') ++slashes;
    return slashes % 2 == 0;
}

}  // namespace detail

inline std::u16string watchedPattern(std::u16string_view pattern, bool captures, bool shortRounds)
{
    using detail::PatternGroup;
    const size_t n = pattern.size();
    const size_t settings = detail::settingsLength(pattern);
    const detail::PatternParts parts = detail::readPattern(pattern, settings);
    const std::vector<PatternGroup>& groups = parts.groups;
    if (groups.front().branches.size() > 1 && detail::wrapsAlike(pattern, pattern.substr(settings))) {
        std::u16string wrapped(pattern.substr(0, settings));
        wrapped += u"(?:";
        wrapped += pattern.substr(settings);
        wrapped += u')';
        // Unless a stray ")" left the wrapped pattern with branches of its own (PCRE2 refuses both).
        if (detail::readPattern(wrapped, settings).groups.front().branches.size() == 1)
            return watchedPattern(wrapped, captures, shortRounds);
    }
    auto cheapRepeat = [&](const PatternGroup& g) {
        return g.repeated && !g.costly && g.closed - g.opened <= detail::kCheapRoundLength;
    };
    auto insideCheapRepeat = [&](int g) {
        for (; g > 0; g = groups[size_t(g)].parent)
            if (cheapRepeat(groups[size_t(g)])) return true;
        return false;
    };
    // A place at the end of group g, moved past the groups it ends that are neither repeated nor assertions.
    auto hoisted = [&](size_t at, int g) {
        while (g > 0 && at == groups[size_t(g)].closed && groups[size_t(g)].kind == PatternGroup::Plain &&
               !groups[size_t(g)].repeated) {
            at = groups[size_t(g)].closed + 1;
            g = groups[size_t(g)].parent;
        }
        return at;
    };

    std::vector<size_t> at(parts.references);
    for (const detail::PatternQuantifier& q : parts.quantifiers)
        if (shortRounds || q.repeats < 0 || !cheapRepeat(groups[size_t(q.repeats)])) at.push_back(hoisted(q.end, q.in));
    for (size_t g = 1; g < groups.size(); ++g) {
        const PatternGroup& group = groups[g];
        if (group.closed == std::u16string_view::npos) continue;  // unbalanced: PCRE2 refuses it
        if (group.repeated && !group.once && (shortRounds || !cheapRepeat(group)))
            at.insert(at.end(), group.branches.begin(), group.branches.end());
        if (group.branches.size() > 1 && !group.repeated && !insideCheapRepeat(int(g)))
            at.push_back(hoisted(group.closed + 1, group.parent));
    }

    // Where every start position passes.
    const std::vector<size_t>& top = groups.front().branches;
    const std::u16string_view body = pattern.substr(settings);
    size_t leading = 0;  // the groups the pattern opens with
    while (leading + 1 < body.size() && body[leading] == u'(') {
        if (body[leading + 1] != u'?' && body[leading + 1] != u'*')
            leading += 1;
        else if (body.substr(leading, 3) == u"(?:")
            leading += 3;
        else
            break;
    }
    size_t repeat = top.size() == 1 ? detail::leadingRepeat(body.substr(leading)) : 0;
    for (const PatternGroup& group : groups)
        if (group.optional && group.opened >= settings && group.opened < settings + leading) repeat = 0;
    if (repeat) {
        // Its callout is the one after that repeat; one at a branch of the groups it opens would come first.
        std::erase_if(at, [&](size_t p) { return p > settings && p <= settings + leading; });
    } else {
        at.insert(at.end(), top.begin(), top.end());
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());

    // The text: callouts inserted, and capturing openings replaced.
    std::vector<std::pair<size_t, size_t>> replaced;
    if (!captures) replaced = parts.captures;
    size_t nextReplaced = 0;
    std::u16string text;
    text.reserve(n + 4 * at.size());
    size_t copied = 0;
    auto copyTo = [&](size_t end) {
        for (; nextReplaced < replaced.size() && replaced[nextReplaced].first < end; ++nextReplaced) {
            text += pattern.substr(copied, replaced[nextReplaced].first - copied);
            text += u"(?:";
            copied = replaced[nextReplaced].second;
        }
        if (end > copied) text += pattern.substr(copied, end - copied);
        copied = std::max(copied, end);
    };
    for (const size_t p : at) {
        if (p > n) break;
        copyTo(p);
        text += u"(?C)";
    }
    copyTo(n);
    return text;
}

// Whether what pattern matches depends on its captures or on where a call
// starts, so that it must be searched with its captures (a back-reference, a
// condition on a group, a subroutine call, "\\K", "\\G").
inline bool matchNeedsCaptures(std::u16string_view pattern) { return detail::readPattern(pattern, 0).refers; }

// The compiled form's stack of the calling thread, made at its first search and
// kept for the thread's life: it grows (to 64 MB, reserved but not taken) as a
// long run through a repeated group needs. Give it to pcre2_jit_stack_assign.
inline pcre2_jit_stack* threadJitStack(void*)
{
    struct Free {
        void operator()(pcre2_jit_stack* s) const { pcre2_jit_stack_free(s); }
    };
    thread_local std::unique_ptr<pcre2_jit_stack, Free> stack(
        pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr));
    return stack.get();
}

// Readies a match context for BoundedPattern: memory is bounded by the
// context's heap limit, not by depth, and the compiled form runs on the
// thread's stack.
inline void prepareMatchContext(pcre2_match_context* context)
{
    pcre2_set_depth_limit(context, UINT32_MAX);
    pcre2_jit_stack_assign(context, threadJitStack, nullptr);
}

namespace detail {

// The coarse clock: the same clock as steady_clock, at most a tick behind it,
// read in a few nanoseconds.
inline std::chrono::steady_clock::time_point coarseNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

// The most the coarse clock lags behind steady_clock: a tick, 1 to 10 ms.
inline constexpr std::chrono::milliseconds kCoarseTick{10};

// Whether deadline has passed, never early: the precise clock is read only near it.
inline bool deadlinePassed(std::chrono::steady_clock::time_point deadline)
{
    return coarseNow() + kCoarseTick > deadline && std::chrono::steady_clock::now() > deadline;
}

// The callout at each place the matcher loops: notes the start position it is
// at, and ends the call once the deadline has passed.
inline int atStep(pcre2_callout_block* block, void* data)
{
    MatchBudget& budget = *static_cast<MatchBudget*>(data);
    budget.lastStart = block->start_match;
    const size_t at = block->current_position;
    const size_t moved = at > budget.lastPosition ? at - budget.lastPosition : budget.lastPosition - at;
    budget.lastPosition = at;
    budget.callouts += 1 + uint32_t(std::min<size_t>(moved / kCodeUnitsPerCallout, kCalloutsPerClockRead));
    if (budget.callouts < kCalloutsPerClockRead) return 0;
    budget.callouts = 0;
    return coarseNow() > budget.deadline ? PCRE2_ERROR_CALLOUT : 0;
}

inline pcre2_code* compile16(std::u16string_view text, uint32_t options, pcre2_compile_context* context, int* error,
                             PCRE2_SIZE* offset)
{
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, error, offset, context);
}

inline uint32_t captureCount(const pcre2_code* code)
{
    uint32_t count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
    return count;
}

}  // namespace detail

// What BoundedPattern::match answers, when its search has a deadline, for a
// pattern none of whose watched forms PCRE2 can hold: a search without callouts
// could not keep the deadline; and, deadline or not, for a pattern PCRE2 cannot
// hold at all (tooLargeForPcre2). PCRE2's own code for it, negated to stand
// apart from a match's count.
inline constexpr int kErrorTooLargeToWatch = -PCRE2_ERROR_PATTERN_TOO_LARGE;

// Whether PCRE2's compile error says the pattern is well formed but larger or
// deeper than it holds (its compiled size, its nesting limits, its parser's
// depth), rather than wrong.
inline bool tooLargeForPcre2(int error)
{
    switch (error) {
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_PARENTHESES_STACK_CHECK:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_PATTERN_STRING_TOO_LONG:
    case PCRE2_ERROR_QUERY_BARJX_NEST_TOO_DEEP:
    case PCRE2_ERROR_HEAP_FAILED:
    case PCRE2_ERROR_INTERNAL_PARSED_OVERFLOW:
    case PCRE2_ERROR_TOO_MANY_CAPTURES: return true;
    default: return false;
    }
}

// How many times a form's compile PCRE2's making of its machine code may take:
// measured 0.4 to 20 times over word lists, runs of repeats and nested groups,
// loaded or not (both slow alike). Machine code is made for a form when this
// many times its compile still ends before the search's deadline.
inline constexpr int kMachineCodeCostRatio = 32;

// A pattern compiled for searches bounded in time (the table above): the form
// that finds where a match starts, in a quick and a fully watched kind, and the
// form that reads its groups there. Each search reads and changes nothing of it:
// one pattern may serve several threads (compileToMachineCode aside).
class BoundedPattern {
public:
    // Null, with PCRE2's error code and offset, where pattern does not compile;
    // a pattern PCRE2 cannot hold (tooLargeForPcre2) compiles to one whose every
    // search gives up at once (kErrorTooLargeToWatch), with its error kept in *error.
    static std::unique_ptr<BoundedPattern> compile(std::u16string_view pattern, uint32_t options,
                                                   pcre2_compile_context* context, int* error, PCRE2_SIZE* offset)
    {
        // The pattern itself first: what it refuses is refused, with its own error.
        const auto began = std::chrono::steady_clock::now();
        pcre2_code* plain = detail::compile16(pattern, options, context, error, offset);
        const std::chrono::nanoseconds plainCost = std::chrono::steady_clock::now() - began;
        if (!plain) {
            if (!tooLargeForPcre2(*error)) return nullptr;
            std::unique_ptr<BoundedPattern> self(new BoundedPattern());
            self->unwatched_ = true;
            return self;
        }
        const uint32_t captures = detail::captureCount(plain);
        std::unique_ptr<BoundedPattern> self(new BoundedPattern());
        const detail::PatternParts parts = detail::readPattern(pattern, 0);
        // A form of the pattern, null where its text does not compile or does not keep the groups it should;
        // what its compile took is noted in cost.
        auto form = [&](const std::u16string& text, bool withCaptures, std::chrono::nanoseconds& cost,
                        uint32_t more = 0) -> pcre2_code* {
            int ignored = 0;
            PCRE2_SIZE at = 0;
            const auto began = std::chrono::steady_clock::now();
            pcre2_code* code = detail::compile16(text, options | more, context, &ignored, &at);
            cost = std::chrono::steady_clock::now() - began;
            if (code && detail::captureCount(code) != (withCaptures ? captures : 0)) {
                pcre2_code_free(code);
                return nullptr;
            }
            return code;
        };
        Form& groups = self->forms_[kGroups];
        groups.code = form(watchedPattern(pattern), true, groups.cost);
        if (!groups.code) {
            // A callout before every item: slower, as bounded.
            groups.code = form(std::u16string(pattern), true, groups.cost, PCRE2_AUTO_CALLOUT);
            // Else no form with callouts fits PCRE2's compiled size: the pattern as it is, for a search without
            // a deadline; one with a deadline gives up at once, saying why.
            self->unwatched_ = !groups.code;
            if (self->unwatched_) {
                groups.code = std::exchange(plain, nullptr);
                groups.cost = plainCost;
            }
            pcre2_code_free(plain);
            return self;
        }
        pcre2_code_free(plain);
        self->resumeAtCallStart_ = parts.resumesAtCallStart;
        const bool separate = captures > 0 && !matchNeedsCaptures(pattern);
        const std::u16string watched = watchedPattern(pattern, !separate);
        Form& watchedForm = self->forms_[kWatched];
        if (separate) watchedForm.code = form(watched, false, watchedForm.cost);
        const bool withCaptures = !watchedForm.code;
        const std::u16string quick = watchedPattern(pattern, withCaptures, false);
        Form& quickForm = self->forms_[kQuick];
        if (quick != (withCaptures ? watchedPattern(pattern) : watched))
            quickForm.code = form(quick, withCaptures, quickForm.cost);
        return self;
    }
    ~BoundedPattern()
    {
        for (Form& f : forms_) pcre2_code_free(f.code);
    }
    BoundedPattern(const BoundedPattern&) = delete;
    BoundedPattern& operator=(const BoundedPattern&) = delete;

    // Makes machine code for each form, where PCRE2 can, whose making fits
    // before deadline: kMachineCodeCostRatio times what its compile took, or
    // what the making of the one before took against its compile, whichever is
    // more. A form it was not made for runs interpreted; a later call makes it
    // if then it fits. Not while another thread searches the pattern.
    void compileToMachineCode(std::chrono::steady_clock::time_point deadline) const
    {
        double ratio = kMachineCodeCostRatio;
        for (Form& f : forms_) {
            if (!f.code || f.machineCode) continue;
            const auto began = std::chrono::steady_clock::now();
            const auto estimate = std::chrono::duration_cast<std::chrono::nanoseconds>(f.cost * ratio);
            if (deadline != std::chrono::steady_clock::time_point::max() && began + estimate > deadline) continue;
            f.machineCode = true;
            pcre2_jit_compile(f.code, PCRE2_JIT_COMPLETE);
            const auto took = std::chrono::steady_clock::now() - began;
            if (f.cost.count() > 0) ratio = std::max(ratio, double(took.count()) / double(f.cost.count()));
        }
    }
    // Match data with room for every group.
    pcre2_match_data* createMatchData() const
    {
        const pcre2_code* groups = forms_[kGroups].code;
        return groups ? pcre2_match_data_create_from_pattern(groups, nullptr) : pcre2_match_data_create(1, nullptr);
    }
    // The size of a backtracking frame of the interpreter for the form that
    // reads the groups (the largest): its heap grows by one at each place it
    // may come back to.
    size_t frameSize() const
    {
        size_t size = 0;
        if (forms_[kGroups].code) pcre2_pattern_info(forms_[kGroups].code, PCRE2_INFO_FRAMESIZE, &size);
        return size;
    }

    // The first match of the pattern in subject (length code units) that starts
    // at or after from, with pcre2_match's options and a context readied by
    // prepareMatchContext. With groups, data holds the offsets of every group,
    // else those of the match at least. Answers pcre2_match's code: a match's
    // count, PCRE2_ERROR_NOMATCH, PCRE2_ERROR_MATCHLIMIT when the deadline
    // passed, PCRE2_ERROR_HEAPLIMIT or PCRE2_ERROR_NOMEMORY when the
    // interpreter needed more memory than the context allows,
    // kErrorTooLargeToWatch when the pattern cannot be searched by a deadline,
    // or another error.
    int match(PCRE2_SPTR subject, size_t length, size_t from, uint32_t options, pcre2_match_data* data,
              pcre2_match_context* context, MatchBudget& budget, bool groups) const
    {
        const pcre2_code* withGroups = forms_[kGroups].code;
        if (!withGroups || (unwatched_ && budget.deadline != std::chrono::steady_clock::time_point::max()))
            return kErrorTooLargeToWatch;
        const pcre2_code* quick = forms_[kQuick].code;
        const pcre2_code* watched = forms_[kWatched].code ? forms_[kWatched].code : withGroups;
        int rc = 0;
        if (quick && !budget.watchAll) {
            rc = call(quick, subject, length, from, options, data, context, budget, true);
            if (rc == PCRE2_ERROR_MATCHLIMIT) {
                // A start position that loops through short rounds a long time: from
                // there on, the form that watches them, from that position unless
                // "\\G" or "\\K" would then read another start.
                budget.watchAll = true;
                const size_t restart = resumeAtCallStart_ ? from : budget.lastStart;
                rc = call(watched, subject, length, restart, options, data, context, budget, false);
            }
        } else {
            rc = call(watched, subject, length, from, options, data, context, budget, false);
        }
        if (rc >= 0 && groups && watched != withGroups) {
            // The same match, found again by the form with the captures by a search from where it starts, which
            // tries there first: PCRE2 runs a search anchored when it is called (not when compiled) interpreted,
            // seconds and a heap as large as the run on a long line. Anchored only should it find another.
            const size_t start = pcre2_get_ovector_pointer(data)[0];
            rc = call(withGroups, subject, length, start, options, data, context, budget, false);
            if (rc >= 0 && pcre2_get_ovector_pointer(data)[0] != start)
                rc = call(withGroups, subject, length, start, options | PCRE2_ANCHORED, data, context, budget, false);
        }
        return rc == PCRE2_ERROR_CALLOUT ? PCRE2_ERROR_MATCHLIMIT : rc;
    }

    // The steps one start position of the quick form may take before the rest of
    // the search runs the watched one: a few milliseconds of short rounds, in
    // machine code and in the interpreter (whose steps, deep in a run of rounds,
    // cost up to 10 microseconds each).
    static constexpr uint32_t kStepsBeforeWatchingAll = 100'000;
    static constexpr uint32_t kInterpretedStepsBeforeWatchingAll = 1'000;

private:
    BoundedPattern() = default;

    // One call of code; PCRE2_ERROR_CALLOUT when the deadline passed. quick: the
    // quick form, which gives the rest of the search over after its steps.
    static int call(const pcre2_code* code, PCRE2_SPTR subject, size_t length, size_t from, uint32_t options,
                    pcre2_match_data* data, pcre2_match_context* context, MatchBudget& budget, bool quick)
    {
        if (from > length) return PCRE2_ERROR_NOMATCH;
        const bool bounded = budget.deadline != std::chrono::steady_clock::time_point::max();
        if (bounded && detail::deadlinePassed(budget.deadline)) return PCRE2_ERROR_CALLOUT;
        pcre2_set_callout(context, bounded ? detail::atStep : nullptr, &budget);
        auto limit = [&](bool interpreted) {
            const uint32_t steps = interpreted ? kInterpretedStepsBeforeWatchingAll : kStepsBeforeWatchingAll;
            pcre2_set_match_limit(context, bounded && quick ? steps : UINT32_MAX);
        };
        budget.lastStart = from;
        budget.lastPosition = from;
        size_t machineCode = 0;
        pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &machineCode);
        const bool interpreted = budget.interpreter || machineCode == 0;
        limit(interpreted);
        const uint32_t jit = interpreted ? PCRE2_NO_JIT : 0;
        int rc = pcre2_match(code, subject, length, from, options | jit, data, context);
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT && !interpreted) {
            // A long run through a repeated group: the interpreter keeps its stack on the heap.
            budget.interpreter = true;
            limit(true);
            rc = pcre2_match(code, subject, length, from, options | PCRE2_NO_JIT, data, context);
        }
        return rc;
    }

    // A form of the pattern, with what its compile took and whether its machine code was tried.
    struct Form {
        pcre2_code* code = nullptr;
        std::chrono::nanoseconds cost{0};
        bool machineCode = false;
    };
    static constexpr size_t kQuick = 0, kWatched = 1, kGroups = 2;
    // quick: without callouts after short repeated groups, null: none compiled; watched: without captures, null
    // where the groups' form finds matches itself; groups: with them, null where PCRE2 cannot hold the pattern.
    // Made in this order: the quick form runs first.
    mutable Form forms_[3];
    bool unwatched_ = false;          // the groups' form is the pattern without callouts, or none
    bool resumeAtCallStart_ = false;  // "\\G", "\\K": the watched form takes over from the call's start
};

}  // namespace zv::text
