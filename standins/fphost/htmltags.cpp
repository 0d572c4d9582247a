/*
 * Reads a page's HTML tags just far enough for editing: where each tag ends, its name and whether
 * it closes an element. nextTag walks the tags before a limit and passes over comments, doctypes
 * and a lone '<'. Open elements are tracked on a stack, and an end tag closes the innermost open
 * element of the same name. outsideMarkedEdges uses this stack to move a caret out of an element
 * whose start tag carries a whitespace-preceded "zvid". unpairedTags uses it to find the tags a
 * deletion must keep. bodyContentStart finds where the body's content begins.
 */
#include "htmltags.h"

#include <algorithm>
#include <vector>

namespace zv::fphost {

bool isNameChar(char16_t c)
{
    // Only ASCII letters, digits, '-' and ':' count, so "<!", "<?" and "< " never read as a named
    // tag.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u':';
}

std::u16string lowered(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

size_t tagEnd(const std::u16string& html, size_t i)
{
    // An unterminated comment runs to the end of the text.
    if (html.compare(i, 4, u"<!--") == 0) {
        size_t end = html.find(u"-->", i + 4);
        return end == std::u16string::npos ? html.size() : end + 3;
    }
    char16_t quote = 0;
    for (size_t k = i + 1; k < html.size(); ++k) {
        char16_t c = html[k];
        // A '>' inside a quoted value does not end the tag. An unterminated tag or quote runs to
        // the end of the text.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return k + 1;
        }
    }
    return html.size();
}

std::u16string tagName(const std::u16string& html, size_t i, bool* closing)
{
    // The name may be empty, as for "<!DOCTYPE" or "</>", and callers treat an empty name as no
    // element.
    size_t k = i + 1;
    *closing = k < html.size() && html[k] == u'/';
    if (*closing) ++k;
    size_t from = k;
    while (k < html.size() && isNameChar(html[k])) ++k;
    return html.substr(from, k - from);
}

bool isVoidElement(const std::u16string& lower)
{
    // The name must already be lower case, since the comparison is exact.
    for (const char16_t* v : {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link", u"meta",
                              u"param", u"source", u"track", u"wbr"})
        if (lower == v) return true;
    return false;
}

namespace {

struct Tag {
    // The [start, end) offsets of the whole tag in the HTML.
    size_t start, end;
    std::u16string name;  // lower case
    // marked is only ever set on a start tag.
    bool closing, marked;
};

// The next tag at or after i, before limit; comments and other markup are passed over.
bool nextTag(const std::u16string& html, size_t& i, size_t limit, Tag* tag)
{
    while (i < limit) {
        i = html.find(u'<', i);
        if (i == std::u16string::npos || i >= limit) return false;
        const size_t after = tagEnd(html, i);
        // A tag that runs past limit ends the walk instead of being skipped, so tags behind it are
        // not seen either.
        if (after > limit) return false;
        // Anything after '<' that is neither '/' nor a name character, comments included, is
        // stepped over whole.
        if (i + 1 >= html.size() || !(html[i + 1] == u'/' || isNameChar(html[i + 1]))) {
            i = after;
            continue;
        }
        bool closing = false;
        tag->name = lowered(tagName(html, i, &closing));
        tag->start = i;
        tag->end = after;
        tag->closing = closing;
        const std::u16string text = lowered(html.substr(i, after - i));
        size_t z = text.find(u"zvid");
        // "zvid" must follow a blank, so an attribute such as "data-zvid" does not mark the
        // element.
        tag->marked = !closing && z != std::u16string::npos && z > 0 &&
                      (text[z - 1] == u' ' || text[z - 1] == u'\t' || text[z - 1] == u'\n' || text[z - 1] == u'\r');
        i = after;
        return true;
    }
    return false;
}

bool opensElement(const std::u16string& html, const Tag& t)
{
    // A tag that ends in "/>" opens nothing, whatever its name.
    return !t.closing && !t.name.empty() && !isVoidElement(t.name) && html.compare(t.end - 2, 2, u"/>") != 0;
}

}  // namespace

size_t outsideMarkedEdges(const std::u16string& html, size_t offset)
{
    // Only tags that end at or before offset go onto the stack, and an end tag with no open
    // partner is ignored.
    offset = std::min(offset, html.size());
    std::vector<Tag> open;
    Tag t;
    for (size_t i = 0; nextTag(html, i, offset, &t);) {
        if (t.closing) {
            for (size_t k = open.size(); k-- > 0;)
                if (open[k].name == t.name) {
                    open.resize(k);
                    break;
                }
        } else if (opensElement(html, t)) {
            open.push_back(t);
        }
    }
    // The two directions exclude each other: after moving past an end tag, the caret never also
    // jumps back before a start tag.
    bool moved = false;
    // At the end of a component's element: after its end tag.
    while (!open.empty() && open.back().marked) {
        size_t i = offset;
        // The tag at offset must be the end tag of the innermost marked element. For example, in
        // "<span zvid=1>x</span>" a caret at 14, just after "x", moves to 21, past "</span>".
        // Nested marked elements are left one after another.
        if (!nextTag(html, i, html.size(), &t) || t.start != offset || !t.closing || t.name != open.back().name) break;
        offset = t.end;
        open.pop_back();
        moved = true;
    }
    // At its start: before its start tag.
    while (!moved && !open.empty() && open.back().marked && open.back().end == offset) {
        // A caret right after a marked start tag, at 13 in the example, moves to that tag's start,
        // 0, and this repeats for marked start tags that directly follow one another.
        offset = open.back().start;
        open.pop_back();
    }
    return offset;
}

std::u16string unpairedTags(const std::u16string& html, size_t from, size_t to)
{
    to = std::min(to, html.size());
    std::vector<Tag> tags;
    std::vector<bool> keep;
    std::vector<size_t> open;
    Tag t;
    for (size_t i = from; nextTag(html, i, to, &t);) {
        tags.push_back(t);
        keep.push_back(false);
        if (t.closing) {
            size_t k = open.size();
            // When no open tag has this name, k wraps past zero to the largest size_t value, which
            // the next test checks for.
            while (k-- > 0 && tags[open[k]].name != t.name) {}
            if (k == static_cast<size_t>(-1)) {
                keep.back() = true;  // its start tag is before the range
                continue;
            }
            // Elements left open inside the matched one keep their start tags.
            for (size_t j = k + 1; j < open.size(); ++j) keep[open[j]] = true;
            // The matched element and every element opened inside it are popped together.
            open.resize(k);
        } else if (opensElement(html, t)) {
            open.push_back(tags.size() - 1);
        }
    }
    // Void and self-closed tags are never pushed, so they are never kept. For "<i>ab</i>" with the
    // range [4, 9), holding "b</i>", only "</i>" is kept.
    for (size_t k : open) keep[k] = true;  // their end tags are after the range
    std::u16string kept;
    for (size_t k = 0; k < tags.size(); ++k)
        if (keep[k]) kept += html.substr(tags[k].start, tags[k].end - tags[k].start);
    return kept;
}

size_t bodyContentStart(const std::u16string& html)
{
    size_t i = 0;
    while ((i = html.find(u'<', i)) != std::u16string::npos) {
        // "<!" is accepted here so that tagEnd can step over a comment whole, and a "body" written
        // inside a comment is not taken.
        if (i + 1 >= html.size() || !(html[i + 1] == u'!' || html[i + 1] == u'/' || isNameChar(html[i + 1]))) {
            ++i;
            continue;
        }
        bool closing = false;
        // Only a start tag counts; "</body>" is stepped over.
        const bool body = lowered(tagName(html, i, &closing)) == u"body" && !closing;
        i = tagEnd(html, i);
        if (body) return std::min(i, html.size());
    }
    return 0;
}

}  // namespace zv::fphost
