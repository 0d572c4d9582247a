#include "textlines.h"

#include <algorithm>
#include <memory>
#include <optional>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "platform/text/boundedmatch.h"

namespace zv::editor {

StringLines::StringLines(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines_ = s.split(QLatin1Char('\n'));
}

bool isWordDelimiter(QChar c)
{
    static const QString kDelimiters = QStringLiteral("\t \\\"'`~-=!@#$%^&*()_+[]{}|;:.,<>/?");
    return kDelimiters.contains(c);
}

namespace {

bool wholeWordAt(const QString& line, int column, int length)
{
    bool before = column == 0 || isWordDelimiter(line[column - 1]);
    int end = column + length;
    bool after = end >= line.size() || isWordDelimiter(line[end]);
    return before && after;
}

// The options the editor compiles a regular expression with.
uint32_t regexOptions(bool matchCase) { return PCRE2_UTF | (matchCase ? 0 : PCRE2_CASELESS); }

std::u16string_view utf16(const QString& s) { return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())}; }

// A compiled regular expression, run within the search's budget.
class Pattern {
    // The interpreter's heap at the least, and at the most however long the line.
    static constexpr size_t kHeapLimitKiB = 64 * 1024;
    static constexpr size_t kMostHeapLimitKiB = 1024 * 1024;
    // Frames a unit of the line may take: measured 2.4 for a repeated capturing group of one unit a round, its
    // groups read ("(a|b)*x").
    static constexpr size_t kFramesPerUnit = 4;

public:
    Pattern(const QString& what, bool matchCase, const SearchBudget& budget)
    {
        budget_.deadline = budget.deadline;
        const uint32_t options = regexOptions(matchCase);
        // A line with a lone surrogate is searched by a form that lets such a unit match
        // nothing, which checks the rest of the line at every call; a well-formed line
        // (nearly all) by one told not to check it again.
        code_ = compile(what, options | PCRE2_MATCH_INVALID_UTF);
        wellFormedCode_ = compile(what, options);
        if (!code_ || !wellFormedCode_) return;
        data_ = code_->createMatchData();
        context_ = pcre2_match_context_create(nullptr);
        if (!context_) return;
        zv::text::prepareMatchContext(context_);
    }
    ~Pattern()
    {
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
    }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    bool isValid() const { return code_ && wellFormedCode_ && data_ && context_; }
    // The first match starting at or after from: *found tells whether there is one;
    // answers why the search gave up (None: it did not).
    // valid: the line is well-formed UTF-16 (wellFormed), checked once for all its searches.
    // groups: null where the search need not read them.
    GiveUp match(const QString& line, bool valid, int from, bool* found, int* start, int* end,
                 std::vector<std::pair<int, int>>* groups) const
    {
        *found = false;
        const size_t length = size_t(line.size());
        const zv::text::BoundedPattern& code = valid ? *wellFormedCode_ : *code_;
        // Machine code, once, where its making fits in the time left.
        code.compileToMachineCode(budget_.deadline);
        // The interpreter's heap as a run through this line may need: a frame at each place it may come back to,
        // up to kFramesPerUnit a unit (the interpreter takes over a long run whose machine code outgrew its stack).
        const size_t heapKiB = code.frameSize() * (length + 1) * kFramesPerUnit / 1024;
        pcre2_set_heap_limit(context_, uint32_t(std::clamp(heapKiB, kHeapLimitKiB, kMostHeapLimitKiB)));
        const int rc = code.match(reinterpret_cast<PCRE2_SPTR>(line.utf16()), length, size_t(from),
                                  valid ? PCRE2_NO_UTF_CHECK : 0, data_, context_, budget_, groups != nullptr);
        if (rc == PCRE2_ERROR_MATCHLIMIT) return GiveUp::Time;
        if (rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY) return GiveUp::Memory;
        if (rc == zv::text::kErrorTooLargeToWatch) return GiveUp::TooLarge;
        if (rc == PCRE2_ERROR_NOMATCH) return GiveUp::None;
        if (rc < 0) return GiveUp::Error;
        *found = true;
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_);
        *start = int(v[0]);
        *end = int(v[1]);
        if (groups) {
            groups->clear();
            const uint32_t n = pcre2_get_ovector_count(data_);
            for (uint32_t g = 0; g < n; ++g) {
                if (v[2 * g] == PCRE2_UNSET)
                    groups->emplace_back(-1, 0);
                else
                    groups->emplace_back(int(v[2 * g]), int(v[2 * g + 1] - v[2 * g]));
            }
        }
        return GiveUp::None;
    }

