/*
 * Checks regenerateTag on one start tag. The tag must rebuild character for character when nothing
 * is edited, and edits made through a PlainAttrList must land as intended. checkTagInvariants cuts
 * the first start tag and parses it. For each of at most 64 attributes it tries every listed
 * value, sets and clears the attribute as a flag, and removes it; it also adds four new
 * attributes. Each rebuilt tag must keep its name, end at its last character, keep or lack a
 * closing slash as before, read back with the expected attributes, and rebuild unchanged once
 * more. The first broken rule is returned as text, and an empty string means all held.
 */
#include "taginvariants.h"

#include "charclass.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "tagscan.h"

namespace zv::markup::test {

namespace {

struct Attr {
    std::u16string name;
    std::u16string value;
    int32_t type = kAttrText;
    bool operator==(const Attr&) const = default;
};

// nameLength tells the parser where the tag's name ends and its attributes begin.
std::vector<Attr> readAttrs(std::u16string_view text, size_t nameLength)
{
    std::vector<AttrSpan> spans;
    parseAttributes(text, nameLength, spans);
    std::vector<Attr> out;
    for (const AttrSpan& s : spans) out.push_back({std::u16string(s.name), std::u16string(s.value), s.type});
    return out;
}

std::string describe(const std::vector<Attr>& attrs)
{
    std::string out;
    for (const Attr& a : attrs) {
        out += out.empty() ? "" : " | ";
        // "!" marks a flag and "=" a text value, as in "id=v | nowrap!true".
        out += u8(a.name) + (a.type == kAttrBool ? "!" : "=") + u8(a.value);
    }
    return out;
}

// Expected values are given in their written, quoted form, because that is what readAttrs reports
// and compares against.
std::u16string escaped(std::u16string_view v)
{
    std::u16string s;
    appendQuotedValue(s, v);
    return s;
}

// Looks at the next-to-last character: "<br/>" closes itself, "<br>" does not.
bool closesItself(std::u16string_view t) { return t.size() >= 2 && t[t.size() - 2] == u'/'; }

// Values an edit writes: blanks, quotes, ">", slashes, "=", non-ASCII and nothing.
constexpr std::u16string_view kValues[] = {
    u"v", u"a b", u"x\"y", u"p>q", u"/", u"e/", u"=", u"'z", u"\u00e9\u4e2d\U0001F600", u""};
// Each attribute makes thirteen rebuilds: ten values, two flags and one removal.
constexpr size_t kMaxEdited = 64;

struct Edit {
    std::string what;
    PlainAttrList list;
    std::vector<Attr> expected;
    // A second acceptable reading: an emptied value may go with its attribute.
    std::optional<std::vector<Attr>> orElse;
};

}  // namespace

PlainAttrList PlainAttrList::parsed(std::u16string_view text, std::u16string_view name)
{
    std::vector<AttrSpan> spans;
    parseAttributes(text, name.size(), spans);
    PlainAttrList l;
    for (const AttrSpan& s : spans) l.items.push_back({std::u16string(s.name), std::u16string(s.value), s.type});
    return l;
}

PlainAttrList::Item* PlainAttrList::get(std::u16string_view name)
{
    for (Item& i : items)
        if (i.isAttr && zv::text::equalsNoCase(i.name, name)) return &i;
    return nullptr;
}

bool PlainAttrList::item(size_t index, std::u16string& name, AttrValue& out)
{
    if (index >= items.size() || !items[index].isAttr) return false;
    name = items[index].name;
    // A missing value is handed out as empty text.
    out.value = items[index].value.value_or(u"");
    out.type = items[index].type;
    return true;
}

std::string checkTagInvariants(std::u16string_view text)
{
    std::optional<CutTag> cut = cutStartTag(text);
    // Text with no start tag has nothing to check.
    if (!cut) return {};
    const std::u16string_view tag = cut->startTag;
    const std::u16string_view name = cut->name;
    const PlainAttrList original = PlainAttrList::parsed(tag, name);
    {
        PlainAttrList list = original;
        std::u16string again = regenerateTag(tag, name, list);
        if (again != tag) return "rebuilt unedited: " + u8(tag) + " -> " + u8(again);
    }
    // A tag without a name gets only the unedited rebuild check.
    if (name.empty()) return {};

    const std::vector<Attr> before = readAttrs(tag, name.size());
    std::vector<Edit> edits;
    auto without = [&](size_t i) {
        std::vector<Attr> l = before;
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
        return l;
    };
    for (size_t i = 0; i < before.size() && i < kMaxEdited; ++i) {
        const std::string at = " of " + u8(before[i].name) + " (#" + std::to_string(i) + ")";
        for (std::u16string_view v : kValues) {
            Edit e{"value \"" + u8(v) + "\"" + at, original, before, {}};
            e.list.items[i].value = std::u16string(v);
            e.list.items[i].type = kAttrText;
            e.expected[i] = {before[i].name, escaped(v), kAttrText};
            if (v.empty()) e.orElse = without(i);
            edits.push_back(std::move(e));
        }
        for (bool on : {true, false}) {
            // A cleared flag is expected to drop the attribute, and a set flag to read back with
            // the value "true".
            Edit e{std::string("flag ") + (on ? "set" : "cleared") + at, original, on ? before : without(i), {}};
            e.list.items[i].value = on ? u"true" : u"false";
            e.list.items[i].type = kAttrBool;
            if (on) e.expected[i] = {before[i].name, u"true", kAttrBool};
            edits.push_back(std::move(e));
        }
        Edit removed{"removed" + at, original, without(i), {}};
        removed.list.items.erase(removed.list.items.begin() + static_cast<std::ptrdiff_t>(i));
        edits.push_back(std::move(removed));
    }
    struct Added {
        std::u16string_view name, value;
        int32_t type;
    };
    // The added names cover a data name with a value full of quotes and a slash, non-ASCII
    // letters, a single letter, and a flag.
    for (Added a : {Added{u"data-new", u"a b\"c/", kAttrText}, Added{u"\u00e9t\u00e9", u"e/", kAttrText},
                    Added{u"x", u"/", kAttrText}, Added{u"nowrap", u"true", kAttrBool}}) {
        Edit e{"added " + u8(a.name), original, before, {}};
        e.list.items.push_back({std::u16string(a.name), std::u16string(a.value), a.type});
        e.expected.push_back(
            {std::u16string(a.name), a.type == kAttrBool ? std::u16string(a.value) : escaped(a.value), a.type});
        edits.push_back(std::move(e));
    }

    for (Edit& e : edits) {
        const std::u16string rebuilt = regenerateTag(tag, name, e.list);
        const std::string where = e.what + " in " + u8(tag) + " -> " + u8(rebuilt);
        // The rebuilt tag must start with "<" and the same name, followed by no letter, so "<b"
        // turning into "<bx" is caught.
        if (rebuilt.size() < name.size() + 2 || rebuilt[0] != u'<' || rebuilt.substr(1, name.size()) != name ||
            isLetter(rebuilt[name.size() + 1]))
            return "the tag's name changed: " + where;
        // Closing from just after the name must land on the last character. A ">" that leaks out
        // of a value would end the tag early.
        if (findTagClose(rebuilt, name.size() + 1) != rebuilt.size() - 1) return "the tag ends elsewhere: " + where;
        if (closesItself(rebuilt) != closesItself(tag)) return "closing itself changed: " + where;
        const std::vector<Attr> after = readAttrs(rebuilt, name.size());
        if (after != e.expected && after != e.orElse)
            return "attributes changed: " + where + "\n  read     " + describe(after) + "\n  expected " +
                   describe(e.expected);
        PlainAttrList reread = PlainAttrList::parsed(rebuilt, name);
        // The edited tag, parsed again and rebuilt without change, must come back identical.
        if (std::u16string again = regenerateTag(rebuilt, name, reread); again != rebuilt)
            return "rebuilt unedited after the edit: " + where + " -> " + u8(again);
    }
    return {};
}

}  // namespace zv::markup::test
