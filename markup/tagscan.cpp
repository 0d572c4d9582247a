/*
 * Finds start tags and their matching end tags in UTF-16 HTML text using plain character tests
 * rather than a full parser. findStartTagBefore and cutStartTag both take the letters after a "<"
 * as the tag name, then hand the position after them to findTagClose, which finds the first ">"
 * outside double quotes. findInnerEnd and endTagLengthAt compare names through equalsAt, which
 * lowers both sides so that case never matters.
 */
#include "tagscan.h"

#include "charclass.h"
#include "platform/text/text.h"

namespace zv::markup {

namespace {

char16_t lower(char16_t c)
{
    // ASCII letters shift by 32 directly, and lone surrogate halves are returned unchanged because
    // they cannot be lowered on their own; every other unit goes through the platform's code-point
    // lowering.
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    return static_cast<char16_t>(zv::text::lowerCodePoint(c));
}

bool equalsAt(std::u16string_view text, size_t at, std::u16string_view name)
{
    // A name that would run past the end of the text never matches, so callers need no bounds
    // check of their own.
    if (at + name.size() > text.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (lower(text[at + i]) != lower(name[i])) return false;
    }
    return true;
}

size_t letterRun(std::u16string_view text, size_t from)
{
    size_t i = from;
    while (i < text.size() && isLetter(text[i])) ++i;
    return i - from;
}

}  // namespace

size_t findTagClose(std::u16string_view text, size_t from)
{
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == u'>' && !quoted)
            return i;
    }
    return npos;
}

std::optional<FoundTag> findStartTagBefore(std::u16string_view text, size_t caret)
{
    if (text.size() < 2 || caret >= text.size()) return std::nullopt;
    size_t i = caret + 1;
    // i starts one past the caret and is decremented before each test, so the caret position
    // itself is examined first: caret 2 in "ab<p>" tests index 2 and stops there.
    while (i-- > 0) {
        if (text[i] == u'<' && i + 1 < text.size() && isLetter(text[i + 1])) break;
        // This check comes after the match test, so index 0 is examined before the search gives
        // up.
        if (i == 0) return std::nullopt;
    }
    size_t n = letterRun(text, i + 1);
    size_t close = findTagClose(text, i + 1 + n);
    if (close == npos) return std::nullopt;
    return FoundTag{i, close + 1, text.substr(i + 1, n)};
}

size_t findInnerEnd(std::u16string_view text, std::u16string_view name, size_t tagEnd)
{
    const size_t n = name.size();
    if (n == 0) return tagEnd;
    int depth = 0;
    // Each candidate is a ">" with the name right before it.
    for (size_t gt = text.find(u'>', tagEnd + 1 + n); gt != npos; gt = text.find(u'>', gt + 1)) {
        // at is where the name would begin if it ends right before this ">"; the search starts n
        // units past tagEnd+1, so subtracting n cannot wrap.
        size_t at = gt - n;
        if (at < tagEnd + 1 || !equalsAt(text, at, name)) continue;
        // In "<b><b>x</b></b>" with tagEnd 3, the ">" at 5 follows a bare "<b" and raises depth to
        // 1, the one at 10 closes it back to 0, and the one at 14 matches at depth 0, giving 11.
        if (at >= 2 && text[at - 1] == u'/' && text[at - 2] == u'<') {
            if (depth == 0) return at - 2;
            --depth;
        } else if (at >= 1 && text[at - 1] == u'<') {
            ++depth;
        }
    }
    // With no matching end tag the inner text is empty, because it ends where the start tag ends.
    return tagEnd;
}

size_t endTagLengthAt(std::u16string_view text, size_t at, std::u16string_view name)
{
    // "</", the name and ">" need name.size()+3 units starting at `at`.
    if (name.empty() || at + name.size() + 3 > text.size()) return 0;
    if (text[at] != u'<' || text[at + 1] != u'/' || text[at + 2 + name.size()] != u'>') return 0;
    return equalsAt(text, at + 2, name) ? name.size() + 3 : 0;
}

std::optional<CutTag> cutStartTag(std::u16string_view outerHTML)
{
    size_t lt = outerHTML.find(u'<');
    if (lt == npos) return std::nullopt;
    size_t n = letterRun(outerHTML, lt + 1);
    size_t close = findTagClose(outerHTML, lt + 1 + n);
    if (close == npos) return std::nullopt;
    // Text before the first "<" is dropped, and startTag runs from that "<" through its ">", so
    // its length is close + 1 − lt.
    return CutTag{outerHTML.substr(lt + 1, n), outerHTML.substr(lt, close + 1 - lt)};
}

}  // namespace zv::markup