private:
    // The forms whose callouts keep the search's deadline (boundedmatch.h).
    static std::unique_ptr<zv::text::BoundedPattern> compile(const QString& what, uint32_t options)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        return zv::text::BoundedPattern::compile(utf16(what), options, nullptr, &error, &offset);
    }

    std::unique_ptr<zv::text::BoundedPattern> code_;
    std::unique_ptr<zv::text::BoundedPattern> wellFormedCode_;
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    mutable zv::text::MatchBudget budget_;
};

// Whether every surrogate of line is half of a pair: then PCRE2 need not check the
// line again on each call (a check that reads the rest of the line every time).
bool wellFormed(const QString& line)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(line.utf16());
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        if ((p[i] & 0xF800) != 0xD800) continue;
        if ((p[i] & 0xFC00) != 0xD800 || i + 1 >= n || (p[i + 1] & 0xFC00) != 0xDC00) return false;
        ++i;
    }
    return true;
}

// The column after the character that starts at c (a surrogate pair is one character).
int nextColumn(const QString& line, int c)
{
    if (c + 1 < line.size() && line[c].isHighSurrogate() && line[c + 1].isLowSurrogate()) return c + 2;
    return c + 1;
}

// Every match on one line whose start lies in [from, to) and that ends by limit;
// visit answers whether to go on. Why the pattern's search gave up (None: it did not).
template <class Visit>
GiveUp matchesOnLine(const QString& line, const QString& what, int from, int to, int limit, const FindOptions& o,
                     const Pattern* re, Visit visit)
{
    Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (re) {
        std::vector<std::pair<int, int>> groups;
        const bool valid = wellFormed(line);
        for (int c = std::max(from, 0); c < to && c <= line.size();) {
            int start = 0, end = 0;
            bool found = false;
            const GiveUp gaveUp = re->match(line, valid, c, &found, &start, &end, o.groups ? &groups : nullptr);
            if (gaveUp != GiveUp::None) return gaveUp;
            if (!found || start >= to) return GiveUp::None;
            const int length = end - start;
            if (end <= limit && (!o.wholeWord || wholeWordAt(line, start, length)) && !visit(start, length, groups))
                return GiveUp::None;
            c = nextColumn(line, start);
        }
        return GiveUp::None;
    }
    for (int c = std::max(from, 0); c < to && c <= line.size(); ++c) {
        if (c + what.size() > line.size()) break;
        if (QStringView(line).mid(c, what.size()).compare(what, cs) != 0) continue;
        const int length = int(what.size());
        if (c + length > limit) continue;
        if (o.wholeWord && !wholeWordAt(line, c, length)) continue;
        if (!visit(c, length, std::vector<std::pair<int, int>>{})) return GiveUp::None;
    }
    return GiveUp::None;
}

}  // namespace

SearchBudget::SearchBudget() : deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(kSearchBudgetMs))
{}

Match findText(const TextLines& text, const QString& what, int line, int column, int endLine, int endColumn,
               const FindOptions& o, const SearchBudget* budget)
{
    if (what.isEmpty()) return {};
    const SearchBudget own;
    if (!budget) budget = &own;
    std::optional<Pattern> re;
    if (o.regex) {
        re.emplace(what, o.matchCase, *budget);
        if (!re->isValid()) {
            Match invalid;
            invalid.gaveUp = GiveUp::Invalid;
            return invalid;
        }
    }
    auto timeIsUp = [&] { return re && std::chrono::steady_clock::now() > budget->deadline; };
    auto gaveUp = [](GiveUp why) {
        Match m;
        m.gaveUp = why;
        return m;
    };
    const int count = text.lineCount();
    if (o.forward) {
        endLine = std::min(endLine, count - 1);
        for (int l = std::max(line, 0); l <= endLine; ++l) {
            QString s = text.line(l);
            int from = l == line ? column : 0;
            int limit = (l == endLine && endColumn >= 0) ? std::min<int>(endColumn, s.size()) : int(s.size());
            Match found;
            const GiveUp why = matchesOnLine(s, what, from, int(s.size()) + 1, limit, o, re ? &*re : nullptr,
                                             [&](int c, int len, const std::vector<std::pair<int, int>>& g) {
                                                 found = {l, c, len, g};
                                                 return false;
                                             });
            if (found) return found;
            if (why != GiveUp::None) return gaveUp(why);
            if (timeIsUp()) return gaveUp(GiveUp::Time);
        }
        return {};
    }
    line = std::min(line, count - 1);
    for (int l = line; l >= std::max(endLine, 0); --l) {
        QString s = text.line(l);
        int to = l == line ? column : int(s.size()) + 1;
        int from = l == endLine ? std::max(endColumn, 0) : 0;
        Match found;
        const GiveUp why = matchesOnLine(s, what, from, to, int(s.size()), o, re ? &*re : nullptr,
                                         [&](int c, int len, const std::vector<std::pair<int, int>>& g) {
                                             found = {l, c, len, g};
                                             return true;  // keep the last one
                                         });
        if (why != GiveUp::None) return gaveUp(why);
        if (found) return found;
        if (timeIsUp()) return gaveUp(GiveUp::Time);
    }
    return {};
}

