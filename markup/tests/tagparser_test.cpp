// The start-tag parser and the regeneration of an edited tag, as plain functions.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "charclass.h"
#include "platform/testsupport/testenv.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "tagparser.h"
#include "taginvariants.h"

namespace zv::markup::test {

using markup::AttrSpan;
using markup::kAttrBool;
using markup::kAttrText;

namespace {

// "name=value" for text attributes, "name!" for booleans, joined by "|".
std::string describe(const std::vector<AttrSpan>& attrs)
{
    std::string out;
    for (const auto& a : attrs) {
        if (!out.empty()) out += '|';
        out += u8(a.name);
        // A flag is shown as "name!", a text attribute as "name=value".
        out += a.type == kAttrBool ? "!" : "=" + u8(a.value);
        // A flag whose value is not exactly "true" also shows "?value", so a parse that gives a
        // flag some other value cannot pass as a plain "checked!".
        if (a.type == kAttrBool && a.value != u"true") out += "?" + u8(a.value);
    }
    return out;
}

// `what` labels a failure; `expected` is the describe() string of the attributes, so "title='x|y!"
// says single quotes split into a text attribute "title" with value "'x" and a flag "y".
struct ParseCase {
    const char* what;
    std::u16string text;
    std::u16string name;
    const char* expected;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, FindsTheAttributes)
{
    const ParseCase& c = GetParam();
    std::vector<AttrSpan> attrs;
    // The parser gets only the length of the tag name. The cases show that a zero length, or one
    // longer than the tag, yields no attributes.
    markup::parseAttributes(c.text, c.name.size(), attrs);
    EXPECT_EQ(describe(attrs), c.expected) << c.what << ": " << u8(c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tags, ParseTest,
    ::testing::Values(
        ParseCase{"input with quoted, unquoted and bare", u"<input type=\"checkbox\" value=yes checked>", u"input",
                  "type=checkbox|value=yes|checked!"},
        ParseCase{"quoted value keeps blanks and >", u"<a title=\"x > y z\" href=b>", u"a", "title=x > y z|href=b"},
        ParseCase{"single quotes have no meaning", u"<a title='x y'>", u"a", "title='x|y!"},
        ParseCase{"no name, no attributes", u"<input type=\"x\">", u"", ""},
        ParseCase{"empty text", u"", u"a", ""},
        ParseCase{"upper-case names kept as written", u"<IMG SRC=\"a.png\" ALT=x>", u"IMG", "SRC=a.png|ALT=x"},
        ParseCase{"blanks around the equals sign", u"<a x = \"1\" y= 2 z =3>", u"a", "x=1|y=2|z=3"},
        ParseCase{"unclosed quote runs to the end", u"<a title=\"abc>", u"a", "title=abc"},
        ParseCase{"self-closing tag", u"<img src=\"a\"/>", u"img", "src=a"},
        ParseCase{"bare attribute before />", u"<input checked/>", u"input", "checked!"},
        ParseCase{"unquoted value before /> keeps the slash", u"<a href=x/>", u"a", "href=x/"},
        ParseCase{"an attribute needs white space before it", u"<a x=\"1\"y=\"2\">", u"a", "x=1"},
        ParseCase{"names start with a letter", u"<a 1x=2 _y=3 z=4>", u"a", "z=4"},
        ParseCase{"name characters", u"<a data-x_1=\"v\">", u"a", "data-x_1=v"},
        ParseCase{"Unicode letters", u"<p donn\u00e9es=\"1\" \u0438\u043c\u044f=2>", u"p",
                  "donn\xc3\xa9" "es=1|\xd0\xb8\xd0\xbc\xd1\x8f=2"},
        ParseCase{"empty values", u"<a x=\"\" y=>", u"a", "x=|y="},
        ParseCase{"new lines and tabs are white space", u"<a\n\tx=\"1\"\r\ny>", u"a", "x=1|y!"},
        ParseCase{"a name longer than the tag", u"<a>", u"abcdef", ""},
        ParseCase{"only the first quote after = opens a value", u"<a x=b\"c d\">", u"a", "x=b\"c|d!"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

using TestList = markup::test::PlainAttrList;

// RemoveAt reads its index from `type`. AddNonObject appends an item whose isAttr is false, with
// no name or value.
struct Edit {
    enum Kind { SetValue, SetType, Remove, RemoveAt, Add, AddBool, Clear, AddNonObject } kind;
    std::u16string name = {};
    std::u16string value = {};
    int32_t type = kAttrText;
};

// `edits` are applied in order to the list parsed from `text`, and `expected` is the whole rebuilt
// tag.
struct RegenCase {
    const char* what;
    std::u16string text;
    std::u16string name;
    std::vector<Edit> edits;
    std::u16string expected;
};

class RegenerateTest : public ::testing::TestWithParam<RegenCase> {};

TEST_P(RegenerateTest, RebuildsTheText)
{
    const RegenCase& c = GetParam();
    // The list starts exactly as parsing gives it, so with no edits regenerateTag must return
    // `text` unchanged.
    TestList list = TestList::parsed(c.text, c.name);
    for (const Edit& e : c.edits) {
        switch (e.kind) {
        // get matches the first name without regard to case and answers null when none matches.
        // Each SetValue or SetType must therefore name an attribute the parse produced.
        case Edit::SetValue: list.get(e.name)->value = e.value; break;
        case Edit::SetType: list.get(e.name)->type = e.type; break;
        // Remove compares names exactly, unlike get, and drops every item with that name.
        case Edit::Remove: std::erase_if(list.items, [&](auto& i) { return i.name == e.name; }); break;
        // Erasing by position lets the duplicate-name cases remove the first "x" and keep the
        // second. With {RemoveAt, "", "", 0}, "<a x=\"1\" x=\"2\">" becomes "<a x=\"2\">".
        case Edit::RemoveAt: list.items.erase(list.items.begin() + e.type); break;
        case Edit::Add: list.items.push_back({e.name, e.value, kAttrText}); break;
        case Edit::AddBool: list.items.push_back({e.name, e.value, kAttrBool}); break;
        case Edit::Clear: list.items.clear(); break;
        // Appending stops at this item. In the "appending stops" case, "a" is written but "b",
        // which comes after it, is not.
        case Edit::AddNonObject: list.items.push_back({u"", std::nullopt, 0, false}); break;
        }
    }
    // Both sides are turned into UTF-8 before the comparison.
    EXPECT_EQ(u8(markup::regenerateTag(c.text, c.name, list)), u8(c.expected)) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tags, RegenerateTest,
    ::testing::Values(
        RegenCase{"unchanged keeps the text", u"<a href=\"x\"  title=t  checked>", u"a", {},
                  u"<a href=\"x\"  title=t  checked>"},
        RegenCase{"white space before the ending stays", u"<a href=\"x\"  >", u"a", {}, u"<a href=\"x\"  >"},
        RegenCase{"a blank before /> stays, so the value does not take the slash", u"<input value=e />", u"input", {},
                  u"<input value=e />"},
        RegenCase{"an empty unquoted value stays", u"<s b=>", u"s", {}, u"<s b=>"},
        RegenCase{"appending after a value that took the slash keeps both", u"<w s=r/>", u"w",
                  {{Edit::Add, u"t", u"1"}}, u"<w s=r/ t=\"1\"/>"},
        RegenCase{"text glued to a removed attribute goes with it", u"<a t=0 x=\"1\";>", u"a", {{Edit::Remove, u"x"}},
                  u"<a t=0>"},
        RegenCase{"text before a removed attribute stays where it was", u"<a y=\"2\"; x=1 t=0>", u"a",
                  {{Edit::Remove, u"x"}}, u"<a y=\"2\"; t=0>"},
        RegenCase{"removing a stray quote leaves one, so the tag still ends at its >", u"<a x=a\"b y=c\">", u"a",
                  {{Edit::Remove, u"x"}}, u"<a \" y=c\">"},
        RegenCase{"a text attribute turned flag (false) goes whole", u"<a x=1 y=2>", u"a",
                  {{Edit::SetType, u"x", u"", kAttrBool}, {Edit::SetValue, u"x", u"false"}}, u"<a y=2>"},
        RegenCase{"a text attribute turned flag (true) loses its value", u"<a x=\"1\" y=2>", u"a",
                  {{Edit::SetType, u"x", u"", kAttrBool}, {Edit::SetValue, u"x", u"true"}}, u"<a x y=2>"},
        RegenCase{"no name: text unchanged", u"<a href=\"x\"  >", u"", {}, u"<a href=\"x\"  >"},
        RegenCase{"quoted value rewritten between its quotes", u"<a href = \"x\" title=\"t\">", u"a",
                  {{Edit::SetValue, u"href", u"y z"}}, u"<a href = \"y z\" title=\"t\">"},
        RegenCase{"unquoted value emptied drops the attribute", u"<a x=1 y=2>", u"a", {{Edit::SetValue, u"x", u""}},
                  u"<a y=2>"},
        RegenCase{"unquoted value changed", u"<a x=1 y=2>", u"a", {{Edit::SetValue, u"y", u"3"}}, u"<a x=1 y=3>"},
        RegenCase{"boolean set to false is dropped", u"<input checked value=1>", u"input",
                  {{Edit::SetValue, u"checked", u"false"}}, u"<input value=1>"},
        RegenCase{"last boolean set to false", u"<input value=1 checked>", u"input",
                  {{Edit::SetValue, u"checked", u"false"}}, u"<input value=1>"},
        RegenCase{"boolean value compared without case", u"<input checked>", u"input",
                  {{Edit::SetValue, u"checked", u"TRUE"}}, u"<input checked>"},
        RegenCase{"added attribute goes before />", u"<img src=\"a\"/>", u"img", {{Edit::Add, u"alt", u"b"}},
                  u"<img src=\"a\" alt=\"b\"/>"},
        RegenCase{"added attribute goes before >", u"<img src=\"a\" >", u"img", {{Edit::Add, u"alt", u"b"}},
                  u"<img src=\"a\" alt=\"b\" >"},
        RegenCase{"added attribute goes before a blank and />", u"<br\n/>", u"br", {{Edit::Add, u"id", u"b"}},
                  u"<br id=\"b\"\n/>"},
        RegenCase{"added empty attribute is not written", u"<img src=\"a\">", u"img", {{Edit::Add, u"alt", u""}},
                  u"<img src=\"a\">"},
        RegenCase{"added boolean written bare when exactly true", u"<option>", u"option",
                  {{Edit::AddBool, u"selected", u"true"}, {Edit::AddBool, u"disabled", u"True"}},
                  u"<option selected>"},
        RegenCase{"appending stops at an item that is no attribute", u"<p>", u"p",
                  {{Edit::Add, u"a", u"1"}, {Edit::AddNonObject}, {Edit::Add, u"b", u"2"}}, u"<p a=\"1\">"},
        RegenCase{"names compare without case", u"<A HREF=\"x\">", u"A", {{Edit::SetValue, u"href", u"y"}},
                  u"<A HREF=\"y\">"},
        RegenCase{"a quote in an edited value cannot end the value", u"<a title=\"t\">", u"a",
                  {{Edit::SetValue, u"title", u"x\" onclick=\"evil()"}},
                  u"<a title=\"x&quot; onclick=&quot;evil()\">"},
        RegenCase{"an edited unquoted value with blanks is quoted", u"<a x=1>", u"a",
                  {{Edit::SetValue, u"x", u"a b onclick=go"}}, u"<a x=\"a b onclick=go\">"},
        RegenCase{"an edited unquoted value with a quote is quoted and escaped", u"<a x=1>", u"a",
                  {{Edit::SetValue, u"x", u"a\"b"}}, u"<a x=\"a&quot;b\">"},
        RegenCase{"an unedited unquoted value stays as written", u"<a x=a\"b>", u"a", {}, u"<a x=a\"b>"},
        RegenCase{"an unedited unquoted value before />", u"<img src=a.png/>", u"img", {}, u"<img src=a.png/>"},
        RegenCase{"an edited unquoted value before /> is quoted", u"<img src=a.png/>", u"img",
                  {{Edit::SetValue, u"src", u"b.png"}}, u"<img src=\"b.png\"/>"},
        RegenCase{"an edited unquoted value elsewhere stays unquoted", u"<img src=a.png alt=x/>", u"img",
                  {{Edit::SetValue, u"src", u"b.png"}}, u"<img src=b.png alt=x/>"},
        RegenCase{"an added value is escaped", u"<a>", u"a", {{Edit::Add, u"title", u"\"><script>"}},
                  u"<a title=\"&quot;><script>\">"},
        RegenCase{"an added attribute whose name would break the tag is not written", u"<a>", u"a",
                  {{Edit::Add, u"x onclick", u"1"}, {Edit::Add, u"y\"", u"1"}, {Edit::Add, u"ok", u"1"}},
                  u"<a ok=\"1\">"},
        RegenCase{"an attribute removed from the list is dropped", u"<a x=\"1\" y=\"2\" z>", u"a",
                  {{Edit::Remove, u"y"}}, u"<a x=\"1\" z>"},
        RegenCase{"a removed unquoted attribute is dropped with its value", u"<a x=1 y=2 z=3>", u"a",
                  {{Edit::Remove, u"y"}}, u"<a x=1 z=3>"},
        RegenCase{"a cleared list drops every attribute", u"<a x=\"1\" y checked=z>", u"a", {{Edit::Clear}}, u"<a>"},
        RegenCase{"a bare attribute given a value is written with it", u"<td nowrap>", u"td",
                  {{Edit::SetType, u"nowrap", u"", kAttrText}, {Edit::SetValue, u"nowrap", u"x"}},
                  u"<td nowrap=\"x\">"},
        RegenCase{"a dangling equals sign gets its value", u"<a x=>", u"a", {{Edit::SetValue, u"x", u"5"}},
                  u"<a x=\"5\">"},
        RegenCase{"an unclosed quote is kept as it was", u"<a title=\"abc>", u"a", {}, u"<a title=\"abc>"},
        RegenCase{"other types are written like text where they stand", u"<a x=\"1\">", u"a",
                  {{Edit::SetType, u"x", u"", 7}}, u"<a x=\"1\">"},
        RegenCase{"other types are not appended", u"<a>", u"a",
                  {{Edit::Add, u"x", u"1"}, {Edit::SetType, u"x", u"", 7}}, u"<a>"},
        RegenCase{"the second of a name written twice is the second item", u"<a x=\"1\" x=\"2\">", u"a", {},
                  u"<a x=\"1\" x=\"2\">"},
        RegenCase{"removing the first of two leaves the second's value", u"<a x=\"1\" x=\"2\">", u"a",
                  {{Edit::RemoveAt, u"", u"", 0}}, u"<a x=\"2\">"},
        RegenCase{"text that is no attribute is copied", u"<a x=\"1\" \"junk\" =y>", u"a", {},
                  u"<a x=\"1\" \"junk\" =y>"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

TEST(CharClassTest, ClassifiesUnicode)
{
    // Covers ASCII, accented Latin, Cyrillic and CJK letters; a non-ASCII decimal digit; the
    // no-break and ideographic spaces; and, in no class, the underscore, the multiplication sign
    // and a lone high surrogate.
    struct Case {
        char16_t c;
        bool letter, digit, space;
    };
    for (Case k :
         {Case{u'a', true, false, false}, Case{u'Z', true, false, false}, Case{u'5', false, true, false},
          Case{u' ', false, false, true}, Case{u'\t', false, false, true}, Case{u'_', false, false, false},
          Case{u'\u00e9', true, false, false}, Case{u'\u0416', true, false, false}, Case{u'\u4e2d', true, false, false},
          Case{u'\u0663', false, true, false}, Case{u'\u00a0', false, false, true}, Case{u'\u3000', false, false, true},
          Case{u'\u00d7', false, false, false}, Case{u'\xd800', false, false, false}}) {
        // The code unit is printed as an integer, so a failing non-ASCII case shows which
        // character it was.
        EXPECT_EQ(markup::isLetter(k.c), k.letter) << int(k.c);
        EXPECT_EQ(markup::isDigit(k.c), k.digit) << int(k.c);
        EXPECT_EQ(markup::isSpace(k.c), k.space) << int(k.c);
    }
}

// Random tags with hostile quoting, slashes, empty values and non-ASCII text
// keep what was not edited (fixed seeds, so a failure repeats).
TEST(TagInvariantsTest, HoldForRandomTags)
{
    // Fragments are picked freely: names in both cases, non-ASCII letters, a character outside the
    // BMP (two UTF-16 units), equals signs, lone and paired quotes, ASCII and non-ASCII blanks,
    // slashes, ">", "<", an entity and ready-made attributes, so random joins produce broken and
    // ambiguous quoting.
    static const std::u16string_view pieces[] = {u"a",
                                                 u"A",
                                                 u"B",
                                                 u"data-x",
                                                 u"x1",
                                                 u"\u00e9t\u00e9",
                                                 u"\u0438\u043c\u044f",
                                                 u"\U0001F600",
                                                 u"=",
                                                 u"= ",
                                                 u"\"",
                                                 u"\"\"",
                                                 u"'",
                                                 u" ",
                                                 u" ",
                                                 u"  ",
                                                 u"\t",
                                                 u"\r\n",
                                                 u"/",
                                                 u" /",
                                                 u"=\"",
                                                 u"v",
                                                 u"1",
                                                 u";",
                                                 u">",
                                                 u"<",
                                                 u"&quot;",
                                                 u"\"x y\"",
                                                 u"\"a>b\"",
                                                 u"\u00a0",
                                                 u"\u3000",
                                                 u"x=",
                                                 u" x=\"\"",
                                                 u"\"/"};
    // Uniform over 0 to n-1, so n must be at least 1.
    auto pick = [](std::mt19937& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    for (unsigned seed : {1u, 2u, 3u, 26u}) {
        std::mt19937 rng(seed);
        for (int round = 0; round < 1500; ++round) {
            // Rounds 0, 3, 6, … use the upper-case name "<INPUT", and rounds divisible by 4 end
            // with "/>", so both name case and self-closing tags are exercised.
            std::u16string text = round % 3 ? u"<a" : u"<INPUT";
            // From 0 to 23 fragments; zero gives a tag with no attributes at all.
            const size_t n = pick(rng, 24);
            for (size_t i = 0; i < n; ++i) text += pieces[pick(rng, std::size(pieces))];
            text += round % 4 ? u">" : u"/>";
            // The whole text is passed in. The check cuts the tag at the first ">" outside double
            // quotes itself, so a ">" fragment may end the tag before the appended ending.
            const std::string failed = markup::test::checkTagInvariants(text);
            ASSERT_EQ(failed, "") << "seed " << seed << ", tag " << ::testing::PrintToString(u8(text));
        }
    }
}

// A tag of many attributes, a few names over and over: removing one of them
// drops that one, and the rest stays as written.
TEST(TagInvariantsTest, AHugeTagLosesOnlyTheRemovedAttribute)
{
    // Builds 20000 attributes whose names cycle through "aa", "ab", "ac" (i % 3) and whose values
    // are the digit i % 10, leaving out index `skipped`. For i = 10000 that is ab="0", and tag(-1)
    // leaves nothing out.
    auto tag = [](int skipped) {
        std::u16string text = u"<div";
        for (int i = 0; i < 20000; ++i) {
            if (i == skipped) continue;
            text += u" a" + std::u16string(1, char16_t(u'a' + i % 3)) + u"=\"";
            text += std::u16string(1, char16_t(u'0' + i % 10)) + u"\"";
        }
        return text + u">";
    };
    const std::u16string text = tag(-1);
    // The first, a middle and the last attribute. Because every name repeats thousands of times,
    // the output can only match if the rebuilt text drops the attribute at that position, not just
    // the first one with its name.
    for (int removed : {0, 10000, 19999}) {
        TestList list = TestList::parsed(text, u"div");
        list.items.erase(list.items.begin() + removed);
        EXPECT_EQ(markup::regenerateTag(text, u"div", list), tag(removed)) << removed;
    }
}

// Every start tag of the shipped components' files and of the Demo's pages.
TEST(TagInvariantsTest, HoldForTheShippedPages)
{
    namespace fs = std::filesystem;
    size_t tags = 0;
    for (const char* folder : {"components", "examples"}) {
        for (const auto& entry : fs::recursive_directory_iterator(zv::test::sourceDir() / folder)) {
            // Folders and .png files are skipped; every other file is read as UTF-8 and checked as
            // UTF-16.
            if (!entry.is_regular_file() || entry.path().extension() == ".png") continue;
            const std::u16string text = zv::text::utf8ToUtf16(zv::test::readFile(entry.path()));
            // Each "<" followed by a letter starts a tag to check, so closing tags, comments and
            // stray "<" are skipped. The text from that point to the end is passed, and the check
            // itself cuts the tag.
            for (size_t lt = text.find(u'<'); lt != std::u16string::npos; lt = text.find(u'<', lt + 1)) {
                // Tests lt + 1 against the size first, so a "<" as the last character is never
                // followed past the end.
                if (lt + 1 >= text.size() || !markup::isLetter(text[lt + 1])) continue;
                ++tags;
                const std::string failed = markup::test::checkTagInvariants(std::u16string_view(text).substr(lt));
                EXPECT_EQ(failed, "") << entry.path();
            }
        }
    }
    // Requires more than 1000 tags, so a wrong source folder or empty folders fail instead of
    // passing with nothing checked.
    EXPECT_GT(tags, 1000u);
}

}  // namespace

}  // namespace zv::markup::test
