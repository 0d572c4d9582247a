/*
 * Finds the caret in page HTML through a marker string, counts the "&nbsp;" entities and comments
 * at the edges of a selection's HTML, and picks the host element a selection stands for. The edge
 * count scans forward from the start and backward from the end, passing over tab, LF, CR and
 * space, and reports a generated block when any counted comment begins with BEGIN or END.
 */
#include "selection.h"

#include "platform/text/text.h"

namespace zv::frontpage {

namespace {

bool blank(char16_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

bool startsNoCase(const std::u16string& s, size_t at, std::u16string_view word)
{
    // The bounds are checked before substr, so a word running past the end gives false instead of
    // an exception.
    return at <= s.size() && s.size() - at >= word.size() &&
           zv::text::equalsNoCase(std::u16string_view(s).substr(at, word.size()), word);
}

// A comment's text (after "<!--" and blanks or tabs) that marks a generated block.
bool blockWord(const std::u16string& s, size_t textStart)
{
    while (textStart < s.size() && (s[textStart] == u' ' || s[textStart] == u'\t')) ++textStart;
    return startsNoCase(s, textStart, u"BEGIN") || startsNoCase(s, textStart, u"END");
}

}  // namespace

long CaretPosition(const std::u16string& htmlWithMarker, const std::u16string& selectedTag)
{
    size_t at = htmlWithMarker.find(kCaretMarker);
    if (at == std::u16string::npos) return -1;
    long position = static_cast<long>(at);
    // Only these exact lower-case tags move the position; "INPUT" does not.
    if (selectedTag == u"input" || selectedTag == u"select" || selectedTag == u"textarea") position += 3;
    return position;
}

bool TrimSelectionMarkers(const std::u16string& html, long* leading, long* trailing)
{
    *leading = 0;
    *trailing = 0;
    // HTML shorter than 12 characters returns false with both counts zero.
    if (html.size() < 12) return false;
    bool block = false;
    size_t i = 0;
    while (i < html.size()) {
        if (blank(html[i])) {
            ++i;
        } else if (startsNoCase(html, i, u"&nbsp;")) {
            ++*leading;
            i += 6;
        } else if (html.compare(i, 4, u"<!--") == 0) {
            size_t end = html.find(u"-->", i + 4);
            // An unterminated comment ends the forward scan without being counted.
            if (end == std::u16string::npos) break;
            if (blockWord(html, i + 4)) block = true;
            ++*leading;
            i = end + 3;
        } else {
            break;
        }
    }
    // Backward example: "x&nbsp; " skips the space, counts the entity ending at index 6, and stops
    // at "x", giving trailing 1.
    long j = static_cast<long>(html.size()) - 1;
    while (j >= 0) {
        char16_t c = html[static_cast<size_t>(j)];
        if (blank(c)) {
            --j;
        } else if (c == u';' && j >= 6 && startsNoCase(html, static_cast<size_t>(j - 5), u"&nbsp;")) {
            ++*trailing;
            j -= 6;
        } else if (c == u'>' && j >= 3 && html.compare(static_cast<size_t>(j - 2), 3, u"-->") == 0) {
            size_t open = html.rfind(u"<!--", static_cast<size_t>(j - 2));
            // The "<!--" must end before the "-->" starts, so "<!-->" is not taken as a whole
            // comment.
            if (open == std::u16string::npos || open + 4 > static_cast<size_t>(j - 2)) break;
            if (blockWord(html, open + 4)) block = true;
            ++*trailing;
            j = static_cast<long>(open) - 1;
        } else {
            break;
        }
    }
    return block;
}

ComPtr<IHostElement> SelectedElement(IHostElement* parent, IHostElement* active, bool outerStep)
{
    if (!parent) return nullptr;
    ComPtr<IHostElement> selected;
    VARIANT_BOOL holds = VARIANT_FALSE;
    // The active element wins only when the parent reports that it contains it.
    if (active && SUCCEEDED(parent->Contains(active, &holds)) && holds) selected = active;
    LONG n = 0;
    if (!selected && SUCCEEDED(parent->get_ChildCount(&n))) {
        for (LONG i = 0; i < n && !selected; ++i) {
            ComPtr<IHostElement> child;
            Bstr tag;
            VARIANT_BOOL covers = VARIANT_FALSE;
            // The first "select" child reporting that it covers the selection is taken.
            if (SUCCEEDED(parent->get_Child(i, child.put())) && child && SUCCEEDED(child->get_TagName(&tag)) &&
                tag.str() == u"select" && SUCCEEDED(child->get_CoversSelection(&covers)) && covers)
                selected = child;
        }
    }
    if (!selected) selected = parent;
    if (outerStep) {
        Bstr outer;
        ComPtr<IHostElement> up;
        // Text-only outer HTML steps up one level; an element without a parent stays selected.
        if (SUCCEEDED(selected->get_OuterHtml(&outer)) && outer.str().find(u'<') == std::u16string::npos &&
            SUCCEEDED(selected->get_ParentElement(up.put())) && up)
            selected = up;
    }
    return selected;
}

}  // namespace zv::frontpage
