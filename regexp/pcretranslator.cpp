/*
 * Turns a parsed pattern tree into PCRE2 pattern text, and lowers text to the case that pattern
 * expects. toPcre2 writes the anchors and hands the body to Writer, which walks the tree
 * recursively and writes each node kind in its PCRE2 form. With ignoreCase, literals are lowered
 * and sets widened, so the result only works against text passed through lowerText. casedUnits is
 * built once and shared by every set that Writer writes. wholeCapture looks at the tree's shape to
 * tell when the match itself is match group 0.
 */
#include "pcretranslator.h"

#include <algorithm>

#include "platform/text/text.h"

namespace zv::regexp {

namespace {

// Every code unit whose lower case differs from it, in order; found once.
const std::vector<char16_t>& casedUnits()
{
    // A static local is initialised once, even when the first calls happen at the same time. The
    // scan covers all 65536 code units in ascending order, so the list comes out sorted, which
    // set()'s lower_bound depends on.
    static const std::vector<char16_t> units = [] {
        std::vector<char16_t> v;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (lowerUnit(static_cast<char16_t>(c)) != c) v.push_back(static_cast<char16_t>(c));
        }
        return v;
    }();
    return units;
}

// Only ASCII digits and letters are written as themselves. Every other unit goes through \x{...},
// so no character of the pattern can be taken by PCRE2 as syntax.
bool isPlain(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void appendChar(std::u16string& out, char16_t c)
{
    if (isPlain(c)) {
        out += c;
        return;
    }
    // Always four hex digits: '-' (0x2D) is written as \x{002D}.
    static const char16_t hex[] = u"0123456789ABCDEF";
    out += u"\\x{";
    out += hex[(c >> 12) & 0xF];
    out += hex[(c >> 8) & 0xF];
    out += hex[(c >> 4) & 0xF];
    out += hex[c & 0xF];
    out += u'}';
}

class Writer {
public:
    Writer(bool ignoreCase, std::u16string& out) : ignoreCase_(ignoreCase), out_(out) {}

    // Recursive, so the stack depth follows the tree's depth.
    void node(const Node& n)
    {
        switch (n.kind) {
        // A lowered literal can then match the lowered text at any case of the original.
        case NodeKind::Literal: appendChar(out_, ignoreCase_ ? lowerUnit(n.ch) : n.ch); break;
        case NodeKind::Any: out_ += u'.'; break;
        case NodeKind::Set: set(n); break;
        case NodeKind::Sequence:
            for (const auto& c : n.children) node(*c);
            break;
        // Only Capture writes a bare "(", so PCRE2 numbers nothing else. PCRE2 counts captures by
        // opening parenthesis, as the parser counts match groups by opening brace, so group N
        // becomes capture N + 1.
        case NodeKind::Group: wrapped(u"(?:", *n.children[0]); break;
        case NodeKind::Capture: wrapped(u"(", *n.children[0]); break;
        case NodeKind::Not: wrapped(u"(?!", *n.children[0]); break;
        case NodeKind::Alternation:
            // The non-capturing wrapper keeps the bars between this node's children and away from
            // the surrounding sequence.
            out_ += u"(?:";
            for (size_t i = 0; i < n.children.size(); ++i) {
                if (i) out_ += u'|';
                node(*n.children[i]);
            }
            out_ += u')';
            break;
        case NodeKind::Repeat:
            node(*n.children[0]);
            // A lazy '+' is written as "+?".
            out_ += static_cast<char16_t>(n.op);
            if (n.lazy) out_ += u'?';
            break;
        case NodeKind::BackRef:
            out_ += u"\\g{";
            // Match group 0 is written as \g{1}. The braces keep digits that follow from being
            // read into the number.
            for (char ch : std::to_string(n.index + 1)) out_ += static_cast<char16_t>(ch);
            out_ += u'}';
            break;
        }
    }

private:
    void wrapped(std::u16string_view open, const Node& child)
    {
        out_ += open;
        node(child);
        out_ += u')';
    }

    void set(const Node& n)
    {
        // A copy is taken so that the added lower cases never change the tree.
        std::vector<CharRange> ranges = n.ranges;
        if (ignoreCase_) {
            // The lowered text holds no character whose lower case differs from
            // it, so the set plus the lower case of its cased members is exact.
            const auto& cased = casedUnits();
            for (const CharRange& r : n.ranges) {
                // Finds the cased units inside each range and adds their lower case as single-unit
                // ranges. [A-C] gains a, b and c. The original ranges are kept, but lowered text
                // holds no upper case for them to meet.
                auto it = std::lower_bound(cased.begin(), cased.end(), r.lo);
                for (; it != cased.end() && *it <= r.hi; ++it) {
                    char16_t l = lowerUnit(*it);
                    ranges.push_back({l, l});
                }
            }
        }
        // Sorting by lo lets one pass merge any ranges that overlap or touch.
        std::sort(ranges.begin(), ranges.end(), [](const CharRange& a, const CharRange& b) { return a.lo < b.lo; });
        out_ += n.negated ? u"[^" : u"[";
        for (size_t i = 0; i < ranges.size();) {
            char16_t lo = ranges[i].lo;
            char16_t hi = ranges[i].hi;
            // The uint32_t arithmetic keeps hi + 1 from wrapping at 0xFFFF. {a-c} followed by
            // {d-d} merges into a-d because 'd' is 'c' + 1.
            for (++i; i < ranges.size() && uint32_t(ranges[i].lo) <= uint32_t(hi) + 1; ++i)
                hi = std::max(hi, ranges[i].hi);
            appendChar(out_, lo);
            if (hi != lo) {
                out_ += u'-';
                appendChar(out_, hi);
            }
        }
        out_ += u']';
    }

    bool ignoreCase_;
    std::u16string& out_;
};

// Searches the whole subtree for a back-reference to the given group.
bool refersTo(const Node& n, int index)
{
    if (n.kind == NodeKind::BackRef && n.index == index) return true;
    for (const auto& c : n.children)
        if (refersTo(*c, index)) return true;
    return false;
}

}  // namespace

char16_t lowerUnit(char16_t c)
{
    // ASCII is handled here without the platform call.
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;  // halves of a pair keep their value
    char32_t l = zv::text::lowerCodePoint(c);
    // A lower case outside the BMP would need two units, so the unit is kept instead. This keeps
    // the text's length and positions unchanged.
    return l <= 0xFFFF ? static_cast<char16_t>(l) : c;
}

void lowerText(std::u16string_view text, std::u16string& out)
{
    const size_t n = text.size();
    // out takes exactly n units, so position i in out is position i in text.
    out.resize(n);
    const char16_t* src = text.data();
    char16_t* dst = out.data();
    // ASCII first, branch-free so that it vectorises; anything above it is left
    // as it is and done one by one afterwards, when there is any.
    char16_t high = 0;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = src[i];
        // high ends up with some bit at 0x80 or above exactly when some unit is non-ASCII.
        high |= c;
        // The subtraction is done in unsigned 16 bits, so units below 'A' wrap to large values.
        // Only 'A'..'Z' give less than 26. For 'a' (0x61) the difference is 32, so 'a' is left as
        // it is. Any unit of 0x80 or above also gives at least 26 and is copied unchanged.
        dst[i] = static_cast<char16_t>(c + (static_cast<char16_t>(c - u'A') < 26 ? 32 : 0));
    }
    if (high >= 0x80) {
        // This second pass overwrites only the non-ASCII units that the first pass copied
        // unchanged.
        for (size_t i = 0; i < n; ++i)
            if (src[i] >= 0x80) dst[i] = lowerUnit(src[i]);
    }
}

std::u16string toPcre2(const Pattern& pattern, bool ignoreCase)
{
    std::u16string out;
    // \A and \z match only at the very start and very end of the subject, with no allowance for a
    // final newline.
    if (pattern.anchorStart) out += u"\\A";
    Writer(ignoreCase, out).node(*pattern.body);
    if (pattern.anchorEnd) out += u"\\z";
    return out;
}

const Node* wholeCapture(const Pattern& pattern)
{
    const Node* n = pattern.body.get();
    while (n && n->kind == NodeKind::Sequence && n->children.size() == 1) n = n->children[0].get();
    // "{a}b" stops at a two-child Sequence and "{a}\0" refers to group 0, so both give null.
    if (!n || n->kind != NodeKind::Capture || n->index != 0 || refersTo(*pattern.body, 0)) return nullptr;
    return n;
}

}  // namespace zv::regexp
