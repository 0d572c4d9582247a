/*
 * Checks the registry calls, both the Win32-style Reg* functions and the zv::reg layer, against
 * hive files whose paths come from the fixture's Hives member. Each test writes through the API
 * and then reads the result back, either through the API or as the raw text of the hive file. The
 * tests cover names compared without case, values of every type after a reload, the exact layout
 * of the file, copying and deleting trees, the buffer-size rules of query and enumeration, stale
 * and closed handles, access rights, names the file format refuses, and choosing hive paths from
 * the environment. Helpers from regtest.h such as createKey, openKey, enumKeys, enumValues, bytes
 * and EnvVar wrap the raw calls.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/paths/paths.h"
#include "regtest.h"

namespace fs = std::filesystem;
using namespace zv::reg::test;

namespace {

class Registry : public ::testing::Test {
protected:
    // A fresh Hives object is built for each test, so nothing written in one test reaches another;
    // TheHiveFileIsDeterministic relies on the user hive holding only what that test writes.
    Hives hives;
};

// Names are matched without case, even for non-ASCII UTF-8, yet the first spelling used is the one
// kept, and enumeration returns keys in creation order rather than sorted.
TEST_F(Registry, NamesCompareWithoutCaseKeepTheirCaseAndTheirOrder)
{
    for (const char* name : {"Beta", "alpha", "Gamma", "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87"}) {  // Ключ
        RegCloseKey(createKey(HKEY_CURRENT_USER, std::string("Software\\T\\") + name));
    }
    HKEY again = nullptr;
    DWORD disposition = 0;
    // Every segment here differs in case from the stored key, so the disposition must say that an
    // existing key was opened, not that one was created.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\t\\ALPHA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);

    HKEY t = openKey(HKEY_CURRENT_USER, "software\\T");
    // Beta comes before alpha, so a sorted or lowercased enumeration would fail this check.
    EXPECT_EQ(enumKeys(t), (std::vector<std::string>{"Beta", "alpha", "Gamma", "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87"}));

    const std::pair<const char*, bool> lookups[] = {
        {"Software\\T\\gamma", true},
        {"SOFTWARE\\T\\BETA", true},
        {"Software\\T\\\xD0\xBA\xD0\x9B\xD0\xAE\xD0\xA7", true},  // кЛЮЧ
        {"Software\\T\\Delta", false},
        {"Software\\\\T\\\\Beta\\", true},  // empty segments are ignored
        {"", true},
    };
    // The empty path names HKEY_CURRENT_USER itself, so it exists; doubled and trailing
    // backslashes add no segment, so that lookup resolves to Software\T\Beta.
    for (auto [path, exists] : lookups) EXPECT_EQ(zv::reg::keyExists(HKEY_CURRENT_USER, path), exists) << path;

    ASSERT_EQ(zv::reg::setString(t, "", "Zeta", "1"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setString(t, "", "eta", "2"), ERROR_SUCCESS);
    // ZETA overwrites the value first written as Zeta, so the list still holds two names, the
    // stored spelling stays Zeta, and the data becomes 3.
    ASSERT_EQ(zv::reg::setString(t, "", "ZETA", "3"), ERROR_SUCCESS);
    EXPECT_EQ(enumValues(t), (std::vector<std::string>{"Zeta", "eta"}));
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\T", "zeta"), "3");
    RegCloseKey(t);
}

// One raw value: its type, its exact bytes with any NUL terminator spelled out through
// std::string(ptr, len), and the full line expected in the hive file.
struct TypeCase {
    const char* name;
    DWORD type;
    std::string data;
    const char* line;  // how it is written in the hive; null: not checked
};

// The cases show a NUL-terminated string written as quoted text, and hex(1) used for a string with
// no NUL, a line feed or a byte that is not valid UTF-8. A REG_DWORD is read little-endian and
// printed as eight hex digits, so bytes 0a,00,00,00 give dword:0000000a; with three bytes it falls
// back to hex(4). REG_EXPAND_SZ and unknown types are written as hex(type), so type 0x1234 gives
// hex(1234).
const TypeCase kTypeCases[] = {
    {"Text", REG_SZ, std::string("hello\0", 6), "\"Text\"=\"hello\""},
    {"Escapes", REG_SZ, std::string("a\"b\\c\0", 6), "\"Escapes\"=\"a\\\"b\\\\c\""},
    {"", REG_SZ, std::string("default\0", 8), "@=\"default\""},
    {"Empty", REG_SZ, std::string("\0", 1), "\"Empty\"=\"\""},
    {"Utf8", REG_SZ, std::string("\xC3\xA9t\xC3\xA9\0", 6), "\"Utf8\"=\"\xC3\xA9t\xC3\xA9\""},
    {"NoNul", REG_SZ, "abc", "\"NoNul\"=hex(1):61,62,63"},
    {"Lines", REG_SZ, std::string("a\nb\0", 4), "\"Lines\"=hex(1):61,0a,62,00"},
    {"Invalid", REG_SZ, std::string("\xFF\0", 2), "\"Invalid\"=hex(1):ff,00"},
    {"Count", REG_DWORD, std::string("\x0a\0\0\0", 4), "\"Count\"=dword:0000000a"},
    {"Max", REG_DWORD, std::string("\xff\xff\xff\xff", 4), "\"Max\"=dword:ffffffff"},
    {"Short", REG_DWORD, std::string("\x01\x02\x03", 3), "\"Short\"=hex(4):01,02,03"},
    {"Blob", REG_BINARY, "\x01\x02\xff", "\"Blob\"=hex:01,02,ff"},
    {"NoBytes", REG_BINARY, "", "\"NoBytes\"=hex:"},
    {"Long", REG_BINARY, std::string(200, '\x5a'), nullptr},
    {"Expand", REG_EXPAND_SZ, std::string("%HOME%\0", 7), "\"Expand\"=hex(2):25,48,4f,4d,45,25,00"},
    {"Odd", 0x1234, "\x01", "\"Odd\"=hex(1234):01"},
    {"Say \"hi\" \\o/", REG_SZ, std::string("x\0", 2), "\"Say \\\"hi\\\" \\\\o/\"=\"x\""},
};

TEST_F(Registry, ValuesOfEveryTypeSurviveTheFile)
{
    HKEY k = createKey(HKEY_CURRENT_USER, "Software\\Types");
    for (const auto& c : kTypeCases) {
        auto data = bytes(c.data);
        ASSERT_EQ(RegSetValueEx(k, c.name, 0, c.type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS)
            << c.name;
    }
    RegCloseKey(k);
    std::string text = zv::test::readFile(hives.user());
    for (const auto& c : kTypeCases) {
        if (c.line) {
            // Putting a newline on both sides makes the expected text match a whole line, not a
            // piece of a longer one.
            EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << c.line;
        }
    }
    // Long binary values are wrapped like regedit does.
    EXPECT_NE(text.find("\"Long\"=hex:5a,"), std::string::npos);
    // The 200 bytes of 0x5a must break after a comma with a backslash and carry on in a line
    // indented by two spaces.
    EXPECT_NE(text.find(",\\\n  5a,"), std::string::npos);

    // After the reload the values must come from parsing the file, so every fallback encoding
    // above has to decode back to the same type and bytes.
    hives.reloadUserFromFile();
    k = openKey(HKEY_CURRENT_USER, "Software\\Types", KEY_READ);
    // The count also proves that the default value written as @ and the name full of quotes and
    // backslashes did not collide with other names.
    EXPECT_EQ(enumValues(k).size(), std::size(kTypeCases));
    for (const auto& c : kTypeCases) {
        DWORD type = 0;
        // 512 bytes is more than the largest case, which is 200 bytes, so no query here returns
        // ERROR_MORE_DATA.
        BYTE buf[512];
        DWORD size = sizeof buf;
        ASSERT_EQ(RegQueryValueEx(k, c.name, nullptr, &type, buf, &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), c.data) << c.name;
    }
    RegCloseKey(k);
}

// Fixes the whole text: the header and a blank line, then one bracketed section per key, each
// followed by a blank line. Keys with no values, such as Software and A\B, still get a section.
// Children follow their parent, A's subtree comes before Z, and inside A the values keep their
// write order, so x comes before the default @.
TEST_F(Registry, TheHiveFileIsDeterministic)
{
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\A\\B\\C", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setDword(HKEY_CURRENT_USER, "Software\\A", "x", 1), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\A", "", "d"), ERROR_SUCCESS);
    RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\Z"));
    EXPECT_EQ(zv::test::readFile(hives.user()),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\A]\n"
              "\"x\"=dword:00000001\n"
              "@=\"d\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\A\\B]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\A\\B\\C]\n"
              "\"v\"=\"1\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Z]\n"
              "\n");
}

TEST_F(Registry, DeleteAndCopyTrees)
{
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Src", "a", "1"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setDword(HKEY_CURRENT_USER, "Software\\Src\\Sub1\\Deep", "d", 7), ERROR_SUCCESS);
    RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\Src\\Sub2"));
    ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Dst", "a", "old"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Dst", "keep", "k"), ERROR_SUCCESS);

    // Across hives, merging into what the destination holds.
    HKEY dst = openKey(HKEY_LOCAL_MACHINE, "Software\\Dst");
    // The copy merges into the destination: a same-named value is overwritten (a becomes 1), a
    // value only the destination has (keep) stays, and subkeys are copied at every depth.
    ASSERT_EQ(RegCopyTree(HKEY_CURRENT_USER, "Software\\Src", dst), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, "Software\\Dst", "a"), "1");
    EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, "Software\\Dst", "keep"), "k");
    EXPECT_EQ(zv::reg::getDword(HKEY_LOCAL_MACHINE, "Software\\Dst\\Sub1\\Deep", "d"), 7u);
    EXPECT_EQ(zv::reg::subKeys(HKEY_LOCAL_MACHINE, "Software\\Dst"), (std::vector<std::string>{"Sub1", "Sub2"}));
    EXPECT_EQ(RegCopyTree(HKEY_CURRENT_USER, "Software\\Missing", dst), ERROR_FILE_NOT_FOUND);

    // Into its own subkey: copied once, not without end.
    HKEY sub = openKey(HKEY_LOCAL_MACHINE, "Software\\Dst\\Sub2");
    // Copying Dst into its own child must add exactly one level, Sub2\Sub2; a copy that walked
    // into the keys it had just written would nest further.
    ASSERT_EQ(RegCopyTree(dst, "", sub), ERROR_SUCCESS);
    EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Dst\\Sub2\\Sub2"));
    EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Dst\\Sub2\\Sub2\\Sub2"));
    RegCloseKey(sub);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Src"), ERROR_ACCESS_DENIED);  // it has subkeys
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Src\\Sub2"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Src\\Sub2"), ERROR_FILE_NOT_FOUND);
    // The empty subkey names the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    // RegDeleteTree matches the path without case and removes the key with all its subkeys, while
    // the parent Software stays.
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "software\\SRC"), ERROR_SUCCESS);
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CURRENT_USER, "Software\\Src"));
    EXPECT_TRUE(zv::reg::keyExists(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Src"), ERROR_FILE_NOT_FOUND);

    // No subkey named: the key is emptied and stays.
    ASSERT_EQ(RegDeleteTree(dst, ""), ERROR_SUCCESS);
    EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Dst"));
    EXPECT_TRUE(zv::reg::subKeys(HKEY_LOCAL_MACHINE, "Software\\Dst").empty());
    EXPECT_TRUE(zv::reg::valueNames(HKEY_LOCAL_MACHINE, "Software\\Dst").empty());
    RegCloseKey(dst);

    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\V", "x", "1"), ERROR_SUCCESS);
    // The value name matches without case, so deleting X removes x and the next delete finds
    // nothing.
    EXPECT_EQ(zv::reg::deleteValue(HKEY_CURRENT_USER, "Software\\V", "X"), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::deleteValue(HKEY_CURRENT_USER, "Software\\V", "x"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(zv::reg::deleteTree(HKEY_CURRENT_USER, "Software\\V"), ERROR_SUCCESS);
}

// A string's size counts its terminating NUL, so abc needs 4 bytes. With no buffer, the call only
// reports that size. With a buffer that is too small, it returns ERROR_MORE_DATA and the size
// needed, and it must not write past the size it was given.
TEST_F(Registry, QueryBufferRules)
{
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Q", "s", "abc"), ERROR_SUCCESS);
    HKEY k = openKey(HKEY_CURRENT_USER, "Software\\Q", KEY_READ);
    struct Case {
        bool withData;
        DWORD size;
        LONG result;
        DWORD sizeAfter;
    };
    // clang-format off
    const Case cases[] = {
        {false, 0, ERROR_SUCCESS, 4},   // the size asked for, NUL included
        {true, 3, ERROR_MORE_DATA, 4},  // too small: the size needed
        {true, 4, ERROR_SUCCESS, 4},
        {true, 10, ERROR_SUCCESS, 4},
        {true, 0, ERROR_MORE_DATA, 4},
    };
    // clang-format on
    for (const auto& c : cases) {
        BYTE buf[16];
        // Filling with '#' lets the check on buf[c.size] catch a write one byte past the allowed
        // size; in the size-0 case this is buf[0], so nothing may be written at all.
        std::memset(buf, '#', sizeof buf);
        DWORD type = 0;
        DWORD size = c.size;
        // The query asks for S while the value is named s, so these calls also depend on value
        // names matching without case.
        EXPECT_EQ(RegQueryValueEx(k, "S", nullptr, &type, c.withData ? buf : nullptr, &size), c.result);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(size, c.sizeAfter);
        if (c.withData && c.result == ERROR_SUCCESS) {
            EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");
        }
        if (c.withData) {
            EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
        }
    }
    BYTE buf[8];
    // A data buffer without a size pointer is refused.
    EXPECT_EQ(RegQueryValueEx(k, "s", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(k, "", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);  // no default
    RegCloseKey(k);
}

TEST_F(Registry, EnumerationBufferRules)
{
    // abcd is created before x, so it is index 0 in enumeration order.
    RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\E\\abcd"));
    RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\E\\x"));
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\E", "name", "value"), ERROR_SUCCESS);
    HKEY k = openKey(HKEY_CURRENT_USER, "Software\\E", KEY_READ);

    char name[16];
    DWORD size = 4;
    // For names, the size reported on ERROR_MORE_DATA counts the NUL (abcd needs 5), while a
    // successful call reports the length without it (4).
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);  // the buffer size needed
    size = 5;
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(name, "abcd");
    size = sizeof name;
    // Index 2 is past the two subkeys.
    EXPECT_EQ(RegEnumKeyEx(k, 2, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    BYTE data[16];
    DWORD dataSize = 3;
    DWORD type = 0;
    size = sizeof name;
    // The name fits here, but the data "value" needs 6 bytes with its NUL, so 3 is too small.
    EXPECT_EQ(RegEnumValue(k, 0, name, &size, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 6u);
    size = 4;
    dataSize = sizeof data;
    // Now the data fits, but a 4-character buffer cannot hold name plus NUL, so the call again
    // asks for 5.
    EXPECT_EQ(RegEnumValue(k, 0, name, &size, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    size = sizeof name;
    EXPECT_EQ(RegEnumValue(k, 0, name, &size, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "name");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(dataSize, 6u);
    EXPECT_EQ(RegEnumValue(k, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subKeys = 0, values = 0;
    EXPECT_EQ(RegQueryInfoKey(k, &subKeys, &values), ERROR_SUCCESS);
    // Only direct subkeys and values are counted: abcd and x, and the single value.
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(values, 1u);
    RegCloseKey(k);
}

// A handle outlives the key it names. After deleteTree removes the key, every use of the handle
// reports not found, and nothing through it may bring the key back.
TEST_F(Registry, HandlesNeverCrash)
{
    HKEY k = createKey(HKEY_CURRENT_USER, "Software\\H\\Gone");
    ASSERT_EQ(zv::reg::setString(k, "", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::deleteTree(HKEY_CURRENT_USER, "Software\\H\\Gone"), ERROR_SUCCESS);

    // A handle to a deleted key answers "not found" and brings nothing back.
    BYTE buf[8];
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(k, "v", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueEx(k, "v", 0, REG_SZ, buf, 1), ERROR_FILE_NOT_FOUND);
    char name[8];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_FILE_NOT_FOUND);
    // A failed create leaves the output handle null.
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(zv::reg::setString(k, "", "v", "1"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CURRENT_USER, "Software\\H\\Gone"));

    // Closing the stale handle still succeeds once; after that it is unknown, and so is an
    // arbitrary value cast to HKEY.
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(k, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(0x1234), "v", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // Closing a predefined root is accepted, and the root still works in the open below.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // Starts non-null so the check proves that a failed open writes nullptr to it.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
}

// Rights come from the access asked for when the key was opened: KEY_READ may not set or delete
// values or create subkeys, and KEY_WRITE may set a value but not query one.
TEST_F(Registry, AccessFollowsTheHandle)
{
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\R", "v", "1"), ERROR_SUCCESS);
    HKEY readOnly = openKey(HKEY_CURRENT_USER, "Software\\R", KEY_READ);
    const BYTE one[] = {'1', 0};
    EXPECT_EQ(RegSetValueEx(readOnly, "v", 0, REG_SZ, one, 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, "v"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(readOnly, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
    HKEY writeOnly = openKey(HKEY_CURRENT_USER, "Software\\R", KEY_WRITE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(writeOnly, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueEx(writeOnly, "v", 0, REG_SZ, one, 2), ERROR_SUCCESS);
    RegCloseKey(writeOnly);
}

TEST_F(Registry, RefusesNamesTheFileCannotHold)
{
    HKEY k = nullptr;
    // With 256 characters the segment is refused and with 255 it is accepted, so 255 is the
    // longest segment name allowed.
    std::string longName(256, 'k');
    EXPECT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\" + longName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_INVALID_PARAMETER);
    RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\" + longName.substr(1)));
    // A line feed in a key or value name, or a NUL inside a value name, cannot be written into the
    // line-based file, so the call is refused.
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\A\nB", "v", "1"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software", "line\nbreak", "1"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software", std::string("nul\0", 4), "1"), ERROR_INVALID_PARAMETER);
    // A null data pointer with a nonzero size is refused.
    EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    // Odd but storable names are fine.
    EXPECT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\[x] ;y", "@", "at"), ERROR_SUCCESS);
    // The reload sends the odd names through the file, brackets and a semicolon in a section
    // header and a value literally named @, and the read uses a different case.
    hives.reloadUserFromFile();
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\[X] ;Y", "@"), "at");
}

TEST_F(Registry, ConvenienceLayerTypes)
{
    ASSERT_EQ(zv::reg::setDword(HKEY_CURRENT_USER, "Software\\C", "d", 0xDEADBEEF), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setBinary(HKEY_CURRENT_USER, "Software\\C", "b", {1, 2, 3}), ERROR_SUCCESS);
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\C", "s", "text"), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::getDword(HKEY_CURRENT_USER, "Software\\C", "d"), 0xDEADBEEFu);
    EXPECT_EQ(zv::reg::getBinary(HKEY_CURRENT_USER, "Software\\C", "b"), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\C", "s"), "text");
    // A value of another type is no string and no number.
    EXPECT_FALSE(zv::reg::getString(HKEY_CURRENT_USER, "Software\\C", "d"));
    EXPECT_FALSE(zv::reg::getDword(HKEY_CURRENT_USER, "Software\\C", "s"));
    // A missing key also gives an empty result rather than an error code.
    EXPECT_FALSE(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Nope", "s"));
    // A string stored without its NUL reads the same.
    const BYTE raw[] = {'a', 'b'};
    // The empty key path writes straight into the root key.
    ASSERT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "raw", 0, REG_SZ, raw, 2), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "", "raw"), "ab");
}

TEST_F(Registry, HivePathsFollowTheEnvironment)
{
    EXPECT_EQ(zv::reg::hivePath(HKEY_CURRENT_USER), hives.user().string());
    EXPECT_EQ(zv::reg::hivePath(HKEY_LOCAL_MACHINE), hives.machine().string());
    {
        // EnvVar sets a variable, or unsets it when given nullptr, until the end of its block,
        // where the old value is restored.
        EnvVar user("ZV_USER_HIVE", nullptr);
        EnvVar config("XDG_CONFIG_HOME", (hives.dir.path() / "cfg").c_str());
        fs::path expected = hives.dir.path() / "cfg" / "zorvane" / "user.reg";
        EXPECT_EQ(zv::reg::hivePath(HKEY_CURRENT_USER), expected.string());
        ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\X", "v", "1"), ERROR_SUCCESS);  // folders made
        EXPECT_TRUE(fs::exists(expected));
    }
    {
        EnvVar machine("ZV_MACHINE_HIVE", nullptr);
        EXPECT_EQ(zv::reg::hivePath(HKEY_LOCAL_MACHINE),
                  (zv::paths::installRoot() / "registry" / "machine.reg").string());
    }
    // The value was written to the hive under cfg, so it must be missing here; this shows the path
    // is taken again from the restored environment.
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CURRENT_USER, "Software\\X"));  // back on the test's hive
}

}  // namespace
