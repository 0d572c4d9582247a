#include "tagparser.h"

#include <algorithm>
#include <set>

#include "charclass.h"
#include "platform/text/text.h"

namespace markup {

namespace {

constexpr std::u16string_view kTrue = u"true";

// An unquoted value that was changed must be quoted when it holds anything
// that would end it early or be read as more of the tag.
bool needsQuotes(std::u16string_view v)
{
    for (char16_t c : v) {
        if (isSpace(c) || c == u'"' || c == u'\'' || c == u'=' || c == u'<' || c == u'>' || c == u'`') return true;
    }
    return !v.empty() && v.back() == u'/';
}

size_t skipSpaces(std::u16string_view s, size_t i, size_t end)
{
    while (i < end && isSpace(s[i])) ++i;
    return i;
}

// After an attribute's name: the position past its "= value" when it has one.
size_t skipAttributeValue(std::u16string_view body, size_t afterName, size_t end)
{
    size_t r = afterName;
    while (r < end && body[r] != u'=' && !isLetter(body[r])) ++r;
    if (r >= end || body[r] != u'=') return afterName;
    size_t s = skipSpaces(body, r + 1, end);
    if (s < end && body[s] == u'"') {
        size_t close = body.find(u'"', s + 1);
        return close == std::u16string_view::npos || close >= end ? end : close + 1;
    }
    while (s < end && !isSpace(body[s])) ++s;
    return s;
}

// Names met in the text, compared without regard to case.
struct NameLessNoCase {
    bool operator()(std::u16string_view a, std::u16string_view b) const { return zv::text::compareNoCase(a, b) < 0; }
};
using MetNames = std::set<std::u16string_view, NameLessNoCase>;

}  // namespace

size_t findAttributeStart(std::u16string_view text, size_t from, size_t end)
{
    for (size_t p = std::max<size_t>(from, 1); p < end; ++p) {
        if (isLetter(text[p]) && isSpace(text[p - 1])) return p;
    }
    return std::u16string_view::npos;
}

void parseAttributes(std::u16string_view text, size_t nameLength, std::vector<AttrSpan>& out)
{
    out.clear();
    if (text.empty() || nameLength == 0) return;
    const size_t end = text.size() - 1;  // the ">"
    size_t i = nameLength + 1;
    while (i < end) {
        size_t p = findAttributeStart(text, i, end);
        if (p == std::u16string_view::npos) break;
        size_t q = p;
        while (q < end && isNameChar(text[q])) ++q;
        std::u16string_view name = text.substr(p, q - p);
        size_t r = q;
        while (r < end && text[r] != u'=' && !isLetter(text[r])) ++r;
        if (r < end && text[r] == u'=') {
            size_t s = skipSpaces(text, r + 1, end);
            if (s < end && text[s] == u'"') {
                size_t close = s + 1;
                while (close < end && text[close] != u'"') ++close;
                out.push_back({name, text.substr(s + 1, close - s - 1), kAttrText});
                i = close < end ? close + 1 : end;
            } else {
                size_t ws = s;
                while (ws < end && !isSpace(text[ws])) ++ws;
                out.push_back({name, text.substr(s, ws - s), kAttrText});
                i = ws;
            }
        } else {
            out.push_back({name, kTrue, kAttrBool});
            i = r;
        }
    }
}

void appendQuotedValue(std::u16string& out, std::u16string_view value)
{
    for (char16_t c : value) {
        if (c == u'"')
            out += u"&quot;";
        else
            out += c;
    }
}

bool isWritableAttrName(std::u16string_view name)
{
    if (name.empty()) return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || isSpace(c) || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'/' ||
            c == u'=')
            return false;
    }
    return true;
}

