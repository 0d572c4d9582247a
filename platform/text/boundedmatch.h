#pragma once
// A PCRE2 search (16-bit code units) bounded for the whole search, not per
// start position: every start position may take a few match steps for free,
// and one that needs more is tried again with more, each try paid from one
// budget of steps and time for the search. PCRE2's own limits count per start
// position, so a text with many start positions would multiply them.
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
    // Steps that the tries beyond the free ones may take, together.
    uint64_t steps = UINT64_MAX;
    // When the search gives up, wherever it is.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // The most steps one start position may take.
    uint32_t perStart = 1'000'000;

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

// The steps every start position may take without paying from the budget.
inline constexpr uint32_t kFreeMatchSteps = 1000;

// The first match of code in subject (length code units) that starts at or
// after from and at or before lastStart, with pcre2_match's options. Answers
// pcre2_match's code: a match's count (its offsets in data), PCRE2_ERROR_NOMATCH,
// PCRE2_ERROR_MATCHLIMIT when the budget ran out (steps, time, or the most one
// start position may take), or another error.
inline int boundedMatch(const pcre2_code* code, PCRE2_SPTR subject, size_t length, size_t from, size_t lastStart,
                        uint32_t options, pcre2_match_data* data, pcre2_match_context* context, MatchBudget& budget)
{
    // Start positions tried together at the free steps before any is tried alone.
    constexpr size_t kWindow = 4096;
    auto setLimit = [&](uint32_t steps) {
        pcre2_set_match_limit(context, steps);
        pcre2_set_depth_limit(context, steps);
    };
    auto overLimit = [](int rc) { return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT; };
    lastStart = std::min(lastStart, length);
    while (from <= lastStart) {
        if (budget.timeIsUp()) return PCRE2_ERROR_MATCHLIMIT;
        const size_t last = std::min(lastStart, from + kWindow - 1);
        setLimit(kFreeMatchSteps);
        pcre2_set_offset_limit(context, last);
        int rc = pcre2_match(code, subject, length, from, options, data, context);
        if (!overLimit(rc)) {
            if (rc != PCRE2_ERROR_NOMATCH) return rc;
            from = last + 1;
            continue;
        }
        // Some position of the window needs more: each is tried on its own (by the
        // offset limit: an anchored match would leave the compiled form).
        for (; from <= last; ++from) {
            pcre2_set_offset_limit(context, from);
            uint32_t steps = kFreeMatchSteps;
            for (;;) {
                setLimit(steps);
                rc = pcre2_match(code, subject, length, from, options, data, context);
                if (!overLimit(rc)) break;
                if (steps >= budget.perStart || budget.timeIsUp()) return PCRE2_ERROR_MATCHLIMIT;
                steps = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(steps) * 4, budget.perStart));
                if (steps > budget.steps) return PCRE2_ERROR_MATCHLIMIT;
                budget.steps -= steps;
            }
            // In UTF mode no match starts inside a character.
            if (rc != PCRE2_ERROR_NOMATCH && rc != PCRE2_ERROR_BADUTFOFFSET) return rc;
            if (budget.timeIsUp()) return PCRE2_ERROR_MATCHLIMIT;
        }
    }
    return PCRE2_ERROR_NOMATCH;
}

}  // namespace zv::text
