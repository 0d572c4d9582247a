// Reading language files, escapes and placeholder filling.

#include <gtest/gtest.h>

#include "languagetable.h"
#include "platform/testsupport/testenv.h"

namespace zv::translations::test {

using namespace zv::translations;

namespace {

// Widens each byte to one UTF-16 unit on its own, so it only suits the ASCII digits and letters
// these tests build.
std::u16string u(std::string_view s) { return std::u16string(s.begin(), s.end()); }

TEST(LanguageTable, ReadingRules)
{
    const std::string longText(5000, 'x');
    struct Case {
        const char* what;
        std::string file;
        std::u16string key;
        std::u16string expected;  // u"<missing>" when not found
    } cases[] = {
        {"plain", "A=b\n", u"A", u"b"},
        {"keys without case", "Key=v\n", u"kEY", u"v"},
        {"first of equal keys wins", "k=1\nK=2\n", u"k", u"1"},
        {"split at the first equals sign", "k=a=b\n", u"k", u"a=b"},
        {"blanks belong to key and text", "k = v \n", u"k ", u" v "},
        {"no trimmed key", "k = v \n", u"k", u"<missing>"},
        {"CR LF", "k=v\r\nm=w\r\n", u"k", u"v"},
        {"a lone CR stays", "k=a\rb\n", u"k", u"a\rb"},
        {"no final line end", "k=v", u"k", u"v"},
        {"line without equals sign", "just text\nk=v\n", u"just text", u"<missing>"},
        {"empty text", "k=\n", u"k", u""},
        {"escapes", "k=a\\nb\\tc\\x\n", u"k", u"a\nb\tc\\x"},
        {"escape in a key is not expanded", "a\\nb=v\n", u"a\\nb", u"v"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFk=v\n", u"k", u"v"},
        {"UTF-8 text", "k=gr\xC3\xBC\xC3\x9F\n", u"k", u"gr\u00FC\u00DF"},
        {"Windows-1252 text", "k=gr\xFC\xDF \x80\n", u"k", u"gr\u00FC\u00DF \u20AC"},
        {"non-ASCII key in other case", "\xC3\x84nderung=v\n", u"\u00E4NDERUNG", u"v"},
        // Long lines end nothing: every line is taken, whatever its length.
        {"line after a long line", "long=" + longText + "\nk=v\n", u"k", u"v"},
        {"long line itself", "long=" + longText + "\n", u"long", u(longText)},
    };
    // A fresh table for each row, so an earlier row's keys can never satisfy a later lookup.
    for (const Case& c : cases) {
        LanguageTable t;
        t.loadText(c.file);
        const auto s = t.find(c.key);
        // find gives an optional view; a missing key becomes the marker, so one comparison covers
        // both found and not found.
        EXPECT_EQ(std::u16string(s ? *s : u"<missing>"), c.expected) << c.what;
    }
}

TEST(LanguageTable, InvalidUtf8NeverBreaksOtherLines)
{
    LanguageTable t;
    // The explicit length of 16 keeps the zero byte and everything after it in the input, which a
    // plain C string would cut off.
    t.loadText(std::string("a=1\nb=\xC3\x28\xFF\x00z\nc=3\n", 16));
    ASSERT_TRUE(t.find(u"a"));
    ASSERT_TRUE(t.find(u"b"));
    ASSERT_TRUE(t.find(u"c"));
    EXPECT_EQ(std::u16string(*t.find(u"c")), u"3");
    // The undecodable bytes of b still yield a five-unit text, and the line after them, c, reads
    // normally.
    EXPECT_EQ(t.find(u"b")->size(), 5u);
}

TEST(LanguageTable, LoadFromFile)
{
    zv::test::TempDir dir;
    LanguageTable t;
    // load gives false both for a path that does not exist and for a folder.
    EXPECT_FALSE(t.load(dir / "missing.txt"));
    EXPECT_FALSE(t.load(dir.path()));  // a folder is no language file
    EXPECT_TRUE(t.load(dir.write("English.txt", "k=v\n")));
    EXPECT_EQ(t.size(), 1u);
}

// Every key of a large file is found in any case, and nothing else is.
TEST(LanguageTable, ManyKeys)
{
    std::string file;
    // Builds lines "Key_0=text 0" to "Key_4999=text 4999".
    for (int i = 0; i < 5000; ++i) file += "Key_" + std::to_string(i) + "=text " + std::to_string(i) + "\n";
    LanguageTable t;
    t.loadText(file);
    ASSERT_EQ(t.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        const std::u16string key = u"KEY_" + u(n);
        const auto s = t.find(key);
        ASSERT_TRUE(s) << i;
        EXPECT_EQ(std::u16string(*s), u"text " + u(n));
        // Appending "x" to a real key gives a key that must be absent, so only exact matches are
        // found.
        EXPECT_FALSE(t.find(u"key_" + u(n) + u"x"));
    }
    // One past the last index and the empty key are both absent.
    EXPECT_FALSE(t.find(u"key_5000"));
    EXPECT_FALSE(t.find(u""));
    // A key longer than the usual ones.
    const std::string longKey(300, 'K');
    // A second loadText call; the test checks only that the 300-character key is then found in
    // lower case.
    t.loadText(longKey + "=long\n");
    ASSERT_TRUE(t.find(std::u16string(300, u'k')));
}

TEST(Placeholders, FillInTurn)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> args;
        std::u16string expected;
    } cases[] = {
        {u"%s and %s", {u"a", u"b", u"c"}, u"a and b"},
        {u"%s and %s", {u"%s"}, u"%s and %s"},
        {u"%s and %s", {u"%s", u"x"}, u"x and %s"},  // a placeholder brought in is filled next
        {u"%s and %s", {}, u"%s and %s"},
        {u"%s.", {u""}, u"."},
        {u"none", {u"a"}, u"none"},
        {u"100%% %s", {u"x"}, u"100%% x"},
        {u"%S %s", {u"x"}, u"%S x"},
    };
    // The rows show each %s taking the next argument in turn: with {"%s", "x"}, the first %s
    // becomes "%s", which the next fill turns into "x", giving "x and %s". Spare arguments are
    // ignored, missing ones leave %s, and "%%" and "%S" are not placeholders.
    for (const Case& c : cases) EXPECT_EQ(fillPlaceholders(c.text, c.args), c.expected);
}

TEST(Escapes, LineFeedThenTab)
{
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"a\\nb", u"a\nb"},    {u"a\\tb", u"a\tb"}, {u"\\\\n", u"\\\n"},  {u"\\", u"\\"},
        {u"\\r\\x", u"\\r\\x"}, {u"", u""},          {u"\\n\\t", u"\n\t"},
    };
    // Only \n and \t are expanded: in "\\\\n" the first backslash stays and the second one with n
    // becomes a line feed; a lone backslash, \r and \x stay as written.
    for (const Case& c : cases) EXPECT_EQ(expandEscapes(c.in), c.out);
}

}  // namespace

}  // namespace zv::translations::test