std::u16string regenerateTag(std::u16string_view text, std::u16string_view name, AttrList& attrs)
{
    if (text.empty() || name.empty()) return std::u16string(text);

    std::u16string_view ending = u">";
    std::u16string_view body = text.substr(1);
    if (text.size() >= 2 && text[text.size() - 2] == u'/') {
        ending = u"/>";
        body.remove_suffix(std::min<size_t>(2, body.size()));
    } else {
        body.remove_suffix(std::min<size_t>(1, body.size()));
    }
    const size_t end = body.size();

    std::u16string out(name);
    // Text before a dropped attribute floats behind everything copied after it,
    // so that it is trimmed when nothing but appended attributes follows; the
    // later a piece is met, the earlier it stands in the tail.
    std::vector<std::u16string_view> tail;
    MetNames met;
    size_t pos = std::min(name.size(), end);
    AttrValue cur;

    while (true) {
        size_t p = findAttributeStart(body, pos, end);
        if (p == std::u16string_view::npos) {
            out.append(body.substr(pos));
            break;
        }
        size_t q = p;
        while (q < end && isNameChar(body[q])) ++q;
        std::u16string_view attrName = body.substr(p, q - p);
        met.insert(attrName);
        cur = AttrValue();

        if (!attrs.find(attrName, cur)) {
            // Written in the text but no longer in the list: dropped with its value.
            tail.push_back(body.substr(pos, p - pos));
            pos = skipAttributeValue(body, q, end);
            continue;
        }
        if (cur.type == kAttrBool) {
            if (zv::text::equalsNoCase(cur.value, kTrue))
                out.append(body.substr(pos, q - pos));
            else
                tail.push_back(body.substr(pos, p - pos));
            pos = q;
            continue;
        }

        size_t r = q;
        while (r < end && body[r] != u'=' && !isLetter(body[r])) ++r;
        if (r >= end || body[r] != u'=') {
            // Written bare in the text but now carrying a value: give it its value.
            if (!cur.value.empty()) {
                out.append(body.substr(pos, q - pos));
                out += u"=\"";
                appendQuotedValue(out, cur.value);
                out += u'"';
            } else {
                tail.push_back(body.substr(pos, p - pos));
            }
            pos = q;
            continue;
        }
        size_t s = skipSpaces(body, r + 1, end);
        if (s >= end) {
            // "name=" with nothing after it: written out whole when there is a value.
            if (!cur.value.empty()) {
                out.append(body.substr(pos, r + 1 - pos));
                out += u'"';
                appendQuotedValue(out, cur.value);
                out += u'"';
            }
            pos = end;
            break;
        }
        if (body[s] == u'"') {
            out.append(body.substr(pos, s + 1 - pos));
            appendQuotedValue(out, cur.value);
            out += u'"';
            size_t close = body.find(u'"', s + 1);
            if (close == std::u16string_view::npos || close + 1 >= end) {
                pos = end;
                break;
            }
            pos = close + 1;
            continue;
        }
        size_t ws = s;
        while (ws < end && !isSpace(body[ws])) ++ws;
        std::u16string_view old = body.substr(s, ws - s);
        // Parsing reads an unquoted value up to the ">", so one that ends the tag
        // took the "/" of "/>" in: that value is the one written here.
        const bool unchanged = cur.value == old || (ws == end && ending.size() == 2 &&
                                                    cur.value.size() == old.size() + 1 &&
                                                    std::u16string_view(cur.value).substr(0, old.size()) == old &&
                                                    cur.value.back() == u'/');
        if (unchanged) {
            out.append(body.substr(pos, ws - pos));
        } else if (!cur.value.empty()) {
            out.append(body.substr(pos, s - pos));
            // Right before "/>" an unquoted value would take the "/" in when read again.
            if (!needsQuotes(cur.value) && !(ws == end && ending.size() == 2)) {
                out += cur.value;
            } else {
                out += u'"';
                appendQuotedValue(out, cur.value);
                out += u'"';
            }
        }
        pos = ws;
    }

    for (auto piece = tail.rbegin(); piece != tail.rend(); ++piece) out.append(*piece);
    std::u16string itemName;
    for (size_t i = 0; attrs.at(i, itemName, cur); ++i) {
        if (met.count(itemName) || cur.value.empty() || !isWritableAttrName(itemName)) continue;
        if (cur.type == kAttrBool) {
            if (cur.value != kTrue) continue;
        } else if (cur.type != kAttrText) {
            continue;
        }
        if (!out.empty() && !isSpace(out.back())) out += u' ';
        out += itemName;
        if (cur.type == kAttrText) {
            out += u"=\"";
            appendQuotedValue(out, cur.value);
            out += u'"';
        }
    }
    while (!out.empty() && isSpace(out.back())) out.pop_back();

    std::u16string result;
    result.reserve(out.size() + 3);
    result += u'<';
    result += out;
    result += ending;
    return result;
}

}  // namespace markup
