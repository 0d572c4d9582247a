// The pattern syntax of the regular-expression object: a pattern parsed,
// translated, compiled and searched. The input is the pattern, then ("\n--\n")
// a byte of switches (1: ignore case, 2: global) and the text searched.

#include <vector>

#include "compiledpattern.h"
#include "fuzztarget.h"
#include "fuzztext.h"

ZV_FUZZ_TARGET(pattern)
{
    std::string_view parts[2];
    zv::fuzz::split(zv::fuzz::bytes(data, size), parts);
    const unsigned switches = parts[1].empty() ? 0 : static_cast<unsigned char>(parts[1][0]);
    const std::u16string pattern = zv::fuzz::utf16(parts[0]);
    const std::u16string text = zv::fuzz::utf16(parts[1].empty() ? parts[1] : parts[1].substr(1));
    std::string error;
    auto compiled = zv::regexp::CompiledPattern::compile(pattern, (switches & 1) != 0, &error);
    if (!compiled) return 0;
    std::vector<zv::regexp::GroupSpan> spans;
    if (compiled->search(text, (switches & 2) != 0, spans) != zv::regexp::SearchStatus::Ok) return 0;
    for (const zv::regexp::GroupSpan& s : spans) {
        ZV_FUZZ_CHECK(s.start < s.end && s.end <= text.size());
        ZV_FUZZ_CHECK(s.group < static_cast<uint32_t>(compiled->groupCount()));
    }
    return 0;
}