GiveUp findAll(const TextLines& text, const QString& what, const FindOptions& options, std::vector<Match>* matches)
{
    if (what.isEmpty()) return GiveUp::None;
    const SearchBudget budget;
    std::optional<Pattern> re;
    if (options.regex) {
        re.emplace(what, options.matchCase, budget);
        if (!re->isValid()) return GiveUp::Invalid;
    }
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each line is read once and searched from the end of each match (one character
    // further after an empty one), so that the search stays linear in the text.
    const int count = text.lineCount();
    for (int l = 0; l < count; ++l) {
        const QString s = text.line(l);
        std::vector<std::pair<int, int>> groups;
        const bool valid = re && wellFormed(s);
        for (int c = 0; c <= s.size();) {
            int start = c, end = c;
            if (re) {
                bool found = false;
                const GiveUp why = re->match(s, valid, c, &found, &start, &end, options.groups ? &groups : nullptr);
                if (why != GiveUp::None) return why;
                if (!found) break;
            } else {
                start = int(s.indexOf(what, c, cs));
                if (start < 0) break;
                end = start + int(what.size());
            }
            const int length = end - start;
            if (options.wholeWord && !wholeWordAt(s, start, length)) {
                c = nextColumn(s, start);
                continue;
            }
            matches->push_back({l, start, length, groups});
            c = length > 0 ? end : nextColumn(s, start);
        }
    }
    return GiveUp::None;
}

namespace {

// The group replacement names at i ("\\0".."\\9"), else -1.
int groupNamedAt(const QString& replacement, int i)
{
    if (replacement[i] != QLatin1Char('\\') || i + 1 >= replacement.size()) return -1;
    const char16_t next = replacement[i + 1].unicode();
    return next >= u'0' && next <= u'9' ? int(next - u'0') : -1;
}

}  // namespace

QString expandReplacement(const QString& replacement, const QString& line, const Match& match)
{
    QString out;
    for (int i = 0; i < replacement.size(); ++i) {
        const int g = groupNamedAt(replacement, i);
        if (g == 0) {
            out += line.mid(match.column, match.length);
            ++i;
        } else if (g > 0) {
            if (g < int(match.groups.size()) && match.groups[g].first >= 0)
                out += line.mid(match.groups[g].first, match.groups[g].second);
            ++i;
        } else {
            out += replacement[i];
        }
    }
    return out;
}

bool replacementNamesGroups(const QString& replacement)
{
    for (int i = 0; i < replacement.size(); ++i) {
        const int g = groupNamedAt(replacement, i);
        if (g > 0) return true;
        if (g == 0) ++i;
    }
    return false;
}

QString regexError(const QString& what, bool matchCase)
{
    const std::u16string_view text = utf16(what);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                     regexOptions(matchCase) | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (code) {
        pcre2_code_free(code);
        return {};
    }
    PCRE2_UCHAR16 message[256];
    const int n = pcre2_get_error_message(error, message, 256);
    return QStringLiteral("%1 at character %2")
        .arg(QString::fromUtf16(reinterpret_cast<const char16_t*>(message), std::max(n, 0)))
        .arg(offset);
}

}  // namespace zv::editor
