#pragma once
// A pattern of the regular-expression object compiled for PCRE2 (16-bit), and
// the search that yields the non-empty match groups of each match, with the
// backtracking bounded by PCRE2's match, depth and heap limits: a few steps
// per start position for free (whatever the pattern's length), more only from
// one budget for the whole search (platform/text/boundedmatch.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv::regexp {

struct GroupSpan {
    uint32_t group;  // match group number, from 0
    uint32_t start;  // positions in the text given to search
    uint32_t end;
};

enum class SearchStatus {
    Ok,
    TooComplex,  // a limit was reached: the pattern backtracks too much on this text
};

class CompiledPattern {
public:
    ~CompiledPattern();
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;

    // Null when the pattern is invalid (or PCRE2 refuses its translation).
    static std::unique_ptr<CompiledPattern> compile(std::u16string_view pattern, bool ignoreCase,
                                                    std::string* error = nullptr);

    // Searches text from its start; with global, again on the rest after each
    // match (one unit further after an empty one). Appends the groups that
    // matched a non-empty text, match by match, in group order.
    SearchStatus search(std::u16string_view text, bool global, std::vector<GroupSpan>& out) const;

    const std::u16string& translated() const { return translated_; }
    int groupCount() const { return groups_; }

    // The most match steps one start position may take.
    static constexpr uint32_t kMatchLimit = 1'000'000;
    // The steps a whole search may spend beyond the few free ones of each start position.
    static constexpr uint64_t kSearchBudget = 16ull * kMatchLimit;

private:
    CompiledPattern() = default;
    struct Pcre;
    std::unique_ptr<Pcre> pcre_;
    std::u16string translated_;
    int groups_ = 0;
    bool ignoreCase_ = false;
    mutable std::u16string lowered_;  // reused between searches
};

}  // namespace zv::regexp
