/*
 * Feeds hand-written hive texts to the parser. Each malformed fixture from tests/malformed must
 * make every call that needs the user hive fail with ERROR_BADDB. It must also report "path:line:
 * reason" once on stderr and in lastHiveError(), and leave the file unchanged with no temporary
 * files beside it; once the file is removed, the hive works again. Accepted texts are written into
 * the hive folder as user.reg and must answer a lookup with no error, both before and after a
 * write through the API.
 */
#include <gtest/gtest.h>

#include "regtest.h"

namespace fs = std::filesystem;
using namespace zv::reg::test;

namespace {

struct MalformedCase {
    const char* fixture;  // in tests/malformed, each broken in one way
    // One-based number of the line that holds the fault.
    int line;
    const char* reason;
};

// Only the start of lastHiveError() is compared, so the message may go on after the reason.
const MalformedCase kMalformed[] = {
    {"wrong_header", 1, "not a hive file"},
    {"no_header", 1, "not a hive file"},
    {"unclosed_key", 5, "key name without closing bracket"},
    {"other_root", 3, "key outside HKEY_CURRENT_USER"},
    {"empty_key_name", 3, "empty key name"},
    {"value_outside_key", 3, "value outside of a key"},
    {"unclosed_value_name", 4, "value name without closing quote"},
    {"missing_equals", 4, "expected \"=\" after the value name"},
    {"unclosed_string", 4, "string value without closing quote"},
    {"text_after_string", 4, "text after the closing quote"},
    {"bad_dword", 4, "a dword needs 1 to 8 hex digits"},
    {"long_dword", 4, "a dword needs 1 to 8 hex digits"},
    {"bad_hex", 4, "bad hex byte list"},
    {"bad_hex_type", 4, "bad type in hex(...)"},
    {"hex_continues_past_end", 4, "hex list continues past the end of the file"},
    {"unknown_type", 4, "unknown value type"},
    {"key_deletion", 3, "key deletions do not belong in a hive"},
    {"value_deletion", 4, "value deletions do not belong in a hive"},
    {"stray_text", 4, "unexpected text"},
};

class MalformedHive : public ::testing::TestWithParam<MalformedCase> {
protected:
    Hives hives;
};

TEST_P(MalformedHive, EveryCallFailsAndTheFileIsKept)
{
    const auto& c = GetParam();
    fs::path fixture = zv::test::sourceDir() / "platform/registry/tests/malformed" / (std::string(c.fixture) + ".reg");
    std::string original = zv::test::readFile(fixture);
    ASSERT_FALSE(original.empty()) << fixture;
    // copy_file with no options throws if the target exists, so the user hive must not exist yet
    // at this point.
    fs::copy_file(fixture, hives.user());

    testing::internal::CaptureStderr();
    // A non-null start value proves that the failed open writes nullptr.
    HKEY k = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_BADDB);
    EXPECT_EQ(k, nullptr);
    std::string expected = hives.user().string() + ":" + std::to_string(c.line) + ": " + c.reason;
    EXPECT_EQ(zv::reg::lastHiveError().substr(0, expected.size()), expected);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_BADDB);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "a", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software", "a", "new"), ERROR_BADDB);
    EXPECT_EQ(zv::reg::deleteTree(HKEY_CURRENT_USER, "Software"), ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "", 0, KEY_READ, &k), ERROR_BADDB);  // the merged view needs it
    EXPECT_FALSE(zv::reg::getString(HKEY_CURRENT_USER, "Software", "a"));
    std::string printed = testing::internal::GetCapturedStderr();

    // Reported once, with file and line.
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    // Seven calls fail on the broken file, yet the first and last places the message is found must
    // be the same, so it is printed once.
    EXPECT_EQ(printed.find(expected), printed.rfind(expected)) << printed;
    // The failed writes must neither rewrite nor replace the file.
    EXPECT_EQ(zv::test::readFile(hives.user()), original);
    for (const auto& e : fs::directory_iterator(hives.dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
    }

    // The other hive is not affected.
    EXPECT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software", "a", "1"), ERROR_SUCCESS);

    // Mended by hand, the hive works again and the error is gone.
    fs::remove(hives.user());
    // With the file gone the hive counts as empty, so the write succeeds and the stored error is
    // cleared.
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software", "a", "new"), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::lastHiveError(), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedHive, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.fixture); });

struct AcceptedCase {
    const char* name;
    std::string text;
    const char* path;
    const char* value;
    // std::nullopt when the text holds no such value.
    std::optional<std::string> expected;
};

const char* const kHeader = "Windows Registry Editor Version 5.00";

// Empty, blank or header-only text is an empty hive. The parser also accepts CRLF with the leading
// bytes, comments starting with ;, spaces around names and =, a root name in any case, and
// repeated sections, which are merged and matched without case. A later duplicate value wins, a
// hex list may continue over lines ending in a backslash, an unknown escape stays as written, and
// in a key name the last ] closes it, so [a]]] gives S\[a]].
const AcceptedCase kAccepted[] = {
    {"Empty", "", "Software", "a", std::nullopt},
    {"OnlyBlanks", "\n  \n", "Software", "a", std::nullopt},
    {"HeaderOnly", std::string(kHeader) + "\n", "Software", "a", std::nullopt},
    {"CrLfAndBom", "\xEF\xBB\xBF" + std::string(kHeader) + "\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"a\"=\"b\"\r\n",
     "Software", "a", "b"},
    {"CommentsAndIndentation", std::string(kHeader) + "\n; note\n  [HKEY_CURRENT_USER\\Software]  \n  \"a\" = \"b\"\n",
     "Software", "a", "b"},
    {"RootNameWithoutCase", std::string(kHeader) + "\n[hkey_current_user\\Software]\n\"a\"=\"b\"\n", "Software", "a",
     "b"},
    {"DuplicateSectionsMerge",
     std::string(kHeader) +
         "\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\T]\n[HKEY_CURRENT_USER\\s]\n\"b\"=\"2\"\n",
     "S", "b", "2"},
    {"LastDuplicateValueWins", std::string(kHeader) + "\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"1\"\n\"A\"=\"2\"\n", "S", "a",
     "2"},
    {"HexContinues",
     std::string(kHeader) + "\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex(1):62,\\\n  63,\\\n  00\n\"b\"=\"after\"\n", "S", "a",
     "bc"},
    {"UnknownEscapeKept", std::string(kHeader) + "\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"c:\\path\"\n", "S", "a",
     "c:\\path"},
    {"BracketsInNames", std::string(kHeader) + "\n[HKEY_CURRENT_USER\\S\\[a]]]\n\"a\"=\"x\"\n", "S\\[a]]", "a", "x"},
};

class AcceptedHive : public ::testing::TestWithParam<AcceptedCase> {
protected:
    Hives hives;
};

TEST_P(AcceptedHive, Reads)
{
    const auto& c = GetParam();
    // The text is written straight into the file, not through the API.
    hives.dir.write("user.reg", c.text);
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, c.path, c.value), c.expected);
    EXPECT_EQ(zv::reg::lastHiveError(), "");
    // And it can be written to.
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software", "new", "1"), ERROR_SUCCESS);
    // The write makes the library save the hive again, and reading once more checks that the value
    // survived.
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, c.path, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, AcceptedHive, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
