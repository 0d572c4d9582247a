#pragma once
// A pattern of the regular-expression object compiled for PCRE2 (16-bit), and
// the search that yields the non-empty match groups of each match, with the
// search bounded in time as a whole and in memory by PCRE2's heap limit
// (platform/text/boundedmatch.h).

#include <chrono>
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
    TooComplex,    // the time ran out: the pattern takes too long on this text
    TooMuchSpace,  // the matcher's memory ran out: a repeat runs too long in this text
    TooLarge,      // no form of the pattern that keeps a deadline fits the matcher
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
    // matched a non-empty text, match by match, in group order. Gives up at
    // deadline, or earlier at the thread's call deadline (platform/com/calldeadline.h).
    SearchStatus search(std::u16string_view text, bool global, std::vector<GroupSpan>& out,
                        std::chrono::steady_clock::time_point deadline) const;
    // The same, giving up after time from now.
    SearchStatus search(std::u16string_view text, bool global, std::vector<GroupSpan>& out,
                        std::chrono::milliseconds time = kSearchTime) const
    {
        return search(text, global, out, std::chrono::steady_clock::now() + time);
    }

    const std::u16string& translated() const { return translated_; }
    int groupCount() const { return groups_; }

    // The time a whole search may take.
    static constexpr std::chrono::milliseconds kSearchTime{5000};

private:
    CompiledPattern() = default;
    struct Pcre;
    std::unique_ptr<Pcre> pcre_;
    std::u16string translated_;
    int groups_ = 0;
    bool ignoreCase_ = false;
    bool matchIsGroup_ = false;       // the only match group is the whole match: no capture need be read
    mutable std::u16string lowered_;  // reused between searches
};

}  // namespace zv::regexp
