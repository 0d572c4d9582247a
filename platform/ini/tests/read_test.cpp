/*
 * Checks the profile readers against one file written three ways: LF, CR LF, and CR LF with a BOM.
 * The checks run through a value-parameterized fixture. Further single tests cover a missing file,
 * UTF-8 cuts, junk bytes, change detection and the C++ layer. The get helper fills the buffer with
 * '#' so that a write past size shows up.
 */
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "platform/ini/ini.h"
#include "platform/testsupport/testenv.h"

namespace {

// One file with every rule the readers follow; written with LF, CR LF and a BOM.
const char* const kProfile[] = {
    "; a comment = not a key",
    "top=before any section",
    "[General]",
    "Name = Value with blanks   ",
    "Quoted=\"  spaced  \"",
    "Single='x'",
    "Mismatched=\"abc'",
    "OnlyQuote=\"",
    "Empty=",
    "NoEquals line",
    "  ; indented comment",
    "dup=first",
    "DUP=second",
    "Number=  42abc",
    "Neg=-17",
    "Plus=+5",
    "NotNum=abc",
    "QuotedNum=\"12\"",
    "Key with blanks = v",
    "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87=cyrillic",  // Ключ
    "",
    "[ Other ]",
    "Key=1",
    "[general]",
    "Late=from the second General",
    "dup=third",
};

std::string profileText(const char* eol, bool bom)
{
    // Every line, the last included, ends with eol.
    std::string s = bom ? "\xEF\xBB\xBF" : "";
    for (const char* line : kProfile) s += std::string(line) + eol;
    return s;
}

struct Encoding {
    const char* name;
    const char* eol;
    bool bom;
};

class ProfileRead : public ::testing::TestWithParam<Encoding> {
protected:
    void SetUp() override { file = dir.write("profile.ini", profileText(GetParam().eol, GetParam().bom)).string(); }
    zv::test::TempDir dir;
    std::string file;
};

std::string get(const char* section, const char* key, const char* def, DWORD size, const std::string& file,
                DWORD* result)
{
    // Four spare bytes of '#' follow the buffer, and buf[size] must still hold '#' afterwards. The
    // returned string is built from the count, so what lies after it is not compared.
    std::vector<char> buf(size + 4, '#');
    *result = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    EXPECT_EQ(buf[size], '#') << "wrote past the buffer";
    return std::string(buf.data(), *result);
}

struct ValueCase {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    const char* expected;
};

// Worked cuts: "Value with blanks" in 6 bytes gives "Value" and count 5 (size-1); in 1 byte it
// gives "" and 0. "long default" in 5 bytes gives "long". "top" comes before any section, so
// General lacks it. The default "  default  " is trimmed, and a null default gives "".
const ValueCase kValueCases[] = {
    {"General", "Name", "d", 260, "Value with blanks"},
    {"GENERAL", "name", "d", 260, "Value with blanks"},
    {"General", "Quoted", "d", 260, "  spaced  "},
    {"General", "Single", "d", 260, "x"},
    {"General", "Mismatched", "d", 260, "\"abc'"},
    {"General", "OnlyQuote", "d", 260, "\""},
    {"General", "Empty", "d", 260, ""},
    {"General", "NoEquals line", "d", 260, "d"},
    {"General", "; indented comment", "d", 260, "d"},
    {"General", "dup", "d", 260, "first"},
    {"General", "Key with blanks", "d", 260, "v"},
    {"General", "\xD0\xBA\xD0\x9B\xD0\xAE\xD0\xA7", "d", 260, "cyrillic"},  // кЛЮЧ
    {"General", "Late", "d", 260, "from the second General"},
    {"Other", "key", "d", 260, "1"},
    {"Missing", "Key", "  default  ", 260, "default"},
    {"General", "Missing", nullptr, 260, ""},
    {"General", "top", "d", 260, "d"},
    {"General", "Name", "d", 6, "Value"},  // cut to size-1
    {"General", "Name", "d", 1, ""},
    {"Missing", "Key", "long default", 5, "long"},
};

TEST_P(ProfileRead, Values)
{
    for (const auto& c : kValueCases) {
        DWORD n = 0;
        std::string value = get(c.section, c.key, c.def, c.size, file, &n);
        EXPECT_EQ(value, c.expected) << c.section << "/" << c.key << " size " << c.size;
        // The count never reaches size, so there is always room for the NUL.
        EXPECT_LE(n, c.size - 1);
    }
}

TEST_P(ProfileRead, Integers)
{
    // "  42abc" gives 42 because digits stop at 'a'. "\"12\"" loses its quotes first. -17 comes
    // back as its UINT bit pattern. An empty value gives the default 7, while "abc" gives 0.
    const std::tuple<const char*, INT, UINT> cases[] = {
        {"Number", 7, 42u},    {"Neg", 7, static_cast<UINT>(-17)},
        {"Plus", 7, 5u},       {"NotNum", 7, 0u},
        {"QuotedNum", 7, 12u}, {"Empty", 7, 7u},
        {"Missing", 7, 7u},    {"Missing", -3, static_cast<UINT>(-3)},
    };
    for (auto [key, def, expected] : cases) EXPECT_EQ(GetPrivateProfileInt("General", key, def, file), expected) << key;
}

std::vector<std::string> splitList(const char* buf, DWORD n)
{
    std::vector<std::string> out;
    // The loop walks n bytes of NUL-terminated strings and steps past each string's NUL.
    for (DWORD i = 0; i < n;) {
        std::string s(buf + i);
        out.push_back(s);
        i += static_cast<DWORD>(s.size()) + 1;
    }
    return out;
}

TEST_P(ProfileRead, Lists)
{
    char buf[2000];
    DWORD n = GetPrivateProfileSectionNames(buf, sizeof buf, file);
    EXPECT_EQ(splitList(buf, n), (std::vector<std::string>{"General", "Other"}));
    // The count leaves out the final NUL, which lies at buf[n]. The two General sections count as
    // one, and " Other " is trimmed.
    EXPECT_EQ(buf[n], '\0');

    n = GetPrivateProfileString("general", nullptr, "ignored", buf, sizeof buf, file);
    // Keys come from both General sections. "DUP" and the second "dup" are listed once, under the
    // first spelling, and "NoEquals line" is not a key.
    EXPECT_EQ(splitList(buf, n),
              (std::vector<std::string>{"Name", "Quoted", "Single", "Mismatched", "OnlyQuote", "Empty", "dup", "Number",
                                        "Neg", "Plus", "NotNum", "QuotedNum", "Key with blanks",
                                        "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87", "Late"}));

    n = GetPrivateProfileSection("Other", buf, sizeof buf, file);
    EXPECT_EQ(splitList(buf, n), (std::vector<std::string>{"Key=1"}));
    n = GetPrivateProfileSection("GENERAL", buf, sizeof buf, file);
    auto lines = splitList(buf, n);
    // 16 lines come from the first General, since the comment and the blank line are dropped, and
    // 2 come from the second. Unlike the key list, duplicates and the line without "=" stay.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Name=Value with blanks");
    EXPECT_EQ(lines[1], "Quoted=\"  spaced  \"");
    EXPECT_EQ(lines[6], "NoEquals line");  // kept as it stands
    EXPECT_EQ(lines[14], "Key with blanks=v");
    EXPECT_EQ(lines[17], "dup=third");

    n = GetPrivateProfileSection("Missing", buf, sizeof buf, file);
    // A missing section is an empty list: a count of 0 and two NULs.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
}

TEST_P(ProfileRead, ListsCutToSizeMinusTwo)
{
    // "General\0Other\0\0" needs 15 bytes.
    for (DWORD size : {15u, 14u, 10u, 3u, 2u}) {
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileSectionNames(buf.data(), size, file);
        EXPECT_EQ(buf[size], '#');
        if (size >= 15) {
            EXPECT_EQ(n, 14u);
        } else {
            EXPECT_EQ(n, size - 2) << size;
            EXPECT_EQ(buf[size - 2], '\0');
            EXPECT_EQ(buf[size - 1], '\0');
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProfileRead,
                         ::testing::Values(Encoding{"LF", "\n", false}, Encoding{"CRLF", "\r\n", false},
                                           Encoding{"BomCRLF", "\r\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReadFile, MissingFileGivesDefaults)
{
    zv::test::TempDir dir;
    std::string file = (dir / "none.ini").string();
    char buf[16] = "junk";
    // The default " dflt " is trimmed to 4 characters.
    EXPECT_EQ(GetPrivateProfileString("S", "K", " dflt ", buf, sizeof buf, file), 4u);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 9, file), 9u);
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, sizeof buf, file), 0u);
    EXPECT_FALSE(zv::ini::get(file, "S", "K"));
    EXPECT_EQ(zv::ini::get(file, "S", "K", "fallback"), "fallback");
}

TEST(ProfileReadFile, CutsAtCharacterBoundariesAndTellsTheCut)
{
    zv::test::TempDir dir;
    // Each of the three characters takes 2 bytes.
    std::string file = dir.write("u.ini", "[S]\nK=\xC3\xA9\xC3\xA9\xC3\xA9\n").string();  // ééé
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // Size 5 leaves room for 4 bytes, which is two whole characters, and the count of 4 equals
    // size-1 to tell of the cut.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 5, file), 4u);  // size-1: it was cut
    EXPECT_STREQ(buf, "\xC3\xA9\xC3\xA9");
    std::memset(buf, '#', sizeof buf);
    // Size 4 leaves room for 3 bytes, but the third would split a character, so only 2 bytes are
    // copied. The count is still 3 (size-1), and the NUL fill makes STREQ stop after 2 bytes.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 4, file), 3u);
    EXPECT_STREQ(buf, "\xC3\xA9");  // the half character is not copied
    EXPECT_EQ(buf[4], '#');
}

TEST(ProfileReadFile, LongLinesAndJunkAreRead)
{
    zv::test::TempDir dir;
    // A 200000-byte value has to come back whole. Random bytes and embedded NULs before and after
    // the section must not hide its keys.
    std::string longValue(200000, 'v');
    std::string junk;
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>(rng()));
    // The explicit length keeps the NULs inside the string.
    std::string text = junk + "\n[S]\nLong=" + longValue + "\nAfter=yes\n" + std::string("\0\0[\0]=\n", 7) + junk;
    std::string file = dir.write("j.ini", text).string();
    EXPECT_EQ(zv::ini::get(file, "S", "Long"), longValue);
    EXPECT_EQ(zv::ini::get(file, "S", "After"), "yes");
    char buf[64];
    GetPrivateProfileSectionNames(buf, sizeof buf, file);
    // These results are not checked; the calls only have to return.
    GetPrivateProfileSection("S", buf, sizeof buf, file);
    (void)zv::ini::sectionNames(file);
}

TEST(ProfileReadFile, SeesChangesOfTheFile)
{
    zv::test::TempDir dir;
    std::string file = dir.write("c.ini", "[S]\nK=one\n").string();
    EXPECT_EQ(zv::ini::get(file, "S", "K"), "one");
    // The rewrite changes the value, and the next get has to see it without forget being called.
    dir.write("c.ini", "[S]\nK=three\n");
    EXPECT_EQ(zv::ini::get(file, "S", "K"), "three");
    std::filesystem::remove(file);
    // A removed file reads as empty, so get gives no value.
    EXPECT_FALSE(zv::ini::get(file, "S", "K"));
}

TEST(ProfileReadFile, CppLayer)
{
    zv::test::TempDir dir;
    std::string file = dir.write("c.ini", "[A]\nx = \"1\"\nnoeq\ny=2\nX=3\n[b]\n").string();
    EXPECT_EQ(zv::ini::sectionNames(file), (std::vector<std::string>{"A", "b"}));
    // "X" is the same key as "x", so it is listed once; "noeq" is not a key.
    EXPECT_EQ(zv::ini::keys(file, "a"), (std::vector<std::string>{"x", "y"}));
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // section keeps every pair with its quotes but leaves "noeq" out. get returns the first "x",
    // unquoted.
    EXPECT_EQ(zv::ini::section(file, "A"), (Pairs{{"x", "\"1\""}, {"y", "2"}, {"X", "3"}}));
    EXPECT_EQ(zv::ini::get(file, "A", "X"), "1");
}

}  // namespace
