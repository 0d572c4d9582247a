#pragma once
// A PCRE2 search (16-bit code units) bounded in time for the whole search, not
// per start position. The start positions are searched by few pcre2_match
// calls, each over a window of them, so that PCRE2's optimisations (the first
// and required code units, the least length, the anchoring of a leading ".*",
// the compiled form's skipping of what a leading repeat already covered) work
// as in one call. The deadline is checked between calls, and each window is
// sized from the time the last call took, to end well before the deadline. PCRE2's match and depth limits, which count
// per start position, are sized to the text: a start position that needs more steps gives up the search.
//
// Include <pcre2.h> with PCRE2_CODE_UNIT_WIDTH 16 first. The pattern must be
// compiled with PCRE2_USE_OFFSET_LIMIT.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zv::text {

// What one search may spend.
struct MatchBudget {
    // When the search gives up, wherever it is.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // The steps one start position may take at least, however short the text.
    uint32_t perStart = 1'000'000;
    // The start positions the next call may search, learnt from the calls before
    // (a search for every match of a text goes on at the pace it found).
    size_t window = 1;

    static MatchBudget forTime(std::chrono::milliseconds time, uint32_t perStart)
    {
        MatchBudget b;
        b.deadline = std::chrono::steady_clock::now() + time;
        b.perStart = perStart;
        return b;
    }
    bool timeIsUp() const
    {
        return deadline != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() > deadline;
    }
};

// Steps per code unit of the text one start position may take: a lazy run over
// the whole text takes one or two a unit.
inline constexpr uint64_t kMatchStepsPerUnit = 16;

// The steps one start position may take in a text of length code units.
inline uint32_t matchStepsFor(size_t length, uint32_t least)
{
    return uint32_t(std::clamp<uint64_t>(uint64_t(length) * kMatchStepsPerUnit, least, UINT32_MAX));
}

// The first match of code in subject (length code units) that starts at or
// after from and at or before lastStart, with pcre2_match's options. Answers
// pcre2_match's code: a match's count (its offsets in data), PCRE2_ERROR_NOMATCH,
// PCRE2_ERROR_MATCHLIMIT when the deadline passed or one start position needed
// more steps than the text allows, or another error.
inline int boundedMatch(const pcre2_code* code, PCRE2_SPTR subject, size_t length, size_t from, size_t lastStart,
                        uint32_t options, pcre2_match_data* data, pcre2_match_context* context, MatchBudget& budget)
{
    using Clock = std::chrono::steady_clock;
    const uint32_t steps = matchStepsFor(length, budget.perStart);
    pcre2_set_match_limit(context, steps);
    pcre2_set_depth_limit(context, steps);
    auto search = [&](size_t last) {
        pcre2_set_offset_limit(context, last);
        const int rc = pcre2_match(code, subject, length, from, options, data, context);
        return rc == PCRE2_ERROR_DEPTHLIMIT ? PCRE2_ERROR_MATCHLIMIT : rc;
    };
    lastStart = std::min(lastStart, length);
    if (from > lastStart) return PCRE2_ERROR_NOMATCH;
    if (budget.timeIsUp()) return PCRE2_ERROR_MATCHLIMIT;
    // Without a deadline, or for an anchored pattern (tried at one position: a
    // leading ".*" that fails there fails everywhere), one call.
    uint32_t patternOptions = 0;
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &patternOptions);
    if (budget.deadline == Clock::time_point::max() || ((patternOptions | options) & PCRE2_ANCHORED))
        return search(lastStart);

    // The next window: four times the last, or fewer when, at the pace of the
    // last call, that would take more than a quarter of the time left (the pace
    // may be slower further on). A call that took about as long as the one
    // before, over four times the positions, spent its time at its first position
    // (the compiled form skips what a leading repeat covered there): the rest of
    // the text then goes in one call.
    size_t& window = budget.window;
    window = std::max<size_t>(window, 1);
    double lastTime = -1;
    size_t lastCovered = 0;
    while (from <= lastStart) {
        const auto began = Clock::now();
        if (began > budget.deadline) return PCRE2_ERROR_MATCHLIMIT;
        const size_t last = std::min(lastStart, from + window - 1);
        const int rc = search(last);
        const auto ended = Clock::now();
        if (rc == PCRE2_ERROR_BADUTFOFFSET) {
            ++from;  // no match starts inside a character
            continue;
        }
        if (rc != PCRE2_ERROR_NOMATCH) return rc;
        const double spent = std::chrono::duration<double>(ended - began).count();
        const double left = std::chrono::duration<double>(budget.deadline - ended).count();
        const size_t covered = last - from + 1;
        from = last + 1;
        const bool fixedCost =
            lastTime > 0 && covered >= 4 * lastCovered && spent > 1e-3 && spent < 1.5 * lastTime && spent < left / 2;
        lastTime = spent;
        lastCovered = covered;
        if (fixedCost) {
            window = lastStart + 1;
            continue;
        }
        const double perStart = spent / double(covered);
        const double fits = left / 4 / std::max(perStart, 1e-9);
        window = size_t(std::clamp(std::min(double(covered) * 4, fits), 1.0, double(lastStart + 1)));
    }
    return PCRE2_ERROR_NOMATCH;
}

}  // namespace zv::text
