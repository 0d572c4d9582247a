/*
 * Answers letter, digit and space questions above ASCII by binary search over sorted tables of
 * inclusive code-unit ranges.
 */
#include "charclass.h"

#include <algorithm>
#include <iterator>

namespace zv::markup {

namespace {

struct CharRange {
    char16_t lo;
    char16_t hi;
};

#include "charclass_tables.inc"

template <size_t N> bool inRanges(const CharRange (&ranges)[N], char16_t c)
{
    // upper_bound gives the first range starting above c. Only the range before it can hold c,
    // which needs sorted, non-overlapping ranges.
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                               [](char16_t v, const CharRange& r) { return v < r.lo; });
    return it != std::begin(ranges) && c <= std::prev(it)->hi;
}

}  // namespace

bool isLetterSlow(char16_t c) { return inRanges(kLetterRanges, c); }
bool isDigitSlow(char16_t c) { return inRanges(kDigitRanges, c); }
bool isSpaceSlow(char16_t c) { return inRanges(kSpaceRanges, c); }

}  // namespace zv::markup
