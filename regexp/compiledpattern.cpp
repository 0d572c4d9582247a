#define PCRE2_CODE_UNIT_WIDTH 16
#include "compiledpattern.h"

#include <pcre2.h>

#include <algorithm>

#include "patternparser.h"
#include "pcretranslator.h"
#include "platform/com/calldeadline.h"
#include "platform/text/boundedmatch.h"

namespace zv::regexp {

namespace {

constexpr uint32_t kCompileOptions = PCRE2_DOTALL | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
constexpr uint32_t kParensNestLimit = 1000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

}  // namespace

struct CompiledPattern::Pcre {
    std::unique_ptr<zv::text::BoundedPattern> pattern;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;

    ~Pcre()
    {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
    }
};

CompiledPattern::~CompiledPattern() = default;

std::unique_ptr<CompiledPattern> CompiledPattern::compile(std::u16string_view pattern, bool ignoreCase,
                                                          std::string* error)
{
    bool tooDeep = false;
    auto parsed = parsePattern(pattern, error, &tooDeep);
    std::unique_ptr<CompiledPattern> self(new CompiledPattern());
    if (!parsed) {
        // Nested deeper than the parser goes: well formed, but too large to search, as every search says.
        if (!tooDeep) return nullptr;
        self->pcre_ = std::make_unique<Pcre>();
        return self;
    }

    self->translated_ = toPcre2(*parsed, ignoreCase);
    self->groups_ = parsed->captureCount;
    self->ignoreCase_ = ignoreCase;
    // Match group 0 alone, as the whole pattern: its span is the match's.
    self->matchIsGroup_ = parsed->captureCount == 1 && wholeCapture(*parsed) != nullptr;
    self->pcre_ = std::make_unique<Pcre>();
    Pcre& p = *self->pcre_;

    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) return nullptr;
    pcre2_set_parens_nest_limit(cc, kParensNestLimit);
    int code = 0;
    PCRE2_SIZE offset = 0;
    // The forms whose callouts keep the search's deadline (boundedmatch.h).
    p.pattern = zv::text::BoundedPattern::compile(self->translated_, kCompileOptions, cc, &code, &offset);
    pcre2_compile_context_free(cc);
    if (!p.pattern) {
        if (error) {
            PCRE2_UCHAR16 buf[256];
            int n = pcre2_get_error_message(code, buf, 256);
            *error = "PCRE2: ";
            for (int i = 0; i < n; ++i) *error += static_cast<char>(buf[i] < 0x80 ? buf[i] : '?');
        }
        return nullptr;
    }

    p.context = pcre2_match_context_create(nullptr);
    p.data = p.pattern->createMatchData();
    if (!p.context || !p.data) return nullptr;
    zv::text::prepareMatchContext(p.context);
    pcre2_set_heap_limit(p.context, kHeapLimitKiB);
    return self;
}

SearchStatus CompiledPattern::search(std::u16string_view text, bool global, std::vector<GroupSpan>& out,
                                     std::chrono::steady_clock::time_point deadline) const
{
    std::u16string_view subject = text;
    if (ignoreCase_) {
        lowerText(text, lowered_);
        subject = lowered_;
    }
    const Pcre& p = *pcre_;
    if (!p.pattern) return SearchStatus::TooLarge;
    const size_t n = subject.size();
    // One deadline for the whole search, never later than the one its caller must keep.
    zv::text::MatchBudget budget;
    budget.deadline = std::min(deadline, zv::callDeadline());
    // Machine code where its making fits in the time left: else the interpreter runs, with the same limits.
    p.pattern->compileToMachineCode(budget.deadline);

    size_t base = 0;
    while (base <= n) {
        // The rest of the text is searched as a text of its own, so "^" matches at its start.
        const int rc = p.pattern->match(reinterpret_cast<PCRE2_SPTR>(subject.data() + base), n - base, 0, 0, p.data,
                                        p.context, budget, !matchIsGroup_);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY || rc == PCRE2_ERROR_JIT_STACKLIMIT)
            return SearchStatus::TooMuchSpace;
        if (rc == zv::text::kErrorTooLargeToWatch) return SearchStatus::TooLarge;
        if (rc < 0) return SearchStatus::TooComplex;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(p.data);
        const uint32_t pairs = pcre2_get_ovector_count(p.data);
        // Match group g is capture g + 1; the match itself where that is group 0 alone.
        const uint32_t first = matchIsGroup_ ? 0 : 1;
        for (uint32_t g = first; g < static_cast<uint32_t>(groups_) + first && g < pairs; ++g) {
            PCRE2_SIZE s = ov[2 * g];
            PCRE2_SIZE e = ov[2 * g + 1];
            if (s == PCRE2_UNSET || e <= s) continue;
            out.push_back({g - first, static_cast<uint32_t>(base + s), static_cast<uint32_t>(base + e)});
        }
        if (!global) break;
        // An empty match must not be found again at the same place.
        base += ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    return SearchStatus::Ok;
}

}  // namespace zv::regexp
